// SPDX-License-Identifier: GPL-3.0-or-later
// The order of names that the folder sorts by, made into a key once per name: two keys compare,
// unit by unit, as StrCmpLogicalW compares their names (runs of digits by their value, other
// characters by their simple upper-case forms, equal values with fewer leading zeros first), so
// a sort compares keys instead of folding the case of both names at every comparison.
#pragma once

#include <string>
#include <string_view>

// The key of a name. Each character other than a digit is its simple upper-case form; each run
// of digits is the unit of '0', then the count of its digits without leading zeros plus one,
// then those digits. A zero unit ends that part, and the digit count of every run, leading
// zeros included, follows for the tie that equal values leave. Appended to `keys`, so that the
// keys of a whole list can share one buffer.
void AppendLogicalNameOrderKey(std::wstring_view name, std::u32string* keys);
