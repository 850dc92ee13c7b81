// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a 24-megapixel photo-like JPEG 2000 file and JPEG XR file into a PPM file, as whole
// processes on both sides: this program started again to read the file through our stream
// reader and write the PPM, beside the reference decoders opj_decompress and JxrDecApp doing
// the same with the same files.
// Run from the optimised build: build-release/bench/codecs3_decode_bench.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "bench/decode_process.h"
#include "kba/formats/jpeg2000_codec.h"
#include "kba/formats/jxr_codec.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels

const std::filesystem::path& Folder() { return BenchFolder(); }

// The photo once as PPM, then coded by a command given the PPM and the output path.
std::filesystem::path MakeFile(const char* name, std::vector<std::string> coder) {
  const auto ppm = Folder() / "photo.ppm";
  if (!std::filesystem::exists(ppm)) WritePhotoPpm(ppm, kWidth, kHeight);
  const auto file = Folder() / name;
  coder.insert(coder.end(), {"-i", ppm.string(), "-o", file.string()});
  if (SpawnAndWait(std::move(coder), true) != 0) std::abort();
  return file;
}

// Lossy at 1:20, as cameras and archives write it.
const std::filesystem::path& Jpeg2000File() {
  static const std::filesystem::path path = MakeFile("photo.jp2", {"opj_compress", "-r", "20"});
  return path;
}
// Quality 0.9 in 4:4:4, the reference encoder's usual photo setting.
const std::filesystem::path& JpegXrFile() {
  static const std::filesystem::path path = MakeFile("photo.jxr", {"JxrEncApp", "-c", "9", "-q", "0.9"});
  return path;
}

std::string Threads() { return std::to_string(std::clamp(std::thread::hardware_concurrency(), 1u, 16u)); }

constexpr ProcessDecoder kDecoders[] = {
    {"jpeg2000", &KimLoadJPEG2000FromStream, KIMLOAD_PIXELS, &WriteRgbPpm},
    {"jpegxr", &KimLoadJXRFromStream, KIMLOAD_PIXELS, &WriteRgbPpm},
};

void DecodeProcess(benchmark::State& state, const std::filesystem::path& file, const ProcessDecoder& decoder) {
  const std::string out = (Folder() / "ours.ppm").string();
  for (auto _ : state) {
    if (!DecodeAsProcess(decoder, file.string(), out)) state.SkipWithError("decode process failed");
  }
}

void DecodeJpeg2000(benchmark::State& state) { DecodeProcess(state, Jpeg2000File(), kDecoders[0]); }
void DecodeJpegXr(benchmark::State& state) { DecodeProcess(state, JpegXrFile(), kDecoders[1]); }

// opj_decompress with as many threads as the reader gives OpenJPEG.
void OpjDecompress(benchmark::State& state) {
  const std::string file = Jpeg2000File().string();
  const std::string out = (Folder() / "opj.ppm").string();
  for (auto _ : state) {
    if (!RunReference({"opj_decompress", "-threads", Threads(), "-quiet", "-i", file, "-o", out})) {
      state.SkipWithError("opj_decompress failed");
    }
  }
}

void JxrDecApp(benchmark::State& state) {
  const std::string file = JpegXrFile().string();
  const std::string out = (Folder() / "jxr.ppm").string();
  for (auto _ : state) {
    if (!RunReference({"JxrDecApp", "-i", file, "-o", out})) state.SkipWithError("JxrDecApp failed");
  }
}

BENCHMARK(DecodeJpeg2000)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(3));
BENCHMARK(OpjDecompress)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(3));
BENCHMARK(DecodeJpegXr)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(3));
BENCHMARK(JxrDecApp)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(3));

}  // namespace

int main(int argc, char** argv) { return RunDecoderBenchmarks(argc, argv, kDecoders); }
