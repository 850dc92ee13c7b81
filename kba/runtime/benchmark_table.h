// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide table of named timers for profiling: a start and a stop around an operation
// add the elapsed high-resolution counter ticks per thread and name; a report of every timer
// used goes to the debugger output when the library is unloaded.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

struct KbaBenchmarkSlot {
  wchar_t key[260];  // "<thread id>-<name>", empty while the slot is free
  int64_t start;     // counter value at the last start
  int64_t total;     // ticks between starts and their stops
  uint32_t starts;
  int32_t stops;
};

struct KbaBenchmarkTable {
  static constexpr int kSlots = 256;
  KbaBenchmarkSlot slots[kSlots];
};

// The library's own table, all zeros at load; reported when the library is unloaded.
extern KbaBenchmarkTable g_kba_benchmark_table;

// Takes this thread's slot for the name (or the first free one) and notes the counter; with
// every slot taken by other keys it does nothing. New slots are taken under a lock.
KBA_API void KbaBenchmarkStart(KbaBenchmarkTable* table, const wchar_t* name);
// Adds the ticks since this thread's start of the name; nothing without a slot.
KBA_API void KbaBenchmarkStop(KbaBenchmarkTable* table, const wchar_t* name);
// Times the rest of the enclosing scope in the library's table under the name, also when an
// exception leaves the scope.
class KbaBenchmarkScope {
 public:
  explicit KbaBenchmarkScope(const wchar_t* name) : name_(name) { KbaBenchmarkStart(&g_kba_benchmark_table, name_); }
  ~KbaBenchmarkScope() { KbaBenchmarkStop(&g_kba_benchmark_table, name_); }
  KbaBenchmarkScope(const KbaBenchmarkScope&) = delete;
  KbaBenchmarkScope& operator=(const KbaBenchmarkScope&) = delete;

 private:
  const wchar_t* name_;
};

// Writes one line per used slot, sorted by key, to the debugger output; nothing when no timer
// was started.
KBA_API void KbaBenchmarkReport(const KbaBenchmarkTable* table);

// Formats with the suite's wide rules into 1,048,576 characters and writes the text to the
// debugger output. The timers, the report and this output are exported for the main
// application's own table.
void KbaDebugOutputF(const wchar_t* format, ...);
KBA_API void KbaDebugOutputV(const wchar_t* format, va_list args);

// The value of eight upper-case hexadecimal digits (any other character counts as 0).
uint32_t KbaParseHex8(const wchar_t* digits);
