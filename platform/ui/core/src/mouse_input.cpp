// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/mouse_input.h"

#include "platform/ui/cursor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/window_host.h"

extern "C" KPLATFORM_API void mouse_event(DWORD dwFlags, DWORD dx, DWORD dy, DWORD /*dwData*/,
                                          ULONG_PTR /*dwExtraInfo*/) {
  POINT at = kp::ui::HostCursorPos();
  if (dwFlags & MOUSEEVENTF_MOVE) {
    if (dwFlags & MOUSEEVENTF_ABSOLUTE) {
      at = POINT{static_cast<LONG>(static_cast<long long>(dx) * GetSystemMetrics(SM_CXSCREEN) / 65536),
                 static_cast<LONG>(static_cast<long long>(dy) * GetSystemMetrics(SM_CYSCREEN) / 65536)};
    } else {
      at.x += static_cast<LONG>(dx);
      at.y += static_cast<LONG>(dy);
    }
    kp::ui::InjectMouseMove(at);
  }
  struct Edge {
    DWORD flag;
    kp::ui::MouseButton button;
    bool down;
  };
  static constexpr Edge kEdges[] = {
      {MOUSEEVENTF_LEFTDOWN, kp::ui::MouseButton::kLeft, true},   {MOUSEEVENTF_LEFTUP, kp::ui::MouseButton::kLeft, false},
      {MOUSEEVENTF_RIGHTDOWN, kp::ui::MouseButton::kRight, true}, {MOUSEEVENTF_RIGHTUP, kp::ui::MouseButton::kRight, false},
      {MOUSEEVENTF_MIDDLEDOWN, kp::ui::MouseButton::kMiddle, true},
      {MOUSEEVENTF_MIDDLEUP, kp::ui::MouseButton::kMiddle, false},
  };
  for (const Edge& edge : kEdges) {
    if (dwFlags & edge.flag) kp::ui::InjectMouseButton(edge.button, edge.down, at);
  }
}
