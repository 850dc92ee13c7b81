// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a 16-bit 2048 x 2048 grey DICOM image coded as lossless JPEG-LS and writes its
// samples away, as whole processes on both sides: this program started again to read the file
// through the DICOM stream reader (16 bits kept), beside GDCM's gdcmraw doing the same with the
// same file. Run from the optimised build: build-release/bench/dicom_jpegls_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "bench/decode_process.h"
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

constexpr ProcessDecoder kDecoders[] = {{"dicom", &KimLoadDICOMFromStream, KIMLOAD_PIXELS | KIMLOAD_16BIT, &WriteRawSamples}};

void DecodeDicom(benchmark::State& state) {
  const std::string file = SourceFile().string();
  for (auto _ : state) {
    if (!DecodeAsProcess(kDecoders[0], file, "/dev/null")) state.SkipWithError("decode process failed");
  }
}

// The reference: gdcmraw decodes the pixel data and writes it away.
void Gdcmraw(benchmark::State& state) {
  const std::string file = SourceFile().string();
  for (auto _ : state) {
    if (!RunReference({"gdcmraw", "-i", file, "-o", "/dev/null", "-P"})) state.SkipWithError("gdcmraw failed");
  }
}

BENCHMARK(DecodeDicom)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(Gdcmraw)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));

}  // namespace

int main(int argc, char** argv) { return RunDecoderBenchmarks(argc, argv, kDecoders); }
