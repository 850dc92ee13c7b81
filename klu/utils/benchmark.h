// SPDX-License-Identifier: GPL-3.0-or-later
// The application's table of named per-thread stopwatches and the "Benchmark results" report
// that is written to the debugger output when the program ends.
#pragma once

#include "kba/benchmark_table.h"

using BenchmarkEntry = KbaBenchmarkSlot;

// 256 entries, zero at program start, reported at program end.
extern KbaBenchmarkTable theBenchmarkTable;

// Starts the calling thread's timer of the label (taking a free entry for a new key);
// nothing when every entry holds another key.
void BenchmarkStart(const wchar_t* label);
// Adds the ticks since the start to the timer; nothing for a key no entry holds.
void BenchmarkStop(const wchar_t* label);

// Stops the timer of the label it points at when the scope ends, also by an exception; the
// label may be changed while the guard lives.
class BenchmarkScope {
 public:
  explicit BenchmarkScope(const wchar_t* label) : label(label) {}
  ~BenchmarkScope() { BenchmarkStop(label); }
  BenchmarkScope(const BenchmarkScope&) = delete;
  BenchmarkScope& operator=(const BenchmarkScope&) = delete;

  const wchar_t* label;
};

// Wide printf-style formatting, cut at 1,048,576 characters, to the debugger output.
void DebugPrintF(const wchar_t* format, ...);
// The report of every used entry, sorted by key; nothing when no entry is used.
void PrintBenchmarkResults(const KbaBenchmarkTable* table);
