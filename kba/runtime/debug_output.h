// SPDX-License-Identifier: GPL-3.0-or-later
// Formatted text on the debugger output.
#pragma once

// Formats like swprintf (wide strings as %ls) into a buffer of 1,048,576 characters, cutting
// longer text, and passes the text to OutputDebugStringW.
void KbaDebugOutputW(const wchar_t* format, ...);
