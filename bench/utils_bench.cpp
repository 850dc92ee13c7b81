// SPDX-License-Identifier: GPL-3.0-or-later
// The application's utilities beside their peers in the same run: the MD5 digest of a 1 GB file
// against md5sum, and the fast memory copy and fill against the C library's from 64 bytes to
// 64 MiB. Run from the optimised build: build-rel/bench/utils_bench.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "klu/utils/fast_memory.h"
#include "klu/utils/md5_checksum.h"

namespace {

constexpr size_t kGigabyte = size_t{1} << 30;

// A 1 GB file of varied bytes, written once and read from the page cache afterwards.
const std::filesystem::path& LargeFile() {
  static const std::filesystem::path file = [] {
    const auto path = BenchFolder() / "large.bin";
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 13);
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < kGigabyte; written += block.size()) {
      block[written / block.size() % block.size()] ^= 0x5A;
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return path;
  }();
  return file;
}

void Md5OfFile_Ours(benchmark::State& state) {
  const std::wstring path = LargeFile().wstring();
  for (auto _ : state) {
    if (CMD5Checksum::GetMD5(path.c_str()).size() != 32) state.SkipWithError("no digest");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kGigabyte));
}

void Md5OfFile_Md5sum(benchmark::State& state) {
  const std::string path = LargeFile().string();
  for (auto _ : state) {
    if (SpawnAndWait({"md5sum", path}, true) != 0) state.SkipWithError("md5sum failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kGigabyte));
}

template <void* (*Copy)(void*, const void*, size_t)>
void CopyBlock(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> from(size, 7), to(size);
  for (auto _ : state) {
    Copy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

template <void* (*Fill)(void*, int, size_t)>
void FillBlock(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> to(size);
  for (auto _ : state) {
    Fill(to.data(), 0x5A, size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void* LibraryCopy(void* dst, const void* src, size_t length) { return std::memcpy(dst, src, length); }
void* LibraryFill(void* dst, int value, size_t length) { return std::memset(dst, value, length); }

}  // namespace

BENCHMARK(Md5OfFile_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Md5OfFile_Md5sum)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CopyBlock<FastMemCpy>)->Name("FastMemCpy")->RangeMultiplier(8)->Range(64, 64 << 20);
BENCHMARK(CopyBlock<LibraryCopy>)->Name("memcpy")->RangeMultiplier(8)->Range(64, 64 << 20);
BENCHMARK(FillBlock<FastMemSet>)->Name("FastMemSet")->RangeMultiplier(8)->Range(64, 64 << 20);
BENCHMARK(FillBlock<LibraryFill>)->Name("memset")->RangeMultiplier(8)->Range(64, 64 << 20);

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
