// SPDX-License-Identifier: GPL-3.0-or-later
// Reads every information item of 1,000 camera JPEGs (copies of the reference tool's camera
// files) through the metadata reader, beside `exiv2 -pa` printing every tag of the same files
// (one child process for the whole batch, timed whole). Both report the time per file.
// Run from the optimised build: build-release/bench/metadata_read_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_smoke.h"
#include "kba/formats/codec_contract.h"
#include "kba/kim.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"

namespace {

constexpr int kFileCount = 1000;
constexpr uint32_t kLastItem = 181;

// The support library, started for the whole run, and the run's copies.
struct RunScope {
  CameraCopies copies{kFileCount};
  RunScope() { KbaInit(); }
  ~RunScope() { KbaDone(); }
};

const RunScope& Run() {
  static const RunScope scope;
  return scope;
}

// Reads every item of the image, values in a buffer included; answers the items present.
int ReadAllItems(HIMAGE image, std::vector<BYTE>& buffer) {
  int present = 0;
  for (uint32_t id = 1; id <= kLastItem; ++id) {
    InfoItemDetails details{};
    details.id = id;
    if (!KimInfoGetDataValue(image, nullptr, &details)) continue;
    ++present;
    if (details.size == 0) continue;
    buffer.resize(std::max<size_t>(buffer.size(), details.size));
    KimInfoGetDataValue(image, buffer.data(), &details);
  }
  return present;
}

void MetadataReader(benchmark::State& state) {
  const RunScope& run = Run();
  std::vector<std::wstring> paths;
  for (const std::filesystem::path& file : run.copies.files) paths.push_back(file.wstring());
  std::vector<BYTE> buffer;
  int64_t items = 0;
  for (auto _ : state) {
    for (const std::wstring& path : paths) {
      const HIMAGE image = KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr);
      if (!image) {
        state.SkipWithError("load failed");
        return;
      }
      items += ReadAllItems(image, buffer);
      KIMDeleteImage(image);
    }
  }
  state.counters["items_per_file"] =
      benchmark::Counter(static_cast<double>(items) / kFileCount, benchmark::Counter::kAvgIterations);
  state.counters["per_file"] = PerFile(kFileCount);
}

// The reference: one exiv2 process prints every tag of all the files to /dev/null.
void Exiv2PrintAll(benchmark::State& state) {
  const RunScope& run = Run();
  std::vector<std::string> args = {"exiv2", "-q", "-pa"};
  for (const std::filesystem::path& file : run.copies.files) args.push_back(file.string());
  for (auto _ : state) {
    if (!RunQuietly(args)) state.SkipWithError("exiv2 failed");
  }
  state.counters["per_file"] = PerFile(kFileCount);
}

// The child process runs outside this process's CPU time: both are timed by the clock.
BENCHMARK(MetadataReader)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(Exiv2PrintAll)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
