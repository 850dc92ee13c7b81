// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of named timers for profiling: a start and a stop around an operation add the elapsed
// high-resolution counter ticks per thread and name, and a report of every timer used goes to
// the debugger output. The support library keeps one for itself; a program may keep its own.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "kba/export.h"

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

// Takes this thread's slot for the name (or the first free one) and notes the counter; with
// every slot taken by other keys it does nothing. New slots are taken under a lock.
KBA_API void KbaBenchmarkStart(KbaBenchmarkTable* table, const wchar_t* name);
// Adds the ticks since this thread's start of the name; nothing without a slot.
KBA_API void KbaBenchmarkStop(KbaBenchmarkTable* table, const wchar_t* name);
// Writes one line per used slot, sorted by key, to the debugger output; nothing when no timer
// was started.
KBA_API void KbaBenchmarkReport(const KbaBenchmarkTable* table);

// Formats with the suite's wide rules into 1,048,576 characters and writes the text to the
// debugger output.
KBA_API void KbaDebugOutputV(const wchar_t* format, va_list args);
