// SPDX-License-Identifier: GPL-3.0-or-later
// Camera RAW work beside LibRaw, both in this process: developing a 24-megapixel DNG of our
// own at full and half size (camera white balance, sRGB, 8 bits) into an image in memory by
// the library and by LibRaw with the same settings, and the embedded previews of 100 RAW files
// loaded into pixels by the library and by LibRaw (extracted, and decoded by libjpeg-turbo when
// they are JPEG).
// Run from the optimised build: build-release/bench/raw_bench.
#include <benchmark/benchmark.h>
#include <libraw/libraw.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "kba/formats/dng_writer.h"
#include "kba/formats/tests/synthetic_negative.h"
#include "kba/formats/raw_decoder.h"
#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/kim_raw.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/runtime.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPreviewFiles = 100;

// A 24-megapixel RGGB mosaic of 12-bit samples: smooth shading, hard edges and grain.
const std::filesystem::path& SourceDng() {
  static const std::filesystem::path path = [] {
    DngNegative n = raw_test::WholeMosaic(kWidth, kHeight, "Bench");
    n.asShotNeutral = {0.45, 1, 0.7};
    uint32_t seed = 1;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int colour = (y & 1) + (x & 1);  // 0 red, 1 green, 2 blue
        const double shade = 0.5 + 0.4 * std::sin(x * 0.002 + colour) * std::cos(y * 0.003);
        const double edge = ((x / 500 + y / 400) % 3 == 0) ? 0.3 : 0.0;
        seed = seed * 1664525 + 1013904223;
        const double grain = ((seed >> 24) / 255.0 - 0.5) * 0.02;
        n.data[static_cast<size_t>(y) * kWidth + x] =
            static_cast<uint16_t>(std::clamp(256 + (shade + edge + grain) * 3000, 0.0, 4095.0));
      }
    }
    const HIMAGE preview = MakeGradientImage(256, 171);
    n.preview = preview;
    const std::filesystem::path file = BenchFolder() / "mosaic.dng";
    tagSTREAMCB stream{};
    if (!KimOpenFileStream(file.wstring().c_str(), L"w+b", 0, &stream, 0) || DngWrite(&stream, n) != 0) std::abort();
    KimCloseFileStream(&stream, 0);
    KIMDeleteImage(preview);
    return file;
  }();
  return path;
}

void DevelopFullByKelvo(benchmark::State& state) {
  KimSetOperatingMode(1);
  const std::wstring file = SourceDng().wstring();
  for (auto _ : state) {
    const HIMAGE image = KimLoadImageFromFileW(file.c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
    if (!image) state.SkipWithError("the development failed");
    KIMDeleteImage(image);
  }
}

void DevelopHalfByKelvo(benchmark::State& state) {
  const std::wstring file = SourceDng().wstring();
  for (auto _ : state) {
    tagSTREAMCB stream{};
    KimOpenFileStream(file.c_str(), L"rb", 0, &stream, 0);
    {
      CodecStream source(stream);
      RawDecoder decoder(source, 0);
      RawDevelopSettings settings;
      settings.scale = 2;
      KIMDeleteImage(decoder.Develop(settings, false, nullptr, nullptr));
    }
    KimCloseFileStream(&stream, 0);
  }
}

// LibRaw's development into an image in memory, with the settings of ours: camera white
// balance, sRGB, 8 bits, half size when asked.
bool DevelopByLibRaw(const std::string& file, bool half) {
  LibRaw raw;
  raw.imgdata.params.use_camera_wb = 1;
  raw.imgdata.params.output_color = 1;
  raw.imgdata.params.output_bps = 8;
  raw.imgdata.params.half_size = half ? 1 : 0;
  if (raw.open_file(file.c_str()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS ||
      raw.dcraw_process() != LIBRAW_SUCCESS) {
    return false;
  }
  int error = 0;
  libraw_processed_image_t* image = raw.dcraw_make_mem_image(&error);
  LibRaw::dcraw_clear_mem(image);
  return image && error == LIBRAW_SUCCESS;
}

void DevelopByLibRaw(benchmark::State& state, bool half) {
  const std::string file = SourceDng().string();
  for (auto _ : state) {
    if (!DevelopByLibRaw(file, half)) state.SkipWithError("LibRaw failed");
  }
}

void DevelopFullByLibRaw(benchmark::State& state) { DevelopByLibRaw(state, false); }
void DevelopHalfByLibRaw(benchmark::State& state) { DevelopByLibRaw(state, true); }

// Copies, taken in turn, of RAW files whose embedded preview both sides read: two camera
// files of the corpus with JPEG previews and a DNG converted from its camera DNG, whose preview
// is RGB.
const std::vector<std::filesystem::path>& PreviewFiles() {
  static const std::vector<std::filesystem::path> files = [] {
    const std::filesystem::path corpus = BenchCorporaDir();
    const std::filesystem::path converted = BenchFolder() / "chart.dng";
    const std::wstring chart = (corpus / "raw-samples" / "colorchart.dng").wstring();
    if (!KimConvertRawToDNG(chart.c_str(), converted.wstring().c_str(), 0, 0, 0)) std::abort();
    const std::filesystem::path sources[] = {corpus / "exiftool-images" / "FujiFilm.raf",
                                             corpus / "exiftool-images" / "Panasonic.rw2", converted};
    std::vector<std::filesystem::path> copies;
    for (int i = 0; i < kPreviewFiles; ++i) {
      const std::filesystem::path& source = sources[i % std::size(sources)];
      const std::filesystem::path copy = BenchFolder() / (std::to_string(i) + source.extension().string());
      std::filesystem::copy_file(source, copy);
      std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
      copies.push_back(copy);
    }
    return copies;
  }();
  return files;
}

void PreviewsByKelvo(benchmark::State& state) {
  KimSetOperatingMode(1);
  for (auto _ : state) {
    for (const std::filesystem::path& file : PreviewFiles()) {
      const HIMAGE image =
          KimLoadImageFromFileW(file.wstring().c_str(), 0, 0, KIMLOAD_PREVIEW, nullptr, nullptr, nullptr);
      if (!image) state.SkipWithError("a preview failed");
      KIMDeleteImage(image);
    }
  }
  state.counters["per_file"] = PerFile(kPreviewFiles);
}

// A JPEG preview decoded into RGB pixels, as our loader hands it back.
bool DecodeJpegPreview(tjhandle decoder, const libraw_processed_image_t& preview) {
  int width = 0, height = 0, subsampling = 0, colours = 0;
  if (tjDecompressHeader3(decoder, preview.data, preview.data_size, &width, &height, &subsampling, &colours) != 0) {
    return false;
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  return tjDecompress2(decoder, preview.data, preview.data_size, pixels.data(), width, 0, height, TJPF_RGB, 0) == 0;
}

// LibRaw's embedded preview of one file in pixels: a bitmap preview as it stands, a JPEG one
// decoded.
bool PreviewByLibRaw(tjhandle decoder, const std::string& file) {
  LibRaw raw;
  if (raw.open_file(file.c_str()) != LIBRAW_SUCCESS || raw.unpack_thumb() != LIBRAW_SUCCESS) return false;
  int error = 0;
  libraw_processed_image_t* preview = raw.dcraw_make_mem_thumb(&error);
  const bool done = preview && (preview->type == LIBRAW_IMAGE_BITMAP || DecodeJpegPreview(decoder, *preview));
  LibRaw::dcraw_clear_mem(preview);
  return done;
}

void PreviewsByLibRaw(benchmark::State& state) {
  const tjhandle decoder = tjInitDecompress();
  for (auto _ : state) {
    for (const std::filesystem::path& file : PreviewFiles()) {
      if (!PreviewByLibRaw(decoder, file.string())) state.SkipWithError("a preview failed");
    }
  }
  tjDestroy(decoder);
  state.counters["per_file"] = PerFile(kPreviewFiles);
}

BENCHMARK(DevelopFullByKelvo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(DevelopFullByLibRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(DevelopHalfByKelvo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(DevelopHalfByLibRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(PreviewsByKelvo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(PreviewsByLibRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));

}  // namespace

int main(int argc, char** argv) {
  // The files are made before the timing starts.
  return RunLibraryBenchmarks(argc, argv, [] {
    SourceDng();
    PreviewFiles();
  });
}
