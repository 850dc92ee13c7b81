// SPDX-License-Identifier: GPL-3.0-or-later
// Wide pens stroked on 2000 x 2000 pixels beside cairo in the same run: a closed 10,000-point
// outline with a 6-pixel pen, miter joins and square caps, and an open 100,000-segment polyline
// with the same pen dashed 3 on, 2 off (in pen widths). Ours turns the outline into filled pieces
// painted with a solid brush on a memory device context over a 32-bit DIB section; cairo strokes
// the same outline on a 32-bit image surface without anti-aliasing, like for like. Run from the
// optimised build: build-release/bench/pen_stroke_bench.
#include <cairo.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "kba/vector/pen/dash_walk.h"
#include "kba/vector/pen/stroke_targets.h"
#include "kba/vector/tests/dib_canvas.h"

namespace {

constexpr int kSide = 2000;
constexpr float kWidth = 6;

// A star-like closed outline of n points around the middle.
std::vector<tagFPOINT> Outline(int n) {
  std::vector<tagFPOINT> points;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = 900 - 300 * (i % 2);
    points.push_back({static_cast<float>(1000 + r * std::cos(a)), static_cast<float>(1000 + r * std::sin(a))});
  }
  points.push_back(points.front());
  return points;
}

// A random walk of n segments inside the square.
std::vector<tagFPOINT> Walk(int n) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> step(-30, 30);
  std::vector<tagFPOINT> points{{1000, 1000}};
  for (int i = 0; i < n; ++i) {
    tagFPOINT p{points.back().x + step(random), points.back().y + step(random)};
    p.x = std::fmin(std::fmax(p.x, 10), kSide - 10), p.y = std::fmin(std::fmax(p.y, 10), kSide - 10);
    points.push_back(p);
  }
  return points;
}

WidePen Pen() {
  WidePen pen;
  pen.join = kJoinMiter, pen.cap = kCapSquare, pen.miter_limit = 5, pen.width = kWidth;
  return pen;
}

void CairoStroke(benchmark::State& state, const std::vector<tagFPOINT>& points, bool closed, bool dashed) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, kWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_miter_limit(cr, 10);
  const double dashes[] = {3 * kWidth, 2 * kWidth};
  if (dashed) cairo_set_dash(cr, dashes, 2, 0);
  for (auto _ : state) {
    const size_t drawn = closed ? points.size() - 1 : points.size();
    for (size_t i = 0; i < drawn; ++i) cairo_line_to(cr, points[i].x, points[i].y);
    if (closed) cairo_close_path(cr);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void OursOutline(benchmark::State& state) {
  const std::vector<tagFPOINT> outline = Outline(10000);
  DibCanvas canvas(kSide, kSide, RGB(255, 255, 255));
  DeviceStrokeTarget target(canvas.dc());
  for (auto _ : state)
    StrokeWideContour(outline.data(), static_cast<int>(outline.size()), ContourEnds::kClosed, Pen(), target);
}

void CairoOutline(benchmark::State& state) { CairoStroke(state, Outline(10000), true, false); }

void OursDashedWalk(benchmark::State& state) {
  const std::vector<tagFPOINT> walk = Walk(100000);
  DibCanvas canvas(kSide, kSide, RGB(255, 255, 255));
  DeviceStrokeTarget target(canvas.dc());
  for (auto _ : state) {
    DashWalk dashes = StartDashWalk(0b00111, 5u << 26);
    WalkWideDashes(walk.data(), static_cast<int>(walk.size()), ContourEnds::kOpen, Pen(), dashes, target);
  }
}

void CairoDashedWalk(benchmark::State& state) { CairoStroke(state, Walk(100000), false, true); }

}  // namespace

BENCHMARK(OursOutline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoOutline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursDashedWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoDashedWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
