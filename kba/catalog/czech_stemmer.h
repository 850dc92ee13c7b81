// SPDX-License-Identifier: GPL-3.0-or-later
// Czech suffix stripping by ordered rule tables. The light form strips case endings and
// possessives; the aggressive form also comparatives, diminutives, augmentatives and
// derivational suffixes.
#pragma once

#include <cstddef>

enum class CzechStemming { kLight, kAggressive };

// Stems the lower-cased token of `length` characters in place, keeps it terminated and returns
// its new length, which is never greater than before.
size_t KluCzechStem(wchar_t* token, size_t length, CzechStemming stemming);
