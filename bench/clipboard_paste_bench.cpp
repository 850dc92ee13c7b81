// SPDX-License-Identifier: GPL-3.0-or-later
// 10,000 rectangles pasted from a data object into a page document, as the clipboard brings
// them: the import plug-in of the tests' ".kvt" format reads them and sends their records,
// which are checked, mapped, made, inserted as one undo step and centred on the page; beside a
// memcpy of the same 10,000 packed records: the paste's cost over moving the bytes. A fresh
// document takes each round. Run from the optimised build: build-release/bench/clipboard_paste_bench.
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "bench/bench_main.h"
#include "bench/page_documents.h"
#include "kba/object_packers.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/transport/tests/text_import_plugin.h"
#include "kba/vector_clipboard.h"

namespace {

constexpr int kRectangles = 10000;
constexpr int kColumns = 100;
constexpr uint32_t kRecordSize = 116;

int Left(int i) { return (i % kColumns) * 500; }
int Top(int i) { return (i / kColumns) * 500; }

// The rectangles as the clipboard holds them, in the plug-in's format.
IDataObject* ClipboardData() {
  std::ostringstream text;
  text << "KVT1 0 1\n";
  for (int i = 0; i < kRectangles; ++i) text << "rect " << Left(i) << ' ' << Top(i) << ' ' << Left(i) + 400 << ' ' << Top(i) + 400 << '\n';
  const std::string bytes = text.str();
  IDataObject* data = nullptr;
  KvdCreateDataObject(&data);
  kelvo::test::SetGlobal(data, kelvo::test::TextFormat(), bytes.data(), bytes.size());
  return data;
}

// The objects on the document's page 1, layer 0.
int ObjectsOnThePage(IOrvDocument* document) {
  IOrvObjectEnum* walk = nullptr;
  if (document->CreateObjectEnum(1, 0, &walk) != S_OK) return 0;
  int count = 0;
  tagOBJECTDATA object{};
  while (walk->Next(&object) == S_OK) ++count;
  walk->Release();
  return count;
}

void PasteIntoDocument(benchmark::State& state) {
  IDataObject* data = ClipboardData();
  for (auto _ : state) {
    state.PauseTiming();
    IOrvDocument* document = page_bench::NewDocument();
    void* found = nullptr;
    document->QueryInterface(IID_IOrvTransportCore, &found);
    auto* core = static_cast<IOrvTransportCore*>(found);
    state.ResumeTiming();
    const HRESULT pasted = core->PasteData(1, -1, data, 0, nullptr);
    state.PauseTiming();
    // Every round must have pasted the whole clipboard, or the figure would not be the paste's.
    if (pasted != S_OK || ObjectsOnThePage(document) != kRectangles) state.SkipWithError("the paste fell short");
    core->Release();
    document->Release();
    state.ResumeTiming();
  }
  data->Release();
  state.SetItemsProcessed(state.iterations() * kRectangles);
}

void CopyPackedRecords(benchmark::State& state) {
  std::vector<uint64_t> packed(kRectangles * kRecordSize / 8 + 1);
  auto* at = reinterpret_cast<uint8_t*>(packed.data());
  for (int i = 0; i < kRectangles; ++i) {
    objPackRectangleSimple(at + i * kRecordSize, kRecordSize, 1, 2, kNoStyle, kNoStyle, Left(i), Top(i), Left(i) + 400,
                           Top(i) + 400, 0, 0.0f);
  }
  std::vector<uint64_t> target(packed.size());
  for (auto _ : state) {
    std::memcpy(target.data(), packed.data(), packed.size() * sizeof packed[0]);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRectangles);
}

BENCHMARK(PasteIntoDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyPackedRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

page_bench::Engine engine;

void Start() {
  engine.Start();
  kelvo::test::RegisterTextImportPlugin();
}

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, Start, [] { engine.Stop(); }); }
