// SPDX-License-Identifier: GPL-3.0-or-later
// The fill renderers on an A4 page at 300 dpi (2480 x 3508 pixels) beside cairo in the same run:
// a 64-pixel photo tile repeated over the page (one stretch a tile), the same bitmap fill whose
// tiles map to one device unit (drawn at the least tile of 4 units, through a pattern brush), and
// linear and radial gradients of 256 bands. Ours paints on a memory device context over a 32-bit DIB section; cairo paints a
// repeating surface pattern of the tile scaled to the same size (nearest filter) and its
// continuous gradients on a 32-bit image surface. Run from the optimised build: build-release/bench/fill_render_bench.
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_main.h"
#include "kba/fill_renderers.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/style_packs.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/fill_record.h"

namespace {

const int kPageWidth = BenchWork(2480, 248), kPageHeight = BenchWork(3508, 351);
constexpr int kTile = 64, kBands = 256;
const RECT kBounds{0, 0, kPageWidth - 1, kPageHeight - 1};

// A smooth 24-bit picture of the tile's size, rows from the top.
HIMAGE Tile() {
  const HIMAGE image = KIMCreateImage(kTile, kTile, 24);
  const bool bottom_up = KIMGetBitmapInfoHeader(image)->biHeight > 0;
  for (int y = 0; y < kTile; ++y) {
    BYTE* row = KIMGetBits(image) + (bottom_up ? kTile - 1 - y : y) * KIMGetScanBytes(image);
    for (int x = 0; x < kTile; ++x) row[3 * x] = BYTE(4 * x), row[3 * x + 1] = BYTE(4 * y), row[3 * x + 2] = 128;
  }
  return image;
}

// A tiled bitmap fill whose tiles are `tile` document units, mapped one to one.
void OursTiles(benchmark::State& state, int32_t tile) {
  uint8_t record[24] = {};
  const uint32_t size = sizeof record, flags = 1;
  const int32_t kind = 8;
  std::memcpy(record, &size, 4), std::memcpy(record + 4, &kind, 4), std::memcpy(record + 12, &flags, 4);
  std::memcpy(record + 16, &tile, 4), std::memcpy(record + 20, &tile, 4);
  const HIMAGE image = Tile();
  tagFillStylePack pack{reinterpret_cast<tagORVFILLSTYLEDATA_RT*>(record), image};
  COrvMapper* mapper = new COrvMapper;
  mapper->AddRef();
  mapper->Apply(1, POINT{0, 0}, POINT{0, 0}, 0);
  DibCanvas canvas(kPageWidth, kPageHeight);
  RECT bounds = kBounds;
  for (auto _ : state) BmpFill(mapper, canvas.dc(), nullptr, nullptr, &pack, &bounds, nullptr, 0, nullptr);
  mapper->Release();
  KIMDeleteImage(image);
}

// The tile scaled to `side` pixels square (nearest), then repeated over the page: cairo's
// repeating pattern of the same picture as our tiles.
void CairoTiles(benchmark::State& state, int side) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTile, kTile);
  cairo_surface_flush(tile);
  uint8_t* data = cairo_image_surface_get_data(tile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      uint8_t* p = data + y * cairo_image_surface_get_stride(tile) + 4 * x;
      p[0] = uint8_t(4 * x), p[1] = uint8_t(4 * y), p[2] = 128, p[3] = 255;
    }
  cairo_surface_mark_dirty(tile);
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth, kPageHeight);
  cairo_t* cr = cairo_create(page);
  for (auto _ : state) {
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
    cairo_t* scaler = cairo_create(scaled);
    cairo_scale(scaler, double(side) / kTile, double(side) / kTile);
    cairo_set_source_surface(scaler, tile, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(scaler), CAIRO_FILTER_NEAREST);
    cairo_paint(scaler);
    cairo_destroy(scaler);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(scaled);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(scaled);
  }
  cairo_surface_flush(page);
  if (cairo_image_surface_get_data(page)[2] != 128) state.SkipWithError("cairo painted no tile");
  cairo_destroy(cr);
  cairo_surface_destroy(page);
  cairo_surface_destroy(tile);
}

const std::vector<GradientStop> kStops = {{0x000000, 0}, {0xFF8040, 1}};

void OursGradient(benchmark::State& state, GradientRenderer* renderer, int32_t kind) {
  std::vector<uint8_t> record = GradientRecord(kStops, {kind, 0.4f, 0.6f, 0.5f, kBands});
  DibCanvas canvas(kPageWidth, kPageHeight);
  RECT bounds = kBounds;
  for (auto _ : state)
    renderer(canvas.dc(), nullptr, nullptr, AsFill(record), &bounds, nullptr, 0, nullptr, nullptr);
}

void CairoGradient(benchmark::State& state, bool radial) {
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth, kPageHeight);
  cairo_t* cr = cairo_create(page);
  const double cx = 0.4 * kPageWidth, cy = 0.6 * kPageHeight;
  const double reach = std::hypot(std::max(cx, kPageWidth - cx), std::max(cy, kPageHeight - cy)) + 5;
  cairo_pattern_t* pattern = radial ? cairo_pattern_create_radial(cx, cy, 0, cx, cy, reach)
                                    : cairo_pattern_create_linear(0, kPageHeight, kPageWidth, 0);
  cairo_pattern_add_color_stop_rgb(pattern, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgb(pattern, 1, 0.25, 0.5, 1);
  cairo_set_source(cr, pattern);
  for (auto _ : state) cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_destroy(page);
}

void OursPhotoTiles(benchmark::State& state) { OursTiles(state, kTile); }
void CairoPhotoTiles(benchmark::State& state) { CairoTiles(state, kTile); }
void OursTinyTiles(benchmark::State& state) { OursTiles(state, 1); }
void CairoTinyTiles(benchmark::State& state) { CairoTiles(state, 4); }
void OursLinear(benchmark::State& state) { OursGradient(state, LinearFill, 2); }
void CairoLinear(benchmark::State& state) { CairoGradient(state, false); }
void OursRadial(benchmark::State& state) { OursGradient(state, RadialFill, 3); }
void CairoRadial(benchmark::State& state) { CairoGradient(state, true); }

}  // namespace

BENCHMARK(OursPhotoTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(CairoPhotoTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(OursTinyTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(CairoTinyTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(OursLinear)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(CairoLinear)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(OursRadial)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(CairoRadial)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
