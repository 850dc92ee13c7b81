// SPDX-License-Identifier: GPL-3.0-or-later
// The synchronisation engine's caller as a window on the calling thread, whose reports reach
// the engine's handler, driving the dispatch as the publish page's timer does; for the tests
// and the benchmarks of the engine.
#pragma once

#include <chrono>

#include "klu/net/sync_engine.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"

class WindowedSyncEngine : public CSyncEng {
 public:
  WindowedSyncEngine() {
    WNDCLASSW type{};
    type.lpfnWndProc = &Proc;
    type.lpszClassName = L"KelvoSyncEngineCaller";
    RegisterClassW(&type);
    window_ = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~WindowedSyncEngine() override { DestroyWindow(window_); }
  HWND GetNotifyWindow() override { return window_; }
  // As the publish page does: a command queued or ended is handed on at once.
  void OnStateChanged() override { PostMessageW(window_, kDispatchMessage, 0, 0); }

  // Runs one whole synchronisation: false when it did not end within the limit.
  bool Synchronize(std::chrono::seconds limit = std::chrono::minutes(2)) {
    for (SSyncSideState& state : m_sideStates) state.cancel = state.error = 0;
    if (StartSync() == nullptr) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (m_nSyncState != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      DispatchQueue(0);
      DispatchQueue(1);
    }
    return true;
  }

 private:
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<WindowedSyncEngine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == kDispatchMessage) {
      self->DispatchQueue(0);
      self->DispatchQueue(1);
      return 0;
    }
    if (message != kSyncNotifyMessage || self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->HandleNotification(*reinterpret_cast<CSyncNot*>(wParam));
  }
  static constexpr UINT kDispatchMessage = WM_APP + 1;

  HWND window_ = nullptr;
};
