// SPDX-License-Identifier: GPL-3.0-or-later
// The hot-key field class: the wrappers answer what their messages answer.
#pragma once

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/hotkey.h"

class CHotKeyCtrl : public CWnd {
 public:
  void SetHotKey(WORD wVirtualKeyCode, WORD wModifiers) {
    SendMessage(HKM_SETHOTKEY, (wVirtualKeyCode & 0xFF) | ((wModifiers & 0xFF) << 8));
  }
  void GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const {
    const WORD word = static_cast<WORD>(SendMessage(HKM_GETHOTKEY));
    wVirtualKeyCode = LOBYTE(word);
    wModifiers = HIBYTE(word);
  }
  void SetRules(WORD wInvalidComb, WORD wModifiers) {
    SendMessage(HKM_SETRULES, wInvalidComb, MAKELPARAM(wModifiers, 0));
  }
};
