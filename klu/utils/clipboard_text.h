// SPDX-License-Identifier: GPL-3.0-or-later
// A text on the clipboard: the information report of the image properties dialog and the
// browser's information panel both copy theirs this way.
#pragma once

#include <string>

#include "platform/win/types.h"

// Replaces the clipboard's contents with the text as Unicode text; the clipboard answers the
// narrow text form from it, so every character survives in both. False, with the clipboard
// untouched, when the clipboard cannot be opened or the memory cannot be had.
bool PutTextOnClipboard(HWND owner, const std::wstring& text);
