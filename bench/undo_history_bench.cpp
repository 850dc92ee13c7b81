// SPDX-License-Identifier: GPL-3.0-or-later
// The memory a page document's undo history takes for 10,000 steps, each one edit of one of 100
// rectangles in a step of its own: its frame moved (the history keeps the four points it had) or
// its whole record replaced (the history keeps the packed record it had, with a reference on
// each style it names). Beside it, the same edits with the edited object's packed record kept in
// a plain list for every step, which is what a history of object states holds at the least. The
// heap's bytes in use are read before the edits and after them, on the same heap in the same
// run; the time is that of the edits. Run from the optimised build:
// build-release/bench/undo_history_bench.
#include <malloc.h>

#include <vector>

#include "bench/bench_main.h"
#include "bench/page_documents.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/objects/object_holder.h"

namespace {

constexpr int kSteps = 10000;
constexpr int kObjects = 100;
constexpr int kColumns = 10;

size_t HeapInUse() { return mallinfo2().uordblks; }

// A document of the rectangles whose history keeps every step; null on failure.
IOrvDocument* EditableDocument(std::vector<tagOBJECTDATA>& placed, IOrvUndoManager** manager) {
  IOrvDocument* document = page_bench::NewDocument();
  if (!document) return nullptr;
  placed.resize(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    IOrvObject* rectangle = page_bench::NewRectangle(i, kColumns);
    rectangle->SetDocument(document);  // so that its edits reach the document's history
    document->InsertObject(rectangle, 1, 0, &placed[i]);
    rectangle->Release();
  }
  document->GetUndoManager(manager);
  (*manager)->SetLimit(kSteps);
  (*manager)->Flush(0);
  return document;
}

// The `step`th edit of an object: another frame, or the record of another square.
void Edit(IOrvObject* object, int step, bool whole_record) {
  const LONG at = 10 * (step % 500) + 3;  // never the frame the object has
  const POINT frame[4] = {{at, at}, {at + 400, at}, {at + 400, at + 400}, {at, at + 400}};
  if (!whole_record) {
    object->SetFramePoints(frame);
    return;
  }
  const std::vector<uint8_t> record = page_bench::RectangleRecord((step + 1) % 1000, kColumns);
  object->ApplyRecord(kelvo::test::AsRecord(record));
}

// The object's packed record, as a history of states would keep it.
std::vector<uint8_t> Packed(IOrvObject* object) {
  uint32_t size = 0;
  object->GetRecordSize(0, &size, 0);
  std::vector<uint8_t> record(size);
  object->PackRecord(0, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0);
  return record;
}

using Kept = std::vector<std::vector<uint8_t>>;
// One step of a run: the edit of the object and whatever keeps its state for undoing it.
using Step = void (*)(IOrvDocument* document, IOrvObject* object, int step, bool whole_record, Kept* kept);

// The 10,000 edits on a fresh document each round, timed; the heap they leave in use, with the
// slots of the kept list, is the history's memory. Answers the steps the history holds.
size_t RunEdits(benchmark::State& state, Step each) {
  const bool whole_record = state.range(0) != 0;
  size_t bytes = 0;
  size_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<tagOBJECTDATA> placed;
    IOrvUndoManager* manager = nullptr;
    IOrvDocument* document = EditableDocument(placed, &manager);
    if (!document || !manager) {
      state.SkipWithError("no document");
      break;
    }
    Kept kept;
    kept.reserve(kSteps);
    const size_t before = HeapInUse();
    state.ResumeTiming();
    for (int step = 0; step < kSteps; ++step) {
      IOrvObject* object = placed[step % kObjects].holder->GetObject();
      each(document, object, step, whole_record, &kept);
      object->Release();
    }
    state.PauseTiming();
    bytes = HeapInUse() - before + kept.size() * sizeof kept[0];
    steps = static_cast<CUndoManager*>(manager)->StepCount();
    kept.clear();
    manager->Release();
    document->Release();
    state.ResumeTiming();
  }
  state.counters["bytes_per_step"] = static_cast<double>(bytes) / kSteps;
  state.counters["history_MB"] = static_cast<double>(bytes) / 1e6;
  return steps;
}

void History(benchmark::State& state) {
  const size_t steps = RunEdits(state, [](IOrvDocument* document, IOrvObject* object, int step, bool whole, Kept*) {
    KvdUndoStartTracking(document, nullptr, "Edit");
    Edit(object, step, whole);
    KvdUndoStopTracking(document);
  });
  if (steps != kSteps) state.SkipWithError("the history did not keep every step");
}

void KeptStates(benchmark::State& state) {
  RunEdits(state, [](IOrvDocument*, IOrvObject* object, int step, bool whole, Kept* kept) {
    kept->push_back(Packed(object));
    Edit(object, step, whole);  // outside any step: the history records nothing
  });
}

BENCHMARK(History)->Arg(0)->Arg(1)->ArgName("whole_record")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KeptStates)->Arg(0)->Arg(1)->ArgName("whole_record")->Unit(benchmark::kMillisecond)->UseRealTime();

page_bench::Engine engine;

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, [] { engine.Start(); }, [] { engine.Stop(); }); }
