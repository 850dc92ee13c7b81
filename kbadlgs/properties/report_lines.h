// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the image properties dialog's information report, each ended by CR LF.
#pragma once

#include <string>

// "---- <heading> ", then '-' until the line is 80 characters long.
std::wstring ReportHeadingLine(const std::wstring& heading);

// The label with its first '&' removed, blanks up to column 32 (none when the label is that long
// or longer), then the value.
std::wstring ReportValueLine(const std::wstring& label, const std::wstring& value);
