// SPDX-License-Identifier: GPL-3.0-or-later
// Outlines filled and wide pens stroked on 2000 x 2000 pixels beside cairo in the same run: a
// closed 10,000-point outline filled (through the outline output's polygons with a solid brush,
// beside cairo_fill without anti-aliasing) and stroked with a 6-pixel pen, miter joins and
// square caps, and an open 100,000-segment polyline
// with the same pen dashed 3 on, 2 off (in pen widths), and the same polyline solid with an arrow
// head at each end. Ours goes through the stroker's entry, which turns the outline into filled
// pieces painted with a solid brush on a memory device context over a 32-bit DIB section; cairo
// strokes the same outline on a 32-bit image surface without anti-aliasing and fills the same
// heads, like for like. Run from the optimised build: build-release/bench/pen_stroke_bench.
#include <cairo.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "kba/vector/geometry/arrow_shapes.h"
#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/pen/para_line.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "kba/vector/tests/stroke_outline.h"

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

tagORVPENSTYLEDATA Pen(bool dashed) {
  tagORVPENSTYLEDATA pen;
  pen.nJoin = 0, pen.nCap = 1, pen.nMiterLimit = 5, pen.nWidth = static_cast<int32_t>(kWidth);
  pen.color.value = RGB(255, 255, 255);
  if (dashed) pen.dwDash0 = 0b00111, pen.dwDash1 = 5u << 26;
  return pen;
}

// Strokes the points with the pen through the stroker's entry, as the renderers call it: with
// a mapper of scale 1, whose pieces are filled without an outline.
void OursStroke(benchmark::State& state, const std::vector<tagFPOINT>& points, bool closed,
                const tagPenStylePack& pen) {
  DibCanvas canvas(kSide, kSide);
  const ScaledMapper mapper(1);
  for (auto _ : state) {
    state.PauseTiming();
    StrokeOutline outline({points}, {closed});
    state.ResumeTiming();
    ParaLine(canvas.dc(), &pen, nullptr, outline.flat, outline.path, mapper.get(), nullptr);
  }
}

// A 32-bit image surface without anti-aliasing, drawing in white with the pen of Pen().
class CairoCanvas {
 public:
  CairoCanvas() : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide)), cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_set_line_width(cr_, kWidth);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    cairo_set_miter_limit(cr_, 10);
  }
  ~CairoCanvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;
  cairo_t* cr() const { return cr_; }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void CairoStroke(benchmark::State& state, const std::vector<tagFPOINT>& points, bool closed, bool dashed) {
  const CairoCanvas canvas;
  cairo_t* const cr = canvas.cr();
  const double dashes[] = {3 * kWidth, 2 * kWidth};
  if (dashed) cairo_set_dash(cr, dashes, 2, 0);
  for (auto _ : state) {
    const size_t drawn = closed ? points.size() - 1 : points.size();
    for (size_t i = 0; i < drawn; ++i) cairo_line_to(cr, points[i].x, points[i].y);
    if (closed) cairo_close_path(cr);
    cairo_stroke(cr);
  }
}

void OursOutline(benchmark::State& state) {
  const tagORVPENSTYLEDATA data = Pen(false);
  OursStroke(state, Outline(10000), true, tagPenStylePack{&data});
}

void CairoOutline(benchmark::State& state) { CairoStroke(state, Outline(10000), true, false); }

void OursOutlineFill(benchmark::State& state) {
  DibCanvas canvas(kSide, kSide, RGB(255, 255, 255));
  StrokeOutline outline({Outline(10000)}, {true});
  for (auto _ : state) FMegaPPLineToHDC(canvas.dc(), outline.path, 0, 0);
}

void CairoOutlineFill(benchmark::State& state) {
  const CairoCanvas canvas;
  cairo_t* const cr = canvas.cr();
  const std::vector<tagFPOINT> points = Outline(10000);
  for (auto _ : state) {
    for (size_t i = 0; i + 1 < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void OursDashedWalk(benchmark::State& state) {
  const tagORVPENSTYLEDATA data = Pen(true);
  OursStroke(state, Walk(100000), false, tagPenStylePack{&data});
}

void CairoDashedWalk(benchmark::State& state) { CairoStroke(state, Walk(100000), false, true); }

// Built-in arrow 1, a triangle six widths long, at both ends, the line shortened by two widths.
class Triangle {
 public:
  Triangle() : shape(CreateDefaultArrows(&index_, nullptr)) {}
  ~Triangle() { Delete(shape); }
  tagFMEGAPPLINE_RT* shape;

 private:
  int index_ = 1;
};

void OursArrowedWalk(benchmark::State& state) {
  const tagORVPENSTYLEDATA data = Pen(false);
  const Triangle triangle;
  OursStroke(state, Walk(100000), false, tagPenStylePack{&data, triangle.shape, 2, triangle.shape, 2, 1});
}

// The same line and heads for cairo: the line's ends moved in by two widths, each head's
// triangle filled where it lies.
void CairoArrowedWalk(benchmark::State& state) {
  std::vector<tagFPOINT> walk = Walk(100000);
  const auto cut = [](tagFPOINT from, tagFPOINT to) {
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    const float along = std::fmin(2 * kWidth / length, 1.0f);
    return tagFPOINT{from.x + (to.x - from.x) * along, from.y + (to.y - from.y) * along};
  };
  const tagFPOINT start = walk[0], start_next = walk[1];
  const tagFPOINT end = walk.back(), end_before = walk[walk.size() - 2];
  walk.front() = cut(start, start_next);
  walk.back() = cut(end, end_before);
  const CairoCanvas canvas;
  cairo_t* const cr = canvas.cr();
  const auto head = [&](tagFPOINT tip, tagFPOINT toward) {
    cairo_save(cr);
    cairo_translate(cr, tip.x, tip.y);
    cairo_rotate(cr, std::atan2(toward.y - tip.y, toward.x - tip.x));
    cairo_scale(cr, kWidth, kWidth);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 6, -3);
    cairo_line_to(cr, 6, 3);
    cairo_close_path(cr);
    cairo_restore(cr);
    cairo_fill(cr);
  };
  for (auto _ : state) {
    for (const tagFPOINT& p : walk) cairo_line_to(cr, p.x, p.y);
    cairo_stroke(cr);
    head(start, start_next);
    head(end, end_before);
  }
}

}  // namespace

BENCHMARK(OursOutlineFill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoOutlineFill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursOutline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoOutline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursDashedWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoDashedWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursArrowedWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoArrowedWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
