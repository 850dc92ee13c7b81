// SPDX-License-Identifier: GPL-3.0-or-later
// The trackbar: a thumb that slides along a channel over a range of positions. Unlike a
// scroll bar it moves its thumb itself and then tells its parent (WM_HSCROLL, or
// WM_VSCROLL when vertical, with the control in lParam): the arrow keys move a line, Page
// Up / Page Down and a press beside the thumb a page (repeated while held, until the thumb
// reaches the pointer), Home / End to the ends; a dragged thumb sends TB_THUMBTRACK at each
// new position and TB_THUMBPOSITION when let go; every press and key ends with TB_ENDTRACK.
// The minimum is at the left (at the top when vertical). It paints through custom draw: the
// prepaint stage, then item stages for the ticks, the channel and the thumb.
#include "platform/ui/trackbar.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/notify.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr UINT_PTR kRepeatTimerId = 1;
constexpr UINT kFirstRepeatDelayMs = 300;
constexpr UINT kRepeatDelayMs = 100;
constexpr int kThumbBreadth = 11;      // along the channel
constexpr int kMaxThumbLength = 20;    // across it
constexpr int kMinThumbLength = 6;
constexpr int kChannelInset = 8;       // from each end of the client area to the channel's ends
constexpr int kChannelThickness = 4;
constexpr int kTickLength = 3;
constexpr int kTickSpace = kTickLength + 2;  // what a row of ticks takes beside the thumb

enum class Press { kNone, kThumb, kPageUp, kPageDown };

struct TrackbarState {
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  int line_size = 1;
  int page_size = 20;
  bool page_size_set = false;  // until TBM_SETPAGESIZE the page is a fifth of the range
  int tick_frequency = 1;
  Press pressed = Press::kNone;
  int drag_offset = 0;  // from the thumb's centre to the pointer at the press
  POINT pointer{};
  UiCues cues;
};

bool IsVertical(HWND hwnd) { return (WindowStyle(hwnd) & TBS_VERT) != 0; }

// The rows of ticks beside the thumb: above (left of) it and below (right of) it.
struct TickSides {
  bool before = false;
  bool after = false;
};

TickSides TickSidesOf(DWORD style) {
  if (style & TBS_NOTICKS) return {};
  if (style & TBS_BOTH) return {true, true};
  if (style & TBS_TOP) return {true, false};
  return {false, true};
}

// Where things are, in coordinates along the channel ("along") and across it ("across").
struct TrackLayout {
  bool vertical = false;
  int channel_start = 0;  // the thumb's centre at the minimum
  int channel_end = 0;    // the thumb's centre at the maximum
  int channel_across = 0;
  int thumb_across = 0;
  int thumb_length = 0;
  int thumb_centre = 0;

  RECT Rect(int along_start, int along_end, int across_start, int across_end) const {
    return vertical ? RECT{across_start, along_start, across_end, along_end}
                    : RECT{along_start, across_start, along_end, across_end};
  }
  RECT Channel() const {
    return Rect(channel_start, channel_end, channel_across, channel_across + kChannelThickness);
  }
  RECT Thumb() const {
    const int start = thumb_centre - kThumbBreadth / 2;
    return Rect(start, start + kThumbBreadth, thumb_across, thumb_across + thumb_length);
  }
};

int AlongOf(const TrackLayout& layout, POINT point) { return layout.vertical ? point.y : point.x; }

// The thumb's centre along the channel for a position.
int CentreFor(const TrackbarState& state, const TrackLayout& layout, int position) {
  const int64_t span = int64_t{state.maximum} - state.minimum;
  if (span <= 0) return layout.channel_start;
  const int64_t offset = (int64_t{position} - state.minimum) * (layout.channel_end - layout.channel_start) / span;
  return layout.channel_start + static_cast<int>(offset);
}

// The position nearest to a point along the channel, inside the range.
int PositionAt(const TrackbarState& state, const TrackLayout& layout, int along) {
  const int64_t length = layout.channel_end - layout.channel_start;
  if (length <= 0) return state.minimum;
  const int64_t span = int64_t{state.maximum} - state.minimum;
  const int64_t scaled = (int64_t{along} - layout.channel_start) * span * 2 / length;
  const int64_t position = state.minimum + (scaled >= 0 ? (scaled + 1) / 2 : (scaled - 1) / 2);
  return static_cast<int>(std::clamp<int64_t>(position, state.minimum, state.maximum));
}

TrackLayout Layout(HWND hwnd, const TrackbarState& state) {
  RECT client{};
  GetClientRect(hwnd, &client);
  TrackLayout layout;
  layout.vertical = IsVertical(hwnd);
  const int along = layout.vertical ? client.bottom : client.right;
  const int across = layout.vertical ? client.right : client.bottom;
  const TickSides sides = TickSidesOf(WindowStyle(hwnd));
  const int tick_rows = (sides.before ? 1 : 0) + (sides.after ? 1 : 0);
  layout.thumb_length = std::clamp(across - 4 - tick_rows * kTickSpace, kMinThumbLength, kMaxThumbLength);
  const int block = layout.thumb_length + tick_rows * kTickSpace;
  layout.thumb_across = (across - block) / 2 + (sides.before ? kTickSpace : 0);
  layout.channel_across = layout.thumb_across + (layout.thumb_length - kChannelThickness) / 2;
  layout.channel_start = kChannelInset;
  layout.channel_end = std::max(kChannelInset, along - kChannelInset);
  layout.thumb_centre = CentreFor(state, layout, state.position);
  return layout;
}

int Clamp(const TrackbarState& state, int64_t position) {
  return static_cast<int>(std::clamp<int64_t>(position, state.minimum, std::max(state.minimum, state.maximum)));
}

void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void Notify(HWND hwnd, int code, int position = 0) {
  const WPARAM wparam = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position));
  SendMessageW(GetParent(hwnd), IsVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, wparam, reinterpret_cast<LPARAM>(hwnd));
}

// Moves the thumb; answers whether it moved.
bool MoveTo(HWND hwnd, TrackbarState& state, int64_t position) {
  const int clamped = Clamp(state, position);
  if (clamped == state.position) return false;
  state.position = clamped;
  Repaint(hwnd);
  return true;
}

// ---- Painting ----

// The ticks: both ends always, and every tick-frequency positions between them with
// TBS_AUTOTICKS.
void PaintTicks(HWND hwnd, const TrackbarState& state, const TrackLayout& layout, HDC dc) {
  const DWORD style = WindowStyle(hwnd);
  const TickSides sides = TickSidesOf(style);
  auto tick_at = [&](int position) {
    const int centre = CentreFor(state, layout, position);
    if (sides.before) {
      const int end = layout.thumb_across - 2;
      FillSysColor(dc, layout.Rect(centre, centre + 1, end - kTickLength, end), COLOR_BTNTEXT);
    }
    if (sides.after) {
      const int start = layout.thumb_across + layout.thumb_length + 2;
      FillSysColor(dc, layout.Rect(centre, centre + 1, start, start + kTickLength), COLOR_BTNTEXT);
    }
  };
  tick_at(state.minimum);
  tick_at(state.maximum);
  if (!(style & TBS_AUTOTICKS) || state.tick_frequency <= 0) return;
  for (int64_t position = int64_t{state.minimum} + state.tick_frequency; position < state.maximum;
       position += state.tick_frequency) {
    tick_at(static_cast<int>(position));
  }
}

void PaintChannel(const TrackLayout& layout, HDC dc) {
  RECT channel = layout.Channel();
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillSysColor(dc, channel, COLOR_BTNHIGHLIGHT);
}

void PaintThumb(const TrackbarState& state, const TrackLayout& layout, HDC dc) {
  DrawButtonFace(dc, layout.Thumb(), ButtonFace{state.pressed == Press::kThumb, false, false});
}

// One part through its item stages: the owner may draw it itself (CDRF_SKIPDEFAULT) and
// asks for the post-paint stage with CDRF_NOTIFYPOSTPAINT.
template <typename PaintPart>
void PaintItem(HWND hwnd, NMCUSTOMDRAW& draw, bool notify, DWORD_PTR part, const RECT& rect, PaintPart&& paint) {
  draw.dwItemSpec = part;
  draw.rc = rect;
  const LRESULT answer = notify ? SendCustomDraw(hwnd, draw, CDDS_ITEMPREPAINT) : CDRF_DODEFAULT;
  if (!(answer & CDRF_SKIPDEFAULT)) paint();
  if (answer & CDRF_NOTIFYPOSTPAINT) SendCustomDraw(hwnd, draw, CDDS_ITEMPOSTPAINT);
}

UINT ItemState(HWND hwnd, const TrackbarState& state) {
  UINT item_state = 0;
  if (GetFocus() == hwnd) item_state |= CDIS_FOCUS;
  if (!IsWindowEnabled(hwnd)) item_state |= CDIS_DISABLED;
  if (state.pressed == Press::kThumb) item_state |= CDIS_SELECTED;
  return item_state;
}

void PaintTrackbar(HWND hwnd, const TrackbarState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const TrackLayout layout = Layout(hwnd, state);
  NMCUSTOMDRAW draw{};
  draw.hdc = dc;
  draw.rc = client;
  draw.uItemState = ItemState(hwnd, state);
  const LRESULT answer = SendCustomDraw(hwnd, draw, CDDS_PREPAINT);
  if (!(answer & CDRF_SKIPDEFAULT)) {
    FillRect(dc, &client, ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC));
    const bool notify = (answer & CDRF_NOTIFYITEMDRAW) != 0;
    if (!(WindowStyle(hwnd) & TBS_NOTICKS)) {
      PaintItem(hwnd, draw, notify, TBCD_TICS, client, [&] { PaintTicks(hwnd, state, layout, dc); });
    }
    PaintItem(hwnd, draw, notify, TBCD_CHANNEL, layout.Channel(), [&] { PaintChannel(layout, dc); });
    PaintItem(hwnd, draw, notify, TBCD_THUMB, layout.Thumb(), [&] { PaintThumb(state, layout, dc); });
    if (GetFocus() == hwnd && !state.cues.HideFocus()) DrawControlFocus(dc, client);
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) {
    draw.dwItemSpec = 0;
    draw.rc = client;
    SendCustomDraw(hwnd, draw, CDDS_POSTPAINT);
  }
}

// ---- Input ----

POINT PointFromLParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// One page toward the pointer, while the thumb has not reached it.
void PageTowardPointer(HWND hwnd, TrackbarState& state) {
  const TrackLayout layout = Layout(hwnd, state);
  const int along = AlongOf(layout, state.pointer);
  const bool up = state.pressed == Press::kPageUp;
  if (up ? along >= layout.thumb_centre : along <= layout.thumb_centre) return;
  MoveTo(hwnd, state, int64_t{state.position} + (up ? -state.page_size : state.page_size));
  Notify(hwnd, up ? TB_PAGEUP : TB_PAGEDOWN);
}

void BeginPress(HWND hwnd, TrackbarState& state, LPARAM lParam) {
  if (state.pressed != Press::kNone) return;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  state.pointer = PointFromLParam(lParam);
  const TrackLayout layout = Layout(hwnd, state);
  const RECT thumb = layout.Thumb();
  SetCapture(hwnd);
  if (PtInRect(&thumb, state.pointer)) {
    state.pressed = Press::kThumb;
    state.drag_offset = AlongOf(layout, state.pointer) - layout.thumb_centre;
    Repaint(hwnd);
    return;
  }
  state.pressed = AlongOf(layout, state.pointer) < layout.thumb_centre ? Press::kPageUp : Press::kPageDown;
  PageTowardPointer(hwnd, state);
  SetTimer(hwnd, kRepeatTimerId, kFirstRepeatDelayMs, nullptr);
}

void MovePointer(HWND hwnd, TrackbarState& state, LPARAM lParam) {
  if (state.pressed == Press::kNone) return;
  state.pointer = PointFromLParam(lParam);
  if (state.pressed != Press::kThumb) return;
  const TrackLayout layout = Layout(hwnd, state);
  if (MoveTo(hwnd, state, PositionAt(state, layout, AlongOf(layout, state.pointer) - state.drag_offset))) {
    Notify(hwnd, TB_THUMBTRACK, state.position);
  }
}

void Repeat(HWND hwnd, TrackbarState& state) {
  if (state.pressed != Press::kPageUp && state.pressed != Press::kPageDown) return;
  SetTimer(hwnd, kRepeatTimerId, kRepeatDelayMs, nullptr);
  PageTowardPointer(hwnd, state);
}

void EndPress(HWND hwnd, TrackbarState& state) {
  const Press pressed = std::exchange(state.pressed, Press::kNone);
  if (pressed == Press::kNone) return;
  KillTimer(hwnd, kRepeatTimerId);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (pressed == Press::kThumb) {
    Repaint(hwnd);
    Notify(hwnd, TB_THUMBPOSITION, state.position);
  }
  if (IsWindow(hwnd)) Notify(hwnd, TB_ENDTRACK);
}

// The scroll code and the position a key moves to.
std::optional<std::pair<int, int64_t>> KeyMove(const TrackbarState& state, WPARAM key) {
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      return std::pair{TB_LINEUP, int64_t{state.position} - state.line_size};
    case VK_RIGHT:
    case VK_DOWN:
      return std::pair{TB_LINEDOWN, int64_t{state.position} + state.line_size};
    case VK_PRIOR:
      return std::pair{TB_PAGEUP, int64_t{state.position} - state.page_size};
    case VK_NEXT:
      return std::pair{TB_PAGEDOWN, int64_t{state.position} + state.page_size};
    case VK_HOME:
      return std::pair{TB_TOP, int64_t{state.minimum}};
    case VK_END:
      return std::pair{TB_BOTTOM, int64_t{state.maximum}};
    default:
      return std::nullopt;
  }
}

LRESULT OnKey(HWND hwnd, TrackbarState& state, UINT message, WPARAM key, LPARAM lParam) {
  const auto move = KeyMove(state, key);
  if (!move) return DefWindowProcW(hwnd, message, key, lParam);
  if (message == WM_KEYUP) {
    Notify(hwnd, TB_ENDTRACK);
    return 0;
  }
  MoveTo(hwnd, state, move->second);
  Notify(hwnd, move->first);
  return 0;
}

// ---- Messages ----

void SetRange(HWND hwnd, TrackbarState& state, int minimum, int maximum, bool redraw) {
  state.minimum = minimum;
  state.maximum = maximum;
  if (!state.page_size_set) state.page_size = std::max(1, static_cast<int>((int64_t{maximum} - minimum) / 5));
  state.position = Clamp(state, state.position);
  if (redraw) Repaint(hwnd);
}

// TBM_GETNUMTICS: the two end ticks and the automatic ones between them; none with TBS_NOTICKS.
LRESULT TickCount(HWND hwnd, const TrackbarState& state) {
  const DWORD style = WindowStyle(hwnd);
  if (style & TBS_NOTICKS) return 0;
  const int64_t span = int64_t{state.maximum} - state.minimum;
  if (!(style & TBS_AUTOTICKS) || state.tick_frequency <= 0 || span <= 0) return 2;
  return 2 + (span - 1) / state.tick_frequency;
}

LRESULT AnswerRect(const RECT& rect, LPARAM lParam) {
  if (lParam) *reinterpret_cast<RECT*>(lParam) = rect;
  return 0;
}

LRESULT OnTrackbarMessage(HWND hwnd, TrackbarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TBM_GETPOS:
      return state.position;
    case TBM_GETRANGEMIN:
      return state.minimum;
    case TBM_GETRANGEMAX:
      return state.maximum;
    case TBM_SETPOS:
      state.position = Clamp(state, static_cast<int>(lParam));
      if (wParam) Repaint(hwnd);
      return 0;
    case TBM_SETRANGE:
      SetRange(hwnd, state, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), wParam != 0);
      return 0;
    case TBM_SETRANGEMIN:
      SetRange(hwnd, state, static_cast<int>(lParam), state.maximum, wParam != 0);
      return 0;
    case TBM_SETRANGEMAX:
      SetRange(hwnd, state, state.minimum, static_cast<int>(lParam), wParam != 0);
      return 0;
    case TBM_GETNUMTICS:
      return TickCount(hwnd, state);
    case TBM_SETTICFREQ:
      state.tick_frequency = static_cast<int>(wParam);
      Repaint(hwnd);
      return 0;
    case TBM_SETPAGESIZE:
      state.page_size_set = true;
      return std::exchange(state.page_size, static_cast<int>(lParam));
    case TBM_GETPAGESIZE:
      return state.page_size;
    case TBM_SETLINESIZE:
      return std::exchange(state.line_size, static_cast<int>(lParam));
    case TBM_GETLINESIZE:
      return state.line_size;
    case TBM_GETTHUMBRECT:
      return AnswerRect(Layout(hwnd, state).Thumb(), lParam);
    case TBM_GETCHANNELRECT:
      return AnswerRect(Layout(hwnd, state).Channel(), lParam);
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandleTrackbar(HWND hwnd, TrackbarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT cues_answer = 0;
  if (HandleUiCuesMessage(hwnd, state.cues, message, wParam, lParam, &cues_answer)) return cues_answer;
  switch (message) {
    case WM_CREATE:
      InheritUiCues(hwnd, state.cues);
      return 0;
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintTrackbar(hwnd, state, dc); });
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Repaint(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      BeginPress(hwnd, state, lParam);
      return 0;
    case WM_MOUSEMOVE:
      MovePointer(hwnd, state, lParam);
      return 0;
    case WM_LBUTTONUP:
      EndPress(hwnd, state);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) EndPress(hwnd, state);
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimerId) Repeat(hwnd, state);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      return OnKey(hwnd, state, message, wParam, lParam);
    default:
      return OnTrackbarMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterTrackbarClass() {
  return RegisterControlClass(TRACKBAR_CLASSW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<TrackbarState, &HandleTrackbar>);
}

}  // namespace kp::ui
