// SPDX-License-Identifier: GPL-3.0-or-later
// The information panel's rows as plain text: a line of dashes naming each group, one line per
// row with its caption in a column of fixed width, lines ended by CR LF, the whole text held to
// the size of the copy buffer.
#pragma once

#include <string>

// Characters of the copy buffer, its terminator included.
constexpr size_t kInfoCopyCapacity = 65536;
constexpr size_t kInfoCopyGroupWidth = 80;
constexpr size_t kInfoCopyCaptionWidth = 32;

// "---- ", the caption and a blank, filled up with dashes to the group width.
std::wstring InfoCopyGroupLine(const std::wstring& caption);
// The caption filled up with blanks to the caption width, then the value.
std::wstring InfoCopyRowLine(const std::wstring& caption, const std::wstring& value);
// Appends the line and CR LF; what does not fit before the buffer's end is left out.
void AppendInfoCopyLine(std::wstring& text, const std::wstring& line);
