// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a 24-megapixel photo-like TIFF file, LZW and deflate with the horizontal predictor
// in strips of 16 rows, as whole processes on both sides: this program started again to read
// the file through our stream reader and write its pixels uncompressed (a PPM file), beside
// tiffcp decoding the same file and writing it uncompressed (a TIFF file); also through the
// row-by-row path loader, whose rows go to the PPM file as they come, as tiffcp's strips do;
// and in this process beside a libtiff loop decoding every strip.
// Run from the optimised build: build-release/bench/tiff_decode_bench.
#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "bench/decode_process.h"
#include "kba/formats/tiff_codec.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels

// The photo as a TIFF file of the given compression ("lzw:2", "zip:2"), made once with ppm2tiff.
std::filesystem::path MakeFile(const char* name, const char* compression) {
  const std::filesystem::path file = BenchFolder() / name;
  if (!RunReference({"ppm2tiff", "-c", compression, "-r", "16", PhotoPpmFile(BenchFolder(), kWidth, kHeight).string(),
                     file.string()})) {
    std::abort();
  }
  return file;
}

const std::filesystem::path& LzwFile() {
  static const std::filesystem::path path = MakeFile("lzw.tif", "lzw:2");
  return path;
}
const std::filesystem::path& DeflateFile() {
  static const std::filesystem::path path = MakeFile("deflate.tif", "zip:2");
  return path;
}

constexpr OlderPathForms kOlderForms{&KimGetTIFFFileInfoW, &KimLoadTIFFFileA};

constexpr ProcessDecoder kDecoders[] = {
    {"tiff", &KimLoadTIFFFromStream, KIMLOAD_PIXELS, &WriteRgbPpm},
    {"tiff-rows", nullptr, 0, nullptr, 0, 0, &kOlderForms},
};

void DecodeInProcess(benchmark::State& state, const std::filesystem::path& file) {
  const std::wstring path = file.wstring();
  for (auto _ : state) {
    tagSTREAMCB stream{};
    if (!KimOpenFileStream(path.c_str(), L"rb", 0, &stream, 1)) state.SkipWithError("cannot open");
    tagKimLoadContext context{};
    context.flags = KIMLOAD_PIXELS;
    if (KimLoadTIFFFromStream(&stream, &context, nullptr, nullptr) != 0) state.SkipWithError("decode failed");
    KIMDeleteImage(context.image);
    KimCloseFileStream(&stream, 1);
  }
}

// The in-process peer: libtiff decoding every strip of the file into one block of the
// picture's size, made once, as the reader's image memory is kept from one decode to the next.
void LibtiffInProcess(benchmark::State& state, const std::filesystem::path& file) {
  std::vector<uint8_t> block;
  for (auto _ : state) {
    TIFF* tiff = TIFFOpen(file.c_str(), "r");
    if (!tiff) state.SkipWithError("cannot open");
    const tmsize_t strip_size = TIFFStripSize(tiff);
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    block.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    tmsize_t offset = 0;
    for (uint32_t strip = 0; strip < strips; ++strip) {
      const tmsize_t room = std::min<tmsize_t>(strip_size, static_cast<tmsize_t>(block.size()) - offset);
      const tmsize_t got = TIFFReadEncodedStrip(tiff, strip, block.data() + offset, room);
      if (got < 0) state.SkipWithError("strip failed");
      offset += got;
    }
    TIFFClose(tiff);
    benchmark::DoNotOptimize(block.data());
  }
}

void DecodeProcess(benchmark::State& state, const std::filesystem::path& file, const ProcessDecoder& decoder) {
  const std::string out = (BenchFolder() / "ours.ppm").string();
  for (auto _ : state) {
    if (!DecodeAsProcess(decoder, file.string(), out)) state.SkipWithError("decode process failed");
  }
}

void Tiffcp(benchmark::State& state, const std::filesystem::path& file) {
  const std::string out = (BenchFolder() / "tiffcp.tif").string();
  for (auto _ : state) {
    if (!RunReference({"tiffcp", "-c", "none", file.string(), out})) state.SkipWithError("tiffcp failed");
  }
}

void LzwInProcess(benchmark::State& state) { DecodeInProcess(state, LzwFile()); }
void LzwLibtiff(benchmark::State& state) { LibtiffInProcess(state, LzwFile()); }
void LzwProcess(benchmark::State& state) { DecodeProcess(state, LzwFile(), kDecoders[0]); }
void LzwRowsProcess(benchmark::State& state) { DecodeProcess(state, LzwFile(), kDecoders[1]); }
void LzwTiffcp(benchmark::State& state) { Tiffcp(state, LzwFile()); }
void DeflateInProcess(benchmark::State& state) { DecodeInProcess(state, DeflateFile()); }
void DeflateLibtiff(benchmark::State& state) { LibtiffInProcess(state, DeflateFile()); }
void DeflateProcess(benchmark::State& state) { DecodeProcess(state, DeflateFile(), kDecoders[0]); }
void DeflateRowsProcess(benchmark::State& state) { DecodeProcess(state, DeflateFile(), kDecoders[1]); }
void DeflateTiffcp(benchmark::State& state) { Tiffcp(state, DeflateFile()); }

BENCHMARK(StartOnlyProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(LzwInProcess)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(LzwLibtiff)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(LzwProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(LzwRowsProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(LzwTiffcp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DeflateInProcess)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(DeflateLibtiff)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(DeflateProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DeflateRowsProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DeflateTiffcp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));

}  // namespace

int main(int argc, char** argv) { return RunDecoderBenchmarks(argc, argv, kDecoders); }
