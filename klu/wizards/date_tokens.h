// SPDX-License-Identifier: GPL-3.0-or-later
// Date tokens of folder templates: the folder a photo goes to, named after its date.
#pragma once

#include "platform/win/types.h"

// Replaces in the path (a buffer of MAX_PATH characters) every "{Y}" by the four-digit year of
// the date, "{M}", "{D}", "{h}", "{m}" and "{s}" by its two-digit month, day, hour (24-hour),
// minutes and seconds; every other text, "{C}" among it, stays. A path that is not empty gets
// a closing "/" unless it has one. FALSE, the path unchanged, when the result would not fit:
// a folder name is never cut short.
BOOL ExpandDateTokens(wchar_t* path, const SYSTEMTIME& date);
