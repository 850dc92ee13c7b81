// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/bell.h"

#include "platform/ui/window_host.h"
#include "platform/win/errors.h"

// Sounds tones through the window host: Beep turns away frequencies outside 37 to 32767 Hz before
// it looks for a host, and MessageBeep ignores its argument and sends one fixed tone through Beep.
extern "C" KPLATFORM_API BOOL Beep(DWORD dwFreq, DWORD dwDuration) {
  if (dwFreq < 0x25 || dwFreq > 0x7FFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  kp::ui::WindowHost* const host = kp::ui::CurrentWindowHost();
  if (!host || !host->Bell(dwFreq, dwDuration)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  return TRUE;
}

extern "C" KPLATFORM_API BOOL MessageBeep(UINT) {
  constexpr DWORD kAlertFrequency = 750;
  constexpr DWORD kAlertDuration = 150;
  return Beep(kAlertFrequency, kAlertDuration);
}
