// SPDX-License-Identifier: GPL-3.0-or-later
// The point matcher's kernels on two 400 x 300 previews of one textured scene, 60 pixels apart,
// against OpenCV on the same grey pixels in the same process: corner detection against
// goodFeaturesToTrack with the Harris measure (up to 200 corners, 15 pixels apart), and the
// search of one 10 x 10 patch over the left half of the other preview against matchTemplate
// with TM_SQDIFF over the same window. Run from the optimised build:
// build-release/bench/panorama_matcher_bench.
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/bench_main.h"
#include "klu/wizards/panorama/point_matcher.h"

namespace {

constexpr int kWidth = 400, kHeight = 300, kShift = 60;
constexpr int kCorners = 200;

// A smooth pattern with fine grain, grey, at scene column x and row y.
uint8_t SceneValue(int x, int y) {
  unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  const double smooth = 128 + 60 * std::sin(x / 17.0) * std::cos(y / 23.0) + 30 * std::sin((x + y) / 9.0);
  return static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, smooth + static_cast<int>(h >> 28) - 8))));
}

struct Previews {
  HIMAGE a = 0, b = 0;
  cv::Mat greyA, greyB;
};

HIMAGE Cut(int x0, cv::Mat* grey) {
  const HIMAGE image = KIMCreateImage(kWidth, kHeight, 24);
  *grey = cv::Mat(kHeight, kWidth, CV_8UC1);
  for (int y = 0; y < kHeight; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(kHeight - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t v = SceneValue(x0 + x, y);
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
      grey->at<uint8_t>(y, x) = v;
    }
  }
  return image;
}

const Previews& Work() {
  static const Previews previews = [] {
    Previews p;
    p.a = Cut(0, &p.greyA);
    p.b = Cut(kShift, &p.greyB);
    return p;
  }();
  return previews;
}

void BM_DetectCorners(benchmark::State& state) {
  const Previews& work = Work();
  CPointMatcher matcher;
  matcher.Init();
  std::vector<CornerPoint> corners(kCorners);
  int found = 0;
  for (auto _ : state) {
    found = matcher.DetectCorners(work.b, 0, 0, -1, -1, 0, corners.data(), kCorners);
    benchmark::DoNotOptimize(corners.data());
  }
  state.counters["corners"] = found;
}

void BM_GoodFeaturesToTrackPeer(benchmark::State& state) {
  const Previews& work = Work();
  std::vector<cv::Point2f> corners;
  for (auto _ : state) {
    cv::goodFeaturesToTrack(work.greyB, corners, kCorners, 0.01, 15, cv::noArray(), 3, true, 0.04);
    benchmark::DoNotOptimize(corners.data());
  }
  state.counters["corners"] = static_cast<double>(corners.size());
}

// The patch at (100, 150) of B (at 160 in A) searched over A's top-left positions 0..200 x 0..290.
void BM_FindPatch(benchmark::State& state) {
  const Previews& work = Work();
  CPointMatcher matcher;
  matcher.Init();
  matcher.GrabPatch10(work.b, 100, 150, matcher.patches[0]);
  MatchResult result{};
  for (auto _ : state) {
    matcher.FindPatch10(work.a, 0, kWidth / 2, 0, kHeight - 10, &result, 0);
    benchmark::DoNotOptimize(result);
  }
}

void BM_MatchTemplatePeer(benchmark::State& state) {
  const Previews& work = Work();
  const cv::Mat patch = work.greyB(cv::Rect(95, 145, 10, 10)).clone();
  const cv::Mat window = work.greyA(cv::Rect(0, 0, kWidth / 2 + 10, kHeight));
  cv::Mat scores;
  cv::Point best;
  for (auto _ : state) {
    cv::matchTemplate(window, patch, scores, cv::TM_SQDIFF);
    cv::minMaxLoc(scores, nullptr, nullptr, &best, nullptr);
    benchmark::DoNotOptimize(best);
  }
}

BENCHMARK(BM_DetectCorners)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(1.0));
BENCHMARK(BM_GoodFeaturesToTrackPeer)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(1.0));
BENCHMARK(BM_FindPatch)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(1.0));
BENCHMARK(BM_MatchTemplatePeer)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(1.0));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
