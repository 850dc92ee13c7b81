// SPDX-License-Identifier: GPL-3.0-or-later
// A tone on the desktop's bell, through the window host.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

// Sounds a tone of dwFreq hertz (37 to 32767) for dwDuration milliseconds and returns when it
// has sounded. FALSE with ERROR_INVALID_PARAMETER for a frequency outside that range, and
// with ERROR_NOT_SUPPORTED when the host has no bell.
extern "C" KPLATFORM_API BOOL Beep(DWORD dwFreq, DWORD dwDuration);

// The system's alert sound: every alert type (0xFFFFFFFF, the simple beep, included) sounds the
// same short tone on the host's bell. FALSE with ERROR_NOT_SUPPORTED when the host has no bell.
extern "C" KPLATFORM_API BOOL MessageBeep(UINT uType);
