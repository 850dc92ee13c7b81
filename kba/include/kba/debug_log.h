// SPDX-License-Identifier: GPL-3.0-or-later
// The per-process debug log: switched on by "logfile.ini" beside the program, written to
// "logfile.txt" there, one switch per log type.
#pragma once

#include <cstdint>

#include "kba/export.h"

namespace Kba {

enum DebugLogType : int32_t {
  DltLogEnabled = 0,      // master switch; its lines are written whenever the log is on
  DltStartUp = 1,         // the header and the closing line
  DltGeneral = 2,
  DltAppShutdown = 3,     // shut-down steps
  DltException = 4,       // exception and fault reports
  DltStartupTimeLog = 5,  // start-up timing lines
};

// Writes the text as it stands (it is not a format) when the type is switched on.
KBA_API void DebugLogPrintW(DebugLogType type, const wchar_t* text);
// Formats with the wide printf rules (cut to 511 characters), then writes like DebugLogPrintW.
KBA_API void DebugLogPrintFW(DebugLogType type, const wchar_t* format, ...);

}  // namespace Kba
