// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/keyboard_layout.h"

#include <atomic>
#include <cstdint>

#include "platform/win/errors.h"
#include "platform/win/locale.h"

namespace {

std::atomic<LANGID> g_keyboard_language{0};

HKL LayoutOf(LANGID language) {
  const uintptr_t both_words = (static_cast<uintptr_t>(language) << 16) | language;
  return reinterpret_cast<HKL>(both_words);
}

LANGID KeyboardLanguage() {
  const LANGID told = g_keyboard_language.load();
  return told != 0 ? told : GetUserDefaultUILanguage();
}

}  // namespace

extern "C" KPLATFORM_API HKL GetKeyboardLayout(DWORD) { return LayoutOf(KeyboardLanguage()); }

extern "C" KPLATFORM_API int GetKeyboardLayoutList(int nBuff, HKL* lpList) {
  if (nBuff < 0 || (nBuff > 0 && !lpList)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (nBuff > 0) lpList[0] = LayoutOf(KeyboardLanguage());
  return 1;
}

extern "C" KPLATFORM_API HKL ActivateKeyboardLayout(HKL, UINT) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}

namespace kp::ui {

void SetKeyboardLanguage(LANGID language) { g_keyboard_language = language; }

}  // namespace kp::ui
