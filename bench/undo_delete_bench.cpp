// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of one deletion of 10,000 rectangles from a page document made by class (the
// deletion's record takes the objects out of their layer and puts them back, bracketed by the
// view commands and events of a replay), against copying the objects' packed records, as a
// history that kept every object's state would have to, once each way. The document and its
// deletion are made outside the timing for every round. Run from the optimised build:
// build-release/bench/undo_delete_bench.
#include <cstring>
#include <vector>

#include "bench/bench_main.h"
#include "bench/page_documents.h"
#include "kba/orv_undo.h"

namespace {

constexpr int kObjects = 10000;

constexpr int kColumns = 100;

// A document holding the rectangles on one layer, all deleted in one step; null on failure.
IOrvDocument* DeletedDocument(IOrvUndoManager** manager) {
  IOrvDocument* document = page_bench::NewDocument();
  if (!document) return nullptr;
  std::vector<tagOBJECTDATA> placed(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    IOrvObject* rectangle = page_bench::NewRectangle(i, kColumns);
    document->InsertObject(rectangle, 1, 0, &placed[i]);
    rectangle->Release();
  }
  document->DeleteObjects(placed.data(), kObjects);
  document->GetUndoManager(manager);
  return document;
}

void UndoRedoDelete(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    IOrvUndoManager* manager = nullptr;
    IOrvDocument* document = DeletedDocument(&manager);
    if (!document || !manager) {
      state.SkipWithError("no document");
      break;
    }
    state.ResumeTiming();
    const HRESULT undone = manager->Undo();
    const HRESULT redone = manager->Redo();
    state.PauseTiming();
    if (undone != S_OK || redone != S_OK) state.SkipWithError("the deletion was not undone and redone");
    manager->Release();
    document->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void CopyPackedRecords(benchmark::State& state) {
  std::vector<uint8_t> packed;
  for (int i = 0; i < kObjects; ++i) {
    const std::vector<uint8_t> record = page_bench::RectangleRecord(i, kColumns);
    packed.insert(packed.end(), record.begin(), record.end());
  }
  std::vector<uint8_t> copy(packed.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), packed.data(), packed.size());
    benchmark::ClobberMemory();
    std::memcpy(packed.data(), copy.data(), copy.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(packed.size()));
}

BENCHMARK(UndoRedoDelete)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyPackedRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

page_bench::Engine engine;

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, [] { engine.Start(); }, [] { engine.Stop(); }); }
