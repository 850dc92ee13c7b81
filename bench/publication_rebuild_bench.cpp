// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's 50-page photo book of 200 photos (1600 x 1200 JPEGs made by
// ImageMagick) built again after one change of its page format, as the wizard does when the
// page format page changes the borders: the same model makes the layout of the new format,
// clears its pages, builds the publication and places the photos by the automatic placement,
// its photos already known. Beside it, in the same process, the same book of the new format
// built anew in a new model. Both end with the same 50 pages in memory; neither writes a file.
// Run from the optimised build: build-rel/bench/publication_rebuild_bench.
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/book_photos.h"
#include "bench/publisher_engine.h"
#include "platform/win/text.h"

namespace {

const int kPhotos = BenchWork(200, 8);
// The borders before and after the change, in micrometres.
constexpr int kBorders[] = {10000, 15000};

const std::vector<std::wstring>& Photos() {
  static const std::vector<std::wstring> files = [] {
    std::vector<std::wstring> wide;
    for (const std::string& photo : MakeBookPhotos(kPhotos, "1600x1200")) wide.push_back(kp::Utf8ToWide(photo));
    return wide;
  }();
  return files;
}

// The book in the model with the borders, its pages of an earlier build cleared as the
// automatic placement page clears them.
bool BuildBook(CPublishDocument& model, int border) {
  if (!GenerateBookGrid(model, border)) return false;
  if (model.GetOutputDocument() != nullptr) model.ClearPages();
  return model.BuildPublication(1) == 1 && PlaceAutomatically(model, Photos());
}

std::optional<PublisherEngine>& Engine() {
  static std::optional<PublisherEngine> engine;
  return engine;
}

void BM_RebuildAfterFormatChange(benchmark::State& state) {
  CPublishDocument model;
  if (model.InitEngine() != 1 || !BuildBook(model, kBorders[0])) return state.SkipWithError("the book was not made");
  int change = 1;
  for (auto _ : state) {
    if (!BuildBook(model, kBorders[change])) return state.SkipWithError("the book was not rebuilt");
    change = 1 - change;
  }
  state.counters["pages"] = model.GetOutputPageCount();
}

void BM_BuildAnew(benchmark::State& state) {
  int pages = 0;
  for (auto _ : state) {
    CPublishDocument model;
    if (model.InitEngine() != 1 || !BuildBook(model, kBorders[1])) return state.SkipWithError("the book was not made");
    pages = model.GetOutputPageCount();
  }
  state.counters["pages"] = pages;
}

BENCHMARK(BM_RebuildAfterFormatChange)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6))->UseRealTime();
BENCHMARK(BM_BuildAnew)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6))->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunLibraryBenchmarks(
      argc, argv, [] { Engine().emplace(); }, [] { Engine().reset(); });
}
