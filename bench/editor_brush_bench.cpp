// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's brushes and red-eye search, each beside its peer in the same run: one pointer
// move of a 75-pixel brush over a 24-megapixel photo, its dabs placed at the spacing rule and
// stamped into the engine's brush layer in one call, beside OpenCV drawing the same dabs as
// smoothed circles into an overlay and blending it over each dab's box (goal: under 16 ms a
// move); and the red-eye search about a click in its 300 × 300 area (estimate and locate, goal:
// under 20 ms).
// Run from the optimised build: build-release/bench/editor_brush_bench.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "kba/kim.h"
#include "kba/tie_brush.h"
#include "kba/tie_document.h"
#include "klu/editor/brush_tool.h"
#include "klu/editor/red_eye_detector.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kMove = 40;  // pixels a pointer move travels
const SKluBrushSettings kBrush{75, 100, 50, 33, 20};
constexpr int kNoFlags[kPressureFlagCount] = {};

// The dabs of the move from x to x + kMove along the middle row into `dabs`, with the carry of the
// stroke.
struct Stroke {
  float carry = 0;
  int x = 200;
  void Next(CKluDabArray& dabs) {
    dabs.SetSize(0, 256);
    const POINT from{x, kHeight / 2}, to{x + kMove, kHeight / 2};
    PlaceStrokeDabs(kBrush, kNoFlags, from, to, -1, 0, false, carry, dabs);
    x = x + kMove < kWidth - 200 ? x + kMove : 200;
  }
};

// A 24-megapixel document of smooth colours with a solid brush's layer.
class BrushDocument {
 public:
  BrushDocument() : pixels_(static_cast<size_t>(kWidth) * kHeight * 3) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &pixels_[(static_cast<size_t>(y) * kWidth + x) * 3];
        p[0] = uint8_t(x / 24), p[1] = uint8_t(y / 16), p[2] = uint8_t((x + y) / 40);
      }
    }
    std::filesystem::create_directories(BenchFolder() / "tie");
    document_ = CTIEDocument::New((BenchFolder() / "tie").wstring().c_str(), L"Bench\\Brush", 1);
    STIEImageDataBufferEx image = PackedBuffer(pixels_.data(), kWidth, kHeight, TIEImageBufferType_BGR8);
    document_->Document_Open(&image, nullptr);
    document_->TemporaryLayer_InitAsBrushTool(STIEBrushToolConfig{TIEBrushTool_Color, 0x0066FF, 0, 0, 0});
  }
  ~BrushDocument() {
    document_->TemporaryLayer_Discard();
    document_->Document_Close();
    document_->Release();
  }
  BrushDocument(const BrushDocument&) = delete;
  BrushDocument& operator=(const BrushDocument&) = delete;
  CTIEDocument* Get() const { return document_; }
  std::vector<uint8_t>& Pixels() { return pixels_; }

 private:
  std::vector<uint8_t> pixels_;
  CTIEDocument* document_ = nullptr;
};

void BrushMoveIntoTheEngine(benchmark::State& state) {
  BrushDocument document;
  Stroke stroke;
  for (auto _ : state) {
    CKluDabArray dabs;
    stroke.Next(dabs);
    document.Get()->TemporaryLayer_DrawCirclesIntoAlpha(TIEBrushShape_Disc, dabs.GetData(), dabs.GetSize(), 0);
  }
}

void OpenCvCirclesBlended(benchmark::State& state) {
  BrushDocument document;
  cv::Mat image(kHeight, kWidth, CV_8UC3, document.Pixels().data());
  cv::Mat overlay = image.clone();
  Stroke stroke;
  for (auto _ : state) {
    CKluDabArray dabs;
    stroke.Next(dabs);
    for (int i = 0; i < dabs.GetSize(); ++i) {
      const SKluDab& dab = dabs[i];
      const int d = dab.right - dab.left + 1;
      const cv::Point centre(dab.left + d / 2, dab.top + d / 2);
      cv::circle(overlay, centre, d / 2, cv::Scalar(255, 102, 0), cv::FILLED, cv::LINE_AA);
      const cv::Rect box = cv::Rect(dab.left, dab.top, d, d) & cv::Rect(0, 0, kWidth, kHeight);
      cv::Mat target = image(box);
      cv::addWeighted(overlay(box), dab.strength, target, 1 - dab.strength, 0, target);
    }
    benchmark::DoNotOptimize(image.data);
  }
}

// A 300 × 300 area of wood-like stripes with an eye: a pale eyeball, a red pupil of radius 9
// and a highlight, the click a few pixels off the pupil's centre.
HIMAGE EyeArea() {
  constexpr int kSide = 300, kCx = 150, kCy = 150;
  const HIMAGE image = KIMCreateImage(kSide, kSide, 24);
  for (int y = 0; y < kSide; ++y) {
    uint8_t* row = KIMGetBits(image) + static_cast<size_t>(kSide - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < kSide; ++x) {
      const double d = std::hypot(x - kCx, y - kCy), highlight = std::hypot(x - kCx + 3, y - kCy + 3);
      const int wood = 90 + static_cast<int>(30 * std::sin(x * 0.11 + y * 0.02));
      uint8_t bgr[3] = {uint8_t(wood / 3), uint8_t(wood / 2), uint8_t(wood)};
      if (d <= 22) bgr[0] = 210, bgr[1] = 220, bgr[2] = 230;
      if (d <= 9) bgr[0] = 26, bgr[1] = 30, bgr[2] = 196;
      if (highlight <= 1.5) bgr[0] = bgr[1] = bgr[2] = 255;
      std::memcpy(row + x * 3, bgr, 3);
    }
  }
  return image;
}

void RedEyeSearchAboutAClick(benchmark::State& state) {
  const HIMAGE area = EyeArea();
  for (auto _ : state) {
    CRedEyeDetector detector;
    detector.SetSource(KIMCreateImageFrom(area, 0), 153, 148);
    detector.SetParameters(5, 10, 50, 0, 50);
    detector.EstimateParameters();
    int x = 0, y = 0, working = 0, pupil = 0;
    if (!detector.Locate(&x, &y, &working, &pupil) || std::abs(x - 150) > 2 || std::abs(y - 150) > 2) {
      state.SkipWithError("the pupil was not found where it is");
      break;
    }
  }
  KIMDeleteImage(area);
}

}  // namespace

BENCHMARK(BrushMoveIntoTheEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvCirclesBlended)->Unit(benchmark::kMillisecond);
BENCHMARK(RedEyeSearchAboutAClick)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
