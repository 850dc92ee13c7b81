// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest-work mode of the benchmark programs (KELVO_BENCH_SMOKE=1, which tools/bench-smoke
// sets): each program starts and runs each of its measurements once, over its smallest input,
// so that none stops working unseen. Its figures mean nothing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline bool BenchSmoke() {
  static const bool smoke = [] {
    const char* value = std::getenv("KELVO_BENCH_SMOKE");
    return value && std::strcmp(value, "1") == 0;
  }();
  return smoke;
}

// `full` in a measuring run, `smallest` in the smallest-work mode.
template <typename T>
T BenchWork(T full, T smallest) {
  return BenchSmoke() ? smallest : full;
}

// A benchmark's least time and its count of iterations: one iteration in the smallest-work mode.
inline double BenchMinTime(double seconds) { return BenchWork(seconds, 1e-9); }
inline int64_t BenchIterations(int64_t count) { return BenchWork<int64_t>(count, 1); }
