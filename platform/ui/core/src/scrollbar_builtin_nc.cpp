// SPDX-License-Identifier: GPL-3.0-or-later
// The non-client side of the built-in scroll bars: their space, hit testing, drawing and
// the mouse tracking that turns presses into WM_HSCROLL / WM_VSCROLL requests.
#include <algorithm>
#include <optional>

#include "platform/gdi/draw.h"
#include "platform/ui/core/src/scrollbar_builtin_dc.h"
#include "platform/ui/core/src/scrollbar_builtin_window.h"
#include "platform/ui/core/src/scrollbar_nc.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

// The repeat timer of a held arrow or page area: a window timer with an id that programs
// do not use, taken out of the queue by the tracking loop.
constexpr UINT_PTR kRepeatTimerId = 0xFFFE;

struct Tracking {
  bool active = false;
  HWND hwnd = nullptr;
  int bar = SB_VERT;
  ScrollPart part = ScrollPart::kNone;
  POINT point{};          // the pointer in window coordinates
  int thumb_offset = 0;   // from the thumb's top to the pointer when the thumb was taken
  bool repeating = false;  // the repeat timer runs at the fast rate
};

// One tracking loop per thread: the mouse capture allows no second one.
thread_local Tracking t_tracking;

POINT WindowPointFromScreen(HWND hwnd, POINT screen) {
  RECT window{};
  GetWindowRect(hwnd, &window);
  return {screen.x - window.left, screen.y - window.top};
}

POINT ScreenPointFromLParam(LPARAM lParam) {
  return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void SendScroll(HWND hwnd, int bar, int request, int pos = 0) {
  const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(request), static_cast<WORD>(pos));
  SendMessageW(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, wParam, 0);
}

ScrollPart PartUnderPointer(const Tracking& t) {
  return WindowBarLayout(t.hwnd, t.bar, ReadWindowBar(t.hwnd, t.bar)).HitTest(t.point);
}

// The arrow or page request repeats while the pointer stays on the part that was pressed;
// a page area stops when the thumb has reached the pointer.
void Repeat(Tracking& t) {
  if (PartUnderPointer(t) == t.part) SendScroll(t.hwnd, t.bar, *ScrollRequestFor(t.part));
  if (!t.repeating) {
    t.repeating = true;
    SetTimer(t.hwnd, kRepeatTimerId, kScrollRepeatDelayMs, nullptr);
  }
}

void DragThumb(Tracking& t) {
  ScrollBarData data = ReadWindowBar(t.hwnd, t.bar);
  const ScrollLayout layout = WindowBarLayout(t.hwnd, t.bar, data);
  const int along = layout.vertical ? t.point.y - layout.bar.top : t.point.x - layout.bar.left;
  const int pos = layout.PosFromThumb(data, along - t.thumb_offset);
  if (pos == data.track_pos) return;
  data.track_pos = pos;
  WriteWindowBar(t.hwnd, t.bar, data);
  PaintWindowBar(t.hwnd, t.bar, t.part);
  SendScroll(t.hwnd, t.bar, SB_THUMBTRACK, pos);
}

void MovePointer(Tracking& t, POINT client) {
  ClientToScreen(t.hwnd, &client);
  t.point = WindowPointFromScreen(t.hwnd, client);
  if (t.part == ScrollPart::kThumb) {
    DragThumb(t);
    return;
  }
  PaintWindowBar(t.hwnd, t.bar, PartUnderPointer(t) == t.part ? t.part : ScrollPart::kNone);
}

bool FilterTrackingMessage(MSG& msg, void* context) {
  Tracking& t = *static_cast<Tracking*>(context);
  switch (msg.message) {
    case WM_TIMER:
      if (msg.hwnd != t.hwnd || msg.wParam != kRepeatTimerId) return false;
      Repeat(t);
      return true;
    case WM_MOUSEMOVE:
      MovePointer(t, ScreenPointFromLParam(msg.lParam));
      return true;
    case WM_LBUTTONUP:
      t.active = false;
      return true;
    case WM_NCLBUTTONUP:
      // A release queued before the bar took the mouse still ends the tracking.
      if (msg.hwnd != t.hwnd) return false;
      t.active = false;
      return true;
    default: return false;
  }
}

bool TrackingDone(void* context) {
  const Tracking& t = *static_cast<const Tracking*>(context);
  return !t.active || !IsWindow(t.hwnd) || GetCapture() != t.hwnd;
}

// Takes the pressed part: the thumb starts a drag, an arrow or page area sends its first
// request and starts the repeat timer.
bool BeginTracking(Tracking& t, const ScrollLayout& layout) {
  ScrollBarData data = ReadWindowBar(t.hwnd, t.bar);
  if (t.part == ScrollPart::kThumb) {
    t.thumb_offset = (layout.vertical ? t.point.y - layout.bar.top : t.point.x - layout.bar.left) - layout.thumb_top;
    data.tracking = true;
    data.track_pos = data.pos;
    WriteWindowBar(t.hwnd, t.bar, data);
    return true;
  }
  const UINT arrow_bit = t.part == ScrollPart::kFirstArrow ? ESB_DISABLE_LTUP
                         : t.part == ScrollPart::kLastArrow ? ESB_DISABLE_RTDN
                                                             : 0;
  if (data.disabled_arrows & arrow_bit) return false;
  SendScroll(t.hwnd, t.bar, *ScrollRequestFor(t.part));
  SetTimer(t.hwnd, kRepeatTimerId, kScrollFirstRepeatDelayMs, nullptr);
  return true;
}

void EndTracking(Tracking& t) {
  KillTimer(t.hwnd, kRepeatTimerId);
  if (GetCapture() == t.hwnd) ReleaseCapture();
  if (t.part == ScrollPart::kThumb) {
    ScrollBarData data = ReadWindowBar(t.hwnd, t.bar);
    SendScroll(t.hwnd, t.bar, SB_THUMBPOSITION, data.track_pos);
    data = ReadWindowBar(t.hwnd, t.bar);
    data.tracking = false;
    WriteWindowBar(t.hwnd, t.bar, data);
  }
  t.part = ScrollPart::kNone;
  PaintWindowBar(t.hwnd, t.bar, ScrollPart::kNone);
  SendScroll(t.hwnd, t.bar, SB_ENDSCROLL);
}

void TrackBar(HWND hwnd, int bar, POINT screen) {
  if (t_tracking.active || !IsWindowEnabled(hwnd)) return;
  const ScrollBarData data = ReadWindowBar(hwnd, bar);
  const ScrollLayout layout = WindowBarLayout(hwnd, bar, data);
  Tracking& t = t_tracking;
  t = Tracking{true, hwnd, bar, ScrollPart::kNone, WindowPointFromScreen(hwnd, screen), 0, false};
  t.part = layout.HitTest(t.point);
  const bool usable = CanScroll(data) && (data.disabled_arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
  if (t.part == ScrollPart::kNone || !usable) {
    t.active = false;
    return;
  }
  SetCapture(hwnd);
  if (!BeginTracking(t, layout)) {
    ReleaseCapture();
    t = Tracking{};
    return;
  }
  PaintWindowBar(hwnd, bar, t.part);
  RunModalLoop({MSGF_SCROLLBAR, TrackingDone, FilterTrackingMessage, nullptr, &t});
  EndTracking(t);
  t = Tracking{};
}

void ShrinkForBars(HWND hwnd, RECT& rect) {
  if (WindowBarShown(hwnd, SB_VERT)) rect.right = std::max(rect.left, rect.right - GetSystemMetrics(SM_CXVSCROLL));
  if (WindowBarShown(hwnd, SB_HORZ)) rect.bottom = std::max(rect.top, rect.bottom - GetSystemMetrics(SM_CYHSCROLL));
}

std::optional<LRESULT> HitTestBars(HWND hwnd, POINT screen) {
  const POINT point = WindowPointFromScreen(hwnd, screen);
  if (WindowBarShown(hwnd, SB_VERT) && InRect(WindowBarRect(hwnd, SB_VERT), point)) return HTVSCROLL;
  if (WindowBarShown(hwnd, SB_HORZ) && InRect(WindowBarRect(hwnd, SB_HORZ), point)) return HTHSCROLL;
  return std::nullopt;
}

// Both bars, and the square between them in the button face colour.
void PaintBars(HWND hwnd) {
  PaintWindowBar(hwnd, SB_VERT, ScrollPart::kNone);
  PaintWindowBar(hwnd, SB_HORZ, ScrollPart::kNone);
  if (!WindowBarShown(hwnd, SB_VERT) || !WindowBarShown(hwnd, SB_HORZ)) return;
  const RECT vertical = WindowBarRect(hwnd, SB_VERT);
  const RECT horizontal = WindowBarRect(hwnd, SB_HORZ);
  const RECT corner{vertical.left, horizontal.top, vertical.right, horizontal.bottom};
  const WindowDC dc(hwnd, WindowDC::Area::kWindow);
  if (dc.Get()) FillRect(dc.Get(), &corner, GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace

ScrollPart PressedWindowBarPart(HWND hwnd, int bar) {
  const Tracking& t = t_tracking;
  return t.active && t.hwnd == hwnd && t.bar == bar ? t.part : ScrollPart::kNone;
}

bool HandleScrollBarNonClient(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_NCCALCSIZE: {
      auto* const rect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (rect) ShrinkForBars(hwnd, *rect);
      return false;
    }
    case WM_NCHITTEST: {
      const auto hit = HitTestBars(hwnd, ScreenPointFromLParam(lParam));
      if (hit && result) *result = *hit;
      return hit.has_value();
    }
    case WM_NCPAINT:
      PaintBars(hwnd);
      return false;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wParam != HTVSCROLL && wParam != HTHSCROLL) return false;
      TrackBar(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, ScreenPointFromLParam(lParam));
      if (result) *result = 0;
      return true;
    default: return false;
  }
}

}  // namespace kp::ui
