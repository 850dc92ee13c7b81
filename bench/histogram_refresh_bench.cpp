// SPDX-License-Identifier: GPL-3.0-or-later
// Refreshing the floating histogram for a 24-megapixel photo (6000 x 4000, 24 bits): counting
// its four tables, drawing the 256 x 100 picture and copying it into a device context, beside
// libvips counting the same rows with hist_find in the same run (its operation cache off).
// Run from the optimised build: build-rel/bench/histogram_refresh_bench.
#include <vips/vips.h>

#include "bench/bench_main.h"
#include "bench/vips_photos.h"
#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "klu/utils/histogram.h"
#include "klu/utils/histogram_picture.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPictureWidth = 256;
constexpr int kPictureHeight = 100;

void OursHistogramRefresh(benchmark::State& state) {
  const BenchPhoto photo(kWidth, kHeight);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP target = CreateCompatibleBitmap(dc, kPictureWidth, kPictureHeight);
  const HGDIOBJ old = SelectObject(dc, target);
  SHistogramData data{};
  for (auto _ : state) {
    FillHistogramData(photo.image, 0, &data);
    HIMAGE picture = KIMCreateImage(kPictureWidth, kPictureHeight, 24);
    DrawHistogramPicture(data, picture, 1, RGB(0x28, 0x28, 0x28), TRUE);
    RECT where{0, 0, kPictureWidth, kPictureHeight};
    KIMBitBlt(dc, &where, picture, &where, KIM_DRAW_WHOLE, SRCCOPY, 0);
    KIMDeleteImage(picture);
    benchmark::DoNotOptimize(data);
  }
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

void VipsHistFind(benchmark::State& state) {
  const BenchPhoto photo(kWidth, kHeight);
  for (auto _ : state) {
    VipsImage* in = VipsPictureOf(photo.image);
    VipsImage* out = nullptr;
    if (vips_hist_find(in, &out, nullptr) == 0) Materialise(out);
    g_object_unref(in);
  }
}

BENCHMARK(OursHistogramRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsHistFind)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0])) return 1;
  vips_cache_set_max(0);
  const int result = RunLibraryBenchmarks(argc, argv);
  vips_shutdown();
  return result;
}
