// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/monitor.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/monitor_screens.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

using kp::ui::HostScreen;

// Monitor handles are small numbers above this base, one per screen in host order.
constexpr uintptr_t kHandleBase = 0x10000;

HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(kHandleBase + index + 1); }

std::optional<size_t> IndexOf(HMONITOR monitor, size_t count) {
  const auto value = reinterpret_cast<uintptr_t>(monitor);
  if (value <= kHandleBase || value - kHandleBase > count) return std::nullopt;
  return value - kHandleBase - 1;
}

bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

int64_t OverlapArea(const RECT& a, const RECT& b) {
  const int64_t width = int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const int64_t height = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// How far the point lies outside the rectangle, as a squared distance.
int64_t DistanceSquared(const RECT& rect, POINT point) {
  const int64_t x = point.x;
  const int64_t y = point.y;
  const int64_t dx = x < rect.left ? rect.left - x : x >= rect.right ? x - rect.right + 1 : 0;
  const int64_t dy = y < rect.top ? rect.top - y : y >= rect.bottom ? y - rect.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

// The distance between two rectangles (0 when they touch or overlap), squared.
int64_t DistanceSquared(const RECT& a, const RECT& b) {
  const int64_t dx = std::max<int64_t>({0, int64_t{a.left} - b.right + 1, int64_t{b.left} - a.right + 1});
  const int64_t dy = std::max<int64_t>({0, int64_t{a.top} - b.bottom + 1, int64_t{b.top} - a.bottom + 1});
  return dx * dx + dy * dy;
}

template <class Score>
size_t BestScreen(const std::vector<HostScreen>& screens, Score&& score) {
  size_t best = 0;
  for (size_t i = 1; i < screens.size(); ++i) {
    if (score(screens[i].monitor) < score(screens[best].monitor)) best = i;
  }
  return best;
}

// The answer when nothing holds the point or rectangle: by MONITOR_DEFAULTTO*.
HMONITOR Fallback(DWORD flags, size_t nearest) {
  if (flags == MONITOR_DEFAULTTONEAREST) return HandleOf(nearest);
  if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(0);
  return nullptr;
}

HMONITOR FromPoint(POINT point, DWORD flags) {
  const std::vector<HostScreen> screens = kp::ui::CurrentScreens();
  for (size_t i = 0; i < screens.size(); ++i) {
    if (Contains(screens[i].monitor, point)) return HandleOf(i);
  }
  return Fallback(flags, BestScreen(screens, [point](const RECT& r) { return DistanceSquared(r, point); }));
}

HMONITOR FromRect(const RECT& rect, DWORD flags) {
  const std::vector<HostScreen> screens = kp::ui::CurrentScreens();
  const size_t largest = BestScreen(screens, [&rect](const RECT& r) { return -OverlapArea(r, rect); });
  if (OverlapArea(screens[largest].monitor, rect) > 0) return HandleOf(largest);
  // An empty rectangle lies on the screen holding its corner.
  if (rect.left >= rect.right || rect.top >= rect.bottom) return FromPoint({rect.left, rect.top}, flags);
  return Fallback(flags, BestScreen(screens, [&rect](const RECT& r) { return DistanceSquared(r, rect); }));
}

BOOL FillMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
  const bool extended = info && info->cbSize == sizeof(MONITORINFOEXW);
  if (!info || (info->cbSize != sizeof(MONITORINFO) && !extended)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<HostScreen> screens = kp::ui::CurrentScreens();
  const std::optional<size_t> index = IndexOf(monitor, screens.size());
  if (!index) {
    SetLastError(ERROR_INVALID_MONITOR_HANDLE);
    return FALSE;
  }
  info->rcMonitor = screens[*index].monitor;
  info->rcWork = screens[*index].work;
  info->dwFlags = *index == 0 ? MONITORINFOF_PRIMARY : 0;  // the primary screen comes first
  if (extended) {
    const std::wstring name = L"\\\\.\\DISPLAY" + std::to_wstring(*index + 1);
    auto* const ex = static_cast<MONITORINFOEXW*>(info);
    std::wcsncpy(ex->szDevice, name.c_str(), CCHDEVICENAME - 1);
    ex->szDevice[CCHDEVICENAME - 1] = L'\0';
  }
  return TRUE;
}

BOOL EnumMonitors(const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
  if (!callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<HostScreen> screens = kp::ui::CurrentScreens();
  for (size_t i = 0; i < screens.size(); ++i) {
    RECT rect = screens[i].monitor;
    if (clip && OverlapArea(rect, *clip) == 0) continue;
    if (!callback(HandleOf(i), nullptr, &rect, data)) break;
  }
  return TRUE;
}

}  // namespace

namespace kp::ui {

std::vector<HostScreen> CurrentScreens() {
  std::vector<HostScreen> screens = HostScreens();
  if (screens.empty()) {
    constexpr RECT kScreen{0, 0, 1920, 1080};
    screens.push_back({kScreen, kScreen, 96, true});
  }
  return screens;
}

RECT VirtualScreen(const std::vector<HostScreen>& screens) {
  RECT bounds = screens.front().monitor;
  for (const HostScreen& screen : screens) {
    bounds.left = std::min(bounds.left, screen.monitor.left);
    bounds.top = std::min(bounds.top, screen.monitor.top);
    bounds.right = std::max(bounds.right, screen.monitor.right);
    bounds.bottom = std::max(bounds.bottom, screen.monitor.bottom);
  }
  return bounds;
}

}  // namespace kp::ui

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags) {
  return kp::ui::RunGuarded<HMONITOR>(nullptr, [&] { return FromPoint(pt, dwFlags); });
}

HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags) {
  return kp::ui::RunGuarded<HMONITOR>(nullptr, [&]() -> HMONITOR {
    if (lprc) return FromRect(*lprc, dwFlags);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  });
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags) {
  return kp::ui::RunGuarded<HMONITOR>(nullptr, [&] {
    RECT rect{};
    // A window that is not there lies on no screen; the flags choose the answer.
    if (!GetWindowRect(hwnd, &rect)) return Fallback(dwFlags, 0);
    return FromRect(rect, dwFlags);
  });
}

BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return FillMonitorInfo(hMonitor, lpmi); });
}

BOOL EnumDisplayMonitors(HDC, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return EnumMonitors(lprcClip, lpfnEnum, dwData); });
}
