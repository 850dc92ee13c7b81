// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of the control tool's drag preview over 1,000 selected outlines on 1920 x 1080
// pixels, beside cairo in the same run. Ours is the preview's own drawing: each outline taken
// through the drag's matrix and the view's mapper and drawn as one poly-polyline in exclusive-or
// with a one-pixel pen on a memory device context over a 32-bit DIB section, twice per frame as
// the tool does it (the last position erased, the new one drawn). Cairo strokes the same outlines
// at the new position, one pixel wide without anti-aliasing, on a 32-bit image surface. Run from
// the optimised build: build-release/bench/tool_drag_preview_bench.
#include <cairo.h>

#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "kba/vector/engine/matrices.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "kba/vector/tools/control_tool_support.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
// Document units per pixel of the mapper.
constexpr double kScale = 1.0 / 254;

// Outlines of objects scattered over the surface, turned by random angles: four corners each,
// in document units.
control_tool::Frames Outlines(int count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> x(0, kWidth - 120), y(0, kHeight - 120), side(10, 110), turn(0, 6.283);
  control_tool::Frames frames;
  for (int i = 0; i < count; ++i) {
    const double cx = x(random) + 60, cy = y(random) + 60, w = side(random) / 2, h = side(random) / 2, a = turn(random);
    const double c = std::cos(a), s = std::sin(a);
    std::array<POINT, 4> frame{};
    const double corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    for (int k = 0; k < 4; ++k) {
      const double px = cx + corners[k][0] * c - corners[k][1] * s, py = cy + corners[k][0] * s + corners[k][1] * c;
      frame[k] = {static_cast<LONG>(px / kScale), static_cast<LONG>(py / kScale)};
    }
    frames.push_back(frame);
  }
  return frames;
}

int OutlineCount() { return BenchWork(1000, 10); }

// The drag moves one pixel a frame.
tagTRANSFORMMATRIX2D Offset(int frame) {
  tagTRANSFORMMATRIX2D matrix{};
  mtMakeOffsetMatrix(&matrix, nullptr, static_cast<int>((frame % 40) / kScale), 0);
  return matrix;
}

void OursPreviewFrame(benchmark::State& state) {
  const control_tool::Frames frames = Outlines(OutlineCount());
  DibCanvas canvas(kWidth, kHeight);
  const ScaledMapper mapper(kScale);
  HDC dc = canvas.dc();
  SetROP2(dc, R2_NOTXORPEN);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 255));
  HGDIOBJ previous = SelectObject(dc, pen);
  std::vector<POINT> scratch;
  int frame = 0;
  control_tool::DrawFramesThrough(dc, mapper.get(), frames, Offset(frame), &scratch);
  for (auto _ : state) {
    control_tool::DrawFramesThrough(dc, mapper.get(), frames, Offset(frame), &scratch);
    ++frame;
    control_tool::DrawFramesThrough(dc, mapper.get(), frames, Offset(frame), &scratch);
  }
  SelectObject(dc, previous);
  DeleteObject(pen);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}

void CairoStrokeFrame(benchmark::State& state) {
  const control_tool::Frames frames = Outlines(OutlineCount());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_set_line_width(cr, 1);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    const double dx = (frame % 40);
    for (const std::array<POINT, 4>& outline : frames) {
      cairo_move_to(cr, outline[0].x * kScale + dx, outline[0].y * kScale);
      for (int k = 1; k < 4; ++k) cairo_line_to(cr, outline[k].x * kScale + dx, outline[k].y * kScale);
      cairo_close_path(cr);
    }
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}

}  // namespace

BENCHMARK(OursPreviewFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(CairoStrokeFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
