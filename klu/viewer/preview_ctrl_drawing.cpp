// SPDX-License-Identifier: GPL-3.0-or-later
// How the preview control paints: by the kind of the shown record, the empty and loading
// pictures, and a still image fitted to the window. A fit-only control keeps a copy of the
// image scaled to the window (made when the image arrives and retried every 750 ms), so that
// a large photo is not resampled at every paint.
#include <cstdint>

#include "kba/kim_fills.h"
#include "kba/image_scaling.h"
#include "kba/kim_blowouts.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_effects.h"
#include "kba/kim_icm.h"
#include "kba/kim_stretch.h"
#include "kba/kim_transparency.h"
#include "kba/transparent_blits.h"
#include "klu/browser/zoom/opengl/opengl_drawing.h"
#include "klu/browser/zoom/zoomed_image.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/preview_ctrl_painting.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/user.h"

namespace preview_painting {

// Where a picture of that size lies when fitted into the client area (never enlarged), with
// right and bottom exclusive.
RECT FittedRect(const RECT& client, int width, int height) {
  RECT r{client.left, client.top, client.right - 1, client.bottom - 1};
  KimCalcStretchRect(&r, width, height, 0);
  ++r.right;
  ++r.bottom;
  return r;
}

// The whole rectangle, right and bottom exclusive (the null-pen fill leaves its last row and
// column, so it is given one more).
void FillArea(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right > r.left && r.bottom > r.top) FillSolidRect(dc, RECT{r.left, r.top, r.right + 1, r.bottom + 1}, colour);
}

// The four strips between the picture and the client edges, right and bottom exclusive, each
// handed to `fill`.
template <typename Fill>
void ForEachMargin(const RECT& client, const RECT& picture, Fill fill) {
  fill(RECT{client.left, client.top, client.right, picture.top});
  fill(RECT{client.left, picture.bottom, client.right, client.bottom});
  fill(RECT{client.left, picture.top, picture.left, picture.bottom});
  fill(RECT{picture.right, picture.top, client.right, picture.bottom});
}

void FillMargins(HDC dc, const RECT& client, const RECT& picture, COLORREF colour) {
  ForEachMargin(client, picture, [&](const RECT& strip) { FillArea(dc, strip, colour); });
}

}  // namespace preview_painting

namespace {

using preview_painting::FillArea;
using preview_painting::FillMargins;
using preview_painting::FittedRect;

constexpr int kEmptyText = 31122;
constexpr int kLoadingText = 31121;
// Larger pictures of few colours are stretched at each paint rather than copied.
constexpr uint64_t kMaxTrueColourCopy = 0x2000000;
constexpr uint64_t kMaxMonochromePixels = 16777216;
constexpr int kSupersampling = 3;

// A 24-bit copy of the picture laid over the colour through its transparency image, or 0 for
// a picture without one (or no memory).
HIMAGE ComposeOverColour(HIMAGE picture, COLORREF colour) {
  const HIMAGE mask = KIMIsImageTransparent(picture) ? KIMGetImageTransparentImageEx(picture) : 0;
  if (!mask) return 0;
  const int w = KIMWidth(picture), h = KIMHeight(picture);
  const HIMAGE composite = KIMCreateImage(w, h, 24);
  if (!composite) return 0;
  if (!KIMFillImageByRGBColor(composite, colour) ||
      !IPLTransparentBlt(picture, composite, mask, 0, 0, RECT{0, 0, w - 1, h - 1}, 0)) {
    KIMDeleteImage(composite);
    return 0;
  }
  return composite;
}

// Holds the images made on the way and deletes them.
class Temporaries {
 public:
  ~Temporaries() {
    for (HIMAGE image : images_) {
      if (image) KIMDeleteImage(image);
    }
  }
  // Keeps a new image for deletion and answers it, or the current one when none was made.
  HIMAGE Replace(HIMAGE current, HIMAGE made) {
    if (!made) return current;
    images_[count_++] = made;
    return made;
  }

 private:
  HIMAGE images_[4] = {};
  int count_ = 0;
};

void FillMarginsWithOpenGl(const RECT& client, const RECT& picture, COLORREF colour) {
  preview_painting::ForEachMargin(client, picture, [&](const RECT& strip) {
    klu::zoom::FillWithOpenGl(RECT{strip.left, strip.top, strip.right - 1, strip.bottom - 1}, colour);
  });
}

// The blown-out marking of the image by the options, or 0 when it cannot be made.
HIMAGE BlowOuts(HIMAGE image) {
  const CKluCoordinator* options = GetCoordinator();
  return KIMDetectBlowOuts(image, options ? options->GetBlowoutsDecolorize() : 1,
                           options ? options->GetBlowoutsShowUnderExposure() : 1,
                           options ? options->GetBlowoutsShowInChannels() : 1);
}

// A copy in the display's colour space while colour management is on, else 0.
HIMAGE InDisplaySpace(HIMAGE image, HDC dc) {
  if (!KimICMGetUseICM()) return 0;
  const HIMAGE copy = KIMCreateImageFrom(image, 0);
  if (copy) KimICMConvertImageToSpace(copy, dc, 0);
  return copy;
}

}  // namespace

COLORREF CKluPreviewCtrl::WindowColour() const { return theThemeManager.GetColorScheme(themed)->clrWindow; }

COLORREF CKluPreviewCtrl::Background() const {
  return customize->GetBackgroundColor(record ? static_cast<int>(record->kind) : 0, themed);
}

void CKluPreviewCtrl::Paint(HDC dc) {
  KillTimer(kRepaintTimer);
  if (!IsWindowVisible()) return;
  RECT client{};
  GetClientRect(&client);
  if (PaintFromTransition(dc)) return;
  if (customize->IsLoading() && !customize->HasProvisionalImage()) {
    if (!transition) PaintLoading(dc, client);
    return;
  }
  switch (record ? record->kind : KDA_LOADED_NONE) {
    case KDA_LOADED_IMAGE:
      PaintStillImage(dc, client);
      break;
    case KDA_LOADED_VECTOR:
      PaintDocument();
      break;
    case KDA_LOADED_FRAMES:
    case KDA_LOADED_ANIMATION:
    case KDA_LOADED_AUDIO:
    case KDA_LOADED_VIDEO:
      PaintMedia(dc, client);
      break;
    default:
      PaintEmpty(dc, client);
      break;
  }
}

void CKluPreviewCtrl::PaintPicture(HDC dc, const RECT& client, COLORREF background, int textId, BOOL withText) {
  FillArea(dc, client, background);
  if (!withText) return;
  CString text;
  if (!text.LoadStringW(AfxGetResourceHandle(), textId)) return;
  const HGDIOBJ oldFont = SelectObject(dc, theThemeManager.GetMessageFont());
  SetTextColor(dc, theThemeManager.GetColorScheme(themed)->clrWindowText);
  SetBkMode(dc, TRANSPARENT);
  RECT box = client;
  DrawTextW(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
}

void CKluPreviewCtrl::PaintEmpty(HDC dc, const RECT& client) {
  PaintPicture(dc, client, WindowColour(), kEmptyText, TRUE);
}

void CKluPreviewCtrl::PaintLoading(HDC dc, const RECT& client) {
  PaintPicture(dc, client, Background(), kLoadingText, customize->ShowLoadingText());
}

void CKluPreviewCtrl::PaintStillImage(HDC dc, const RECT& client) {
  if (zoomEnabled) {
    PaintZoomed(dc, client);
  } else {
    PaintFitted(dc, client);
  }
}

// A zoom-enabled control draws the part of the picture the paint uncovers through the shared
// zoomed-image painter, whose cache of that part is `displayImage`. The cache is made again when
// asked, and whenever the part or the picture's place differs from the one it was made for.
void CKluPreviewCtrl::PaintZoomed(HDC dc, const RECT& client) {
  const HIMAGE image = StillImage();
  if (!image || KIMWidth(image) <= 0 || KIMHeight(image) <= 0) {
    PaintEmpty(dc, client);
    return;
  }
  const RECT picture = GetImageRect(0, 0);
  RECT box{};
  if (glContext || GetClipBox(dc, &box) == ERROR || box.right <= box.left || box.bottom <= box.top) box = client;
  RECT inside{};
  if (displayImage && (!IntersectRect(&inside, &box, &client) || !EqualRect(&inside, &box))) redrawAll = TRUE;
  if (!EqualRect(&box, &cachedBox) || !EqualRect(&picture, &cachedPicture)) redrawAll = TRUE;
  const COLORREF background = Background();
  const HBRUSH brush = CreateSolidBrush(background);
  const float scale = static_cast<float>(picture.right - picture.left) / static_cast<float>(KIMWidth(image));
  BOOL drawnWithOpenGl = FALSE;
  const BOOL openGl = BeginOpenGL(client);
  klu::zoom::DrawZoomedImage(dc, openGl, image, brush, background,
                             RECT{picture.left, picture.top, picture.right - 1, picture.bottom - 1},
                             RECT{box.left, box.top, box.right - 1, box.bottom - 1}, &displayImage, nullptr, redrawAll,
                             0, nullptr, nullptr, zoomQuality, 0, exposureWarning, FALSE,
                             scale > 0 ? 1 / scale : 1, &drawnWithOpenGl);
  if (openGl) EndOpenGL(drawnWithOpenGl);
  DeleteObject(brush);
  cachedBox = box;
  cachedPicture = picture;
  redrawAll = FALSE;
}

void CKluPreviewCtrl::PaintFitted(HDC dc, const RECT& client) {
  const HIMAGE image = StillImage();
  if (!image || KIMWidth(image) <= 0 || KIMHeight(image) <= 0) {
    PaintEmpty(dc, client);
    return;
  }
  const BOOL openGl = BeginOpenGL(client);
  RECT destination = FittedRect(client, KIMWidth(image), KIMHeight(image));
  Temporaries temporaries;
  HIMAGE source = displayImage ? displayImage : image;
  source = temporaries.Replace(source, InDisplaySpace(source, dc));
  if (exposureWarning) source = temporaries.Replace(source, BlowOuts(source));
  source = temporaries.Replace(source, ComposeOverColour(source, WindowColour()));
  // OpenGL takes the rows only when no scaling is left: the prescaled copy, or an image at its
  // own size; anything else is stretched by GDI.
  const bool unscaled = KIMWidth(source) == destination.right - destination.left &&
                        KIMHeight(source) == destination.bottom - destination.top;
  const BOOL throughOpenGl = openGl && unscaled &&
                             klu::zoom::DrawImageWithOpenGl(source, destination.left, destination.top);
  if (throughOpenGl) {
    FillMarginsWithOpenGl(client, destination, Background());
  } else {
    // A device context draws 24-bit pixels at most: 48-bit ones are reduced first.
    if (KIMbpp(source) == 48) source = temporaries.Replace(source, KimMakeTrueColor(source, -1));
    KIMStretchBlt(dc, &destination, source, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    FillMargins(dc, client, destination, Background());
  }
  if (openGl) EndOpenGL(throughOpenGl);
  redrawAll = FALSE;
}

// ---- The prescaled copy ----

void CKluPreviewCtrl::PrescaleStep() {
  if (displayImage || !record || !m_hWnd) return;
  const HIMAGE image = StillImage();
  if (zoomEnabled || !image) {
    Invalidate(FALSE);
    return;
  }
  RECT client{};
  GetClientRect(&client);
  const int width = KIMWidth(image), height = KIMHeight(image);
  const RECT fitted = FittedRect(client, width, height);
  const int fittedWidth = fitted.right - fitted.left, fittedHeight = fitted.bottom - fitted.top;
  const bool scaling = fittedWidth != width || fittedHeight != height;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  const int bits = KIMbpp(image);
  const bool worthACopy = bits > 8 || KbaIsGreyPaletteImage(image, 0) ||
                          (pixels * 3 <= kMaxTrueColourCopy && (bits != 1 || pixels <= kMaxMonochromePixels));
  if (scaling && worthACopy && fittedWidth > 0 && fittedHeight > 0) {
    displayImage = MakePrescaledCopy(image, fittedWidth, fittedHeight);
  }
  Invalidate(FALSE);
}

// The image scaled to width x height in 24 bits: grey pictures through a grey intermediate,
// transparent ones laid over the window colour first. 0 when it cannot be made.
HIMAGE CKluPreviewCtrl::MakePrescaledCopy(HIMAGE image, int width, int height) const {
  Temporaries temporaries;
  HIMAGE source = image;
  if (KIMbpp(source) == 1) {
    source = temporaries.Replace(source, KIMColorConvert(source, 8, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 1, nullptr,
                                                         nullptr));
  }
  if (KIMbpp(source) == 8 && KbaIsGreyPaletteImage(source, 0)) {
    const HIMAGE grey = temporaries.Replace(0, KIMCreateGrayScaleImage(width, height));
    if (!grey || !IPLResize(source, grey, width, height, kSupersampling, 0)) return 0;
    return KimMakeTrueColor(grey, -1);
  }
  const HIMAGE composed = ComposeOverColour(source, WindowColour());
  source = temporaries.Replace(source, composed);
  if (!composed && KIMbpp(source) != 24) source = temporaries.Replace(source, KimMakeTrueColor(source, -1));
  if (KIMbpp(source) != 24) return 0;
  const HIMAGE copy = KIMCreateImage(width, height, 24);
  if (copy && !IPLResize(source, copy, width, height, fitQuality, 1)) {
    KIMDeleteImage(copy);
    return 0;
  }
  return copy;
}
