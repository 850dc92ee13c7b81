// SPDX-License-Identifier: GPL-3.0-or-later
// Handing a document or a link to the desktop's opener.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

// Results below 33 are errors, as ShellExecuteW answers them.
constexpr intptr_t SE_ERR_NOASSOC = 31;

// Opens `lpFile` (a path or a URL) with the desktop's opener ("xdg-open", looked up in PATH)
// for the verb "open" (or a null verb), without waiting for it. Other verbs and parameters
// have no opener here and answer SE_ERR_NOASSOC. Answers a value above 32 when the opener
// started, ERROR_FILE_NOT_FOUND (2) when it could not. The window, folder and show command
// are not used: the opener chooses its own window.
extern "C" KPLATFORM_API HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile,
                                                LPCWSTR lpParameters, LPCWSTR lpDirectory, int nShowCmd);
