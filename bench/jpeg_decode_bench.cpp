// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a 24-megapixel camera-like JPEG at full size, 1/8 and 1/2 scale through the stream
// reader, in this process beside a libjpeg loop with the same settings, and as whole processes
// on both sides: this program started again
// to decode the file once and write the PPM djpeg writes, beside the reference decoder djpeg
// doing the same with the same file, so that program start, fresh memory and the output count
// alike. At full size also through the row-by-row path loader, whose rows go to the PPM as they
// come, as djpeg's do, so the whole picture is never held.
// Run from the optimised build: build-release/bench/jpeg_decode_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "bench/decode_process.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels
// Wanted size of the preview: the image is more than 8 times larger, so it decodes at 1/8.
constexpr int kPreviewWidth = 700;
constexpr int kPreviewHeight = 450;
// Wanted size of a screen-sized preview: between two and four times smaller, so 1/2.
constexpr int kHalfWidth = 2000;
constexpr int kHalfHeight = 1500;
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
void DecodeHalf(benchmark::State& state) { Decode(state, kPreviewFlags, kHalfWidth, kHalfHeight); }

// The in-process peer: libjpeg over the same file with the reader's settings (accurate integer
// transform, smooth upsampling, blue-green-red rows) into one block of the output's size, made
// once, as the reader's image memory is kept from one decode to the next.
void LibjpegDecode(benchmark::State& state, unsigned scale_denom) {
  const std::string file = SourceFile().string();
  std::vector<JSAMPLE> block;
  for (auto _ : state) {
    FILE* input = std::fopen(file.c_str(), "rb");
    if (!input) state.SkipWithError("cannot open");
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, input);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    info.scale_num = 1;
    info.scale_denom = scale_denom;
    jpeg_start_decompress(&info);
    const size_t stride = static_cast<size_t>(info.output_width) * 3;
    block.resize(stride * info.output_height);
    std::vector<JSAMPROW> rows(info.output_height);
    for (JDIMENSION y = 0; y < info.output_height; ++y) rows[y] = block.data() + stride * y;
    while (info.output_scanline < info.output_height) {
      jpeg_read_scanlines(&info, rows.data() + info.output_scanline, info.output_height - info.output_scanline);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(input);
    benchmark::DoNotOptimize(block.data());
  }
}

void LibjpegFullSize(benchmark::State& state) { LibjpegDecode(state, 1); }
void LibjpegEighth(benchmark::State& state) { LibjpegDecode(state, 8); }
void LibjpegHalf(benchmark::State& state) { LibjpegDecode(state, 2); }

constexpr OlderPathForms kOlderForms{&KimGetInfoJPEG, &KimLoadJPEGFromFile};

constexpr ProcessDecoder kDecoders[] = {
    {"jpeg", &KimLoadJPEGFromStream, KIMLOAD_PIXELS, &WriteRgbPpm},
    {"jpeg-eighth", &KimLoadJPEGFromStream, kPreviewFlags, &WriteRgbPpm, kPreviewWidth, kPreviewHeight},
    {"jpeg-rows", nullptr, 0, nullptr, 0, 0, &kOlderForms},
    {"jpeg-half", &KimLoadJPEGFromStream, kPreviewFlags, &WriteRgbPpm, kHalfWidth, kHalfHeight},
};

// This program started again to decode the file once into a discarded PPM, timed whole.
void DecodeProcess(benchmark::State& state, const ProcessDecoder& decoder) {
  const std::string file = SourceFile().string();
  for (auto _ : state) {
    if (!DecodeAsProcess(decoder, file, "/dev/null")) state.SkipWithError("decode process failed");
  }
}

void DecodeFullSizeProcess(benchmark::State& state) { DecodeProcess(state, kDecoders[0]); }
void DecodeEighthProcess(benchmark::State& state) { DecodeProcess(state, kDecoders[1]); }
// The row-by-row path loader, each row written as it is decoded, as djpeg does: no image of the
// whole picture is made.
void DecodeRowsProcess(benchmark::State& state) { DecodeProcess(state, kDecoders[2]); }
void DecodeHalfProcess(benchmark::State& state) { DecodeProcess(state, kDecoders[3]); }

// The reference: djpeg decodes the same file to a discarded PPM; the whole child process is timed.
void Djpeg(benchmark::State& state, const char* scale) {
  const std::string file = SourceFile().string();
  for (auto _ : state) {
    if (!RunReference({"djpeg", "-dct", "int", "-scale", scale, "-outfile", "/dev/null", file})) {
      state.SkipWithError("djpeg failed");
    }
  }
}

void DjpegFullSize(benchmark::State& state) { Djpeg(state, "1/1"); }
void DjpegEighth(benchmark::State& state) { Djpeg(state, "1/8"); }
void DjpegHalf(benchmark::State& state) { Djpeg(state, "1/2"); }

BENCHMARK(StartOnlyProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DecodeFullSize)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(LibjpegFullSize)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(DecodeFullSizeProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DecodeRowsProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DjpegFullSize)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DecodeEighth)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(LibjpegEighth)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(DecodeEighthProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DjpegEighth)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DecodeHalf)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(LibjpegHalf)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(DecodeHalfProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(DjpegHalf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));

}  // namespace

int main(int argc, char** argv) { return RunDecoderBenchmarks(argc, argv, kDecoders); }
