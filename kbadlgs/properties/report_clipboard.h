// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's information report on the clipboard.
#pragma once

#include <string>

#include "platform/win/types.h"

// Replaces the clipboard's contents with the report as Unicode text; the clipboard answers the
// narrow text form from it, so every character survives in both. False, with the clipboard
// untouched, when the clipboard cannot be opened or the memory cannot be had.
bool PutReportOnClipboard(HWND owner, const std::wstring& report);
