// SPDX-License-Identifier: GPL-3.0-or-later
// The file questions' templates hold a placeholder in the text of a control, which the dialog
// fills with the file's path when it opens.
#pragma once

#include <string>

#include "platform/win/types.h"

// Replaces the control's own text by that text with its "%s" filled by `value`.
void FillItemText(HWND dialog, int id, const std::wstring& value);
