// SPDX-License-Identifier: GPL-3.0-or-later
// A blend of 100 steps from a red 64-sided polygon into a blue 40-pointed star along a
// straight path, drawn onto a 1920 x 1080 bitmap: by the draw context's blend drawing (the
// generator matches the outlines, interpolates each step's points and colour and fills it) on a
// memory device context over a 32-bit DIB section, and by cairo filling the same 102 outlines
// in their colours (made once beforehand by the same generator) on a 32-bit image surface
// without anti-aliasing. Run from the optimised build: build-release/bench/blend_draw_bench.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "bench/bench_main.h"
#include "bench/draw_context_loop.h"
#include "kba/style_create.h"
#include "kba/vector/geometry/blend_steps.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/test_paths.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kUnitsPerPixel = 100;
const int kSteps = BenchWork(100, 10);

// A closed ring of `n` points about (cx, cy) pixels, every other one at `inner` of the radius.
tagMEGAPPLINE_RT* Ring(int n, double cx, double cy, double radius, double inner) {
  std::vector<POINT> points;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * M_PI * (i % n) / n, r = radius * (i % 2 ? inner : 1.0);
    points.push_back({static_cast<LONG>((cx + r * std::cos(a)) * kUnitsPerPixel),
                      static_cast<LONG>((cy + r * std::sin(a)) * kUnitsPerPixel)});
  }
  return kelvo::test::NewPolyPolyline({{points, true}});
}

struct Scene {
  kelvo::test::ShapeDocument* document = nullptr;
  tagMEGAPPLINE_RT* outlines[3] = {};  // start, path, end
  uint32_t fills[2] = {};
  uint32_t pens[2] = {kNoStyle, kNoStyle};
  // Every shape the generator makes: its first polyline's points and its colour.
  std::vector<std::pair<std::vector<POINT>, uint32_t>> shapes;
};

int Collect(tagMEGAPPLINE_RT* outline, tagFillStylePack* fill, tagPenStylePack*, void* context) {
  const tagMEGAPLINE_RT& line = outline->lines[0];
  static_cast<Scene*>(context)->shapes.emplace_back(std::vector<POINT>(line.points, line.points + line.count),
                                                    fill->pFillData->color.value);
  return 1;
}

Scene& TheScene() {
  static Scene scene = [] {
    Scene s;
    s.document = new kelvo::test::ShapeDocument;
    s.document->AddRef();
    styleCreateSolidFill(&s.fills[0], s.document->Styles(), RGB(220, 30, 30), kRecordFill, 0);
    styleCreateSolidFill(&s.fills[1], s.document->Styles(), RGB(30, 30, 220), kRecordFill, 0);
    s.outlines[0] = Ring(64, 200, 540, 150, 1.0);
    s.outlines[1] = kelvo::test::NewPolyPolyline({{{{200 * kUnitsPerPixel, 540 * kUnitsPerPixel},
                                                     {1700 * kUnitsPerPixel, 540 * kUnitsPerPixel}}}});
    s.outlines[2] = Ring(80, 1700, 540, 200, 0.5);
    tagORVFILLSTYLEDATA_RT red{sizeof(tagORVFILLSTYLEDATA_RT), 1, 0, {0, RGB(220, 30, 30), 0}};
    tagORVFILLSTYLEDATA_RT blue{sizeof(tagORVFILLSTYLEDATA_RT), 1, 0, {0, RGB(30, 30, 220), 0}};
    tagFillStylePack a{&red}, b{&blue};
    RenderBlendSteps(s.outlines[0], s.outlines[2], s.outlines[1], &a, &b, nullptr, nullptr, kSteps, 0, nullptr, 0,
                     Collect, &s);
    return s;
  }();
  return scene;
}

void OursBlend(benchmark::State& state) {
  Scene& scene = TheScene();
  DrawThroughContexts(state, scene.document, kWidth, kHeight, kUnitsPerPixel, [&](IOrvDrawContext* context) {
    if (context->DrawBlend(scene.outlines, 3, scene.pens, scene.fills, 2, nullptr, 0, 0.0f, kSteps) != S_OK) {
      state.SkipWithError("no blend drawn");
    }
  });
}

void CairoBlend(benchmark::State& state) {
  const Scene& scene = TheScene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (auto _ : state) {
    for (const auto& [points, colour] : scene.shapes) {
      cairo_move_to(cr, points[0].x / double(kUnitsPerPixel), points[0].y / double(kUnitsPerPixel));
      for (size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(cr, points[i].x / double(kUnitsPerPixel), points[i].y / double(kUnitsPerPixel));
      }
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0, (colour >> 16 & 0xFF) / 255.0);
      cairo_fill(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void Finish() {
  Scene& scene = TheScene();
  for (tagMEGAPPLINE_RT* outline : scene.outlines) mtFreeMegaline(outline);
  scene.document->Release();
}

}  // namespace

BENCHMARK(OursBlend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoBlend)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, nullptr, Finish); }
