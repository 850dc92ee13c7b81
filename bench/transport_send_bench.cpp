// SPDX-License-Identifier: GPL-3.0-or-later
// 100,000 rectangles sent into a page document over a mapped channel of its transport core, as
// an import plug-in sends them (each record checked, its style ids mapped, the object made,
// loaded and inserted), beside a memcpy of the same packed records: the transport's cost over
// moving the bytes. A fresh document takes each round. Run from the optimised build:
// build-release/bench/transport_send_bench.
#include <cstring>
#include <vector>

#include "bench/bench_main.h"
#include "bench/page_documents.h"
#include "kba/object_packers.h"
#include "kba/orv_transport.h"

namespace {

constexpr int kRectangles = 100000;
constexpr int kColumns = 300;
constexpr uint32_t kRecordSize = 116;

// Every rectangle's packed record, back to back, each naming built-in styles.
std::vector<uint64_t> PackedRectangles() {
  std::vector<uint64_t> words(kRectangles * kRecordSize / 8 + 1);
  auto* at = reinterpret_cast<uint8_t*>(words.data());
  for (int i = 0; i < kRectangles; ++i) {
    const int left = (i % kColumns) * 500, top = (i / kColumns) * 500;
    objPackRectangleSimple(at + i * kRecordSize, kRecordSize, 1, 2, kNoStyle, kNoStyle, left, top, left + 400,
                           top + 400, 0, 0.0f);
  }
  return words;
}

void SendIntoDocument(benchmark::State& state) {
  const std::vector<uint64_t> packed = PackedRectangles();
  std::vector<uint64_t> record(kRecordSize / 8 + 1);
  for (auto _ : state) {
    state.PauseTiming();
    IOrvDocument* document = page_bench::NewDocument();
    void* found = nullptr;
    document->QueryInterface(IID_IOrvTransportCore, &found);
    auto* core = static_cast<IOrvTransportCore*>(found);
    void* channel = nullptr;
    state.ResumeTiming();
    core->OpenMappedDocumentChannel(&channel);
    for (int i = 0; i < kRectangles; ++i) {
      // The caller's record is the sender's to keep: a copy travels, as a plug-in's buffer would.
      std::memcpy(record.data(), reinterpret_cast<const uint8_t*>(packed.data()) + i * kRecordSize, kRecordSize);
      if (core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0, channel) != S_OK) {
        state.SkipWithError("a rectangle was refused");
        break;
      }
    }
    core->CloseChannel(channel, 0);
    state.PauseTiming();
    core->Release();
    document->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRectangles);
}

void CopyPackedRecords(benchmark::State& state) {
  const std::vector<uint64_t> packed = PackedRectangles();
  std::vector<uint64_t> target(packed.size());
  for (auto _ : state) {
    std::memcpy(target.data(), packed.data(), packed.size() * sizeof packed[0]);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRectangles);
}

BENCHMARK(SendIntoDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyPackedRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

page_bench::Engine engine;

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, [] { engine.Start(); }, [] { engine.Stop(); }); }
