// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a 24-megapixel photo-like TIFF file, LZW and deflate with the horizontal predictor in
// strips of 16 rows, as whole processes on both sides: the decoding child beside this program
// (bench/peers/decode_child.cpp, which links the support library and what it needs) reads the file
// and writes its pixels uncompressed into a PPM file, beside tiffcp decoding the same file and
// writing it uncompressed into a TIFF file of the same folder, so that program start, fresh memory
// and the output count alike. Our side goes two ways: through the stream reader into an image of
// the whole picture, and through the row-by-row path loader, whose rows go to the output as they
// come, as tiffcp writes its strips. Before a process row is timed, its child's PPM is compared
// once with the source PPM the files were made from (both compressions are lossless). The
// process rows go by the wall clock: their work is in the children.
// Run from the optimised build: build-release/bench/tiff_decode_bench.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "bench/bench_smoke.h"
#include "bench/decode_process.h"

namespace {

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);  // 24 megapixels

// The photo the files are made from, as a PPM file.
const std::filesystem::path& SourcePpm() { return PhotoPpmFile(BenchFolder(), kWidth, kHeight); }

// The photo as a TIFF file of the given compression ("lzw:2", "zip:2"), made once with ppm2tiff.
std::filesystem::path MakeFile(const char* name, const char* compression) {
  const std::filesystem::path file = BenchFolder() / name;
  if (!RunReference({"ppm2tiff", "-c", compression, "-r", "16", SourcePpm().string(), file.string()})) {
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

// Whether the decoding child's decoder writes the source PPM's bytes for the file: decoded and
// compared once for each file and decoder, however often the benchmark library runs a row.
bool WritesTheSourcePixels(const std::string& input, const char* decoder, const std::string& output) {
  static std::map<std::pair<std::string, std::string>, bool> checked;
  const auto [at, added] = checked.try_emplace({input, decoder}, false);
  if (added) at->second = DecodeInChild("decode_child", decoder, input, output) && SameFileBytes(output, SourcePpm());
  return at->second;
}

// The decoding child's decoder `decoder` writing the file's pixels into a PPM file, whose bytes
// are first checked once against the source PPM.
void DecodeProcess(benchmark::State& state, const std::filesystem::path& file, const char* decoder) {
  const std::string input = file.string();
  const std::string output = (BenchFolder() / "ours.ppm").string();
  if (!WritesTheSourcePixels(input, decoder, output)) {
    state.SkipWithError("not the source's pixels");
    return;
  }
  for (auto _ : state) {
    if (!DecodeInChild("decode_child", decoder, input, output)) state.SkipWithError("decode process failed");
  }
}

// The reference: tiffcp writes the same file uncompressed; the whole child process is timed.
void Tiffcp(benchmark::State& state, const std::filesystem::path& file) {
  const std::string input = file.string();
  const std::string output = (BenchFolder() / "tiffcp.tif").string();
  for (auto _ : state) {
    if (!RunReference({"tiffcp", "-c", "none", input, output})) state.SkipWithError("tiffcp failed");
  }
}

void LzwProcess(benchmark::State& state) { DecodeProcess(state, LzwFile(), "tiff"); }
void LzwRowsProcess(benchmark::State& state) { DecodeProcess(state, LzwFile(), "tiff-rows"); }
void LzwTiffcp(benchmark::State& state) { Tiffcp(state, LzwFile()); }
void DeflateProcess(benchmark::State& state) { DecodeProcess(state, DeflateFile(), "tiff"); }
void DeflateRowsProcess(benchmark::State& state) { DecodeProcess(state, DeflateFile(), "tiff-rows"); }
void DeflateTiffcp(benchmark::State& state) { Tiffcp(state, DeflateFile()); }

BENCHMARK(LzwProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(LzwRowsProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(LzwTiffcp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DeflateProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DeflateRowsProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DeflateTiffcp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
