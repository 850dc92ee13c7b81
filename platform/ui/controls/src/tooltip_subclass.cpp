// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/tooltip_subclass.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

struct Watched {
  WNDPROC previous = nullptr;
  std::vector<HWND> tips;
};

std::mutex& WatchMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<HWND, Watched>& WatchTable() {
  static std::map<HWND, Watched> table;
  return table;
}

bool IsRelayedMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return true;
    default:
      return false;
  }
}

LRESULT RelayingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Watched watched;
  {
    std::lock_guard lock(WatchMutex());
    const auto found = WatchTable().find(hwnd);
    if (found == WatchTable().end()) return DefWindowProcW(hwnd, message, wParam, lParam);
    watched = found->second;
    if (message == WM_NCDESTROY) WatchTable().erase(found);
  }
  if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched.previous));
  if (IsRelayedMouseMessage(message)) {
    MSG msg{hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
    const DWORD position = GetMessagePos();
    msg.pt = POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    for (const HWND tip : watched.tips) SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  return CallWindowProcW(watched.previous, hwnd, message, wParam, lParam);
}

}  // namespace

void WatchToolWindow(HWND window, HWND tip) {
  if (!IsWindow(window)) return;
  std::lock_guard lock(WatchMutex());
  auto& table = WatchTable();
  auto found = table.find(window);
  if (found == table.end()) {
    Watched watched;
    watched.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RelayingWindowProc)));
    found = table.emplace(window, std::move(watched)).first;
  }
  auto& tips = found->second.tips;
  if (std::find(tips.begin(), tips.end(), tip) == tips.end()) tips.push_back(tip);
}

void UnwatchToolWindow(HWND window, HWND tip) {
  std::lock_guard lock(WatchMutex());
  auto& table = WatchTable();
  const auto found = table.find(window);
  if (found == table.end()) return;
  auto& tips = found->second.tips;
  tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
  if (!tips.empty()) return;
  const auto ours = reinterpret_cast<LONG_PTR>(&RelayingWindowProc);
  if (GetWindowLongPtrW(window, GWLP_WNDPROC) != ours) return;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.previous));
  table.erase(found);
}

}  // namespace kp::ui
