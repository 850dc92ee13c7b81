// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a 16-bit 2048 x 2048 grey DICOM image coded as lossless JPEG-LS through the DICOM
// stream reader (16 bits kept), beside GDCM's gdcmraw decoding the same file's pixel data (a
// child process, timed whole). Run from the optimised build: build-release/bench/dicom_jpegls_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "kba/formats/dicom_codec.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"

namespace {

constexpr int kSide = 2048;

// Smooth 12-bit structure with a little fine texture, as in a medical image.
void WriteSamples(const std::filesystem::path& path) {
  std::vector<uint16_t> samples(static_cast<size_t>(kSide) * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double wave = 1500.0 * std::sin(x / 97.0) * std::cos(y / 131.0);
      samples[static_cast<size_t>(y) * kSide + x] = static_cast<uint16_t>(2048 + wave + (x * 7 + y * 13) % 29);
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

// The file, made once by GDCM's tools: raw samples into a native data set, then JPEG-LS.
const std::filesystem::path& SourceFile() {
  static const std::filesystem::path path = [] {
    const auto raw = BenchFolder() / "ct.raw";
    const auto native = BenchFolder() / "ct-native.dcm";
    const auto coded = BenchFolder() / "ct-jpegls.dcm";
    WriteSamples(raw);
    const std::string side = std::to_string(kSide);
    if (!RunReference({"gdcmimg", "-i", raw.string(), "-o", native.string(), "--size", side + "," + side, "--depth", "16"}) ||
        !RunReference({"gdcmconv", "--jpegls", native.string(), coded.string()})) {
      std::abort();
    }
    std::filesystem::remove(raw);
    std::filesystem::remove(native);
    return coded;
  }();
  return path;
}

void DecodeDicom(benchmark::State& state) {
  const std::wstring path = SourceFile().wstring();
  for (auto _ : state) {
    tagSTREAMCB stream{};
    if (!KimOpenFileStream(path.c_str(), L"rb", 0, &stream, 1)) state.SkipWithError("open failed");
    tagKimLoadContext context{};
    context.flags = KIMLOAD_PIXELS | KIMLOAD_16BIT;
    if (KimLoadDICOMFromStream(&stream, &context, nullptr, nullptr) != 0 || !context.image) {
      state.SkipWithError("decode failed");
    }
    KIMDeleteImage(context.image);
    KimCloseFileStream(&stream, 1);
  }
}

// The reference: gdcmraw decodes the pixel data and writes it away.
void Gdcmraw(benchmark::State& state) {
  const std::string file = SourceFile().string();
  for (auto _ : state) {
    if (!RunReference({"gdcmraw", "-i", file, "-o", "/dev/null", "-P"})) state.SkipWithError("gdcmraw failed");
  }
}

BENCHMARK(DecodeDicom)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Gdcmraw)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
