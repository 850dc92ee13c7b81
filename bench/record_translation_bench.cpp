// SPDX-License-Identifier: GPL-3.0-or-later
// A million transport records of every type with a stored form, converted from their run-time
// form to their stored form (each into a buffer of its own, as the package writer gets them),
// against copying the same records' bytes into buffers of their own with memcpy. Run from the
// optimised build: build-release/bench/record_translation_bench.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_main.h"
#include "vexport/plugins/record_translation.h"
#include "vexport/plugins/tests/generated_records.h"

namespace {

const int kRecords = BenchWork(1000000, 10000);

// A thousand generated records, used in turn.
std::vector<std::vector<uint8_t>>& Mix() {
  static std::vector<std::vector<uint8_t>> records = [] {
    vexport::test::RecordGenerator generator(7);
    std::vector<std::vector<uint8_t>> made;
    for (int i = 0; i < 1000; ++i) {
      const uint32_t type = vexport::test::kStoredTypes[i % std::size(vexport::test::kStoredTypes)];
      made.push_back(generator.Make(type));
    }
    return made;
  }();
  return records;
}

void BM_Translate(benchmark::State& state) {
  auto& mix = Mix();
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) {
      std::vector<uint8_t>& record = mix[i % mix.size()];
      uint8_t* stored = vexport::TranslateRecord(record.data(), record.size(), vexport::RecordForm::kRunTime);
      benchmark::DoNotOptimize(stored);
      vexport::FreeTranslatedRecord(stored);
    }
  }
}

void BM_MemcpyPeer(benchmark::State& state) {
  auto& mix = Mix();
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) {
      const std::vector<uint8_t>& record = mix[i % mix.size()];
      auto* copy = new uint8_t[record.size()];
      std::memcpy(copy, record.data(), record.size());
      benchmark::DoNotOptimize(copy);
      delete[] copy;
    }
  }
}

BENCHMARK(BM_Translate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPeer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
