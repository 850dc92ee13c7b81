// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's way to the dialogs library's open dialog, without linking against it.
#pragma once

#include <climits>
#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

// The characters of the path buffer the bridge hands to the open dialog.
constexpr int kOpenFileDialogBufferLength = PATH_MAX;

// Shows the dialogs library's open dialog with the flags, the settings key, the owner, the
// filter and a buffer of kOpenFileDialogBufferLength characters; the fourth and fifth
// arguments are not used. The dialog's answer (IDOK, IDCANCEL), or IDCANCEL after a message
// when the dialogs library or its dialog is missing.
extern "C" KBA_API int OpenFileDialogBridge(UINT flags, const wchar_t* key, HWND owner, intptr_t unused1,
                                            intptr_t unused2, const wchar_t* filter, wchar_t* buffer);
