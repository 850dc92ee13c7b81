// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's crop result of a 24-megapixel picture (turned by 3.5 degrees, then cut to
// the middle 80 % each way) beside ImageMagick's -distort SRT with the same turn and cut, in the
// same run, with ImageMagick's reading and writing of its file timed alone to be taken off; and
// crop mode's overlay redrawn during a drag on a 1920 x 1080 view: the kept display cache put
// on the frame and the dotted frame, handle and guides drawn over it; and the histogram of a
// 2-megapixel preview within its crop beside ImageMagick's three channel histograms of the
// same picture (its reading of the file timed alone to be taken off).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_main.h"
#include "bench/reference_tools.h"
#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kdrk/preview/crop_overlay.h"
#include "kdrk/preview/crop_render.h"
#include "klu/utils/histogram.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr float kAngle = 3.5f;
constexpr kdrk::CropRect kCrop{0.1f, 0.1f, 0.9f, 0.9f};

HIMAGE Noise(int width, int height) {
  HIMAGE image = KIMCreateImage(width, height, 24);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<BYTE>(random());
  }
  return image;
}

void Rate(benchmark::State& state) {
  state.counters["Mpixels/s"] =
      benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void OursCropResult(benchmark::State& state) {
  HIMAGE source = Noise(kWidth, kHeight);
  kdrk::CCropState crop;
  crop.width = kWidth;
  crop.height = kHeight;
  crop.SetAngle(kAngle);
  for (auto _ : state) {
    crop.crop = kCrop;
    HIMAGE result = kdrk::RenderCropResult(source, 0, crop, true, false, nullptr);
    if (!result) {
      state.SkipWithError("no result");
      break;
    }
    KIMDeleteImage(result);
  }
  Rate(state);
  KIMDeleteImage(source);
}

const std::filesystem::path& NoisePicture() {
  static const std::filesystem::path in = [] {
    const auto path = BenchFolder() / "crop_noise.ppm";
    std::string bytes = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    std::mt19937 random(7);
    for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight * 3; ++i) bytes += static_cast<char>(random());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
  }();
  return in;
}

void RunImageMagick(benchmark::State& state, const std::string& operation) {
  const auto& in = NoisePicture();
  const auto out = BenchFolder() / "crop_result.ppm";
  for (auto _ : state) {
    if (!RunReference("convert " + Quoted(in) + operation + Quoted(out))) {
      state.SkipWithError("convert failed");
      return;
    }
  }
  Rate(state);
}

// The turned picture's box is cut to its middle 80 % each way, as the crop above asks.
void ImageMagickDistortAndCrop(benchmark::State& state) {
  RunImageMagick(state, " -virtual-pixel black -distort SRT " + std::to_string(kAngle) + " +repage -gravity center -crop 80%x80%+0+0 +repage ");
}
void ImageMagickReadAndWrite(benchmark::State& state) { RunImageMagick(state, " "); }

// A drag step repaints from the kept cache: one blit of the visible picture and the overlay.
void OursOverlayRedraw(benchmark::State& state) {
  constexpr int kViewWidth = 1920, kViewHeight = 1080;
  HIMAGE frame = KIMCreateImage(kViewWidth, kViewHeight, 24);
  HIMAGE cache = Noise(1620, 1080);
  kdrk::CCropState crop;
  crop.width = 6000;
  crop.height = 4000;
  crop.handle_radius = 43;
  crop.guide_mode = kdrk::kGuidesThirds;
  const RECT image{150, 0, 1769, 1079};
  std::mt19937 random(3);
  std::uniform_real_distribution<float> edge(0.05f, 0.3f);
  {
    const kp::gdi::BitmapDC dc(KIMGetBitmap(frame));
    for (auto _ : state) {
      crop.crop = {edge(random), edge(random), 1 - edge(random), 1 - edge(random)};
      RECT place{150, 0, 1770, 1080};
      KIMBitBlt(dc.Get(), &place, cache, &place, KIM_DRAW_WHOLE, SRCCOPY, 0);
      kdrk::DrawCropOverlay(dc.Get(), crop, image);
    }
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  KIMDeleteImage(cache);
  KIMDeleteImage(frame);
}

constexpr int kPreviewWidth = 1800, kPreviewHeight = 1200;

void OursPreviewHistogram(benchmark::State& state) {
  HIMAGE preview = Noise(kPreviewWidth, kPreviewHeight);
  const RECT region{0, 0, kPreviewWidth - 1, kPreviewHeight - 1};
  SHistogramData data{};
  for (auto _ : state) {
    const QIMAGE view = HIMAGE2QIMAGE(preview, &region);
    FillHistogramDataFromViews(&view, nullptr, &data);
    benchmark::DoNotOptimize(data);
  }
  KIMDeleteImage(preview);
}

const std::filesystem::path& PreviewPicture() {
  static const std::filesystem::path in = [] {
    const auto path = BenchFolder() / "crop_preview.ppm";
    std::string bytes = "P6\n" + std::to_string(kPreviewWidth) + " " + std::to_string(kPreviewHeight) + "\n255\n";
    std::mt19937 random(7);
    for (size_t i = 0; i < static_cast<size_t>(kPreviewWidth) * kPreviewHeight * 3; ++i) bytes += static_cast<char>(random());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
  }();
  return in;
}

void RunImageMagickOnPreview(benchmark::State& state, const std::string& operation) {
  const auto& in = PreviewPicture();
  for (auto _ : state) {
    if (!RunReference("convert " + Quoted(in) + operation + " > /dev/null")) {
      state.SkipWithError("convert failed");
      return;
    }
  }
}

void ImageMagickChannelHistograms(benchmark::State& state) {
  RunImageMagickOnPreview(state, " -separate -format %c histogram:info:-");
}
void ImageMagickReadPreview(benchmark::State& state) { RunImageMagickOnPreview(state, " -format %w info:-"); }

}  // namespace

BENCHMARK(OursCropResult)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImageMagickDistortAndCrop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(ImageMagickReadAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(OursOverlayRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursPreviewHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImageMagickChannelHistograms)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));
BENCHMARK(ImageMagickReadPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
