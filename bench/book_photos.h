// SPDX-License-Identifier: GPL-3.0-or-later
// The photos of the publisher's benchmarks, made once in the benchmark's folder: one plasma
// picture of the size ("1600x1200") that ImageMagick makes, each copy tinted differently so that
// no two files are the same, as JPEGs of quality 90. The program stops when one is not made.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

inline std::vector<std::string> MakeBookPhotos(int count, const std::string& size) {
  const std::string scene = (BenchFolder() / ("scene-" + size + ".png")).string();
  if (!RunReference({"convert", "-size", size, "-seed", "5", "plasma:fractal", scene})) std::abort();
  std::vector<std::string> made;
  for (int i = 0; i < count; ++i) {
    made.push_back((BenchFolder() / ("photo-" + size + "-" + std::to_string(i) + ".jpg")).string());
    if (!RunReference({"convert", scene, "-modulate", "100,100," + std::to_string(i % 200), "-quality", "90",
                       made.back()}))
      std::abort();
  }
  return made;
}
