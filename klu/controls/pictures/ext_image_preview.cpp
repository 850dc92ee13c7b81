// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/pictures/ext_image_preview.h"

#include "kba/kim_fills.h"
#include "kba/kim_transparency.h"
#include "kba/transparent_blits.h"
#include "klu/browser/image_painting.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Paints an owned picture, centred and if needed shrunk, over a background that follows the theme
// and the enabled state. Setting a picture settles ownership first and then repaints at once;
// painting works out the layout through a static function that needs no window. A picture with
// transparency can be blended onto a temporary image in the background colour, which lives only
// for that paint.
constexpr wchar_t kClassName[] = L"KDA_EXTIMAGEPREVIEW";
// The blits' "plus" composite: the picture's colours over the background in proportion to its
// alpha (the alphas add up, which an opaque background does not keep).
constexpr int kComposePlus = 5;

// Halves round up: 200 minus 101 leaves 49.5 on each side, which becomes 50.
int Centred(int space, int size) { return static_cast<int>((space - size) * 0.5f + 0.5f); }

// A 24-bit copy of the picture laid over the colour through its transparency image; 0 when it
// cannot be made (the picture is then shown as it is).
HIMAGE ComposeOver(HIMAGE picture, COLORREF colour) {
  const int w = KIMWidth(picture), h = KIMHeight(picture);
  const HIMAGE composite = KIMCreateImageFast(w, h, 24, 1, nullptr);
  if (!composite) return 0;
  // The colour has to be laid down first, since the blit blends the picture into what the
  // composite already holds. If either step fails, the composite is deleted here and not handed
  // back.
  if (!KIMFillImageByRGBColor(composite, colour) ||
      !IPLTransparentBlt(picture, composite, KIMGetImageTransparentImageEx(picture), 0, 0, RECT{0, 0, w - 1, h - 1},
                         kComposePlus)) {
    KIMDeleteImage(composite);
    return 0;
  }
  return composite;
}

}  // namespace

CExtImagePreview::~CExtImagePreview() {
  // The window goes first, so no paint can reach the picture after it is deleted.
  DestroyWindow();
  if (image) KIMDeleteImage(image);
}

BOOL CExtImagePreview::Create(CWnd* parent, const RECT& rect) {
  if (!RegisterControlClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  if (!CreateEx(0, kClassName, L"ImagePreview", WS_CHILD | WS_BORDER, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, nullptr))
    return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CExtImagePreview::SetImage(HIMAGE newImage, BOOL copy, BOOL compose) {
  // A copy is made before the current picture goes, so the window's own picture may be given.
  const HIMAGE kept = copy && newImage ? KIMCreateImageFrom(newImage, 0) : newImage;
  // Handing back the handle already held, without copy, must not delete it, as it stays in use.
  if (image && image != kept) KIMDeleteImage(image);
  image = kept;
  composeTransparency = compose;
  if (!m_hWnd) return;
  Invalidate(FALSE);
  UpdateWindow();
}

RECT CExtImagePreview::PictureRect(const RECT& client, int w, int h) {
  const int W = client.right - client.left, H = client.bottom - client.top;
  RECT r{};
  if (w <= W && h <= H) {
    r.left = client.left + Centred(W, w);
    r.top = client.top + Centred(H, h);
    r.right = r.left + w;
    r.bottom = r.top + h;
  } else {
    // How many times too large the picture is in each direction; the larger factor decides, so the
    // other side fits too. For 400 x 100 in 200 x 200 the factors are 2 and 0.5, the height
    // becomes 50 and the top 75.
    const float sx = static_cast<float>(w) / W, sy = static_cast<float>(h) / H;
    if (sx >= sy) {
      const int height = static_cast<int>(h / sx + 0.5f);
      // The bottom depends on the top just computed, so it is filled in on the next line.
      r = RECT{client.left, client.top + Centred(H, height), client.right, 0};
      r.bottom = r.top + height;
    } else {
      const int width = static_cast<int>(w / sy + 0.5f);
      r = RECT{client.left + Centred(W, width), client.top, 0, client.bottom};
      r.right = r.left + width;
    }
  }
  // The edges are pulled in by one in every case: 100 x 50 in 200 x 200 gives 50, 75, 149, 124.
  --r.right;
  --r.bottom;
  return r;
}

void CExtImagePreview::Paint(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useThemeColours);
  // Read at each paint, so a change of the enabled state shows only after a repaint.
  const COLORREF background = IsWindowEnabled() ? scheme->clrWindow : scheme->clrFace;
  const HBRUSH brush = CreateSolidBrush(background);
  const RECT picture = image && KIMWidth(image) > 0 && KIMHeight(image) > 0
                           ? PictureRect(client, KIMWidth(image), KIMHeight(image))
                           : RECT{0, 0, 0, 0};
  // Made anew for each paint because the background colour may have changed since the last one;
  // opaque pictures skip the work.
  const HIMAGE composite = composeTransparency && image && KIMIsImageTransparent(image)
                               ? ComposeOver(image, background)
                               : 0;
  PaintImageWithBackground(dc, composite ? composite : image, brush, picture, client, 1);
  if (composite) KIMDeleteImage(composite);
  DeleteObject(brush);
}

LRESULT CExtImagePreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the erase as done, which keeps the default background from flashing before the
      // paint.
      return TRUE;
    case WM_DROPFILES:
      // The message is passed on unchanged and the parent's answer is returned; without a parent
      // it ends here.
      if (CWnd* parent = GetParent()) return parent->SendMessage(message, wParam, lParam);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
