// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/window_placement.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/monitor.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Turns the user API's monitor queries into plain rectangles, sizes and handles, and places
// windows with them. Monitor rectangles come from MonitorRect, and the getters with an out
// parameter end in Store, which accepts a null one. Nothing is cached: the monitors are enumerated
// afresh on each call, so an index names the same monitor only while the set of screens stays
// unchanged.
std::vector<HMONITOR> Monitors() {
  std::vector<HMONITOR> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) {
        reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

RECT MonitorRect(HMONITOR monitor, BOOL workArea) {
  MONITORINFO info{};
  // GetMonitorInfoW needs cbSize filled in beforehand. A null monitor or a failed query gives the
  // all-zero rectangle, which adds nothing to the unions and maxima below.
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return RECT{};
  return workArea ? info.rcWork : info.rcMonitor;
}

RECT Store(RECT* out, const RECT& rect) {
  if (out) *out = rect;
  return rect;
}

RECT PrimaryScreen() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Moves [low, high) by the offset that puts its edge on the limit when it lies beyond it.
void MoveOnto(LONG& low, LONG& high, LONG limit_low, LONG limit_high) {
  // With limits 0 and 1920, [2000, 2300) gets the offset 1920 - 2300 = -380 and becomes [1620,
  // 1920). A range that already overlaps the limits keeps offset 0, even if part of it sticks out.
  LONG offset = 0;
  if (low > limit_high) offset = limit_high - high;
  if (high < limit_low) offset = limit_low - low;
  low += offset;
  high += offset;
}

}  // namespace

SIZE DialogUnitsToPixels(HFONT font, SIZE units) { return kp::ui::MapFontDialogUnits(font, units); }

void ScreenToClientRect(HWND hwnd, RECT& rect) {
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ScreenToClient(hwnd, &corners[0]);
  ScreenToClient(hwnd, &corners[1]);
  rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  // In a mirrored window client x grows leftwards, so the converted left corner has the larger x;
  // the swap restores left <= right.
  if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) std::swap(rect.left, rect.right);
}

void EnableChildWindows(HWND parent, BOOL enable) {
  if (!IsWindow(parent)) return;
  // The enumeration also reaches children of children, and goes on only while the callback returns
  // TRUE. The flag travels as the LPARAM.
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM on) {
        EnableWindow(child, static_cast<BOOL>(on));
        return TRUE;
      },
      enable);
}

void EnableDlgItem(HWND dialog, int id, BOOL enable) {
  if (!IsWindow(dialog)) return;
  const HWND item = GetDlgItem(dialog, id);
  if (IsWindow(item)) EnableWindow(item, enable);
}

RECT GetWindowMonitorRect(RECT* out, HWND hwnd, BOOL workArea) {
  return Store(out, MonitorRect(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), workArea));
}

RECT GetMonitorRectOfRect(RECT* out, const RECT& rect, BOOL workArea) {
  return Store(out, MonitorRect(MonitorFromRect(&rect, MONITOR_DEFAULTTOPRIMARY), workArea));
}

HMONITOR GetMonitorByIndex(int n) {
  const std::vector<HMONITOR> monitors = Monitors();
  return n >= 0 && static_cast<size_t>(n) < monitors.size() ? monitors[static_cast<size_t>(n)] : nullptr;
}

RECT GetMonitorRectByIndex(RECT* out, int n, BOOL workArea) {
  return Store(out, MonitorRect(GetMonitorByIndex(n), workArea));
}

int GetMonitorCount() { return GetSystemMetrics(SM_CMONITORS); }

RECT GetDesktopRect(RECT* out) {
  RECT desktop = PrimaryScreen();
  if (GetMonitorCount() > 1) {
    for (HMONITOR monitor : Monitors()) {
      const RECT whole = MonitorRect(monitor, FALSE);
      // The union can start at negative coordinates: a 1280 wide monitor left of a 1920 wide
      // primary gives left -1280 and right 1920.
      UnionRect(&desktop, &desktop, &whole);
    }
  }
  return Store(out, desktop);
}

SIZE GetLargestMonitorSize() {
  SIZE largest{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorCount() > 1) {
    for (HMONITOR monitor : Monitors()) {
      const RECT whole = MonitorRect(monitor, FALSE);
      // Width and height are raised separately, so the result may match no single monitor:
      // 1920x1080 and 1080x1920 give 1920x1920.
      largest.cx = std::max<LONG>(largest.cx, std::labs(whole.right - whole.left));
      largest.cy = std::max<LONG>(largest.cy, std::labs(whole.bottom - whole.top));
    }
  }
  return largest;
}

BOOL FitRectToMonitor(RECT& rect) {
  if (MonitorFromRect(&rect, MONITOR_DEFAULTTONULL)) return TRUE;
  const RECT work = MonitorRect(MonitorFromRect(&rect, MONITOR_DEFAULTTOPRIMARY), TRUE);
  const LONG width = std::labs(work.right - work.left), height = std::labs(work.bottom - work.top);
  // Cutting comes before moving. On a work area 0 to 1920 wide, 2000 to 4400 is first cut to 2000
  // to 3920 and then lands on 0 to 1920; uncut it would start at -480.
  if (std::labs(rect.right - rect.left) > width) rect.right = rect.left + width;
  if (std::labs(rect.bottom - rect.top) > height) rect.bottom = rect.top + height;
  MoveOnto(rect.left, rect.right, work.left, work.right);
  MoveOnto(rect.top, rect.bottom, work.top, work.bottom);
  return FALSE;
}

void CentreOverOwner(HWND window) {
  RECT own{};
  ::GetWindowRect(window, &own);
  RECT over{};
  const HWND owner = ::GetWindow(window, GW_OWNER);
  if (owner != nullptr) {
    ::GetWindowRect(owner, &over);
  } else {
    GetWindowMonitorRect(&over, window, TRUE);
  }
  // Half of the spare space goes on each side: an owner from 100 to 900 and a window 300 wide give
  // 100 + (800 - 300) / 2 = 350. A window larger than the area gets a negative share and overhangs
  // on both sides.
  const int left = over.left + (over.right - over.left - (own.right - own.left)) / 2;
  const int top = over.top + (over.bottom - over.top - (own.bottom - own.top)) / 2;
  ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
