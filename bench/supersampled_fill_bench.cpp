// SPDX-License-Identifier: GPL-3.0-or-later
// A 4 x 4 supersampled fill of an A4 page at 300 dpi (2480 x 3508 pixels) beside cairo's
// anti-aliased fill of the same outline in the same run: a closed 10,000-point star across the
// page. Ours is the draw context's supersampled rendering into a 24-bit image target (the fill
// drawn in white into a 1-bit coverage buffer at four times the resolution, then resolved into
// the page); cairo fills the outline on a 24-bit image surface with its default anti-aliasing.
// Run from the optimised build: build-release/bench/supersampled_fill_bench.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "bench/bench_main.h"
#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/tests/style_document.h"
#include "kba/vector/tests/test_paths.h"
#include "platform/gdi/dc.h"

namespace {

constexpr int kWidth = 2480, kHeight = 3508;
constexpr double kPixelsPerUnit = 300.0 / 25400;

// The outline in document units: points alternating between two radii about the page's middle.
std::vector<POINT> Outline(int n) {
  std::vector<POINT> points;
  const double cx = kWidth / 2.0 / kPixelsPerUnit, cy = kHeight / 2.0 / kPixelsPerUnit;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * M_PI * (i % n) / n, r = (i % 2 ? 0.3 : 0.48) * kWidth / kPixelsPerUnit;
    points.push_back({static_cast<LONG>(cx + r * std::cos(a)), static_cast<LONG>(cy + r * std::sin(a))});
  }
  return points;
}

void OursSupersampled(benchmark::State& state) {
  KbaInit();
  auto* document = new kelvo::test::StyleDocument;
  document->AddRef();
  auto* mapper = new COrvMapper;
  mapper->AddRef();
  mapper->Apply(kPixelsPerUnit, POINT{0, 0}, POINT{0, 0}, 0);
  const HIMAGE page = KIMCreateImage(kWidth, kHeight, 24);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, KIMGetBitmap(page));
  const RECT whole{0, 0, static_cast<LONG>(kWidth / kPixelsPerUnit), static_cast<LONG>(kHeight / kPixelsPerUnit)};
  const tagDEVICETYPE device{kOutputBitmap, 1, 6, 0x20004};
  IOrvDrawContext* context = nullptr;
  KvdCreateDrawContext(&context, 0, dc, mapper, document, &whole, &device, page, 0, 0, nullptr);
  uint32_t fill = 0;
  styleCreateSolidFill(&fill, document->Styles(), RGB(255, 255, 255), kRecordFill, 0);
  context->SelectStyle(fill, kSelectFill, nullptr);
  tagMEGAPPLINE_RT* outline = kelvo::test::NewPolyPolyline({{Outline(10000), true}});
  context->BeginPath();
  context->AddPolyPolyline(outline);
  context->EndPath();
  for (auto _ : state) context->FillPath();
  mtFreeMegaline(outline);
  context->Release();
  SelectObject(dc, previous);
  DeleteDC(dc);
  KIMDeleteImage(page);
  mapper->Release();
  document->Release();
  KbaDone();
}

void CairoAntiAliased(benchmark::State& state) {
  const std::vector<POINT> outline = Outline(10000);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (auto _ : state) {
    for (const POINT& p : outline) cairo_line_to(cr, p.x * kPixelsPerUnit + 0.5, p.y * kPixelsPerUnit + 0.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(OursSupersampled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoAntiAliased)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
