// SPDX-License-Identifier: GPL-3.0-or-later
// The "ScrollBar" control: a stand-alone bar whose range, page and position live in the
// control (SBM_ messages, or SetScrollInfo with SB_CTL) and whose requests go to the parent
// as WM_HSCROLL / WM_VSCROLL with the control in lParam. Its layout and drawing are those
// of the built-in bars. A press on an arrow or page area sends its request at once and
// repeats it on a window timer (first after 300 ms, then every 50 ms) while the pointer
// stays on that part; the thumb sends SB_THUMBTRACK while it is dragged and
// SB_THUMBPOSITION when it is let go; every press ends with SB_ENDSCROLL. The position
// itself changes only when the parent sets it.
#include "platform/ui/scrollbar_control.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/controls/src/scrollbar_control_class.h"
#include "platform/ui/core/src/scrollbar_builtin.h"
#include "platform/ui/dialog.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr UINT_PTR kRepeatTimerId = 1;
constexpr UINT kFirstRepeatDelayMs = 300;
constexpr UINT kRepeatDelayMs = 50;

struct ScrollBarState {
  ScrollBarData data;
  ScrollPart pressed = ScrollPart::kNone;  // the part held down with the mouse
  bool repeating = false;                  // the repeat timer runs at the fast rate
  POINT pointer{};                         // the pointer in client coordinates while pressed
  int thumb_offset = 0;                    // from the thumb's top to the pointer at the press
};

bool IsSizeBox(DWORD style) { return (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }
bool IsVertical(HWND hwnd) { return (WindowStyle(hwnd) & SBS_VERT) != 0; }

ScrollLayout Layout(HWND hwnd, const ScrollBarState& state) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return LayoutScrollBar(client, IsVertical(hwnd), state.data, IsWindowEnabled(hwnd) != FALSE);
}

void SendRequest(HWND hwnd, int request, int pos = 0) {
  const WPARAM wparam = MAKEWPARAM(static_cast<WORD>(request), static_cast<WORD>(pos));
  SendMessageW(GetParent(hwnd), IsVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, wparam, reinterpret_cast<LPARAM>(hwnd));
}

// Diagonal ridges in the bottom-right corner, as on the corner of a resizable frame.
void PaintSizeGrip(HDC dc, const RECT& client) {
  FillSysColor(dc, client, COLOR_BTNFACE);
  const int size = std::min(client.right - client.left, client.bottom - client.top);
  HPEN light = CreatePen(static_cast<int>(PS_SOLID), 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(static_cast<int>(PS_SOLID), 1, GetSysColor(COLOR_BTNSHADOW));
  for (int offset = 3; offset < size; offset += 4) {
    for (int line = 0; line < 3; ++line) {
      ScopedSelect pen(dc, line == 0 ? light : dark);
      const int step = offset + line;
      MoveToEx(dc, client.right - step, client.bottom - 1, nullptr);
      LineTo(dc, client.right, client.bottom - 1 - step);
    }
  }
  DeleteObject(dark);
  DeleteObject(light);
}

// The part drawn pushed: the pressed part while the pointer is on it (the thumb always).
ScrollPart ShownPressed(HWND hwnd, const ScrollBarState& state) {
  if (state.pressed == ScrollPart::kNone || state.pressed == ScrollPart::kThumb) return state.pressed;
  return Layout(hwnd, state).HitTest(state.pointer) == state.pressed ? state.pressed : ScrollPart::kNone;
}

void PaintBar(HWND hwnd, const ScrollBarState& state, HDC dc) {
  if (IsSizeBox(WindowStyle(hwnd))) {
    RECT client{};
    GetClientRect(hwnd, &client);
    PaintSizeGrip(dc, client);
    return;
  }
  PaintScrollBar(dc, Layout(hwnd, state), state.data, IsWindowEnabled(hwnd) != FALSE, ShownPressed(hwnd, state));
}

void Repaint(HWND hwnd, const ScrollBarState& state) {
  PaintNow(hwnd, [&](HDC dc) { PaintBar(hwnd, state, dc); });
}

UINT ArrowBit(ScrollPart part) {
  if (part == ScrollPart::kFirstArrow) return ESB_DISABLE_LTUP;
  if (part == ScrollPart::kLastArrow) return ESB_DISABLE_RTDN;
  return 0;
}

// Whether a press on `part` does anything: there is something to scroll, the arrows are
// not both disabled, and a pressed arrow is not disabled itself.
bool Pressable(const ScrollBarData& data, ScrollPart part) {
  if (part == ScrollPart::kNone || !CanScroll(data)) return false;
  if ((data.disabled_arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return false;
  return (data.disabled_arrows & ArrowBit(part)) == 0;
}

int AlongBar(const ScrollLayout& layout, POINT point) {
  return layout.vertical ? point.y - layout.bar.top : point.x - layout.bar.left;
}

POINT PointFromLParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void BeginPress(HWND hwnd, ScrollBarState& state, LPARAM lParam) {
  if (IsSizeBox(WindowStyle(hwnd)) || state.pressed != ScrollPart::kNone) return;
  state.pointer = PointFromLParam(lParam);
  const ScrollLayout layout = Layout(hwnd, state);
  const ScrollPart part = layout.HitTest(state.pointer);
  if (!Pressable(state.data, part)) return;
  if ((WindowStyle(hwnd) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
  SetCapture(hwnd);
  state.pressed = part;
  state.repeating = false;
  if (part == ScrollPart::kThumb) {
    state.thumb_offset = AlongBar(layout, state.pointer) - layout.thumb_top;
    state.data.tracking = true;
    state.data.track_pos = state.data.pos;
    Repaint(hwnd, state);
    return;
  }
  Repaint(hwnd, state);
  SetTimer(hwnd, kRepeatTimerId, kFirstRepeatDelayMs, nullptr);
  SendRequest(hwnd, *ScrollRequestFor(part));
}

void DragThumb(HWND hwnd, ScrollBarState& state) {
  const ScrollLayout layout = Layout(hwnd, state);
  const int pos = layout.PosFromThumb(state.data, AlongBar(layout, state.pointer) - state.thumb_offset);
  if (pos == state.data.track_pos) return;
  state.data.track_pos = pos;
  Repaint(hwnd, state);
  SendRequest(hwnd, SB_THUMBTRACK, pos);
}

void MovePointer(HWND hwnd, ScrollBarState& state, LPARAM lParam) {
  if (state.pressed == ScrollPart::kNone) return;
  state.pointer = PointFromLParam(lParam);
  if (state.pressed == ScrollPart::kThumb) {
    DragThumb(hwnd, state);
    return;
  }
  Repaint(hwnd, state);
}

// The held arrow or page area repeats while the pointer is on it; a page area stops when
// the thumb has come under the pointer.
void Repeat(HWND hwnd, ScrollBarState& state) {
  if (state.pressed == ScrollPart::kNone || state.pressed == ScrollPart::kThumb) return;
  if (!state.repeating) {
    state.repeating = true;
    SetTimer(hwnd, kRepeatTimerId, kRepeatDelayMs, nullptr);
  }
  if (Layout(hwnd, state).HitTest(state.pointer) == state.pressed) SendRequest(hwnd, *ScrollRequestFor(state.pressed));
}

void EndPress(HWND hwnd, ScrollBarState& state) {
  const ScrollPart part = state.pressed;
  if (part == ScrollPart::kNone) return;
  state.pressed = ScrollPart::kNone;
  KillTimer(hwnd, kRepeatTimerId);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (part == ScrollPart::kThumb) {
    state.data.tracking = false;
    SendRequest(hwnd, SB_THUMBPOSITION, state.data.track_pos);
  }
  if (!IsWindow(hwnd)) return;
  Repaint(hwnd, state);
  SendRequest(hwnd, SB_ENDSCROLL);
}

std::optional<int> KeyRequest(WPARAM key) {
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT:
      return SB_LINEDOWN;
    case VK_PRIOR:
      return SB_PAGEUP;
    case VK_NEXT:
      return SB_PAGEDOWN;
    case VK_HOME:
      return SB_TOP;
    case VK_END:
      return SB_BOTTOM;
    default:
      return std::nullopt;
  }
}

// A navigation key sends its request when pressed (and again as it repeats) and
// SB_ENDSCROLL when released.
LRESULT OnKey(HWND hwnd, UINT message, WPARAM key, LPARAM lParam) {
  const std::optional<int> request = KeyRequest(key);
  if (!request || IsSizeBox(WindowStyle(hwnd))) return DefWindowProcW(hwnd, message, key, lParam);
  SendRequest(hwnd, message == WM_KEYDOWN ? *request : SB_ENDSCROLL);
  return 0;
}

bool ValidInfoSize(UINT size) { return size == sizeof(SCROLLINFO) || size == offsetof(SCROLLINFO, nTrackPos); }

LRESULT SetInfo(HWND hwnd, ScrollBarState& state, WPARAM redraw, const SCROLLINFO* info) {
  if (!info || !ValidInfoSize(info->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int pos = ApplyScrollInfo(state.data, *info);
  // With SIF_DISABLENOSCROLL a bar with nothing to scroll is disabled, and enabled again
  // once there is something to scroll.
  if (info->fMask & SIF_DISABLENOSCROLL)
    state.data.disabled_arrows = CanScroll(state.data) ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
  if (redraw) Repaint(hwnd, state);
  return pos;
}

LRESULT GetInfo(const ScrollBarState& state, SCROLLINFO* info) {
  if (!info || !ValidInfoSize(info->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ReadScrollInfo(state.data, *info);
  return TRUE;
}

// SBM_SETPOS, SBM_SETRANGE and SBM_SETRANGEREDRAW through SIF_POS / SIF_RANGE.
int SetFields(HWND hwnd, ScrollBarState& state, UINT mask, int first, int second, bool redraw) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = mask;
  info.nPos = first;
  info.nMin = first;
  info.nMax = second;
  return static_cast<int>(SetInfo(hwnd, state, redraw, &info));
}

DWORD PartState(const ScrollLayout& layout, const ScrollBarState& state, ScrollPart part) {
  const RECT rect = layout.PartRect(part);
  DWORD result = (rect.left >= rect.right || rect.top >= rect.bottom) ? STATE_SYSTEM_INVISIBLE : 0;
  if (state.pressed == part) result |= STATE_SYSTEM_PRESSED;
  if (state.data.disabled_arrows & ArrowBit(part)) result |= STATE_SYSTEM_UNAVAILABLE;
  return result;
}

LRESULT GetBarInfo(HWND hwnd, const ScrollBarState& state, SCROLLBARINFO* info) {
  if (!info || info->cbSize != sizeof(SCROLLBARINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ScrollLayout layout = Layout(hwnd, state);
  GetWindowRect(hwnd, &info->rcScrollBar);
  info->dxyLineButton = layout.arrow;
  info->xyThumbTop = layout.thumb_top;
  info->xyThumbBottom = layout.thumb_bottom;
  const bool usable = IsWindowEnabled(hwnd) && CanScroll(state.data) &&
                      (state.data.disabled_arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
  info->rgstate[0] = usable ? 0 : STATE_SYSTEM_UNAVAILABLE;
  for (int part = 1; part <= CCHILDREN_SCROLLBAR; ++part) {
    info->rgstate[part] = PartState(layout, state, static_cast<ScrollPart>(part));
  }
  return TRUE;
}

// SBM_ENABLE_ARROWS: TRUE when the arrows changed, FALSE when they already were so.
LRESULT EnableArrows(HWND hwnd, ScrollBarState& state, WPARAM arrows) {
  const UINT disabled = static_cast<UINT>(arrows) & ESB_DISABLE_BOTH;
  if (state.data.disabled_arrows == disabled) return FALSE;
  state.data.disabled_arrows = disabled;
  Repaint(hwnd, state);
  return TRUE;
}

LRESULT OnScrollBarMessage(HWND hwnd, ScrollBarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case SBM_SETSCROLLINFO:
      return SetInfo(hwnd, state, wParam, reinterpret_cast<const SCROLLINFO*>(lParam));
    case SBM_GETSCROLLINFO:
      return GetInfo(state, reinterpret_cast<SCROLLINFO*>(lParam));
    case SBM_SETPOS: {
      const int previous = state.data.pos;
      SetFields(hwnd, state, SIF_POS, static_cast<int>(wParam), 0, lParam != 0);
      return previous;
    }
    case SBM_GETPOS:
      return state.data.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int previous = state.data.pos;
      const int pos = SetFields(hwnd, state, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam),
                                message == SBM_SETRANGEREDRAW);
      return pos == previous ? 0 : previous;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = state.data.min;
      if (lParam) *reinterpret_cast<int*>(lParam) = state.data.max;
      return 0;
    case SBM_ENABLE_ARROWS:
      return EnableArrows(hwnd, state, wParam);
    case SBM_GETSCROLLBARINFO:
      return GetBarInfo(hwnd, state, reinterpret_cast<SCROLLBARINFO*>(lParam));
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// SBS_TOPALIGN / SBS_BOTTOMALIGN (horizontal) and SBS_LEFTALIGN / SBS_RIGHTALIGN (vertical)
// give the bar its standard thickness at that edge of the rectangle it was created with.
void AlignToEdge(HWND hwnd, const CREATESTRUCTW& create) {
  const DWORD style = static_cast<DWORD>(create.style);
  if (IsSizeBox(style) || !(style & (SBS_TOPALIGN | SBS_BOTTOMALIGN))) return;
  const bool vertical = (style & SBS_VERT) != 0;
  const bool far_edge = (style & SBS_BOTTOMALIGN) != 0;
  int x = create.x;
  int y = create.y;
  int cx = create.cx;
  int cy = create.cy;
  if (vertical) {
    cx = GetSystemMetrics(SM_CXVSCROLL);
    if (far_edge) x += create.cx - cx;
  } else {
    cy = GetSystemMetrics(SM_CYHSCROLL);
    if (far_edge) y += create.cy - cy;
  }
  SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT HandleScrollBar(HWND hwnd, ScrollBarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      AlignToEdge(hwnd, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintBar(hwnd, state, dc); });
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the bar covers its whole client area
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ENABLE:
      Repaint(hwnd, state);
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
      return OnKey(hwnd, message, wParam, lParam);
    default:
      return OnScrollBarMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterScrollBarClass() {
  return RegisterControlClass(WC_SCROLLBARW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<ScrollBarState, &HandleScrollBar>);
}

}  // namespace kp::ui
