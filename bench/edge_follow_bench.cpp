// SPDX-License-Identifier: GPL-3.0-or-later
// One pointer move of the magnetic lasso: the band between the last point and the pointer (a
// segment of 200 pixels across a photo's edge, band 40 pixels wide) copied out of a
// 24-megapixel photo and followed, against OpenCV's IntelligentScissorsMB finding its path
// over the same area in the same run (its image set and its map built from the start point,
// then the contour to the end). Best of 20; prints milliseconds a move and ours/peer. The goal
// is under 16 ms a move. Run from the optimised build: build-release/bench/edge_follow_bench.
#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/segmentation.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_run.h"
#include "kba/kim.h"
#include "klu/editor/magnetic_lasso_tracer.h"

namespace {

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);
const int kRounds = BenchWork(20, 2);

BYTE* Row(HIMAGE image, int y) { return KIMGetBits(image) + static_cast<ptrdiff_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image); }

// A textured photo with a slanted dark region: an edge to follow among grain.
HIMAGE Photo() {
  const HIMAGE image = KimCreateImageEx(kWidth, kHeight, 24, 0, 0);
  for (int y = 0; y < kHeight; ++y) {
    BYTE* row = Row(image, y);
    for (int x = 0; x < kWidth; ++x) {
      const bool dark = x < kWidth / 2 + (y - kHeight / 2) / 4;
      const BYTE grain = static_cast<BYTE>((x * 2654435761u ^ y * 40503u) >> 27);
      const BYTE v = static_cast<BYTE>((dark ? 60 : 180) + grain);
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
    }
  }
  return image;
}

// The band's area copied out of the photo, as the view copies it for the tracer.
HIMAGE CopyArea(HIMAGE photo, const RECT& area) {
  const int w = area.right - area.left + 1, h = area.bottom - area.top + 1;
  const HIMAGE copy = KimCreateImageEx(w, h, 24, 0, 0);
  for (int y = 0; y < h; ++y) std::memcpy(Row(copy, y), Row(photo, area.top + y) + area.left * 3, static_cast<size_t>(w) * 3);
  return copy;
}

}  // namespace

int main() {
  BenchFolder();  // starts the library for the run
  const HIMAGE photo = Photo();
  // 200 pixels down across the edge, from one side of it to the other.
  const POINT start{kWidth / 2 - 20, kHeight / 2 - 100}, end{kWidth / 2 + 30, kHeight / 2 + 94};
  CMagneticLassoTracer probe;
  probe.SetOptions(40, 10, 0);
  probe.SetEndpoints(start, end);
  RECT area = probe.GetBandBounds();
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, kWidth - 1);
  area.bottom = std::min<LONG>(area.bottom, kHeight - 1);
  int points = 0;
  const double ours = BestOfMs(kRounds, [&] {
    const HIMAGE band = CopyArea(photo, area);
    CMagneticLassoTracer tracer;
    tracer.SetOptions(40, 10, 0);
    tracer.SetEndpoints(start, end);
    tracer.SetSource(band, area.left, area.top);
    std::vector<POINT> path;
    points = tracer.Trace(&path);
    KIMDeleteImage(band);
  });
  size_t contour = 0;
  const double peer = BestOfMs(kRounds, [&] {
    const HIMAGE band = CopyArea(photo, area);
    const int w = KIMWidth(band), h = KIMHeight(band);
    cv::Mat image(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y) std::memcpy(image.ptr(y), Row(band, y), static_cast<size_t>(w) * 3);
    cv::segmentation::IntelligentScissorsMB scissors;
    scissors.setEdgeFeatureZeroCrossingParameters();
    scissors.applyImage(image);
    scissors.buildMap(cv::Point(start.x - area.left, start.y - area.top));
    std::vector<cv::Point> path;
    scissors.getContour(cv::Point(end.x - area.left, end.y - area.top), path);
    contour = path.size();
    KIMDeleteImage(band);
  });
  std::printf("edge following, band %ldx%ld of a %dx%d photo: ours %.3f ms a move (%d points), "
              "IntelligentScissorsMB %.3f ms (%zu points), ours/peer %.2f\n",
              area.right - area.left + 1, area.bottom - area.top + 1, kWidth, kHeight, ours, points, peer, contour,
              ours / peer);
  KIMDeleteImage(photo);
  return 0;
}
