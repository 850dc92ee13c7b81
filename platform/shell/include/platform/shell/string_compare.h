// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's logical string order, in which file names sort as people count: "file2"
// before "file10".
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

// Compares two wide strings: -1 when a sorts before b, 0 when they are equivalent, 1 when a
// sorts after b. The order is locale-free and a strict weak ordering, so it can serve
// sorting and database collations alike:
// - A run of ASCII decimal digits ('0' to '9') compares with a run in the other string by
//   numeric value, of any length. Other digits (full-width, other scripts) are characters.
// - Other characters compare one by one on their simple upper-case forms by code point
//   value, so case is ignored; a digit run ranks against another character as its first
//   digit does.
// - A string that is a prefix of the other sorts first.
// - When nothing else decides, leading zeros do: at the first pair of runs of equal value but
//   different length, the shorter run sorts first ("1" < "01" < "001" < "2", and
//   "x1" < "x01" < "x1a").
// - A null pointer sorts before any string; two null pointers are equivalent.
extern "C" KPLATFORM_API int StrCmpLogicalW(LPCWSTR a, LPCWSTR b);
