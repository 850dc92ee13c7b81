// SPDX-License-Identifier: GPL-3.0-or-later
// A page of twelve photos (three across, four down, each cropped to fill its frame) drawn as a
// view redraws it: onto a window's bitmap of an A4 page at 96 dpi, through a draw context on a
// memory device context. The photos are JPEGs of 1600 x 1200 and 6000 x 4000 pixels, linked by
// bitmap styles that hold no pixels (the first draw reads each file at the scale the view keeps,
// the redraws find the images their styles keep of it), beside the same styles with their files
// loaded into them (drawn from their whole pixels).
// Run from the optimised build: build-release/bench/linked_photo_page_bench.
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "bench/draw_context_loop.h"
#include "kba/style_create.h"
#include "kba/vector/tests/style_document.h"

namespace {

constexpr int kUnitsPerPixel = 265;  // 1/1000 mm at 96 dpi
constexpr int kWidth = 210000 / kUnitsPerPixel, kHeight = 297000 / kUnitsPerPixel;
constexpr int kColumns = 3, kRows = 4;
constexpr int kMargin = 10000, kGap = 5000;

// A JPEG photo of the size, made once.
std::string Photo(int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string photo = (BenchFolder() / ("photo" + size + ".jpg")).string();
  if (!RunReference({"convert", "-size", "1600x1200", "-seed", "5", "plasma:fractal", "-resize", size + "!",
                     "-quality", "90", photo}))
    std::abort();
  return photo;
}

struct Page {
  kelvo::test::StyleDocument* document = nullptr;
  std::vector<uint32_t> styles;
};

// The page's documents and their styles, one per frame: linked, or with their pixels loaded.
Page MakePage(int width, int height, bool loaded) {
  Page page;
  page.document = new kelvo::test::StyleDocument;
  page.document->AddRef();
  const std::string photo = Photo(width, height);
  for (int i = 0; i < kColumns * kRows; ++i) {
    uint32_t id = kNoStyle;
    if (styleCreateBitmapRef(&id, page.document->Styles(), photo.c_str()) != S_OK) std::abort();
    uint32_t changed = id;
    if (loaded && page.document->Styles()->LoadExternal(id, &changed) != S_OK) std::abort();
    page.styles.push_back(changed);
  }
  return page;
}

void DrawPage(benchmark::State& state, bool loaded) {
  const Page page = MakePage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), loaded);
  const int across = (210000 - 2 * kMargin - (kColumns - 1) * kGap) / kColumns;
  const int down = (297000 - 2 * kMargin - (kRows - 1) * kGap) / kRows;
  DrawThroughContexts(state, page.document, kWidth, kHeight, kUnitsPerPixel, [&](IOrvDrawContext* context) {
    for (int i = 0; i < kColumns * kRows; ++i) {
      const LONG x = kMargin + (i % kColumns) * (across + kGap), y = kMargin + (i / kColumns) * (down + kGap);
      const POINT quad[] = {{x, y}, {x + across, y}, {x + across, y + down}, {x, y + down}};
      if (context->DrawBitmap(quad, page.styles[i], 2) != S_OK) state.SkipWithError("a photo was not drawn");
    }
  });
  page.document->Release();
}

void LinkedPhotos(benchmark::State& state) { DrawPage(state, false); }
void LoadedPhotos(benchmark::State& state) { DrawPage(state, true); }

}  // namespace

BENCHMARK(LinkedPhotos)->Args({1600, 1200})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadedPhotos)->Args({1600, 1200})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
