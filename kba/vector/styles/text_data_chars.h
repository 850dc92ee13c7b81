// SPDX-License-Identifier: GPL-3.0-or-later
// Between the suite's wide texts (UTF-32) and the UTF-16 units that text blocks store.
#pragma once

#include <cstddef>
#include <string>

// Writes at most `room` units of the text into `out` (may be null); answers the units the whole
// text needs. Characters beyond the basic plane become surrogate pairs.
size_t KvdTextToUtf16(const wchar_t* text, size_t length, char16_t* out, size_t room);
// Appends the units as wide characters; a surrogate pair becomes one character.
void KvdAppendUtf16(std::wstring& out, const char16_t* units, size_t count);
