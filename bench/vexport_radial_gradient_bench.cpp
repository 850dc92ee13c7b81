// SPDX-License-Identifier: GPL-3.0-or-later
// The vector pack's radial gradient over a 2000 x 2000 box beside cairo's radial gradient on the
// same box, in the same run: ours paints its rings of solid colour (256 bands asked for) on a
// memory device context over a 32-bit DIB section; cairo paints a continuous radial pattern from
// the same centre to the same radius on a 32-bit image surface. Run from the optimised build:
// build-release/bench/vexport_radial_gradient_bench.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "bench/bench_main.h"
#include "tests/support/dib_canvas.h"
#include "vexport/view/gradient_fill.h"

namespace {

const int kSide = BenchWork(2000, 200);
constexpr int kBands = 256;
constexpr COLORREF kInner = RGB(64, 128, 255), kOuter = RGB(0, 0, 0);

void OursRadial(benchmark::State& state) {
  using namespace vexport::view;
  DibCanvas canvas(kSide, kSide);
  const RECT box{0, 0, kSide - 1, kSide - 1};
  const std::vector<POINT> outline{{0, 0}, {kSide - 1, 0}, {kSide - 1, kSide - 1}, {0, kSide - 1}, {0, 0}};
  GradientParams fill;
  fill.steps = kBands;
  fill.stops = {{kOuter, 0}, {kInner, 100}};
  for (auto _ : state) RadialFill(canvas.dc(), outline.data(), 5, box, fill, false);
}

void CairoRadial(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  // Our centre (the outline's centroid) and radius (the farthest corner and 5 pixels).
  const double c = (kSide - 1) / 2, reach = std::hypot(c, c) + 5;
  cairo_pattern_t* pattern = cairo_pattern_create_radial(c, c, 0, c, c, reach);
  cairo_pattern_add_color_stop_rgb(pattern, 0, 1, 0.5, 0.25);
  cairo_pattern_add_color_stop_rgb(pattern, 1, 0, 0, 0);
  cairo_set_source(cr, pattern);
  for (auto _ : state) cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(OursRadial)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(CairoRadial)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
