// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the real-window programs: the background in the colour scheme's face, and the
// script run on the ticks of a timer of the dialog's own.
#pragma once

#include "klu/tests/scheme_face.h"
#include "platform/ui/user.h"

template <class Base>
class ScriptedDialog : public Base {
 public:
  using Base::Base;

  // The ticks come every `milliseconds` until StopTicks.
  void StartTicks(UINT milliseconds) { ::SetTimer(this->m_hWnd, kTickTimer, milliseconds, nullptr); }
  void StopTicks() { ::KillTimer(this->m_hWnd, kTickTimer); }

 protected:
  // One tick of the script.
  virtual void OnScriptTick() = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) return EraseInSchemeFace(this->m_hWnd, reinterpret_cast<HDC>(wParam));
    if (message == WM_TIMER && wParam == kTickTimer) {
      OnScriptTick();
      return 0;
    }
    return Base::WindowProc(message, wParam, lParam);
  }

 private:
  static constexpr UINT_PTR kTickTimer = 7;
};
