// SPDX-License-Identifier: GPL-3.0-or-later
// The main of a benchmark program of the page engine: the engine starts with the screen's
// drawing context after the support library and stops before it.
#pragma once

#include "bench/bench_main.h"
#include "kba/vector/engine/engine.h"

inline int RunPageEngineBenchmarks(int argc, char** argv) {
  return RunLibraryBenchmarks(
      argc, argv, [] { KvdInit(kKvdThreadScreenDC, nullptr, nullptr); }, [] { KvdDone(0); });
}
