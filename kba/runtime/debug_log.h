// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kba/debug_log.h"

// Reads the switches from "logfile.ini" beside the program, opens "logfile.txt" there and
// writes the header; the library's start calls it.
void KbaOpenDebugLog();
// Writes the closing line and closes the file; the library's stop calls it.
void KbaCloseDebugLog();

namespace Kba {
// True when the type lies in 0..5, the log is on and the type's switch is on.
bool DebugLogIsEnabled(DebugLogType type);
}  // namespace Kba
