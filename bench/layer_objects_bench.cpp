// SPDX-License-Identifier: GPL-3.0-or-later
// 100,000 rectangles appended to one layer of a page document made by class (each in a new
// holder and list node, reported and bracketed by the view commands as every insertion is),
// against as many insertions at the end of a std::list of nodes of the holder's size: what the
// document's node lists and holders cost over the plainest list. The document's undo history
// is off, as the list keeps none. The objects are made once, outside the timing; each round
// starts from a new document. Run from the optimised build:
// build-release/bench/layer_objects_bench.
#include <list>
#include <vector>

#include "bench/bench_main.h"
#include "bench/page_documents.h"
#include "kba/orv_undo.h"
#include "kba/vector/objects/object_holder.h"

namespace {

constexpr int kObjects = 100000;

std::vector<IOrvObject*>& Objects() {
  static std::vector<IOrvObject*> objects = [] {
    std::vector<IOrvObject*> made;
    for (int i = 0; i < kObjects; ++i) made.push_back(page_bench::NewRectangle(i, 400));
    return made;
  }();
  return objects;
}

void DocumentLayer(benchmark::State& state) {
  std::vector<IOrvObject*>& objects = Objects();
  for (auto _ : state) {
    state.PauseTiming();
    IOrvDocument* document = page_bench::NewDocument();
    KvdUndoDisableTracking(document);
    state.ResumeTiming();
    for (IOrvObject* object : objects) {
      tagOBJECTDATA placed{};
      document->InsertObject(object, 1, 0, &placed);
    }
    state.PauseTiming();
    tagORVSTATISTICS figures{};
    figures.size = sizeof figures;
    document->GetStatistics(&figures);
    document->Release();
    if (figures.objects[kObjectRectangle] != kObjects) state.SkipWithError("the layer does not hold every object");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

struct HolderSized {
  unsigned char bytes[sizeof(CPlugObj)];
};

void PlainList(benchmark::State& state) {
  for (auto _ : state) {
    std::list<HolderSized>* nodes = nullptr;
    state.PauseTiming();
    nodes = new std::list<HolderSized>;
    state.ResumeTiming();
    for (int i = 0; i < kObjects; ++i) nodes->emplace_back();
    benchmark::DoNotOptimize(nodes->back());
    state.PauseTiming();
    delete nodes;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(DocumentLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainList)->Unit(benchmark::kMillisecond)->UseRealTime();

page_bench::Engine engine;

void Prepare() {
  engine.Start();
  Objects();
}

void Finish() {
  for (IOrvObject* object : Objects()) object->Release();
  engine.Stop();
}

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, Prepare, Finish); }
