// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a 24-megapixel camera-like JPEG at full size and at 1/8 scale through the stream
// reader, beside the reference decoder djpeg (a child process, timed whole) on the same file.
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

#include "bench/bench_run.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels
// Wanted size of the preview: the image is more than 8 times larger, so it decodes at 1/8.
constexpr int kPreviewWidth = 700;
constexpr int kPreviewHeight = 450;

const std::filesystem::path& Folder() { return BenchFolder(); }

// A photo-like picture as a PPM file: smooth shading, hard-edged shapes and sensor-like grain.
void WritePhotoPpm(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
  std::vector<char> row(static_cast<size_t>(kWidth) * 3);
  uint32_t noise = 1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = static_cast<int>(noise >> 28) - 8;
      const double shade = std::sin(x * 0.003 + y * 0.002) * 70 + std::cos(y * 0.01 + x * 0.0007) * 30;
      const bool shape = ((x / 250) + (y / 180)) % 7 == 0;
      const int values[3] = {120 + static_cast<int>(shade) + grain, shape ? 200 + grain : x * 200 / kWidth + grain,
                             90 + y * 120 / kHeight + grain};
      for (int c = 0; c < 3; ++c) row[3 * static_cast<size_t>(x) + c] = static_cast<char>(std::clamp(values[c], 0, 255));
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
}

// The camera-like file: quality 92, 4:2:0 chroma, made once with cjpeg.
const std::filesystem::path& SourceFile() {
  static const std::filesystem::path path = [] {
    const auto ppm = Folder() / "photo.ppm";
    const auto jpeg = Folder() / "photo.jpg";
    WritePhotoPpm(ppm);
    const std::string command = "cjpeg -quality 92 -sample 2x2 -outfile '" + jpeg.string() + "' '" + ppm.string() + "'";
    if (std::system(command.c_str()) != 0) std::abort();
    std::filesystem::remove(ppm);
    return jpeg;
  }();
  return path;
}

void Decode(benchmark::State& state, uint32_t flags, int wanted_width, int wanted_height) {
  const std::wstring path = SourceFile().wstring();
  for (auto _ : state) {
    tagSTREAMCB stream{};
    if (!KimOpenFileStream(path.c_str(), L"rb", 0, &stream, 1)) state.SkipWithError("open failed");
    tagKimLoadContext context{};
    context.flags = flags;
    context.width = wanted_width;
    context.height = wanted_height;
    if (KimLoadJPEGFromStream(&stream, &context, nullptr, nullptr) != 0) state.SkipWithError("decode failed");
    KIMDeleteImage(context.image);
    KimCloseFileStream(&stream, 1);
  }
}

void DecodeFullSize(benchmark::State& state) { Decode(state, KIMLOAD_PIXELS, 0, 0); }
void DecodeEighth(benchmark::State& state) {
  Decode(state, KIMLOAD_PIXELS | KIMLOAD_PREVIEW | KIMLOAD_NO_EXIF_THUMB, kPreviewWidth, kPreviewHeight);
}

// The reference: djpeg decodes the same file to a discarded PPM; the whole child process is timed.
void Djpeg(benchmark::State& state, const char* scale) {
  const std::string file = SourceFile().string();
  for (auto _ : state) {
    if (!RunReference({"djpeg", "-scale", scale, "-outfile", "/dev/null", file})) state.SkipWithError("djpeg failed");
  }
}

void DjpegFullSize(benchmark::State& state) { Djpeg(state, "1/1"); }
void DjpegEighth(benchmark::State& state) { Djpeg(state, "1/8"); }

BENCHMARK(DecodeFullSize)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(DjpegFullSize)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(DecodeEighth)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(DjpegEighth)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
