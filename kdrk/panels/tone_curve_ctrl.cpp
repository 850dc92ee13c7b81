// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/tone_curve_ctrl.h"

#include <algorithm>
#include <cstdlib>

#include "kba/spline_geometry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/cursor.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

// Edits a curve of 2 to 32 points over 0..255 on both axes with the mouse and tells the parent
// window when a gesture has settled. Points are kept in curve units; ToPixel and FromPixel convert
// at the edges, so hit tests do not depend on the control's size. An edit changes points_,
// repaints at once and restarts a timer, and ReportChange later sends one EN_CHANGE for the whole
// gesture. Painting also refreshes curve_, the samples that CurveNear tests the mouse against.
constexpr wchar_t kClassName[] = L"KdrkToneCurve";
constexpr int kSamplesPerSegment = 20;
constexpr int kMarkerHalf = 3;

// Coordinates are signed: with the mouse captured left of the window, x = -19 arrives as 65517 in
// the low word, and the cast to short restores it.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// The reach is a square, not a circle: each axis is compared separately.
bool Within(POINT a, POINT b, int reach) { return std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach; }

}  // namespace

CThemeToneCurve::CThemeToneCurve() {
  RegisterControlClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  arrow_ = ::LoadCursorW(nullptr, IDC_ARROW);
  add_ = ::LoadCursorW(nullptr, IDC_SIZENWSE);
  move_ = ::LoadCursorW(nullptr, IDC_SIZEALL);
  cursor_ = arrow_;
  // Gives the straight line, so the control has its two end points from the start; without a
  // window nothing is painted.
  SetPoints(nullptr);
}

// Destroyed here, while this class's WindowProc still receives WM_DESTROY and can stop a waiting
// timer.
CThemeToneCurve::~CThemeToneCurve() { DestroyWindow(); }

BOOL CThemeToneCurve::Create(CWnd* parent, const RECT& rect, UINT id, int scheme) {
  // Set before the window exists, because a visible window may be painted while it is being
  // created.
  scheme_ = scheme;
  return CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// A null handle keeps the present cursor. The new one shows after the next mouse move has chosen
// it.
void CThemeToneCurve::SetCursors(HCURSOR add, HCURSOR move) {
  if (add) add_ = add;
  if (move) move_ = move;
}

// Takes a block of the right size with 2 to kMaxPoints points; null or anything else gives the
// straight line. The points are not checked or sorted, and dragging and adding rely on x rising
// from point to point. No change is reported.
void CThemeToneCurve::SetPoints(const ToneCurveBlock* block) {
  count_ = 0;
  if (block && block->size == sizeof(ToneCurveBlock) && block->count >= 2 && block->count <= kMaxPoints) {
    count_ = static_cast<int>(block->count);
    for (int i = 0; i < count_; ++i) points_[i] = POINT{block->points[i][0], block->points[i][1]};
  }
  if (count_ == 0) {
    points_[0] = POINT{0, 0};
    points_[1] = POINT{255, 255};
    count_ = 2;
  }
  Repaint();
}

// The caller sets size beforehand; with another size nothing is written. Entries beyond the count
// keep their old contents.
void CThemeToneCurve::GetPoints(ToneCurveBlock* block) const {
  if (!block || block->size != sizeof(ToneCurveBlock)) return;
  block->count = static_cast<UINT>(count_);
  for (int i = 0; i < count_; ++i) {
    block->points[i][0] = points_[i].x;
    block->points[i][1] = points_[i].y;
  }
}

RECT CThemeToneCurve::PlotArea() const {
  RECT client{};
  if (m_hWnd) GetClientRect(&client);
  // One pixel is left for the frame on each side, and at the bottom six more for the grey strip.
  return RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 7};
}

POINT CThemeToneCurve::ToPixel(POINT point) const {
  const RECT a = PlotArea();
  // y is turned over, as pixels count downwards. In an area from (1, 1) to (256, 256), position
  // (0, 0) is pixel (1, 256) and (255, 255) is (256, 1).
  return POINT{a.left + (a.right - a.left) * point.x / 255, a.bottom - (a.bottom - a.top) * point.y / 255};
}

POINT CThemeToneCurve::FromPixel(POINT pixel) const {
  const RECT a = PlotArea();
  // Keeps the divisors at 1 or more when the control is tiny or has no window yet.
  const int width = std::max(LONG{1}, a.right - a.left);
  const int height = std::max(LONG{1}, a.bottom - a.top);
  return POINT{(pixel.x - a.left) * 255 / width, (a.bottom - pixel.y) * 255 / height};
}

std::vector<POINT> CThemeToneCurve::Sample() const {
  std::vector<POINT> samples(static_cast<size_t>(kSamplesPerSegment * count_));
  const int made = RenderCRSpline(points_, count_, samples.data(), kSamplesPerSegment, TRUE);
  samples.resize(static_cast<size_t>(std::max(0, made)));
  // The spline can swing past its points: between (50, 255) and (100, 255), after (0, 0) and
  // before (255, 0), it rises to about 287 and is cut to 255 here.
  for (POINT& sample : samples) sample.y = std::clamp(sample.y, LONG{0}, LONG{255});
  return samples;
}

void CThemeToneCurve::EraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  const ColorScheme& s = *theThemeManager.GetColorScheme(scheme_);
  FillSolidRect(dc, client, s.clrWindow);
  DrawFrameRect(dc, client, PS_SOLID, 1, RGB(0, 0, 0));
  const RECT strip{client.left + 1, client.bottom - 7, client.right - 1, client.bottom - 1};
  GradientFillH(dc, strip, RGB(0, 0, 0), RGB(255, 255, 255));
  DrawSolidLine(dc, strip.left, strip.top - 1, strip.right, strip.top - 1, RGB(0, 0, 0));
  const RECT a = PlotArea();
  // Lines at a quarter, half and three quarters: an area starting at 1 and 255 wide gets them at
  // 64, 128 and 192.
  for (const int quarter : {1, 2, 3}) {
    const int x = a.left + (a.right - a.left) * quarter / 4;
    const int y = a.top + (a.bottom - a.top) * quarter / 4;
    DrawSolidLine(dc, x, a.top, x, a.bottom, s.clrGrayText);
    DrawSolidLine(dc, a.left, y, a.right, y, s.clrGrayText);
  }
}

void CThemeToneCurve::Paint(HDC dc) {
  const ColorScheme& s = *theThemeManager.GetColorScheme(scheme_);
  const RECT a = PlotArea();
  // Transparent mode leaves the background visible in the gaps of the dotted diagonal.
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  DrawLine(dc, a.left, a.bottom, a.right, a.top, PS_DOT, 1, s.clrGrayText);
  SetBkMode(dc, old_mode);
  // Kept for CurveNear, so mouse moves need not compute the spline again.
  curve_ = Sample();
  const COLORREF colour = IsWindowEnabled() ? s.clrWindowText : s.clrGrayText;
  if (!curve_.empty()) {
    const POINT first = ToPixel(curve_.front());
    const POINT last = ToPixel(curve_.back());
    // A curve that starts right of 0 is extended flat to the left edge: a first point of (20, 30)
    // draws a line at y = 30 from 0 to 20. The right end is treated the same way below.
    if (curve_.front().x > 0) DrawSolidLine(dc, a.left, first.y, first.x, first.y, colour);
    for (size_t i = 1; i < curve_.size(); ++i) {
      const POINT from = ToPixel(curve_[i - 1]), to = ToPixel(curve_[i]);
      DrawSolidLine(dc, from.x, from.y, to.x, to.y, colour);
    }
    if (curve_.back().x < 255) DrawSolidLine(dc, last.x, last.y, a.right, last.y, colour);
  }
  for (int i = 0; i < count_; ++i) {
    const POINT at = ToPixel(points_[i]);
    // The right and bottom edges are exclusive, hence the + 1: the marker is 7 pixels square with
    // the point in its centre.
    DrawFrameRect(dc, RECT{at.x - kMarkerHalf, at.y - kMarkerHalf, at.x + kMarkerHalf + 1, at.y + kMarkerHalf + 1},
                  PS_SOLID, 1, colour);
  }
}

// Returns the first point within reach, so of two close points the one with the lower index wins,
// or -1 if there is none.
int CThemeToneCurve::PointNear(POINT at) const {
  for (int i = 0; i < count_; ++i) {
    if (Within(points_[i], at, kReach)) return i;
  }
  return -1;
}

bool CThemeToneCurve::CurveNear(POINT at) const {
  // Before the first painting there are no kept samples, so they are computed for this call.
  const std::vector<POINT> samples = curve_.empty() ? Sample() : curve_;
  return std::any_of(samples.begin(), samples.end(), [at](POINT sample) { return Within(sample, at, kReach); });
}

void CThemeToneCurve::OnMouseMove(POINT pixel) {
  const POINT at = FromPixel(pixel);
  if (drag_ >= 0) {
    const LONG low = drag_ == 0 ? 0 : points_[drag_ - 1].x + 1;
    const LONG high = drag_ == count_ - 1 ? 255 : points_[drag_ + 1].x - 1;
    // Neighbours may leave no room: between x = 100 and x = 101, low is 101 and high is 100.
    // std::clamp needs its bounds in order, so the upper one is raised to low.
    points_[drag_].x = std::clamp(at.x, low, std::max(low, high));
    points_[drag_].y = std::clamp(at.y, LONG{0}, LONG{255});
    Repaint();
    ScheduleChange();
    return;
  }
  // Without a drag, a move only chooses the cursor that WM_SETCURSOR shows. Points are tested
  // before the curve because they lie on it, and the add cursor needs room for another point, as
  // the press itself does.
  const RECT area = PlotArea();
  if (!PtInRect(&area, pixel)) {
    cursor_ = arrow_;
  } else if (PointNear(at) >= 0) {
    cursor_ = move_;
  } else if (count_ < kMaxPoints && CurveNear(at)) {
    cursor_ = add_;
  } else {
    cursor_ = arrow_;
  }
}

void CThemeToneCurve::OnLeftDown(POINT pixel) {
  const RECT area = PlotArea();
  if (!PtInRect(&area, pixel)) return;
  // Ends a drag whose button-up never arrived before a new one starts.
  EndDrag();
  const POINT at = FromPixel(pixel);
  const int near = PointNear(at);
  if (near >= 0) {
    drag_ = near;
    ::SetCapture(m_hWnd);
    return;
  }
  if (count_ >= kMaxPoints || !CurveNear(at)) return;
  for (int k = 1; k < count_; ++k) {
    // Finds the first pair of neighbours with the press between them, so inserting there keeps x
    // in order. A press left of the first point or right of the last adds nothing.
    if (points_[k - 1].x > at.x || points_[k].x < at.x) continue;
    // Shifts the tail up by one, from the back because the ranges overlap. The check against
    // kMaxPoints above guarantees the free entry.
    std::copy_backward(points_ + k, points_ + count_, points_ + count_ + 1);
    points_[k] = POINT{std::clamp(at.x, LONG{0}, LONG{255}), std::clamp(at.y, LONG{0}, LONG{255})};
    ++count_;
    // The new point is dragged straight away, so one press can add and place it.
    drag_ = k;
    ::SetCapture(m_hWnd);
    Repaint();
    ScheduleChange();
    return;
  }
}

void CThemeToneCurve::OnRightDown(POINT pixel) {
  const RECT area = PlotArea();
  if (!PtInRect(&area, pixel)) return;
  const int near = PointNear(FromPixel(pixel));
  // Covers three cases: -1 for no point, 0 for the first and count_ - 1 for the last. The ends
  // therefore stay, and the curve keeps at least two points.
  if (near <= 0 || near >= count_ - 1) return;
  std::copy(points_ + near + 1, points_ + count_, points_ + near);
  --count_;
  Repaint();
  ScheduleChange();
}

void CThemeToneCurve::EndDrag() {
  if (drag_ < 0) return;
  drag_ = -1;
  // Released only while this window holds it, so a capture taken by another window is left alone.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// Restarts the delay on each edit, so the report follows the last one. Ending a drag does not
// touch the timer.
void CThemeToneCurve::ScheduleChange() {
  if (!m_hWnd) return;
  if (pending_) KillTimer(kChangeTimer);
  pending_ = SetTimer(kChangeTimer, kChangeDelayMs, nullptr);
}

void CThemeToneCurve::ReportChange() {
  if (!pending_) return;
  KillTimer(kChangeTimer);
  // Cleared before the parent is told, so a flush sent from the parent's handler finds nothing
  // waiting and does not report twice.
  pending_ = 0;
  if (const HWND parent = ::GetParent(m_hWnd)) {
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
  }
}

void CThemeToneCurve::Repaint() {
  // RDW_UPDATENOW paints before returning, so curve_ already matches the changed points at the
  // next mouse message.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT CThemeToneCurve::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: EraseBackground(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = ::BeginPaint(m_hWnd, &paint);
      // Set when the background still has to be erased, so it is drawn here before the curve.
      if (paint.fErase) EraseBackground(dc);
      Paint(dc);
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      EraseBackground(reinterpret_cast<HDC>(wParam));
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_SETCURSOR: ::SetCursor(cursor_); return TRUE;
    case WM_LBUTTONDOWN: OnLeftDown(PointOf(lParam)); return 0;
    case WM_LBUTTONUP: EndDrag(); return 0;
    case WM_RBUTTONDOWN: OnRightDown(PointOf(lParam)); return 0;
    case WM_TIMER:
      // Timers of other ids go on to the base class.
      if (wParam != kChangeTimer) break;
      ReportChange();
      return 0;
    case WM_KLU_DISPATCHCHANGES: ReportChange(); return 0;
    case WM_ENABLE: Repaint(); break;
    case WM_DESTROY:
      // An edit still waiting is dropped, not reported, when the window goes.
      if (pending_) KillTimer(kChangeTimer);
      pending_ = 0;
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace kdrk
