// SPDX-License-Identifier: GPL-3.0-or-later
// The application's MD5 digest of a 1 GB file beside OpenSSL's, both in this process and both
// reading the file through the C library in blocks of 1 KiB. Run from the optimised build:
// build-release/bench/utils_bench.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "klu/utils/md5_checksum.h"

namespace {

// 1 GB; 1 MiB in the smallest-work mode.
const size_t kFileBytes = BenchWork(size_t{1} << 30, size_t{1} << 20);

// A file of varied bytes, written once and read from the page cache afterwards.
const std::filesystem::path& LargeFile() {
  static const std::filesystem::path file = [] {
    const auto path = BenchFolder() / "large.bin";
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 13);
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < kFileBytes; written += block.size()) {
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// OpenSSL's digest over the same reads as ours.
bool OpenSslMd5OfFile(const std::string& path) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!file || !digest || !EVP_DigestInit_ex(digest.get(), EVP_md5(), nullptr)) return false;
  unsigned char block[1024];
  size_t read;
  while ((read = std::fread(block, 1, sizeof block, file.get())) > 0) EVP_DigestUpdate(digest.get(), block, read);
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  return !std::ferror(file.get()) && EVP_DigestFinal_ex(digest.get(), value, &length) && length == 16;
}

void Md5OfFile_OpenSsl(benchmark::State& state) {
  const std::string path = LargeFile().string();
  for (auto _ : state) {
    if (!OpenSslMd5OfFile(path)) state.SkipWithError("no digest");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

}  // namespace

BENCHMARK(Md5OfFile_Ours)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(Md5OfFile_OpenSsl)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
