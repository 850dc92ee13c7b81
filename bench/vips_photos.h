// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks that run beside libvips share: a photo-sized picture deleted at the end
// of its benchmark (before the library's leak report), its rows as a libvips image in memory,
// and a libvips pipeline run into memory.
#pragma once

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include "bench/bench_images.h"
#include "kba/kim.h"

struct BenchPhoto {
  HIMAGE image;
  BenchPhoto(int width, int height) : image(MakeGradientImage(width, height)) {}
  ~BenchPhoto() { KIMDeleteImage(image); }
  BenchPhoto(const BenchPhoto&) = delete;
  BenchPhoto& operator=(const BenchPhoto&) = delete;
};

// A 24-bit picture's rows as three bands (bottom row first, which does not change the work).
inline VipsImage* VipsPictureOf(HIMAGE image) {
  return vips_image_new_from_memory(KIMGetBits(image), KIMSizeImage(image), KIMWidth(image), KIMHeight(image), 3,
                                    VIPS_FORMAT_UCHAR);
}

// Runs a libvips pipeline into memory.
inline void Materialise(VipsImage* out) {
  size_t size = 0;
  void* bytes = vips_image_write_to_memory(out, &size);
  benchmark::DoNotOptimize(bytes);
  g_free(bytes);
  g_object_unref(out);
}
