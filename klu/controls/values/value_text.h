// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the suite's numeric fields: values are written with a printf format for one
// double and read back as the C runtime's string-to-double conversion reads them, with a
// comma accepted as the decimal point, whatever the user's locale.
#pragma once

#include "platform/ui/afx/afxstr.h"

// The longest format, and the longest text a format writes, that a field keeps.
constexpr int kMaxValueTextLength = 19;

// At most 18 characters of the text, the first comma taken as a full stop, converted in the C
// locale; text that starts with no number reads as 0.
double ParseValueText(const wchar_t* text);
// The value formatted ("%10.4f" for an empty format), blanks removed at both ends and cut to
// kMaxValueTextLength characters.
CString FormatValueText(const wchar_t* format, double value);
// A format cut to kMaxValueTextLength characters.
CString LimitValueFormat(const wchar_t* format);
