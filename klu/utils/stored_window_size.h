// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog's stored size ("cx" and "cy" under its key).
#pragma once

#include "platform/win/types.h"

// Sizes the window to the stored width and height when both are stored (0 to 32768), at most
// to the work area of its monitor. FALSE when either had to be cut, else TRUE.
BOOL RestoreStoredWindowSize(HWND window, const wchar_t* key);
// Stores the window's width and height under the key.
void StoreWindowSize(HWND window, const wchar_t* key);
