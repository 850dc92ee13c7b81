// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/image_preview.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "kba/image_rotation.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_settings.h"
#include "kba/transparent_blits.h"
#include "klu/browser/zoom/zoomed_image.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/filters/filter_helpers.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/language_cursor.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Shows one picture in a child window, with an optional alpha, selection mask, information bar and
// histogram. SetImage takes the picture, Compose puts the holder's source back outside the mask,
// and Paint draws through a cached rendering that is made anew when dirty_ is set. A zoom_ of 0
// means fitted to the view; otherwise x_ and y_ are scroll offsets in zoomed pixels, with -1 for a
// centred axis. WindowProc turns mouse messages into picking, panning, zooming and comparing,
// handing much of this to the holder so that it can act on more than one pane.
constexpr float kSame = 0.001f;

int Round(float value) { return static_cast<int>(value + 0.5f); }

bool SameZoom(float a, float b) { return std::fabs(a - b) < kSame; }

// Where a zoomed length sits in the room on one axis: centred when it fits (the scroll
// becomes -1), else at the scroll kept inside the picture.
void PlaceAxis(int length, float zoom, int room, int* scroll, LONG* from, LONG* to) {
  // A length of 100 at zoom 2 in a room of 800 lies from 300 to 500. A length of 1000 gives 2000,
  // so the scroll may run from 0 to 1200, and 300 places it from -300 to 1700.
  const int zoomed = Round(length * zoom);
  if (zoomed <= room) {
    *from = Round((room - length * zoom) * 0.5f);
    *to = *from + zoomed;
    *scroll = -1;
    return;
  }
  *scroll = std::clamp(*scroll, 0, zoomed - room);
  *from = -*scroll;
  *to = zoomed - *scroll;
}

}  // namespace

CImagePreview2::~CImagePreview2() {
  // Passing 0 goes through the setters' ownership rules, so borrowed images are left alone and
  // only the pane's own are deleted.
  SetImage(0, FALSE, FALSE);
  SetAlphaImage(0, FALSE);
  SetMaskImage(0);
  ReleaseCache();
}

BOOL CImagePreview2::Create(CWnd* parent, CPreviewHolder* holder, const RECT& r, BOOL infoBar, BOOL masked,
                            BOOL histogram) {
  // These are set before the window exists because messages sent during its creation may already
  // need them.
  holder_ = holder;
  infoBar_ = infoBar;
  masked_ = masked;
  histogramShown_ = histogram;
  // The text height is measured on the screen's context, as the pane has no window yet. ViewRect
  // and PaintInfoBar size the bar by it.
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(screen, &metrics)) lineHeight_ = metrics.tmHeight + metrics.tmExternalLeading;
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  if (!RegisterControlClass(L"KDA_WND_IMAGEPREVIEW", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  if (!CreateEx(0, L"KDA_WND_IMAGEPREVIEW", L"ImagePreview", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, r.left, r.top,
                r.right - r.left, r.bottom - r.top, parent->m_hWnd, nullptr)) {
    return FALSE;
  }
  if (fileMode_ && !CreateRatingControl()) return FALSE;
  // The pane works without its histogram: a failure here does not fail Create, and the histogram
  // methods test its window handle first.
  if (histogram_.Create(this)) {
    histogram_.RestorePosition();
    ::ShowWindow(histogram_.m_hWnd, histogram ? SW_SHOWNA : SW_HIDE);
  }
  return TRUE;
}

// ---- Images ----

void CImagePreview2::SetImage(HIMAGE image, BOOL repaint, BOOL owned) {
  // A handed-over reference to the image shown already is one reference too many.
  if (image_ && image_ == image && owned_ && owned) KIMDeleteImage(image);
  // Only an owned picture is deleted when another replaces it; a borrowed one stays with its
  // lender.
  if (image_ && image_ != image && owned_) KIMDeleteImage(image_);
  image_ = image;
  owned_ = owned;
  // The alpha belongs to the picture pixel by pixel, so one of another size is dropped.
  if (alpha_ != 0 && (image_ == 0 || KIMWidth(alpha_) != KIMWidth(image_) || KIMHeight(alpha_) != KIMHeight(image_))) {
    SetAlphaImage(0, FALSE);
  }
  // SetMaskImage and SetAlphaImage do not compose, so a mask or alpha that should take part must
  // be set before the picture.
  Compose();
  ShowRatingControl();
  dirty_ = TRUE;
  if (repaint) Repaint();
  histogramBehind_ = TRUE;
  if (histogramShown_) GiveHistogramImage();
}

// The histogram counts the shown image while it is shown; a hidden one counts it when it
// shows, so a result that replaces the last one is not counted for nothing.
void CImagePreview2::GiveHistogramImage() {
  // Returning here leaves histogramBehind_ set, so the count is still owed.
  if (histogram_.m_hWnd == nullptr) return;
  // The combined mask is deleted right after the call below, so the histogram has to take what it
  // needs from it during that call.
  HIMAGE combined = alpha_ != 0 || mask_ != 0 ? CombineMasks(alpha_, mask_) : 0;
  histogram_.SetImage(image_, combined);
  if (combined != 0) KIMDeleteImage(combined);
  histogramBehind_ = FALSE;
}

// Outside the selection the result pane shows the holder's source as it was.
void CImagePreview2::Compose() {
  if (!masked_ || mask_ == 0 || image_ == 0 || holder_ == nullptr) return;
  const HIMAGE source = holder_->GetReferenceImage();
  if (source == 0 || KIMWidth(source) != KIMWidth(image_) || KIMHeight(source) != KIMHeight(image_)) return;
  // The blend writes into the picture, so a borrowed or shared one is copied first; otherwise its
  // other users would see the change.
  if (!owned_ || KimGetImageReferenceCount(image_) > 1) {
    const HIMAGE copy = KIMCreateImageFrom(image_, 0);
    if (copy == 0) return;
    if (owned_) KIMDeleteImage(image_);
    image_ = copy;
    owned_ = TRUE;
  }
  const HIMAGE outside = KimCreateImageFromEx(mask_, 1);
  if (outside == 0) return;
  // Full selection (255) becomes 0 and the outside becomes 255, so the source is laid only
  // outside. A soft edge mixes: 64 becomes 191.
  KIMInvert(outside);
  const RECT whole{0, 0, KIMWidth(image_), KIMHeight(image_)};
  IPLTransparentBlt2(source, image_, 0, 0, outside, whole, whole, 0);
  const HIMAGE sourceAlpha = holder_->GetReferenceAlpha();
  // The alpha gets the same treatment, so transparency outside the selection also follows the
  // source.
  if (sourceAlpha != 0 && alpha_ != 0) IPLTransparentBlt2(sourceAlpha, alpha_, 0, 0, outside, whole, whole, 0);
  KIMDeleteImage(outside);
}

void CImagePreview2::SetAlphaImage(HIMAGE alpha, BOOL owned) {
  // An alpha that HasPixels turns down counts as none, and a handed-over one is deleted at once
  // because the pane will not keep it.
  if (alpha != 0 && !HasPixels(alpha)) {
    if (owned) KIMDeleteImage(alpha);
    alpha = 0;
  }
  // As in SetImage, handing over the alpha already owned brings one reference too many.
  if (alpha_ != 0 && alpha_ == alpha && alphaOwned_ && owned) KIMDeleteImage(alpha);
  if (alpha_ != 0 && alpha_ != alpha && alphaOwned_) KIMDeleteImage(alpha_);
  alpha_ = alpha;
  alphaOwned_ = owned;
  dirty_ = TRUE;
}

void CImagePreview2::SetMaskImage(HIMAGE mask) {
  if (mask_ != 0) KIMDeleteImage(mask_);
  // The pane keeps and later deletes its own handle made from the argument; the one passed in
  // stays the caller's.
  mask_ = mask != 0 ? KIMCreateImageFrom(mask, 1) : 0;
}

void CImagePreview2::MakeImageOwnCopy() {
  // An owned picture needs no copy. If copying fails the pane goes on borrowing, so the lender's
  // image must then stay alive.
  if (image_ == 0 || owned_) return;
  const HIMAGE copy = KIMCreateImageFrom(image_, 0);
  if (copy == 0) return;
  image_ = copy;
  owned_ = TRUE;
}

void CImagePreview2::ReleaseCache() {
  if (cache_ != 0) KIMDeleteImage(cache_);
  cache_ = 0;
}

HIMAGE CImagePreview2::GetRenderedImage() {
  // The redraw is synchronous, so Paint has run before the cache is returned. The image remains
  // the pane's and can be replaced by a later rendering; without a window it may be 0.
  if ((cache_ == 0 || dirty_) && m_hWnd != nullptr) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return cache_;
}

void CImagePreview2::SetPath(const wchar_t* path) {
  path_ = path ? path : L"";
  ReadFileInformation();
  Repaint();
}

// ---- Flags ----

void CImagePreview2::SetBusy(BOOL on) {
  // The busy text appears only when the timer fires with busy_ still set, so work shorter than
  // kBusyDelay shows nothing. Each call restarts the delay.
  busy_ = on;
  if (m_hWnd == nullptr) return;
  ::KillTimer(m_hWnd, kBusyTimer);
  if (busyShown_ && !on) {
    busyShown_ = FALSE;
    Repaint();
  }
  if (on) ::SetTimer(m_hWnd, kBusyTimer, kBusyDelay, nullptr);
}

void CImagePreview2::SetFastDrawing(BOOL fast) {
  fastDraw_ = fast;
  if (fast) return;
  // Leaving fast drawing needs a new rendering, as the cached one may have been made at the lowest
  // quality.
  dirty_ = TRUE;
  Repaint();
}

void CImagePreview2::SetKeepInfoBar(BOOL on) {
  keepInfoBar_ = on;
  Repaint();
}

void CImagePreview2::ShowInfoBar(BOOL show) {
  infoBar_ = show;
  ShowRatingControl();
  // The bar takes its height from the view, so the fitted size and the centring change with it.
  dirty_ = TRUE;
  Repaint();
}

void CImagePreview2::ShowHistogram(BOOL show) {
  histogramShown_ = show;
  if (histogram_.m_hWnd == nullptr) return;
  if (show && histogramBehind_) GiveHistogramImage();
  if (show) histogram_.RestorePosition();
  ::ShowWindow(histogram_.m_hWnd, show ? SW_SHOWNA : SW_HIDE);
}

// ---- View ----

RECT CImagePreview2::ViewRect() const {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  // Two text lines and 8 pixels, the same height PaintInfoBar uses: a line height of 13 takes 34
  // pixels. The limit keeps the view from turning upside down in a very low window.
  if (infoBar_) c.bottom = std::max(c.top, c.bottom - (2 * lineHeight_ + 8));
  return c;
}

BOOL CImagePreview2::GetImageSize(int* width, int* height) const {
  *width = image_ ? KIMWidth(image_) : 0;
  *height = image_ ? KIMHeight(image_) : 0;
  return image_ != 0;
}

BOOL CImagePreview2::GetFitZoom(float* scale) {
  const RECT v = ViewRect();
  const int w = image_ ? KIMWidth(image_) : 0, h = image_ ? KIMHeight(image_) : 0;
  // The larger ratio decides: 2000 x 1000 in a 500 x 500 view gives 4 and 2, hence a scale of
  // 0.25. A picture that fits gives 1 and FALSE.
  if (w > v.right - v.left || h > v.bottom - v.top) {
    *scale = 1.0f / std::max(static_cast<float>(w) / (v.right - v.left), static_cast<float>(h) / (v.bottom - v.top));
    return TRUE;
  }
  *scale = 1.0f;
  return FALSE;
}

RECT CImagePreview2::GetImageRect() {
  const RECT v = ViewRect();
  const int room = v.right - v.left, height = v.bottom - v.top;
  // Without a picture or any room the rectangle is empty, and the divisions below are not reached.
  if (image_ == 0 || room <= 0 || height <= 0) return RECT{};
  const int w = KIMWidth(image_), h = KIMHeight(image_);
  RECT r{};
  if (zoom_ == 0.0f) {
    // Fitting only shrinks; a smaller picture stays at its own size in the centre.
    if (w <= room && h <= height) {
      r.left = Round((room - w) * 0.5f);
      r.top = Round((height - h) * 0.5f);
      return RECT{r.left, r.top, r.left + w, r.top + h};
    }
    // A picture of 2000 x 1000 in a 500 x 400 view has ratios 4 and 2.5, so it fills the width, is
    // 250 high and starts at 75.
    const float rx = static_cast<float>(w) / room, ry = static_cast<float>(h) / height;
    if (ry <= rx) {
      const int drawn = Round(h / rx);
      r.top = Round((height - drawn) * 0.5f);
      return RECT{0, r.top, room, r.top + drawn};
    }
    const int drawn = Round(w / ry);
    r.left = Round((room - drawn) * 0.5f);
    return RECT{r.left, 0, r.left + drawn, height};
  }
  // This also writes the corrected scroll back into x_ and y_, so calling the method at a set zoom
  // can change the view's state.
  PlaceAxis(w, zoom_, room, &x_, &r.left, &r.right);
  PlaceAxis(h, zoom_, height, &y_, &r.top, &r.bottom);
  return r;
}

float CImagePreview2::Scale() const {
  if (zoom_ != 0.0f || image_ == 0) return zoom_ != 0.0f ? zoom_ : 1.0f;
  // Only a fitted view gets here, and for that GetImageRect leaves the scroll alone, so the cast
  // changes nothing in the object.
  RECT r = const_cast<CImagePreview2*>(this)->GetImageRect();
  return static_cast<float>(r.right - r.left) / KIMWidth(image_);
}

BOOL CImagePreview2::CanPan() const {
  if (zoom_ == 0.0f || image_ == 0) return FALSE;
  const RECT v = ViewRect();
  // One axis that reaches the view's edge is enough; Pan holds the other at 0.
  return Round(KIMWidth(image_) * zoom_) >= v.right - v.left || Round(KIMHeight(image_) * zoom_) >= v.bottom - v.top;
}

void CImagePreview2::GetView(float* zoom, int* x, int* y) const {
  *zoom = zoom_;
  *x = x_;
  *y = y_;
}

void CImagePreview2::SetView(float zoom, int x, int y) {
  // The values are stored unchecked and nothing is repainted: the next GetImageRect corrects the
  // scroll, and the caller has to ask for the redraw.
  zoom_ = zoom;
  x_ = x;
  y_ = y;
  dirty_ = TRUE;
}

void CImagePreview2::SetZoom(float zoom, POINT* anchor) {
  // A fit request must escape the clamp, which would raise it to kMinZoom. The next line makes a
  // value near 0 exactly 0, since other methods compare with 0.
  if (!SameZoom(zoom, 0.0f)) zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (SameZoom(zoom, 0.0f)) zoom = 0.0f;
  // Going between fit and a set zoom counts as a change even when both give the same scale.
  if (zoom == zoom_ || (zoom != 0.0f && zoom_ != 0.0f && SameZoom(zoom, zoom_))) return;
  if (zoom == 0.0f || image_ == 0) {
    zoom_ = zoom;
    x_ = y_ = -1;
    dirty_ = TRUE;
    Repaint();
    return;
  }
  const RECT v = ViewRect();
  // Taken before zoom_ changes, as the scroll below is worked out from the picture point now under
  // the anchor.
  const float oldScale = Scale();
  const int sizes[2] = {KIMWidth(image_), KIMHeight(image_)};
  const int rooms[2] = {v.right - v.left, v.bottom - v.top};
  int* scrolls[2] = {&x_, &y_};
  for (int axis = 0; axis < 2; ++axis) {
    const int size = sizes[axis], room = rooms[axis];
    int& scroll = *scrolls[axis];
    const float a = anchor != nullptr ? static_cast<float>(axis == 0 ? anchor->x : anchor->y) : Round(room * 0.5f);
    if (scroll == -1 && anchor == nullptr) {
      // Without an anchor a centred axis stays centred: 1000 pixels at zoom 2 in a room of 800
      // give a scroll of 600.
      scroll = Round((size * zoom - room) * 0.5f);
    } else if (scroll == -1) {
      // The centring margin comes off first. With 400 pixels at scale 1 in a room of 800 and the
      // anchor at 300, the margin is 200 and the pixel 100; at zoom 4 the scroll becomes 400 - 300
      // = 100.
      scroll = Round(Round((a - (room - size * oldScale) * 0.5f) / oldScale) * zoom - a);
    } else {
      // A scroll of 100 with the anchor at 300 and scale 2 points at pixel 200; at zoom 4 that
      // lies at 800, so the scroll becomes 500.
      scroll = Round(Round((scroll + a) / oldScale) * zoom - a);
    }
  }
  zoom_ = zoom;
  // Called for its side effect of bringing the new scrolls into range.
  GetImageRect();
  dirty_ = TRUE;
  Repaint();
}

float CImagePreview2::ZoomStep(float zoom, float fit, BOOL in) {
  if (zoom == 0.0f) {
    // A fit of 0 says that the picture fits at full size, so the steps start from 1.
    if (fit == 0.0f) return in ? 2.0f : 0.5f;
    if (in) {
      const float b = std::max(fit, kMinZoom);
      for (float a = 1.0f; a >= kMinZoom; a *= 0.5f) {
        // From the fitted view the step goes to the next halving of 1 above it: a fit of 0.3 gives
        // 0.5.
        if (b < a && b >= a / 2) return a;
      }
      return 1.0f;
    }
    if (fit < kMinZoom) return 0.0f;
    for (float c = 1.0f; c > kMinZoom; c *= 0.5f) {
      // Outwards it is the next halving below: a fit of 0.3 gives 0.25.
      if (c / 2 < fit && fit < c) return c / 2;
    }
    return 0.5f;
  }
  const float next = in ? zoom * 2 : zoom / 2;
  const float low = std::min(zoom, next), high = std::max(zoom, next);
  // A step that would jump over the fitted scale stops there: from 0.5 outwards with a fit of 0.3,
  // the next value 0.25 lies beyond it, so the answer is 0, the fitted view.
  return fit > low && fit < high ? 0.0f : next;
}

void CImagePreview2::ZoomIn(POINT* anchor) {
  if (image_ == 0) return;
  float fit = 0.0f;
  // GetFitZoom gives 1 for a picture that fits, but ZoomStep expects 0 for that case.
  if (!GetFitZoom(&fit)) fit = 0.0f;
  SetZoom(ZoomStep(zoom_, fit, TRUE), anchor);
}

void CImagePreview2::ZoomOut(POINT* anchor) {
  if (image_ == 0) return;
  float fit = 0.0f;
  if (!GetFitZoom(&fit)) fit = 0.0f;
  // The fitted picture is already smaller than the least zoom allows, so there is no step further
  // out.
  if (zoom_ == 0.0f && fit != 0.0f && fit < kMinZoom) return;
  SetZoom(ZoomStep(zoom_, fit, FALSE), anchor);
}

void CImagePreview2::ScrollTo(int x, int y) {
  // The offsets may be out of range; GetImageRect brings them back while painting.
  x_ = x;
  y_ = y;
  dirty_ = TRUE;
  Repaint();
}

void CImagePreview2::InvalidateImage(BOOL update) {
  dirty_ = TRUE;
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (update) ::UpdateWindow(m_hWnd);
}

void CImagePreview2::Repaint() {
  // The cached rendering is reused here, so a caller that changed the picture or the view must set
  // dirty_ first.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// ---- Painting ----

std::wstring CImagePreview2::InfoLine(int line) const {
  if (fileMode_) return FileModeLine(line);
  if (line == 0) {
    std::wstring text = LoadText(kSizeLabel) + L": ";
    if (image_ == 0) return text + L"-";
    return text + std::to_wstring(KIMWidth(image_)) + L" x " + std::to_wstring(KIMHeight(image_)) + L" x " +
           std::to_wstring(KIMbpp(image_));
  }
  // The bytes label serves only when a size is known without a path.
  const std::wstring label = LoadText(path_.empty() && !sizeText_.empty() ? kBytesLabel : kFileLabel) + L": ";
  if (!path_.empty() && !sizeText_.empty()) return label + path_ + L", " + sizeText_;
  if (!path_.empty()) return label + path_;
  if (!sizeText_.empty()) return label + sizeText_;
  return label + L" ---";
}

void CImagePreview2::PaintInfoBar(HDC dc, const RECT& client) {
  const RECT bar{client.left, client.bottom - (2 * lineHeight_ + 8), client.right, client.bottom};
  FillRect(dc, &bar, GetSysColorBrush(COLOR_INFOBK));
  const RECT line{bar.left, bar.top, bar.right, bar.top + 1};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  for (int i = 0; i < 2; ++i) {
    std::wstring text = InfoLine(i);
    // The text keeps 3 pixels free on each side.
    FitTextWithEllipsis(dc, text, bar.right - bar.left - 6);
    TextOutW(dc, bar.left + 3, bar.top + 3 + i * (lineHeight_ + 2), text.c_str(), static_cast<int>(text.size()));
  }
  SelectObject(dc, old);
}

void CImagePreview2::PaintBusy(HDC dc, const RECT& view) {
  const std::wstring text = LoadText(kBusyText);
  SetBkMode(dc, TRANSPARENT);
  // Black copies shifted by up to 2 pixels each way form an outline, so the white text drawn last
  // stands out on bright pictures too.
  for (int dx = -2; dx <= 2; ++dx) {
    for (int dy = -2; dy <= 2; ++dy) {
      RECT shifted = view;
      OffsetRect(&shifted, dx, dy);
      SetTextColor(dc, RGB(0, 0, 0));
      DrawTextW(dc, text.c_str(), -1, &shifted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  RECT centre = view;
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextW(dc, text.c_str(), -1, &centre, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CImagePreview2::Paint(HDC dc) {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const HBRUSH back = CreateSolidBrush(kBackground);
  if (image_ == 0 && !keepInfoBar_) {
    FillRect(dc, &c, back);
    DeleteObject(back);
    if (fileMode_) PaintFrame(dc);
    return;
  }
  // The frame of a chosen or compared pane stands outside everything else.
  const int saved = SaveDC(dc);
  // The clip keeps the drawing off a 2-pixel border. RestoreDC has to lift it before PaintFrame
  // draws there.
  if (fileMode_ && (selected_ || hot_)) IntersectClipRect(dc, c.left + 2, c.top + 2, c.right - 2, c.bottom - 2);
  const RECT view = ViewRect();
  if (infoBar_) PaintInfoBar(dc, c);
  if (image_ != 0) {
    RECT r = GetImageRect();
    const BOOL whole = r.left >= view.left && r.top >= view.top && r.right <= view.right && r.bottom <= view.bottom;
    // Fast drawing uses 0, a fitted or wholly visible picture 3, and one that reaches beyond the
    // view 1.
    lastQuality_ = fastDraw_ ? 0 : (zoom_ == 0.0f || whole ? 3 : 1);
    // Counts new renderings, not paints that reuse the cache.
    if (dirty_ || cache_ == 0) ++renders_;
    // Inclusive rectangles for the painter.
    const RECT zoomed{r.left, r.top, r.right - 1, r.bottom - 1};
    const RECT visible{view.left, view.top, view.right - 1, view.bottom - 1};
    if (alpha_ != 0) {
      klu::zoom::DrawZoomedImageAlpha(dc, image_, alpha_, back, zoomed, visible, &cache_, &cacheRect_, dirty_,
                                      lastQuality_, 0, blowouts_, FALSE, klu::zoom::kBackgroundChessboard);
    } else {
      klu::zoom::DrawZoomedImage(dc, FALSE, image_, back, kBackground, zoomed, visible, &cache_, &cacheRect_, dirty_,
                                 0, nullptr, nullptr, lastQuality_, 0, blowouts_, FALSE, 0.0f, nullptr);
    }
    dirty_ = FALSE;
  } else {
    FillRect(dc, &view, back);
  }
  if (busyShown_) PaintBusy(dc, view);
  RestoreDC(dc, saved);
  DeleteObject(back);
  if (fileMode_) PaintFrame(dc);
}

// ---- Mouse ----

BOOL CImagePreview2::PickedPixel(POINT point, const RECT& r, float scale, int width, int height, int turn,
                                 POINT* pixel) {
  if (scale <= 0.0f) return FALSE;
  // Halves go away from 0, so a point slightly outside the left or top edge (-0.6) becomes -1 and
  // is refused instead of counting as pixel 0.
  const auto away = [](double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); };
  const int x = away((point.x - r.left) / scale), y = away((point.y - r.top) / scale);
  if (x < 0 || y < 0 || x >= width || y >= height) return FALSE;
  switch (turn) {
    // Width and height are those of the picture as shown, and the result is in its unturned
    // coordinates: in a 400 x 300 picture at 90, the point (10, 20) gives (20, 389).
    case 90:  // stored orientation 6
      *pixel = POINT{y, width - 1 - x};
      break;
    case 270:  // stored orientation 8
      *pixel = POINT{height - 1 - y, x};
      break;
    case 180:  // stored orientation 3
      *pixel = POINT{width - 1 - x, height - 1 - y};
      break;
    default:
      *pixel = POINT{x, y};
      break;
  }
  return TRUE;
}

void CImagePreview2::Pick(POINT point) {
  COLORREF colour = 0;
  const HDC dc = GetDC(m_hWnd);
  if (pickAverage_) {
    int sums[3] = {0, 0, 0}, count = 0;
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const COLORREF c = GetPixel(dc, point.x + dx, point.y + dy);
        // Points outside the drawable area give no colour and are left out of the count as well,
        // so they do not darken the mean.
        if (c == CLR_INVALID) continue;
        sums[0] += GetRValue(c);
        sums[1] += GetGValue(c);
        sums[2] += GetBValue(c);
        ++count;
      }
    }
    if (count > 0) {
      // Adding half the count rounds to the nearest: a sum of 38 over 25 points gives 2, not 1.
      colour = RGB((sums[0] + count / 2) / count, (sums[1] + count / 2) / count, (sums[2] + count / 2) / count);
    }
  } else {
    colour = GetPixel(dc, point.x, point.y);
  }
  ReleaseDC(m_hWnd, dc);
  const HWND parent = ::GetParent(m_hWnd);
  ::SendMessageW(parent, WM_PANE_PICKEDCOLOR, colour, 0);
  // The colour has been sent by now, even for a click beside the picture; the pixel message needs
  // a picture and a hit.
  if (image_ == 0) return;
  const int w = KIMWidth(image_), h = KIMHeight(image_);
  const RECT r = GetImageRect();
  const float scale = zoom_ != 0.0f ? zoom_ : static_cast<float>(r.right - r.left - 1) / w;
  const int turn = pickRawPoint_ || !KimGetAutoRotateImage() ? 0 : KimGetRotateAngleFromFlag(image_);
  POINT pixel{};
  if (PickedPixel(point, r, scale, w, h, turn, &pixel)) ::SendMessageW(parent, WM_PANE_PICKEDPIXEL, pixel.x, pixel.y);
}

void CImagePreview2::ReportClick() {
  if (!selected_ && holder_ != nullptr) holder_->ActivatePane(this);
}

void CImagePreview2::OnLeftDown(POINT point, WPARAM keys) {
  // The pane becomes the active one before the click picks or drags. Holding Ctrl in pick mode
  // skips the picking and lets the click pan.
  ReportClick();
  if (pickMode_ && !(keys & MK_CONTROL)) {
    Pick(point);
    return;
  }
  if (!CanPan()) return;
  // Capturing the mouse keeps the drag going when the pointer leaves the pane.
  dragging_ = TRUE;
  dragPoint_ = point;
  ::SetCapture(m_hWnd);
}

void CImagePreview2::Pan(POINT point) {
  const RECT v = ViewRect();
  const int maxX = std::max(0, Round(KIMWidth(image_) * zoom_) - (v.right - v.left));
  const int maxY = std::max(0, Round(KIMHeight(image_) * zoom_) - (v.bottom - v.top));
  // A centred axis holds -1, which counts as 0 here. Moving the pointer 30 pixels left from a
  // scroll of 100 gives 130.
  const int x = std::clamp(std::max(x_, 0) + static_cast<int>(dragPoint_.x - point.x), 0, maxX);
  const int y = std::clamp(std::max(y_, 0) + static_cast<int>(dragPoint_.y - point.y), 0, maxY);
  // The next message then adds only its own movement.
  dragPoint_ = point;
  if (holder_ != nullptr) {
    // With a holder the pane does not scroll itself; the holder receives the position and decides
    // which panes follow.
    holder_->OnPaneScrolled(this, x, y);
  } else {
    ScrollTo(x, y);
  }
}

// ---- Compare and context menu ----

void CImagePreview2::BeginCompare(POINT point) {
  // Remembered so that EndCompare can give the focus back.
  previousFocus_ = ::GetFocus();
  ::SetFocus(m_hWnd);
  if (fileMode_) ReportClick();
  if (image_ == 0) return;
  ::SetCapture(m_hWnd);
  compareActive_ = TRUE;
  ShowCompare(point);
}

// The holder's image drawn straight onto the window over the view: where the pane's own
// rendering stands when it has that size, else centred on the background.
void CImagePreview2::ShowCompare(POINT point) {
  const HIMAGE other = holder_ != nullptr ? holder_->GetCompareImage(this, point) : 0;
  if (other == 0 || other == image_ || other == cache_) {
    compareShown_ = FALSE;
    Repaint();
    return;
  }
  const RECT view = ViewRect();
  const int w = KIMWidth(other), h = KIMHeight(other);
  POINT at{cacheRect_.left, cacheRect_.top};
  // This draws past Paint and its cache, so the next repaint brings the pane's own picture back.
  const HDC dc = GetDC(m_hWnd);
  if (cache_ == 0 || KIMWidth(cache_) != w || KIMHeight(cache_) != h) {
    const HBRUSH back = CreateSolidBrush(kBackground);
    FillRect(dc, &view, back);
    DeleteObject(back);
    at = POINT{view.left + (view.right - view.left - w) / 2, view.top + (view.bottom - view.top - h) / 2};
  }
  // Inclusive rectangles for the painter; a transparent image over the chessboard its own
  // pane drew it on.
  klu::zoom::DrawCacheOverChessboard(dc, other, RECT{at.x, at.y, at.x + w - 1, at.y + h - 1},
                                     RECT{view.left, view.top, view.right - 1, view.bottom - 1});
  ReleaseDC(m_hWnd, dc);
  compareShown_ = TRUE;
}

void CImagePreview2::EndCompare() {
  if (!compareActive_) return;
  // Cleared before the capture is released: that sends WM_CAPTURECHANGED, whose handler would
  // otherwise run EndCompare again.
  compareActive_ = FALSE;
  ::ReleaseCapture();
  // The window that had the focus may have been destroyed while the button was held.
  if (previousFocus_ != nullptr && ::IsWindow(previousFocus_)) ::SetFocus(previousFocus_);
  previousFocus_ = nullptr;
  if (compareShown_) {
    compareShown_ = FALSE;
    Repaint();
  }
  if (fileMode_ && holder_ != nullptr) holder_->EndCompareImage();
}

// The holder's commands: the four zooms, the three switches checked as they stand, and the
// four layouts with the holder's one marked.
void CImagePreview2::ShowContextMenu(POINT point) {
  // The offset keeps command 0 apart from the 0 returned when nothing is chosen. The holder is
  // used unchecked from here on, so callers must have tested it.
  constexpr UINT kBase = 100;
  const HMENU menu = CreatePopupMenu();
  const auto add = [&](unsigned index, BOOL checked) {
    AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0), kBase + index, holder_->GetCommandText(index).GetString());
  };
  for (unsigned index = 0; index < 4; ++index) add(index, FALSE);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(8, histogramShown_);
  add(9, holder_->IsBlowoutShown());
  add(10, infoBar_);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (unsigned index = 4; index < 8; ++index) add(index, FALSE);
  // The layout counts from 0: layout 2 marks item 106.
  CheckMenuRadioItem(menu, kBase + 4, kBase + 7, kBase + 4 + holder_->GetLayout(), MF_BYCOMMAND);
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  menuOpen_ = TRUE;
  const UINT chosen =
      ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr, TRUE);
  menuOpen_ = FALSE;
  DestroyMenu(menu);
  if (chosen >= kBase) holder_->OnCommand(chosen - kBase);
}

// The arrow while the menu is open; the picking cursor in pick mode unless Ctrl is held; the
// panning one when the picture can be panned.
HCURSOR CImagePreview2::CurrentCursor() const {
  if (menuOpen_) return LoadCursorW(nullptr, IDC_ARROW);
  // GetKeyState is negative while the key is down, so this holds only without Ctrl, matching the
  // test in OnLeftDown.
  if (pickMode_ && GetKeyState(VK_CONTROL) >= 0) return LoadLanguageCursor(kPickCursor, IDC_CROSS);
  if (CanPan()) return LoadLanguageCursor(kPanCursor, IDC_SIZEALL);
  return LoadCursorW(nullptr, IDC_ARROW);
}

LRESULT CImagePreview2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts keep the sign, since a captured mouse reports negative coordinates left of or above
  // the pane.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_ERASEBKGND:
      // Claiming the background as erased avoids flicker; Paint fills it itself.
      return TRUE;
    case WM_TIMER:
      if (wParam != kBusyTimer) break;
      ::KillTimer(m_hWnd, kBusyTimer);
      busyShown_ = busy_;
      Repaint();
      return 0;
    case WM_SIZE:
      PlaceRatingControl();
      // A fitted picture changes its scale with the window.
      dirty_ = TRUE;
      if (histogramShown_ && histogram_.m_hWnd != nullptr) histogram_.RestorePosition();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      break;
    case WM_LBUTTONDOWN:
      OnLeftDown(point, wParam);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) Pan(point);
      // In file mode the pane shown follows the button held across the picture.
      if (compareActive_ && fileMode_) ShowCompare(point);
      return 0;
    case WM_LBUTTONUP:
      if (!dragging_) return 0;
      // The movement up to the release point still counts, so the last pan comes before the drag
      // ends.
      Pan(point);
      dragging_ = FALSE;
      ::ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK:
      if (pickMode_ || dragging_ || image_ == 0) return 0;
      if (holder_ != nullptr) {
        POINT anchor = point;
        // Switches between full size, around the clicked point, and the fitted view.
        holder_->SetZoom(zoom_ == 1.0f ? 0.0f : 1.0f, zoom_ == 1.0f ? nullptr : &anchor);
      }
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) != HTCLIENT) break;
      ::SetCursor(CurrentCursor());
      return TRUE;
    case WM_RBUTTONDOWN:
      ReportClick();
      return 0;
    case WM_RBUTTONUP:
      // The holder is asked first, and the pane's own menu opens only when it declines.
      if (!dragging_ && holder_ != nullptr && !holder_->OnPaneContextMenu(this, point)) ShowContextMenu(point);
      return 0;
    case WM_MBUTTONDOWN:
    // The window class asks for double clicks, so a quick second press arrives as this message and
    // must begin a comparison too.
    case WM_MBUTTONDBLCLK:
      BeginCompare(point);
      return 0;
    case WM_MBUTTONUP:
      EndCompare();
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the comparison, as the button's release may no
      // longer reach this pane.
      if (compareActive_ && reinterpret_cast<HWND>(lParam) != m_hWnd) EndCompare();
      break;
    case WM_MOUSEWHEEL: {
      if (image_ == 0 || (LOWORD(wParam) & MK_MBUTTON)) return 0;
      // The wheel message carries screen coordinates, while the zoom anchor is in the pane's own.
      POINT anchor = point;
      ::ScreenToClient(m_hWnd, &anchor);
      const short delta = static_cast<short>(HIWORD(wParam));
      if (holder_ != nullptr && holder_->OnPaneWheel(this, delta, anchor)) return 0;
      if (holder_ != nullptr) {
        delta > 0 ? holder_->ZoomIn(&anchor, this) : holder_->ZoomOut(&anchor, this);
      } else {
        delta > 0 ? ZoomIn(&anchor) : ZoomOut(&anchor);
      }
      return 0;
    }
    case WM_HISTOGRAM_SETTINGS:
      // Shift keeps the change to this half.
      if (holder_ != nullptr && GetKeyState(VK_SHIFT) >= 0) {
        holder_->OnHistogramSettingsChanged(this, histogram_.GetDisplayType(), histogram_.GetSize(),
                                            histogram_.IsDark(), histogram_.GetExposureWarning());
      }
      return 0;
    case WM_EXT_RATINGPICKED:
      return OnRatingPicked(HIWORD(wParam));
    case WM_HISTOGRAM_HIDE:
      if (holder_ != nullptr) holder_->OnHistogramToggle();
      return 0;
    case WM_DESTROY:
      ::KillTimer(m_hWnd, kBusyTimer);
      break;
    default:
      break;
  }
  // Messages that left the switch by break come here: painting ones are drawn through Paint, and
  // the rest go on to the base class.
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
