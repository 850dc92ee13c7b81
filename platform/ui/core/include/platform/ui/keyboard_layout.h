// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard layouts as windows see them. The desktop has one keyboard for the session, and its
// input method says the language it types in: the host tells it with SetKeyboardLanguage (the
// Qt host from the input method's locale), and until then the user's interface language
// stands. A layout handle carries that language identifier in both words, as a layout of the
// language's default keyboard does. The layout is the desktop's, not the program's: it cannot
// be switched from here.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

struct HKL__ {
  int unused;
};
using HKL = HKL__*;

// The layout of every thread (the desktop's one keyboard).
extern "C" KPLATFORM_API HKL GetKeyboardLayout(DWORD idThread);
// The one layout: with nBuff 0 the count (1); otherwise the layout written into lpList[0] and
// 1; 0 with ERROR_INVALID_PARAMETER for a negative count or a null list with a count.
extern "C" KPLATFORM_API int GetKeyboardLayoutList(int nBuff, HKL* lpList);
// 0 with ERROR_CALL_NOT_IMPLEMENTED: the desktop's keyboard is the user's to switch.
extern "C" KPLATFORM_API HKL ActivateKeyboardLayout(HKL hkl, UINT Flags);

namespace kp::ui {

// The language the desktop's input method types in (0: the user's interface language again).
KPLATFORM_API void SetKeyboardLanguage(LANGID language);

}  // namespace kp::ui
