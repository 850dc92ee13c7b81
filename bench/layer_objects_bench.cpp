// SPDX-License-Identifier: GPL-3.0-or-later
// 100,000 rectangles appended to one layer of a page document made by class (each in a new
// holder and list node, reported and bracketed by the view commands as every insertion is),
// against as many insertions at the end of a std::list of nodes of the holder's size: what the
// document's node lists and holders cost over the plainest list. The objects are made once,
// outside the timing; each round starts from a new document. Run from the optimised build:
// build-release/bench/layer_objects_bench.
#include <list>
#include <vector>

#include "bench/bench_main.h"
#include "kba/components.h"
#include "kba/orv_object.h"
#include "kba/style_create.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/tests/shape_records.h"
#include "platform/com/com.h"

namespace {

constexpr int kObjects = 100000;

IOrvDocument* NewDocument() {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made))) return nullptr;
  auto* document = static_cast<IOrvDocument*>(made);
  document->Create(1, 1, 0, nullptr, nullptr);
  return document;
}

std::vector<IOrvObject*>& Objects() {
  static std::vector<IOrvObject*> objects = [] {
    std::vector<IOrvObject*> made;
    for (int i = 0; i < kObjects; ++i) {
      void* object = nullptr;
      KgiCreateInstance(CLSID_RectObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &object);
      const LONG left = (i % 400) * 500, top = (i / 400) * 500;
      const POINT frame[4] = {{left, top}, {left + 400, top}, {left + 400, top + 400}, {left, top + 400}};
      const std::vector<uint8_t> record =
          kelvo::test::ObjectRecordBytes(50, 400, 400, frame).Put<uint32_t>(1).Put(0.0f).Finish();
      static_cast<IOrvObject*>(object)->ApplyRecord(kelvo::test::AsRecord(record));
      made.push_back(static_cast<IOrvObject*>(object));
    }
    return made;
  }();
  return objects;
}

void DocumentLayer(benchmark::State& state) {
  std::vector<IOrvObject*>& objects = Objects();
  for (auto _ : state) {
    state.PauseTiming();
    IOrvDocument* document = NewDocument();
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

IOrvUIManager* ui_manager = nullptr;

void Prepare() {
  int32_t message = 0;
  KvdInit(kKvdThreadScreenDC, nullptr, &message);
  ui_manager = KvdGetGlobalUIManager(1);
  Objects();
}

void Finish() {
  for (IOrvObject* object : Objects()) object->Release();
  if (ui_manager) ui_manager->Release();
  KvdDone(0);
}

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, Prepare, Finish); }
