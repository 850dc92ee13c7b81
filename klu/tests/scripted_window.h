// SPDX-License-Identifier: GPL-3.0-or-later
// The script of a real-window program's window, run on the ticks of a timer of the window's
// own.
#pragma once

#include "platform/ui/user.h"

template <class Base>
class ScriptedWindow : public Base {
 public:
  using Base::Base;

  // The ticks come every `milliseconds` until StopTicks.
  void StartTicks(UINT milliseconds) { ::SetTimer(this->m_hWnd, kTickTimer, milliseconds, nullptr); }
  void StopTicks() { ::KillTimer(this->m_hWnd, kTickTimer); }

 protected:
  // One tick of the script.
  virtual void OnScriptTick() = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kTickTimer) {
      OnScriptTick();
      return 0;
    }
    return Base::WindowProc(message, wParam, lParam);
  }

 private:
  static constexpr UINT_PTR kTickTimer = 7;
};
