// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a 24-megapixel camera-like JPEG at full size and at 1/8 scale through the stream reader,
// in this process, and at full size, 1/8 and 1/2 as whole processes on both sides: the decoding
// child beside this program (bench/peers/decode_child.cpp, which links the support library and what
// it needs) decodes the file once and writes the PPM djpeg writes, beside the reference decoder
// djpeg doing the same with the same file, so that program start, fresh memory and the output count
// alike. At every scale the row-by-row path loader hands each row on as it is decoded and the rows
// go out a strip of 16 at a time, instead of filling an image of the whole picture first. Both
// sides' PPMs are compared once before they are timed.
// The process rows go by the wall clock: their work is in the children, not in this process.
// Run from the optimised build: build-release/bench/jpeg_decode_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "bench/decode_process.h"
#include "bench/peers/jpeg_wanted_sizes.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels
// A preview decoded at the scale its wanted size gives, without the EXIF thumbnail.
constexpr uint32_t kPreviewFlags = KIMLOAD_PIXELS | KIMLOAD_PREVIEW | KIMLOAD_NO_EXIF_THUMB;

const std::filesystem::path& Folder() { return BenchFolder(); }

// The camera-like file: quality 92, 4:2:0 chroma, made once with cjpeg.
const std::filesystem::path& SourceFile() {
  static const std::filesystem::path path = [] {
    const auto ppm = Folder() / "photo.ppm";
    const auto jpeg = Folder() / "photo.jpg";
    WritePhotoPpm(ppm, kWidth, kHeight);
    if (!RunReference({"cjpeg", "-quality", "92", "-sample", "2x2", "-outfile", jpeg.string(), ppm.string()})) std::abort();
    std::filesystem::remove(ppm);
    return jpeg;
  }();
  return path;
}

bool DecodeOnce(const std::wstring& path, uint32_t flags, int wanted_width, int wanted_height) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path.c_str(), L"rb", 0, &stream, 1)) return false;
  tagKimLoadContext context{};
  context.flags = flags;
  context.width = wanted_width;
  context.height = wanted_height;
  const bool decoded = KimLoadJPEGFromStream(&stream, &context, nullptr, nullptr) == 0;
  KIMDeleteImage(context.image);
  KimCloseFileStream(&stream, 1);
  return decoded;
}

void Decode(benchmark::State& state, uint32_t flags, int wanted_width, int wanted_height) {
  const std::wstring path = SourceFile().wstring();
  for (auto _ : state) {
    if (!DecodeOnce(path, flags, wanted_width, wanted_height)) state.SkipWithError("decode failed");
  }
}

void DecodeFullSize(benchmark::State& state) { Decode(state, KIMLOAD_PIXELS, 0, 0); }
void DecodeEighth(benchmark::State& state) { Decode(state, kPreviewFlags, kPreviewWidth, kPreviewHeight); }

// The decoding child decodes row by row at the wanted size's scale, each of its decoders named
// after the scale.
constexpr char kChild[] = "decode_child";

// djpeg decoding `file` at `scale` into the PPM `output`.
std::vector<std::string> DjpegCommand(const char* scale, const std::string& output, const std::string& file) {
  return {"djpeg", "-dct", "int", "-scale", scale, "-outfile", output, file};
}

// Both sides write the same PPM at this scale: checked once before either is timed.
bool SameOutputAsDjpeg(const char* decoder, const char* scale) {
  const std::string file = SourceFile().string();
  const auto ours = Folder() / "ours.ppm";
  const auto theirs = Folder() / "djpeg.ppm";
  const bool same = DecodeInChild(kChild, decoder, file, ours.string()) &&
                    RunReference(DjpegCommand(scale, theirs.string(), file)) && SameFileBytes(ours, theirs);
  std::filesystem::remove(ours);
  std::filesystem::remove(theirs);
  return same;
}

// The decoding child decoding the file once into a discarded PPM, timed whole.
void DecodeProcess(benchmark::State& state, const char* decoder, const char* scale) {
  const std::string file = SourceFile().string();
  if (!SameOutputAsDjpeg(decoder, scale)) {
    state.SkipWithError("not the PPM djpeg writes");
    return;
  }
  for (auto _ : state) {
    if (!DecodeInChild(kChild, decoder, file, "/dev/null")) state.SkipWithError("decode process failed");
  }
}

void DecodeFullSizeProcess(benchmark::State& state) { DecodeProcess(state, "jpeg", "1/1"); }
void DecodeEighthProcess(benchmark::State& state) { DecodeProcess(state, "jpeg-eighth", "1/8"); }
void DecodeHalfProcess(benchmark::State& state) { DecodeProcess(state, "jpeg-half", "1/2"); }

// The reference: djpeg decodes the same file to a discarded PPM; the whole child process is timed.
void Djpeg(benchmark::State& state, const char* scale) {
  const std::string file = SourceFile().string();
  for (auto _ : state) {
    if (!RunReference(DjpegCommand(scale, "/dev/null", file))) state.SkipWithError("djpeg failed");
  }
}

void DjpegFullSize(benchmark::State& state) { Djpeg(state, "1/1"); }
void DjpegEighth(benchmark::State& state) { Djpeg(state, "1/8"); }
void DjpegHalf(benchmark::State& state) { Djpeg(state, "1/2"); }

BENCHMARK(DecodeFullSize)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(DecodeFullSizeProcess)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(DjpegFullSize)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(DecodeEighth)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(DecodeEighthProcess)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(DjpegEighth)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(DecodeHalfProcess)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(DjpegHalf)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
