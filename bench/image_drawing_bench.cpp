// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing images into device contexts: a 24-megapixel photo scaled into a 1920x1080 memory
// context with each stretch mode, and 200 thumbnails drawn into one backing surface. Run from
// the optimised build: build-release/bench/image_drawing_bench.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "bench/bench_surface.h"
#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kba/runtime.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

// The bitmap core's drawing always stretches by nearest pixel; the device's own stretch
// modes are timed on the same pixels through StretchDIBits.
void PhotoScaledToScreen(benchmark::State& state) {
  HIMAGE photo = MakeGradientImage(6000, 4000);
  BackingSurface surface;
  RECT destination{0, 0, 1620, 1080};  // the photo's 3:2 fitted to the screen's height
  for (auto _ : state) {
    if (!KIMStretchBlt(surface.dc(), &destination, photo, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0)) {
      state.SkipWithError("drawing failed");
    }
  }
  KIMDeleteImage(photo);
}

void PhotoStretchedByMode(benchmark::State& state) {
  HIMAGE photo = MakeGradientImage(6000, 4000);
  BackingSurface surface;
  SetStretchBltMode(surface.dc(), static_cast<int>(state.range(0)));
  const auto* info = reinterpret_cast<const BITMAPINFO*>(KIMGetBitmapInfoHeader(photo));
  for (auto _ : state) {
    if (!StretchDIBits(surface.dc(), 0, 0, 1620, 1080, 0, 0, 6000, 4000, KIMGetBits(photo), info, DIB_RGB_COLORS,
                       SRCCOPY)) {
      state.SkipWithError("drawing failed");
    }
  }
  KIMDeleteImage(photo);
}

void ThumbnailsToBackingSurface(benchmark::State& state) {
  constexpr int kThumbnails = 200;
  constexpr int kWidth = 160;
  constexpr int kHeight = 120;
  HIMAGE thumbnail = MakeGradientImage(kWidth, kHeight);
  BackingSurface surface;
  SetStretchBltMode(surface.dc(), COLORONCOLOR);
  for (auto _ : state) {
    for (int i = 0; i < kThumbnails; ++i) {
      const int left = (i % 12) * kWidth;
      const int top = (i / 12) * kHeight % kScreenHeight;
      RECT position{left, top, left + kWidth, top + kHeight};
      KIMStretchBlt(surface.dc(), &position, thumbnail, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    }
  }
  KIMDeleteImage(thumbnail);
}

BENCHMARK(PhotoScaledToScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(PhotoStretchedByMode)->Arg(COLORONCOLOR)->Arg(HALFTONE)->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailsToBackingSurface)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
