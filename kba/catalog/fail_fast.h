// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's stop for states it cannot recover from.
#pragma once

#include <string_view>

// Writes the report to the debug log (as an exception line) and to stderr, then ends the
// process at once with abort(), so no further code touches the damaged state.
[[noreturn]] void KluFailFast(std::wstring_view report);
