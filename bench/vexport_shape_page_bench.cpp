// SPDX-License-Identifier: GPL-3.0-or-later
// An A4 page at 96 DPI (794 x 1123 pixels) of 1,000 filled shapes with anti-aliased edges, drawn
// by the vector pack's shape renderer beside cairo drawing the same shapes, in the same run: ours
// fills each polygon and blends its edges from a four-times coverage mask into a 24-bit DIB
// section on a memory device context; cairo fills the same polygons with its default
// anti-aliasing on a 24-bit (RGB24) image surface. Run from the optimised build:
// build-release/bench/vexport_shape_page_bench.
#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "vexport/view/shape_renderer.h"

namespace {

using namespace vexport;
using namespace vexport::view;

constexpr int kWidth = 794, kHeight = 1123;
const int kShapes = BenchWork(1000, 20);

struct Shape {
  std::vector<POINT> pixels;  // closed: the last point is the first
  COLORREF colour;
};

// Seven-cornered polygons of radius 8 to 40 pixels, their corners at irregular angles, placed
// and coloured at random (the same every run).
std::vector<Shape> PageShapes() {
  std::mt19937 random(104);
  std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), radius(8, 40), jitter(-0.3, 0.3);
  std::uniform_int_distribution<int> channel(0, 255);
  std::vector<Shape> shapes;
  for (int s = 0; s < kShapes; ++s) {
    const double cx = x(random), cy = y(random), r = radius(random);
    Shape shape{{}, RGB(channel(random), channel(random), channel(random))};
    for (int i = 0; i < 7; ++i) {
      const double a = (i + jitter(random)) * 2 * M_PI / 7;
      shape.pixels.push_back({std::lround(cx + r * std::cos(a)), std::lround(cy + r * std::sin(a))});
    }
    shape.pixels.push_back(shape.pixels.front());
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

// A white 24-bit page under a mapper of 1000 document units a pixel.
struct Page {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  CScrMapper* mapper = new CScrMapper;
  ShapeContext context;
  Page() {
    BITMAPINFO info{};
    info.bmiHeader = header;
    void* pixels = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    std::memset(pixels, 0xFF, static_cast<size_t>((kWidth * 3 + 3) / 4 * 4) * kHeight);
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, kWidth, kHeight};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    RECT view{0, 0, kWidth * 1000, kHeight * 1000};
    mapper->SetView(&view);
    context.quality = kQualitySmooth;
    context.bitmap = &header;
    context.bits = static_cast<uint8_t*>(pixels);
  }
  ~Page() {
    mapper->Release();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void OursShapePage(benchmark::State& state) {
  const std::vector<Shape> shapes = PageShapes();
  struct Styled {
    std::vector<POINT> points;  // document units
    RECT bounds;
    CFillStyle fill;
  };
  std::vector<Styled> styled(shapes.size());
  for (size_t s = 0; s < shapes.size(); ++s) {
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const POINT& p : shapes[s].pixels) {
      styled[s].points.push_back({p.x * 1000, p.y * 1000});
      box = {std::min(box.left, p.x * 1000), std::min(box.top, p.y * 1000), std::max(box.right, p.x * 1000),
             std::max(box.bottom, p.y * 1000)};
    }
    styled[s].bounds = box;
    styled[s].fill.SetType(CFillStyle::kSolid);
    const CColor colour(shapes[s].colour);
    styled[s].fill.SetColor(&colour);
  }
  CPenStyle pen;
  pen.SetKind(CPenStyle::kNoLine);
  Page page;
  for (auto _ : state) {
    for (Styled& shape : styled) {
      shpDrawPolygon(page.dc, page.mapper, shape.points.data(), static_cast<int32_t>(shape.points.size()), &shape.fill,
                     &pen, &page.context, nullptr, &shape.bounds, 0, 0, 0);
    }
  }
}

void CairoShapePage(benchmark::State& state) {
  const std::vector<Shape> shapes = PageShapes();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (auto _ : state) {
    for (const Shape& shape : shapes) {
      cairo_move_to(cr, shape.pixels[0].x, shape.pixels[0].y);
      for (size_t i = 1; i < shape.pixels.size(); ++i) cairo_line_to(cr, shape.pixels[i].x, shape.pixels[i].y);
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, GetRValue(shape.colour) / 255.0, GetGValue(shape.colour) / 255.0,
                           GetBValue(shape.colour) / 255.0);
      cairo_fill(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(OursShapePage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(CairoShapePage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
