// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/benchmark.h"

KbaBenchmarkTable theBenchmarkTable = {};

namespace {

// Prints the table when the program ends.
struct ReportAtExit {
  ~ReportAtExit() { PrintBenchmarkResults(&theBenchmarkTable); }
} g_report_at_exit;

}  // namespace

void BenchmarkStart(const wchar_t* label) { KbaBenchmarkStart(&theBenchmarkTable, label); }

void BenchmarkStop(const wchar_t* label) { KbaBenchmarkStop(&theBenchmarkTable, label); }

void DebugPrintF(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  KbaDebugOutputV(format, args);
  va_end(args);
}

void PrintBenchmarkResults(const KbaBenchmarkTable* table) { KbaBenchmarkReport(table); }
