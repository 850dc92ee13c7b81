// SPDX-License-Identifier: GPL-3.0-or-later
// The main of a benchmark program with libvips peers: libvips starts before the support
// library and stops after it.
#pragma once

#include <vips/vips.h>

#include "bench/bench_main.h"

inline int RunLibraryBenchmarksWithVips(int argc, char** argv) {
  if (VIPS_INIT(argv[0])) return 1;
  const int result = RunLibraryBenchmarks(argc, argv);
  vips_shutdown();
  return result;
}
