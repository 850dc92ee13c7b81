// SPDX-License-Identifier: GPL-3.0-or-later
// The question a file command asks when its operation failed on a file.
#pragma once

#include <string>

#include "platform/win/types.h"

constexpr UINT IDS_FILE_OPERATION_FAILED = 30437;

// Abort, retry or ignore for the path, with the error icon and the application's title;
// IDABORT, IDRETRY or IDIGNORE.
int AskAbortRetryIgnore(HWND owner, const std::wstring& path);
