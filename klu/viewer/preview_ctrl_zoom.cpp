// SPDX-License-Identifier: GPL-3.0-or-later
// The preview control's zoom model: a still or animated image is shown fitted (zoom 0) or at a
// scale between 1/64 and 16 with scroll offsets, the display pixels from the picture's left and
// top edge to the window's (-1 on an axis where the picture is centred). Zooming keeps an image
// point in place, the zoom commands walk fixed steps, and the picture scrolls by keys and by
// dragging without its edge leaving the window's.
#include <algorithm>
#include <cmath>
#include <vector>

#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/preview_tools.h"
#include "klu/viewer/slide_show_transition.h"
#include "klu/viewer/zoom_steps/zoom_steps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Two scales closer than this are the same; a scale below it is fit.
constexpr float kSameScale = 0.001f;
// Display pixels an arrow key moves the picture, so the distance on screen is the same at each
// scale.
constexpr int kKeyStep = 10, kCtrlKeyStep = 50;
// ScrollBy paints the uncovered parts one by one when there are no more than this many.
constexpr DWORD kMaxUncoveredRects = 8;

// Zero is kept apart from the range because it means fit: 0.0005 becomes 0, while 0.005 is raised
// to the smallest scale instead of turning into fit.
float ClampScale(float scale) {
  return std::fabs(scale) < kSameScale ? 0 : std::clamp(scale, CKluPreviewCtrl::kMinZoom, CKluPreviewCtrl::kMaxZoom);
}

// Halves go up for positive values (2.5 gives 3). The cast cuts towards zero, so a negative value
// comes out nearer to zero: -1.2 gives 0.
int Round(double value) { return static_cast<int>(value + 0.5); }

// The offset that puts the picture point `at` (display pixels at scale `from`) at the middle of
// the client extent at scale `to`.
int Rescaled(double at, double from, double to, int clientSize) {
  // The point is first rounded to a whole picture pixel and only then scaled. With at 300, from 1,
  // to 2 and a client extent of 400, picture pixel 300 lies at 600 and the offset is 600 - 200 =
  // 400.
  return Round(Round(at / from) * to - clientSize * 0.5);
}

// One axis of the picture's rectangle at a scale: the offset normalised, the edges answered.
void PlaceAxis(int size, float zoom, int clientSize, int margin, int* scroll, LONG* low, LONG* high) {
  // A picture of exactly the client extent counts as centred, and its offset becomes -1. A larger
  // one has its offset forced into range: size 1000 at zoom 2 in 800 pixels, with offset 1500 and
  // no margin, gets offset 2000 - 800 = 1200 and edges -1200 and 800. A margin lets the far edge
  // come that many pixels inside the window's.
  const double scaled = static_cast<double>(size) * zoom;
  const int extent = Round(scaled);
  if (clientSize < extent) {
    *scroll = std::max(*scroll, 0);
    // The picture's far edge may not come inside the window's.
    if (scaled < clientSize + *scroll - margin) *scroll = extent - clientSize + margin;
    *low = -*scroll;
    *high = extent - *scroll;
  } else {
    *low = Round((clientSize - scaled) * 0.5);
    *high = *low + extent;
    *scroll = -1;
  }
}

}  // namespace

// The leading :: is needed: without it the name would find this member and the call would recurse
// without end.
float CKluPreviewCtrl::NearestZoomStep(float scale) { return ::NearestZoomStep(scale); }

float CKluPreviewCtrl::NextZoomStep(float scale, BOOL up) { return ::NextZoomStep(scale, up); }

// The gate for all zooming. FLIC animations, sound and video give 0, and so does an image without
// a positive size, so callers may divide by the width and height of what they get.
HIMAGE CKluPreviewCtrl::ZoomImage() const {
  if (!record || (record->kind != KDA_LOADED_IMAGE && record->kind != KDA_LOADED_FRAMES)) return 0;
  const HIMAGE image = reinterpret_cast<HIMAGE>(record->object);
  return image && KIMWidth(image) > 0 && KIMHeight(image) > 0 ? image : 0;
}

// While a transition runs, NewScale answers -1 and the zoom is left as it is.
BOOL CKluPreviewCtrl::CanZoom() const {
  return zoomEnabled && m_hWnd && ZoomImage() && !(transition && transition->IsRunning());
}

// Without a window the rectangle stays zeroed and the size is 0 by 0.
SIZE CKluPreviewCtrl::ClientSize() const {
  RECT client{};
  if (m_hWnd) GetClientRect(&client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

// TRUE means that the picture has to be shrunk to fit. A picture of 2000 by 1000 in a client area
// of 800 by 600 gives the smaller of 0.4 and 0.6. One that fits, or no picture at all, gives scale
// 1 and FALSE.
BOOL CKluPreviewCtrl::GetFitScale(float* scale) {
  const HIMAGE image = ZoomImage();
  const SIZE client = ClientSize();
  if (!image || (KIMWidth(image) <= client.cx && KIMHeight(image) <= client.cy)) {
    *scale = 1;
    return FALSE;
  }
  *scale = std::min(static_cast<float>(client.cx) / static_cast<float>(KIMWidth(image)),
                    static_cast<float>(client.cy) / static_cast<float>(KIMHeight(image)));
  return TRUE;
}

// Not a plain query: at a fixed scale it also corrects scrollX and scrollY through PlaceAxis.
// Callers that read or change the offsets therefore call it first. In fit mode the offsets are
// left alone.
RECT CKluPreviewCtrl::GetImageRect(int marginX, int marginY) {
  const HIMAGE image = ZoomImage();
  if (!image) return RECT{};
  const SIZE client = ClientSize();
  const int w = KIMWidth(image), h = KIMHeight(image);
  RECT r{};
  if (zoom != 0) {
    PlaceAxis(w, zoom, client.cx, marginX, &scrollX, &r.left, &r.right);
    PlaceAxis(h, zoom, client.cy, marginY, &scrollY, &r.top, &r.bottom);
    return r;
  }
  if (client.cx <= 0 || client.cy <= 0) return r;
  int width = w, height = h;
  if (w > client.cx || h > client.cy) {
    // The larger ratio decides, and that side takes the client extent exactly, free of rounding.
    // For 2000 by 1000 in 800 by 600 the ratios are 2.5 and 1.67, so the picture becomes 800 by
    // 400 with its top at 100.
    const double fx = static_cast<double>(w) / client.cx, fy = static_cast<double>(h) / client.cy;
    if (fx >= fy) {
      width = client.cx;
      height = Round(h / fx);
    } else {
      width = Round(w / fy);
      height = client.cy;
    }
  }
  r.left = Round((client.cx - width) * 0.5);
  r.top = Round((client.cy - height) * 0.5);
  r.right = r.left + width;
  r.bottom = r.top + height;
  return r;
}

// Both axes must reach the client extent. ScrollBy asks for less: one axis that is not centred is
// enough.
BOOL CKluPreviewCtrl::IsScrollable() {
  const HIMAGE image = ZoomImage();
  if (!zoomEnabled || !image || zoom == 0) return FALSE;
  const SIZE client = ClientSize();
  return Round(KIMWidth(image) * static_cast<double>(zoom)) >= client.cx &&
         Round(KIMHeight(image) * static_cast<double>(zoom)) >= client.cy;
}

// The scale the picture is shown at now (fit included).
float CKluPreviewCtrl::EffectiveScale() {
  // Needs a picture, since the fitted width is divided by the image's own. SetZoom and ZoomAt come
  // here only after NewScale has checked that through CanZoom.
  if (zoom != 0) return zoom;
  const RECT picture = GetImageRect(0, 0);
  return static_cast<float>(picture.right - picture.left) / static_cast<float>(KIMWidth(ZoomImage()));
}

int CKluPreviewCtrl::LargestScroll(const RECT& picture, BOOL vertical) const {
  const SIZE client = ClientSize();
  int largest = vertical ? (picture.bottom - picture.top) - client.cy : (picture.right - picture.left) - client.cx;
  // Above scale 1 the limit stops one and a half picture pixels short of the far edge. At zoom 4,
  // a picture 4000 display pixels wide in a client of 800 scrolls to 3200 - 6 = 3194.
  if (zoom > 1) largest -= Round(1.5 * zoom);
  return std::max(largest, 0);
}

void CKluPreviewCtrl::RedrawZoomed() {
  // Set before UpdateWindow, which has the window painted before it returns.
  redrawAll = TRUE;
  Invalidate(FALSE);
  UpdateWindow();
}

// The scale a zoom goes to, or -1 when nothing changes; going to fit centres both axes.
float CKluPreviewCtrl::NewScale(float scale) {
  // Scales are zero or more, so -1 is free to mean no change; callers test for a value below zero.
  if (!CanZoom()) return -1;
  scale = ClampScale(scale);
  if (std::fabs(zoom - scale) < kSameScale) return -1;
  if (scale == 0) scrollX = scrollY = -1;
  return scale;
}

void CKluPreviewCtrl::SetZoom(float scale) {
  scale = NewScale(scale);
  if (scale < 0) return;
  if (scale != 0) {
    const HIMAGE image = ZoomImage();
    const SIZE client = ClientSize();
    const float now = EffectiveScale();
    const int cx = Round(client.cx * 0.5), cy = Round(client.cy * 0.5);
    // Offsets that keep the picture point at the middle of the window there. From fit, the window
    // position is first turned into a distance from the picture's edge. A picture 2000 wide shown
    // at 0.4 in 800 pixels has its left edge at 0, so the middle, 400, is picture pixel 1000, and
    // at scale 1 the offset is 1000 - 400 = 600.
    const auto axis = [&](int scroll, int centre, int clientSize, int size) {
      if (scroll == -1 || zoom == 0) return Rescaled(centre - (clientSize - size * now) * 0.5, now, scale, clientSize);
      return Rescaled(scroll + centre, zoom, scale, clientSize);
    };
    scrollX = axis(scrollX, cx, client.cx, KIMWidth(image));
    scrollY = axis(scrollY, cy, client.cy, KIMHeight(image));
  }
  // Stored only now, because the offsets above are worked out from the old zoom. They may still be
  // out of range; GetImageRect corrects them when next called.
  zoom = scale;
  RedrawZoomed();
}

void CKluPreviewCtrl::ZoomAt(float scale, const POINT* pt) {
  scale = NewScale(scale);
  if (scale < 0) return;
  if (scale != 0) {
    const HIMAGE image = ZoomImage();
    const SIZE client = ClientSize();
    const float now = EffectiveScale();
    // With a point, that point of the picture goes to the middle of the window. Without one, a
    // scrolled axis keeps its middle, and a centred axis gets half of what overhangs plus half the
    // scroll bar metric: size 2000 at scale 1 in 800 pixels with a metric of 20 gives (20 + 1200)
    // / 2 = 610.
    const auto axis = [&](int scroll, int point, int clientSize, int size, int scrollBar) {
      const bool centred = scroll == -1 || zoom == 0;
      if (pt && centred) {
        return Round(scrollBar * 0.5) + Rescaled(point - (clientSize - size * now) * 0.5, now, scale, clientSize);
      }
      if (pt) return Rescaled(scroll + point, zoom, scale, clientSize);
      if (centred) return Round((scrollBar + (size * static_cast<double>(scale) - clientSize)) * 0.5);
      return Rescaled(scroll + Round(clientSize * 0.5), zoom, scale, clientSize);
    };
    scrollX = axis(scrollX, pt ? pt->x : 0, client.cx, KIMWidth(image), GetSystemMetrics(SM_CXHSCROLL));
    scrollY = axis(scrollY, pt ? pt->y : 0, client.cy, KIMHeight(image), GetSystemMetrics(SM_CYHSCROLL));
  }
  zoom = scale;
  if (zoom != 0) {
    // Must follow the change of zoom: the call brings the offsets into range for the new scale and
    // marks centred axes with -1. The tighter limit of LargestScroll is then applied to the
    // others.
    const RECT picture = GetImageRect(0, 0);
    if (scrollX != -1) scrollX = std::min(scrollX, LargestScroll(picture, FALSE));
    if (scrollY != -1) scrollY = std::min(scrollY, LargestScroll(picture, TRUE));
  }
  RedrawZoomed();
}

// Where a zoom command goes from the present scale, or -1 nowhere. From fit, a picture larger
// than the window goes to the power of two above (in) or below (out) its fitted scale.
float CKluPreviewCtrl::CommandScale(BOOL up) {
  if (!ZoomImage()) return -1;
  float fit = 1;
  // TRUE here means that the picture is larger than the window, as GetFitScale answers it. At a
  // fixed scale TRUE is passed with a fit of 1.
  const BOOL fits = zoom == 0 ? GetFitScale(&fit) : TRUE;
  return ZoomCommandScale(zoom, fits, fit, up);
}

void CKluPreviewCtrl::ZoomInAt(const POINT* pt) {
  const float scale = CommandScale(TRUE);
  // Zero passes the test, as a command may lead back to fit; only -1 is dropped.
  if (scale >= 0) ZoomAt(scale, pt);
}

void CKluPreviewCtrl::ZoomOutAt(const POINT* pt) {
  const float scale = CommandScale(FALSE);
  if (scale >= 0) ZoomAt(scale, pt);
}

void CKluPreviewCtrl::ZoomToRect(const RECT* rect) {
  const HIMAGE image = ZoomImage();
  if (!image || !m_hWnd) return;
  // The corners may come in any order, as from a drag up or to the left.
  const RECT band{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                  std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
  RECT client{};
  GetClientRect(&client);
  const RECT picture = GetImageRect(0, 0);
  RECT part{};
  // What remains is at least one pixel each way, so the divisions by bw and bh below are sound.
  if (!IntersectRect(&part, &band, &client) || !IntersectRect(&part, &part, &picture)) return;
  const int width = part.right - part.left, height = part.bottom - part.top;
  const POINT anchor{part.left + Round(width * 0.5), part.top + Round(height * 0.5)};
  const double now = zoom != 0 ? zoom : static_cast<double>(picture.bottom - picture.top) / KIMHeight(image);
  const double bw = width / now, bh = height / now;
  const double pictureWidth = picture.right - picture.left, pictureHeight = picture.bottom - picture.top;
  // The side on which the band takes the larger share of the shown picture is made to fill the
  // window. With 2000 by 1000 shown as 800 by 400 in a client of 800 by 600, a band of 200 by 50
  // covers 500 by 125 picture pixels; 500 / 800 exceeds 125 / 400, so the scale is 800 / 500 = 1.6
  // before it goes to a step.
  const double scale = bw / pictureWidth > bh / pictureHeight ? client.right / bw : client.bottom / bh;
  ZoomAt(NearestZoomStep(static_cast<float>(scale)), &anchor);
}

// TRUE means that the key was used, even when the picture was already at its limit and nothing
// moved.
BOOL CKluPreviewCtrl::ScrollByKey(UINT vk) {
  if (vk != VK_LEFT && vk != VK_UP && vk != VK_RIGHT && vk != VK_DOWN) return FALSE;
  if (!IsScrollable()) return FALSE;
  const int step = (GetKeyState(VK_CONTROL) & 0x8000) ? kCtrlKeyStep : kKeyStep;
  const RECT picture = GetImageRect(0, 0);
  const BOOL vertical = vk == VK_UP || vk == VK_DOWN;
  // A reference, so the assignment below changes the member itself.
  int& offset = vertical ? scrollY : scrollX;
  // An axis exactly as long as the window passes IsScrollable but is centred, and has nothing to
  // scroll.
  if (offset == -1) return TRUE;
  const int old = offset;
  offset = vk == VK_LEFT || vk == VK_UP ? std::max(offset - step, 0)
                                        : std::min(offset + step, LargestScroll(picture, vertical));
  if (offset == old) return TRUE;
  redrawAll = TRUE;
  // The content moves against the offset: Right from offset 100 gives 110, and the window's pixels
  // move by -10.
  const int moved = old - offset;
  if (glContext) {
    Invalidate(TRUE);
  } else {
    ScrollWindowEx(m_hWnd, vertical ? 0 : moved, vertical ? moved : 0, nullptr, nullptr, nullptr, nullptr,
                   SW_INVALIDATE);
  }
  UpdateWindow();
  return TRUE;
}

void CKluPreviewCtrl::ScrollBy(const POINT* delta) {
  if (!zoomEnabled || !ZoomImage() || !m_hWnd || zoom == 0 || (scrollX == -1 && scrollY == -1)) return;
  redrawAll = TRUE;
  const RECT picture = GetImageRect(0, 0);
  const auto move = [&](int offset, int by, BOOL vertical) {
    // The result is zero or more, as LargestScroll is, so a scrolled axis cannot take on the -1
    // that marks a centred one.
    return offset == -1 ? -1 : std::min(std::max(0, offset + by), LargestScroll(picture, vertical));
  };
  // Taken after GetImageRect has corrected the offsets, so that dx and dy are measured from
  // corrected values.
  const POINT old{scrollX, scrollY};
  scrollX = move(scrollX, delta->x, FALSE);
  scrollY = move(scrollY, delta->y, TRUE);
  const int dx = old.x == -1 ? 0 : old.x - scrollX, dy = old.y == -1 ? 0 : old.y - scrollY;
  if (dx == 0 && dy == 0) return;
  MoveContent(dx, dy);
}

// Moves what the window shows by (dx, dy) and paints what that uncovers.
void CKluPreviewCtrl::MoveContent(int dx, int dy) {
  // The OpenGL surface is redrawn whole; ScrollWindowEx serves only for the picture GDI has drawn
  // on the window.
  if (glContext) {
    Invalidate(TRUE);
    UpdateWindow();
    return;
  }
  // ScrollWindowEx fills an existing region, so an empty one is made for it first.
  const HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  // With no flags nothing is invalidated by the call; the uncovered region is left to the code
  // below.
  ScrollWindowEx(m_hWnd, dx, dy, nullptr, nullptr, uncovered, nullptr, 0);
  const DWORD size = GetRegionData(uncovered, 0, nullptr);
  // Never smaller than the RGNDATA header, even when the size query answered 0.
  std::vector<char> bytes(std::max<DWORD>(size, sizeof(RGNDATA)));
  RGNDATA* data = reinterpret_cast<RGNDATA*>(bytes.data());
  // A move by (-10, -5) uncovers a column at the right and a row at the bottom. Together their
  // bounding box is the whole client area; painted one by one, each stays a narrow strip.
  if (size != 0 && GetRegionData(uncovered, size, data) != 0 && data->rdh.nCount <= kMaxUncoveredRects) {
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
      // Each part is painted on its own; the cache must follow it there.
      redrawAll = TRUE;
      InvalidateRect(&rects[i], TRUE);
      UpdateWindow();
    }
  } else {
    InvalidateRgn(m_hWnd, uncovered, FALSE);
    const SIZE client = ClientSize();
    // On this path a move of one pixel left or up also invalidates a strip two pixels wide at the
    // edge it uncovers: columns 798 and 799 of a client 800 wide.
    if (dx == -1 && dy == 0) {
      const RECT column{client.cx - 2, 0, client.cx, client.cy};
      InvalidateRect(&column, TRUE);
    } else if (dx == 0 && dy == -1) {
      const RECT row{0, client.cy - 2, client.cx, client.cy};
      InvalidateRect(&row, TRUE);
    }
    UpdateWindow();
  }
  DeleteObject(uncovered);
}

BOOL CKluPreviewCtrl::SelectTool(int kind) {
  // No change of tool while this window holds the mouse capture, so a drag ends with the tool it
  // began with.
  if (m_hWnd && ::GetCapture() == m_hWnd) return FALSE;
  CKluPreviewTool* tool = kind == 1   ? static_cast<CKluPreviewTool*>(zoomTool.get())
                          : kind == 2 ? static_cast<CKluPreviewTool*>(panTool.get())
                                      : nullptr;
  if (tool == activeTool) return FALSE;
  // The old tool is left before the new one is entered, and activeTool changes after both calls,
  // so during them GetActiveToolKind still reports the old tool. The pointer owns nothing;
  // zoomTool and panTool hold the objects.
  if (activeTool) activeTool->Deactivate();
  if (tool) tool->Activate();
  activeTool = tool;
  return TRUE;
}

int CKluPreviewCtrl::GetActiveToolKind() const {
  if (!activeTool) return 0;
  return activeTool == static_cast<CKluPreviewTool*>(zoomTool.get()) ? 1 : 2;
}

void CKluPreviewCtrl::RefreshTransitionBuffer() {
  // Only for a picture at a fixed scale; a fitted one is drawn by DrawIntoTransition.
  if (!transition || !m_hWnd || !zoomEnabled || transition->IsRunning() || zoom == 0) return;
  transition->Init(m_hWnd);
  const RECT area{0, 0, static_cast<LONG>(transition->Width()), static_cast<LONG>(transition->Height())};
  if (const HDC dc = transition->GetNewImageDC()) PaintZoomed(dc, area);
  if (const HDC dc = transition->GetOutputDC()) {
    redrawAll = TRUE;
    PaintZoomed(dc, area);
    transition->ReleaseOutputDC(dc);
  }
  // Must come before Start, the call that begins the change. Both buffers already hold the same
  // zoomed picture.
  transition->SkipNextEffect();
  transition->Start();
}

void CKluPreviewCtrl::DrawRubberBand(POINT a, POINT b) {
  if (!m_hWnd) return;
  const RECT band{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  const HDC dc = ::GetDC(m_hWnd);
  // DrawFocusRect inverts by XOR, so a second call with the same points removes the band. The
  // caller has to repeat the old points before drawing at new ones.
  DrawFocusRect(dc, &band);
  ::ReleaseDC(m_hWnd, dc);
}
