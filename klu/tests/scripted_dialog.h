// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the real-window programs: the background in the colour scheme's face, and the
// script run on the ticks of a timer of the dialog's own.
#pragma once

#include "klu/tests/scheme_face.h"
#include "klu/tests/scripted_window.h"
#include "platform/ui/user.h"

template <class Base>
class ScriptedDialog : public ScriptedWindow<Base> {
 public:
  using ScriptedWindow<Base>::ScriptedWindow;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) return EraseInSchemeFace(this->m_hWnd, reinterpret_cast<HDC>(wParam));
    return ScriptedWindow<Base>::WindowProc(message, wParam, lParam);
  }
};
