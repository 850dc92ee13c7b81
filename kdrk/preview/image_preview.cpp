// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/preview/image_preview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kba/image_crop.h"
#include "kba/kim_blowouts.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_resample.h"
#include "kba/kim_image_ref.h"
#include "kba/opengl_support.h"
#include "kdrk/preview/crop_overlay.h"
#include "kba/registry.h"
#include "klu/browser/zoom/opengl/opengl_drawing.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/blit.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kdrk {

namespace {

// Shows a source image through a chain of derived images: SetImage stores source_, BuildResult
// makes the shown result of it, and UpdateCache scales the visible piece into cache_, which the
// paint methods put on screen. Geometry goes through View(), which refreshes the client size and
// the shown image's size before they are used. Paint picks between a frame composed off screen,
// direct OpenGL and direct GDI. Changes to the picture, zoom or window size set cache_stale, and
// the drawing methods clear it once the cache has been brought up to date.
constexpr wchar_t kClassName[] = L"Kdrk_WND_IMAGEPREVIEW";
constexpr COLORREF kBackground = 0;
// The triangle filter scales the cached piece: smooth enough for a preview and quick.
constexpr int kScaleMode = 12;

constexpr wchar_t kGeneral[] = L"Preferences\\General";
constexpr wchar_t kBlowouts[] = L"Preferences\\Blowouts";

// Tests with <= because clipping and Margins can produce rectangles whose right lies left of their
// left, not just zero-sized ones.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The client area's parts above, below, left and right of the image (right and bottom
// exclusive); some may be empty.
std::array<RECT, 4> Margins(const RECT& client, const RECT& image) {
  // For a client of 800 x 600 and an image at (100, 50)-(700, 550), the upper strip is (0,
  // 0)-(800, 50) and the left one (0, 50)-(100, 550). An image reaching past the client's top
  // gives an upper strip with negative height, which callers drop through Empty.
  return {RECT{client.left, client.top, client.right, image.top}, RECT{client.left, image.bottom, client.right, client.bottom},
          RECT{client.left, image.top, image.left, image.bottom}, RECT{image.right, image.top, client.right, image.bottom}};
}

}  // namespace

CImagePreview::~CImagePreview() {
  // The preview owns source_ from the moment SetImage takes it, so the caller must not delete that
  // image.
  if (source_) KIMDeleteImage(source_);
  if (cache_) KIMDeleteImage(cache_);
  ReleaseResult();
  ReleaseReduced();
  if (pan_cursor_) DestroyCursor(pan_cursor_);
  if (rotate_cursor_) DestroyCursor(rotate_cursor_);
}

BOOL CImagePreview::Create(CWnd* parent, const RECT& rect, CRawPreview* owner, UINT) {
  owner_ = owner;
  if (!RegisterControlClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  if (!CreateEx(0, kClassName, L"ImagePreview", WS_CHILD | WS_BORDER | WS_CLIPCHILDREN, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, nullptr)) {
    return FALSE;
  }
  // Needs the window made above and comes before it is shown, so that the first paint already
  // knows how to draw.
  SelectOpenGl();
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CImagePreview::SelectOpenGl() {
  // The option comes first: the availability test starts the graphics check program.
  if (!KbaLoadRegBOOLW(kGeneral, L"OpenGlSupport", FALSE, 0) || !Kba::IsOpenGLSupportAvailable()) return;
  const bool ten_bits = KbaLoadRegBOOLW(kGeneral, L"OpenGl10BitColorSupport", FALSE, 0) && Kba::Is10BitColorSupportAvailable();
  klu::zoom::AllocateOpenGlWindow(m_hWnd, ten_bits, gl_dc_, gl_context_);
}

// Brings view_ up to date with the window and the shown image, and returns the member itself, so
// changes made through the reference last. Zoom is left alone. Without an image both sizes are 0.
PreviewView& CImagePreview::View() {
  if (m_hWnd) ::GetClientRect(m_hWnd, &view_.client);
  const HIMAGE shown = GetShownImage();
  view_.width = shown ? KIMWidth(shown) : 0;
  view_.height = shown ? KIMHeight(shown) : 0;
  return view_;
}

void CImagePreview::SetImage(HIMAGE image, BOOL repaint) {
  // The old size is read before anything is freed, since the shown image may be source_ itself.
  const HIMAGE old = GetShownImage();
  const int old_width = old ? KIMWidth(old) : 0, old_height = old ? KIMHeight(old) : 0;
  // Handing in the current image again is allowed: it is kept, and what was derived from it is
  // made anew.
  if (source_ && source_ != image) KIMDeleteImage(source_);
  source_ = image;
  ReleaseResult();
  ReleaseReduced();
  crop_state.width = image ? KIMWidth(image) : 0;
  crop_state.height = image ? KIMHeight(image) : 0;
  if (image) {
    RECT client{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &client);
    // The radius is 4% of the shorter client side: 24 pixels for 800 x 600, and 0 while there is
    // no window.
    crop_state.handle_radius = Rounded(std::min(client.right - client.left, client.bottom - client.top) * 0.04);
    if (crop_mode_) reduced_ = MakeReducedSource(image);
  }
  // Outside crop mode the result is also cut to the crop; in crop mode the whole turned photo is
  // wanted.
  BuildResult(!crop_mode_, false);
  // Runs after BuildResult because View() has to report the new shown size, which is compared with
  // the old one.
  if (image) PreviewKeepPlace(View(), old_width, old_height);
  if (repaint) Repaint(TRUE);
}

// With FALSE the next paint may reuse cache_, which suits changes to what is drawn over the
// picture. UpdateWindow makes the paint happen before this returns.
void CImagePreview::Repaint(BOOL stale) {
  cache_stale = stale;
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

void CImagePreview::SetZoom(float zoom, const POINT* anchor) {
  const float target = PreviewZoomTarget(zoom);
  // A zoom of exactly 1 is applied however near the current one is: going from 0.9995 to 1 differs
  // by 0.0005, which the usual threshold would ignore, leaving the pixels slightly rescaled.
  const float threshold = target == 1 ? 0 : 0.001f;
  if (std::fabs(view_.zoom - target) < threshold) return;
  RestartViewTimer();
  PreviewApplyZoom(View(), target, anchor);
  cache_stale = TRUE;
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
  }
}

void CImagePreview::ZoomIn(const POINT* anchor) {
  const float target = PreviewZoomCommand(View(), TRUE);
  // A negative target means there is no step to take; 0 is passed on as a valid zoom.
  if (target >= 0) SetZoom(target, anchor);
}

void CImagePreview::ZoomOut(const POINT* anchor) {
  const float target = PreviewZoomCommand(View(), FALSE);
  if (target >= 0) SetZoom(target, anchor);
}

RECT CImagePreview::GetImageRect() { return PreviewImageRect(View()); }
BOOL CImagePreview::GetFitScale(float* scale) { return PreviewFitScale(View(), scale); }
float CImagePreview::GetEffectiveZoom() { return PreviewEffectiveZoom(View()); }
BOOL CImagePreview::CanPan() { return PreviewCanPan(View()); }

void CImagePreview::GetVisibleSourceRect(RECT* rect, int* source_width, int* source_height) {
  PreviewView& view = View();
  if (rect) {
    // The visible part is found in pixels of the shown image, then crop_state maps it back to the
    // source. The last argument tells it whether the shown image was cut to the crop.
    const RECT shown = source_ ? PreviewVisibleShownRect(view) : RECT{};
    *rect = Empty(shown) ? RECT{} : crop_state.VisibleSourceRect(shown, view.width, view.height, !crop_mode_);
  }
  // These are the source's dimensions, which differ from view.width and view.height once the photo
  // is turned or cut.
  if (source_width) *source_width = crop_state.width;
  if (source_height) *source_height = crop_state.height;
}

void CImagePreview::RestartViewTimer() {
  if (!m_hWnd) return;
  // Stopping the running timer starts the wait over, so a burst of changes gives one message:
  // changes at 0, 100 and 200 ms lead to one at about 450 ms.
  if (view_timer_) KillTimer(view_timer_);
  view_timer_ = SetTimer(kViewTimer, kViewTimerMs, nullptr);
}

void CImagePreview::UpdateCache(const RECT& image, const RECT& client) {
  const RECT seen{std::max(image.left, client.left), std::max(image.top, client.top), std::min(image.right, client.right),
                  std::min(image.bottom, client.bottom)};
  if (Empty(seen)) {
    if (cache_) KIMDeleteImage(cache_);
    cache_ = 0;
    return;
  }
  // The rectangle alone does not reveal scrolling: when the image covers the whole client area,
  // the visible part equals the client area at every scroll position. Whoever scrolls, or changes
  // show_blowouts, has to set cache_stale.
  if (cache_stale || !cache_ || !EqualRect(&cache_rect_, &seen)) {
    if (cache_) KIMDeleteImage(cache_);
    // Cleared before the rebuild, so a failure leaves 0 and the next paint tries again.
    cache_ = 0;
    // The source pixels under the seen part, scaled to it and made 24-bit for the screen.
    const HIMAGE shown = GetShownImage();
    const int w = KIMWidth(shown), h = KIMHeight(shown);
    // Source pixels per screen pixel. The divisors cannot be 0, since the non-empty visible part
    // lies inside the image. For a 3000-pixel-wide image shown from -200 to 1300 in an 800-pixel
    // client area, sx is 2 and the piece spans 400 to 2000, stored as 400 to 1999.
    const double sx = static_cast<double>(w) / (image.right - image.left);
    const double sy = static_cast<double>(h) / (image.bottom - image.top);
    RECT piece{static_cast<LONG>((seen.left - image.left) * sx), static_cast<LONG>((seen.top - image.top) * sy),
               static_cast<LONG>(std::ceil((seen.right - image.left) * sx)),
               static_cast<LONG>(std::ceil((seen.bottom - image.top) * sy))};
    // At least one pixel is kept and the image's edge is not passed; the -1 turns the exclusive
    // edge into the inclusive one used from here on.
    piece.right = std::min<LONG>(std::max(piece.right, piece.left + 1), w) - 1;
    piece.bottom = std::min<LONG>(std::max(piece.bottom, piece.top + 1), h) - 1;
    const bool whole = piece.left == 0 && piece.top == 0 && piece.right == w - 1 && piece.bottom == h - 1;
    KimImageRef cut(whole ? KIMCreateImageFrom(shown, 1) : KIMCropImageEx(shown, &piece, 0));
    KimImageRef scaled(cut ? J58ResizeImage(cut.Get(), seen.right - seen.left, seen.bottom - seen.top, kScaleMode,
                                            nullptr, nullptr)
                           : 0);
    // Converting after scaling limits the work to the pixels that reach the screen.
    if (scaled && KIMbpp(scaled.Get()) != 24) scaled.Reset(KIMColorConvert(scaled.Get(), 24, 0, 0, 0, nullptr, nullptr));
    // Works on the scaled 24-bit piece, so clipping is judged on the pixels displayed and not on
    // the full source.
    if (scaled && show_blowouts) ShowBlowouts(scaled);
    cache_ = scaled.Detach();
    cache_rect_ = seen;
  }
}

// The picture becomes its clipping display as the main application's preferences draw it; it
// stays as it was when that cannot be made.
void CImagePreview::ShowBlowouts(KimImageRef& picture) {
  // Read at every rebuild of the cache, so changed preferences show from the next rebuild on.
  const BOOL decolorize = KbaLoadRegBOOLW(kBlowouts, L"Decolorize", TRUE, 0);
  const BOOL per_channel = KbaLoadRegBOOLW(kBlowouts, L"ShowInChannels", TRUE, 0);
  const BOOL shadows = KbaLoadRegBOOLW(kBlowouts, L"ShowUnderExposure", TRUE, 0);
  if (const HIMAGE display = KIMDetectBlowOuts(picture.Get(), decolorize, shadows, per_channel)) picture.Reset(display);
}

// A filled wedge of the done share in a circle at the top-right corner.
void CImagePreview::DrawProgressPie(HDC dc, const RECT& client) const {
  // A position of 0 or less means no pie, the same test Paint uses; an empty range would divide by
  // zero below.
  if (progress_pos <= 0 || progress_max <= progress_min) return;
  const RECT box{client.right - 32, client.top + 4, client.right - 4, client.top + 32};
  const POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  const double radius = (box.right - box.left) / 2.0;
  const double share = std::clamp(static_cast<double>(progress_pos - progress_min) / (progress_max - progress_min), 0.0, 1.0);
  // Room for the centre and up to 65 arc points, as 64 steps have 65 ends.
  POINT wedge[66];
  int count = 0;
  wedge[count++] = centre;
  const int steps = std::max(1, static_cast<int>(share * 64));
  for (int i = 0; i <= steps; ++i) {
    // The angle starts at twelve o'clock and grows clockwise, because y runs downwards. At 25 of 0
    // to 100 the share is 0.25, which gives 16 steps ending at three o'clock.
    const double angle = -M_PI / 2 + share * 2 * M_PI * i / steps;
    wedge[count++] = POINT{centre.x + Rounded(radius * std::cos(angle)), centre.y + Rounded(radius * std::sin(angle))};
  }
  DrawFilledEllipse(dc, box, PS_SOLID, 1, RGB(255, 255, 255), RGB(64, 64, 64));
  DrawFilledPolygon(dc, wedge, count, PS_SOLID, 1, RGB(255, 255, 255), RGB(255, 255, 255));
}

void CImagePreview::DrawFrame(HDC dc, const RECT& client) {
  if (!source_) {
    RECT fill{client.left, client.top, client.right - 1, client.bottom - 1};
    FillSolidRectInclusive(dc, fill, kBackground);
  } else {
    const RECT image = GetImageRect();
    // The margins come first, so the picture drawn afterwards covers anything of them that reaches
    // into its area.
    for (const RECT& part : Margins(client, image)) {
      if (!Empty(part)) FillSolidRect(dc, RECT{part.left, part.top, part.right + 1, part.bottom + 1}, kBackground);
    }
    UpdateCache(image, client);
    if (cache_) {
      RECT place = cache_rect_;
      KIMBitBlt(dc, &place, cache_, &place, KIM_DRAW_WHOLE, SRCCOPY, 0);
    }
    if (crop_mode_) DrawCropOverlay(dc, crop_state, RECT{image.left, image.top, image.right - 1, image.bottom - 1});
  }
  // Cleared after UpdateCache has seen it; earlier, the old piece would be drawn again.
  cache_stale = FALSE;
  DrawProgressPie(dc, client);
}

// Composes the frame in memory and shows it in one go, so the picture never flashes without its
// overlay. False tells Paint to draw directly instead.
bool CImagePreview::PaintOffScreen(HDC dc, const RECT& client) {
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return false;
  if (gl_context_) {
    // The OpenGL surface lies over the client area and would hide what GDI draws on the
    // window: the frame is composed in an image that goes through OpenGL whole.
    const KimImageRef frame(KIMCreateImage(width, height, 24));
    if (!frame) return false;
    {
      const kp::gdi::BitmapDC frame_dc(KIMGetBitmap(frame.Get()));
      if (!frame_dc.Get()) return false;
      DrawFrame(frame_dc.Get(), client);
    }
    if (klu::zoom::BeginOpenGlWindowFrame(gl_dc_, gl_context_, width, height)) {
      klu::zoom::EndOpenGlWindowFrame(gl_dc_, klu::zoom::DrawImageWithOpenGl(frame.Get(), 0, 0));
    }
    return true;
  }
  const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
  if (!bitmap) return false;
  bool composed = false;
  {
    // The inner block ends the device context before DeleteObject, which fails for a bitmap still
    // selected into one.
    const kp::gdi::BitmapDC frame_dc(bitmap);
    if (frame_dc.Get()) {
      DrawFrame(frame_dc.Get(), client);
      ::BitBlt(dc, client.left, client.top, width, height, frame_dc.Get(), 0, 0, SRCCOPY);
      composed = true;
    }
  }
  ::DeleteObject(bitmap);
  return composed;
}

// Draws the picture and its margins without pie or crop overlay. False means that no frame could
// be begun, and Paint then falls back to GDI.
bool CImagePreview::PaintWithOpenGl(const RECT& client) {
  if (!klu::zoom::BeginOpenGlWindowFrame(gl_dc_, gl_context_, client.right - client.left, client.bottom - client.top)) {
    return false;
  }
  if (!source_) {
    klu::zoom::FillWithOpenGl(RECT{client.left, client.top, client.right - 1, client.bottom - 1}, kBackground);
  } else {
    const RECT image = GetImageRect();
    for (const RECT& part : Margins(client, image)) {
      if (!Empty(part)) klu::zoom::FillWithOpenGl(RECT{part.left, part.top, part.right - 1, part.bottom - 1}, kBackground);
    }
    UpdateCache(image, client);
    if (cache_) klu::zoom::DrawImageWithOpenGl(cache_, cache_rect_.left, cache_rect_.top);
  }
  cache_stale = FALSE;
  klu::zoom::EndOpenGlWindowFrame(gl_dc_, true);
  return true;
}

// The pie and the crop overlay are drawn over the picture in a frame composed off screen;
// without them the picture goes straight to OpenGL or to the window.
void CImagePreview::Paint() {
  PAINTSTRUCT ps{};
  // BeginPaint and EndPaint are needed even when OpenGL draws: they validate the window, and
  // without them WM_PAINT would keep coming.
  const HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // When composing fails, the frame is still drawn directly, first by OpenGL and then by GDI.
  const bool composed = (progress_pos > 0 || crop_mode_) && PaintOffScreen(dc, client);
  if (!composed && !PaintWithOpenGl(client)) DrawFrame(dc, client);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CImagePreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT handled = 0;
  // The mouse handler gets the first look; what it takes goes no further.
  if (OnMouseMessage(message, wParam, lParam, &handled)) return handled;
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_TIMER:
      if (wParam == kViewTimer) {
        // Window timers repeat until killed, so it is stopped here to fire once per settled view.
        KillTimer(view_timer_);
        view_timer_ = 0;
        // Posted, so that the parent's work starts after this handler has returned.
        if (const HWND parent = ::GetParent(m_hWnd)) ::PostMessageW(parent, WM_KDRK_VIEW_SETTLED, 0, 0);
        return 0;
      }
      if (wParam == kResultTimer) {
        OnResultTimer();
        return 0;
      }
      break;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // A minimized window reports 0 x 0; there is nothing to draw or settle then.
      if (LOWORD(lParam) && HIWORD(lParam)) {
        RestartViewTimer();
        cache_stale = TRUE;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
      }
      return result;
    }
    // Timers and OpenGL objects are tied to the window, so they are released while its handle is
    // still valid.
    case WM_DESTROY:
      if (view_timer_) KillTimer(view_timer_);
      if (result_timer_) KillTimer(result_timer_);
      view_timer_ = result_timer_ = 0;
      klu::zoom::ReleaseOpenGlWindow(m_hWnd, gl_dc_, gl_context_);
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace kdrk
