// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll bar functions: built-in bars kept here, SB_CTL forwarded to the control.
#include "platform/ui/core/src/scrollbar_builtin_window.h"

#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/scrollbar_builtin_dc.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

struct WindowBars {
  std::array<ScrollBarData, 2> bars;  // SB_HORZ, SB_VERT
};

struct BarTable {
  std::mutex lock;
  std::unordered_map<HWND, WindowBars> windows;
};

BarTable& Bars() {
  static BarTable* const table = new BarTable;  // never destroyed: windows may go away at exit
  return *table;
}

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// The client area's rectangle in window coordinates.
RECT ClientInWindow(HWND hwnd) {
  RECT window{};
  RECT client{};
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  OffsetRect(&client, origin.x - window.left, origin.y - window.top);
  return client;
}

}  // namespace

ScrollBarData ReadWindowBar(HWND hwnd, int bar) {
  BarTable& table = Bars();
  const std::lock_guard guard(table.lock);
  const auto found = table.windows.find(hwnd);
  return found == table.windows.end() ? ScrollBarData{} : found->second.bars[bar == SB_VERT ? 1 : 0];
}

void WriteWindowBar(HWND hwnd, int bar, const ScrollBarData& data) {
  BarTable& table = Bars();
  const std::lock_guard guard(table.lock);
  table.windows[hwnd].bars[bar == SB_VERT ? 1 : 0] = data;
}

bool HasWindowBars(HWND hwnd) {
  if (WindowBarShown(hwnd, SB_HORZ) || WindowBarShown(hwnd, SB_VERT)) return true;
  BarTable& table = Bars();
  const std::lock_guard guard(table.lock);
  return table.windows.count(hwnd) != 0;
}

void ForgetWindowBars(HWND hwnd) {
  BarTable& table = Bars();
  const std::lock_guard guard(table.lock);
  table.windows.erase(hwnd);
}

bool WindowBarShown(HWND hwnd, int bar) {
  return (static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & StyleBit(bar)) != 0;
}

RECT WindowBarRect(HWND hwnd, int bar) {
  const RECT client = ClientInWindow(hwnd);
  if (bar == SB_VERT) return {client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
  return {client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

ScrollLayout WindowBarLayout(HWND hwnd, int bar, const ScrollBarData& data) {
  return LayoutScrollBar(WindowBarRect(hwnd, bar), bar == SB_VERT, data, IsWindowEnabled(hwnd) != FALSE);
}

void PaintWindowBar(HWND hwnd, int bar, ScrollPart pressed) {
  if (!WindowBarShown(hwnd, bar)) return;
  const WindowDC dc(hwnd, WindowDC::Area::kWindow);
  if (!dc.Get()) return;
  const ScrollBarData data = ReadWindowBar(hwnd, bar);
  PaintScrollBar(dc.Get(), WindowBarLayout(hwnd, bar, data), data, IsWindowEnabled(hwnd) != FALSE, pressed);
}

}  // namespace kp::ui

namespace {

using kp::ui::ReadWindowBar;
using kp::ui::ScrollBarData;
using kp::ui::WriteWindowBar;

bool IsWindowBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// Checks the window and the bar; sets the last error when they do not fit.
bool CheckBar(HWND hwnd, int bar) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (bar != SB_CTL && !IsWindowBar(bar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Shows or hides the built-in bars in `style_bits`; the non-client area is laid out again.
void ShowWindowBars(HWND hwnd, DWORD style_bits, bool show) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD wanted = show ? style | style_bits : style & ~style_bits;
  if (wanted == style) return;
  SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wanted));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// After a range or page change: a bar with nothing to scroll is hidden, or disabled with
// SIF_DISABLENOSCROLL; one with something to scroll is shown and no longer wholly disabled.
void UpdateBarVisibility(HWND hwnd, int bar, ScrollBarData& data, UINT mask) {
  if (!(mask & (SIF_RANGE | SIF_PAGE))) return;
  const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (kp::ui::CanScroll(data)) {
    // A bar that was disabled for want of something to scroll comes back; single disabled
    // arrows stay as the program set them.
    if (data.disabled_arrows == ESB_DISABLE_BOTH) data.disabled_arrows = ESB_ENABLE_BOTH;
    WriteWindowBar(hwnd, bar, data);
    ShowWindowBars(hwnd, bit, true);
  } else if (mask & SIF_DISABLENOSCROLL) {
    data.disabled_arrows = ESB_DISABLE_BOTH;
    WriteWindowBar(hwnd, bar, data);
  } else {
    ShowWindowBars(hwnd, bit, false);
  }
}

int SetWindowBarInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw) {
  ScrollBarData data = ReadWindowBar(hwnd, bar);
  const int pos = kp::ui::ApplyScrollInfo(data, info);
  WriteWindowBar(hwnd, bar, data);
  UpdateBarVisibility(hwnd, bar, data, info.fMask);
  if (redraw && IsWindowVisible(hwnd)) kp::ui::PaintWindowBar(hwnd, bar, kp::ui::ScrollPart::kNone);
  return pos;
}

constexpr UINT kInfoSizeWithoutTrackPos = offsetof(SCROLLINFO, nTrackPos);

bool ValidInfoSize(UINT size) { return size == sizeof(SCROLLINFO) || size == kInfoSizeWithoutTrackPos; }

int SetInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!CheckBar(hwnd, bar)) return 0;
  if (!info || !ValidInfoSize(info->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (bar == SB_CTL) {
    return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw),
                                         reinterpret_cast<LPARAM>(info)));
  }
  return SetWindowBarInfo(hwnd, bar, *info, redraw != FALSE);
}

BOOL GetInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (!CheckBar(hwnd, bar)) return FALSE;
  if (!info || !ValidInfoSize(info->cbSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (bar == SB_CTL) return SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
  if (!kp::ui::HasWindowBars(hwnd)) {
    SetLastError(ERROR_NO_SCROLLBARS);
    return FALSE;
  }
  SCROLLINFO out = *info;
  if (info->cbSize == kInfoSizeWithoutTrackPos) out.fMask &= ~SIF_TRACKPOS;
  kp::ui::ReadScrollInfo(ReadWindowBar(hwnd, bar), out);
  std::memcpy(info, &out, info->cbSize);
  return TRUE;
}

}  // namespace

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL bRedraw) {
  return kp::ui::RunGuarded<int>(0, [&] { return SetInfo(hwnd, nBar, lpsi, bRedraw); });
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return GetInfo(hwnd, nBar, lpsi); });
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  return kp::ui::RunGuarded<int>(0, [&] {
    if (nBar == SB_CTL && CheckBar(hWnd, nBar)) {
      return static_cast<int>(SendMessageW(hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
    }
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    const int previous = GetInfo(hWnd, nBar, &info) ? info.nPos : 0;
    info.nPos = nPos;
    SetInfo(hWnd, nBar, &info, bRedraw);
    return previous;
  });
}

int GetScrollPos(HWND hWnd, int nBar) {
  return kp::ui::RunGuarded<int>(0, [&] {
    if (nBar == SB_CTL && CheckBar(hWnd, nBar)) return static_cast<int>(SendMessageW(hWnd, SBM_GETPOS, 0, 0));
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    return GetInfo(hWnd, nBar, &info) ? info.nPos : 0;
  });
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    if (int64_t{nMaxPos} - nMinPos > 0x7FFFFFFF) {
      SetLastError(ERROR_INVALID_SCROLLBAR_RANGE);
      return FALSE;
    }
    if (!CheckBar(hWnd, nBar)) return FALSE;
    if (nBar == SB_CTL) {
      SendMessageW(hWnd, bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
      return TRUE;
    }
    const SCROLLINFO info{sizeof info, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetWindowBarInfo(hWnd, nBar, info, bRedraw != FALSE);
    return TRUE;
  });
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    if (!lpMinPos || !lpMaxPos) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (nBar == SB_CTL && CheckBar(hWnd, nBar)) {
      SendMessageW(hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
      return TRUE;
    }
    SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
    const BOOL ok = GetInfo(hWnd, nBar, &info);
    *lpMinPos = ok ? info.nMin : 0;
    *lpMaxPos = ok ? info.nMax : 0;
    return ok;
  });
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    if (wBar != SB_BOTH && !CheckBar(hWnd, wBar)) return FALSE;
    if (wBar == SB_BOTH && !CheckBar(hWnd, SB_HORZ)) return FALSE;
    if (wBar == SB_CTL) {
      ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
      return TRUE;
    }
    const DWORD bits = wBar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL : wBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    ShowWindowBars(hWnd, bits, bShow != FALSE);
    return TRUE;
  });
}

namespace {

// Sets the arrows of one built-in bar; true when they changed.
bool EnableWindowBar(HWND hwnd, int bar, UINT arrows) {
  ScrollBarData data = ReadWindowBar(hwnd, bar);
  if (data.disabled_arrows == arrows) return false;
  data.disabled_arrows = arrows;
  WriteWindowBar(hwnd, bar, data);
  if (IsWindowVisible(hwnd)) kp::ui::PaintWindowBar(hwnd, bar, kp::ui::ScrollPart::kNone);
  return true;
}

BOOL EnableBar(HWND hwnd, UINT which, UINT arrows) {
  const int bar = static_cast<int>(which);
  if (bar != SB_BOTH && !CheckBar(hwnd, bar)) return FALSE;
  if (bar == SB_BOTH && !CheckBar(hwnd, SB_HORZ)) return FALSE;
  arrows &= ESB_DISABLE_BOTH;
  if (bar == SB_CTL) return SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
  const bool horizontal = (bar == SB_HORZ || bar == SB_BOTH) && EnableWindowBar(hwnd, SB_HORZ, arrows);
  const bool vertical = (bar == SB_VERT || bar == SB_BOTH) && EnableWindowBar(hwnd, SB_VERT, arrows);
  return horizontal || vertical ? TRUE : FALSE;
}

DWORD ArrowState(const ScrollBarData& data, UINT disable_bit, bool pressed) {
  return ((data.disabled_arrows & disable_bit) ? STATE_SYSTEM_UNAVAILABLE : 0) | (pressed ? STATE_SYSTEM_PRESSED : 0);
}

BOOL WindowBarInfo(HWND hwnd, int bar, SCROLLBARINFO& info) {
  using kp::ui::ScrollPart;
  const ScrollBarData data = ReadWindowBar(hwnd, bar);
  const kp::ui::ScrollLayout layout = kp::ui::WindowBarLayout(hwnd, bar, data);
  RECT window{};
  GetWindowRect(hwnd, &window);
  info.rcScrollBar = layout.bar;
  OffsetRect(&info.rcScrollBar, window.left, window.top);
  info.dxyLineButton = layout.arrow;
  info.xyThumbTop = layout.thumb_top;
  info.xyThumbBottom = layout.thumb_bottom;
  info.reserved = 0;
  const ScrollPart pressed = kp::ui::PressedWindowBarPart(hwnd, bar);
  const bool usable = IsWindowEnabled(hwnd) && kp::ui::CanScroll(data) &&
                      (data.disabled_arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
  info.rgstate[0] = (kp::ui::WindowBarShown(hwnd, bar) ? 0 : STATE_SYSTEM_INVISIBLE) |
                    (usable ? 0 : STATE_SYSTEM_UNAVAILABLE);
  info.rgstate[1] = ArrowState(data, ESB_DISABLE_LTUP, pressed == ScrollPart::kFirstArrow);
  info.rgstate[2] = pressed == ScrollPart::kPageBefore ? STATE_SYSTEM_PRESSED : 0;
  info.rgstate[3] = (layout.thumb_top < layout.thumb_bottom ? 0 : STATE_SYSTEM_INVISIBLE) |
                    (pressed == ScrollPart::kThumb ? STATE_SYSTEM_PRESSED : 0);
  info.rgstate[4] = pressed == ScrollPart::kPageAfter ? STATE_SYSTEM_PRESSED : 0;
  info.rgstate[5] = ArrowState(data, ESB_DISABLE_RTDN, pressed == ScrollPart::kLastArrow);
  return TRUE;
}

BOOL BarInfo(HWND hwnd, LONG object, SCROLLBARINFO* info) {
  if (!info || info->cbSize != sizeof(SCROLLBARINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (object == OBJID_CLIENT) {
    return SendMessageW(hwnd, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
  }
  if (object != OBJID_HSCROLL && object != OBJID_VSCROLL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WindowBarInfo(hwnd, object == OBJID_VSCROLL ? SB_VERT : SB_HORZ, *info);
}

}  // namespace

BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return EnableBar(hWnd, wSBflags, wArrows); });
}

BOOL GetScrollBarInfo(HWND hwnd, LONG idObject, PSCROLLBARINFO psbi) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return BarInfo(hwnd, idObject, psbi); });
}
