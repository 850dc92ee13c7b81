// SPDX-License-Identifier: GPL-3.0-or-later
// The library's own table of named timers (kba/benchmark_table.h), reported when the library
// is unloaded, the scope that times an operation in it, and two small helpers of the runtime.
#pragma once

#include <cstdint>

#include "kba/benchmark_table.h"
#include "platform/win/types.h"

// The library's own table, all zeros at load; reported when the library is unloaded.
extern KbaBenchmarkTable g_kba_benchmark_table;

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

// KbaDebugOutputV with the arguments given.
void KbaDebugOutputF(const wchar_t* format, ...);

// The value of eight upper-case hexadecimal digits (any other character counts as 0).
uint32_t KbaParseHex8(const wchar_t* digits);
