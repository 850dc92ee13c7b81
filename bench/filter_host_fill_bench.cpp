// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel buffers a filter plug-in asks for when it advances its state, over a 24-megapixel
// photo: its three planes and one plane filled from the image at 8 and 16 bits a sample, the
// output written back under a mask that selects every other band of 16 pixels, and the input
// sampled at a rate of 2 (resampled to half size, then filled). Each is timed against a memcpy
// of the image bytes it must read, in the same run: a single plane's fill still reads every
// interleaved pixel, and the sampled fill the whole photo it resamples. Best of five; prints
// milliseconds and ours/memcpy. The goal is at most twice memcpy's time (half its speed). Run
// from the optimised build:
// build-rel/bench/filter_host_fill_bench.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_run.h"
#include "kba/image_scaling.h"
#include "kba/imageops/filters/plane_buffer.h"
#include "kba/kim.h"
#include "kba/kim_image_ref.h"

namespace {

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);
const int kRounds = BenchWork(5, 1);

HIMAGE Photo(int bits) {
  const HIMAGE image = KIMCreateImage(kWidth, kHeight, bits);
  BYTE* pixels = KIMGetBits(image);
  const size_t size = static_cast<size_t>(KIMGetScanBytes(image)) * kHeight;
  for (size_t i = 0; i < size; ++i) pixels[i] = static_cast<BYTE>(i * 2654435761u >> 24);
  return image;
}

// Every other band of 16 columns selected.
HIMAGE BandedMask() {
  const HIMAGE mask = KIMCreateImage(kWidth, kHeight, 8);
  for (int y = 0; y < kHeight; ++y) {
    BYTE* row = KIMGetBits(mask) + static_cast<size_t>(y) * KIMGetScanBytes(mask);
    for (int x = 0; x < kWidth; ++x) row[x] = (x / 16) % 2 ? 0 : 255;
  }
  return mask;
}

size_t ImageBytes(HIMAGE image) { return static_cast<size_t>(KIMGetScanBytes(image)) * kHeight; }

// Prints one figure: ours against a memcpy of `bytes` bytes.
void Report(const char* what, double ours, size_t bytes) {
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  const double peer = BestOfMs(kRounds, [&] { std::memcpy(to.data(), from.data(), bytes); });
  std::printf("%-44s %8.2f ms  memcpy %8.2f ms  ours/memcpy %.2f\n", what, ours, peer, ours / peer);
}

void Fill(const char* what, HIMAGE image, int lo, int hi, int valueBytes) {
  const KPIRect whole{0, 0, kHeight, kWidth};
  PlaneBuffer buffer;
  const double ours = BestOfMs(kRounds, [&] {
    if (!FillPlaneBuffer(buffer, image, whole, lo, hi, valueBytes, 0, 0)) std::abort();
  });
  Report(what, ours, ImageBytes(image));
}

void WriteUnderMask(HIMAGE image, HIMAGE mask) {
  PlaneBuffer buffer;
  buffer.rect = KPIRect{0, 0, kHeight, kWidth};
  buffer.lo = 0, buffer.hi = 2;
  if (!FillPlaneBuffer(buffer, image, buffer.rect, 0, 2, 1, 0, 0)) std::abort();
  const double ours = BestOfMs(kRounds, [&] { WritePlaneBuffer(buffer, image, mask, 1); });
  Report("write back, 3 planes under a banded mask", ours, ImageBytes(image));
}

void SampledFill(HIMAGE image) {
  const int width = kWidth / 2, height = kHeight / 2;
  const KPIRect request{0, 0, height, width};
  PlaneBuffer buffer;
  const double ours = BestOfMs(kRounds, [&] {
    const KimImageRef sampled(KIMCreateImage(width + 1, height + 1, 24));
    if (!sampled || !IPLResizeROI(image, sampled.Get(), RECT{0, 0, kWidth - 1, kHeight - 1}, 0, 0, 0) ||
        !FillPlaneBuffer(buffer, sampled.Get(), request, 0, 2, 1, 0, 0)) {
      std::abort();
    }
  });
  Report("sampled input at rate 2, 3 planes", ours, ImageBytes(image));
}

}  // namespace

int main() {
  BenchFolder();
  const KimImageRef photo(Photo(24)), deep(Photo(48)), mask(BandedMask());
  std::printf("%d x %d pixels, best of %d\n", kWidth, kHeight, kRounds);
  Fill("input fill, 3 planes, 8 bits", photo.Get(), 0, 2, 1);
  Fill("input fill, green plane, 8 bits", photo.Get(), 1, 1, 1);
  Fill("input fill, 3 planes, 16 bits", deep.Get(), 0, 2, 2);
  WriteUnderMask(photo.Get(), mask.Get());
  SampledFill(photo.Get());
  return 0;
}
