// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/perspective.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "kba/imageops/ipl/quad_geometry.h"
#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

TEST(KimIntersectLines, Cases) {
  struct Case { KimPointD a, b, c, d; int segments; int result; int32_t x, y; };
  const Case cases[] = {
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, 0, 0, 0, 0},        // parallel
      {{0, 0}, {10, 0}, {20, 0}, {30, 0}, 0, 2, 0, 0},       // one line
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, 1, 5, 5},      // crossing segments
      {{0, 0}, {1, 1}, {0, 3}, {3, 0}, 0, 1, 2, 2},          // lines meeting at 1.5 -> 2 (half away)
      {{0, 0}, {-1, -1}, {0, -3}, {-3, 0}, 0, 1, -2, -2},    // and -1.5 -> -2
      {{0, 0}, {1, 1}, {0, 3}, {3, 0}, 1, 0, 0, 0},          // off the first segment
  };
  for (const Case& c : cases) {
    int32_t x = 7, y = 7;
    EXPECT_EQ(KimIntersectLines(c.a, c.b, c.c, c.d, c.segments, &x, &y), c.result);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(KimQuadShapes, ConvexityCollinearityAndContainment) {
  const double square[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  const double bow[8] = {0, 0, 10, 10, 10, 0, 0, 10};
  const double line[8] = {0, 0, 5, 0, 10, 0, 0, 10};
  EXPECT_EQ(KimQuadIsConvex(square), 1);
  EXPECT_EQ(KimQuadIsConvex(bow), 0);
  EXPECT_EQ(KimQuadHasNoCollinearCorners(square), 1);
  EXPECT_EQ(KimQuadHasNoCollinearCorners(line), 0);
  const POINT quad[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  EXPECT_EQ(KimQuadContainsPoint(50, 50, quad), 1);
  EXPECT_EQ(KimQuadContainsPoint(107, 50, quad), 1);  // area 350 beyond the edge still counts
  EXPECT_EQ(KimQuadContainsPoint(109, 50, quad), 0);
}

bool StrictlyInside(const POINT* q, double x, double y) {
  for (int i = 0; i < 4; ++i) {
    const POINT& a = q[i];
    const POINT& b = q[(i + 1) % 4];
    if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0) return false;
  }
  return true;
}

// The largest rectangle with integer corners inside the quadrangle, by trying them all.
int64_t BruteForceLargest(const POINT* q, int size) {
  int64_t best = 0;
  for (int l = 0; l < size; ++l) {
    for (int b = 0; b < size; ++b) {
      if (!StrictlyInside(q, l, b)) continue;
      for (int r = l + 1; r < size; ++r) {
        if (!StrictlyInside(q, r, b)) break;
        for (int t = b + 1; t < size; ++t) {
          if (!StrictlyInside(q, l, t) || !StrictlyInside(q, r, t)) break;
          best = std::max<int64_t>(best, int64_t{r - l} * (t - b));
        }
      }
    }
  }
  return best;
}

// Counter-clockwise quadrangles (y up) whose bottom edge runs towards +x without rising: the
// search, whose rectangle stands on such an edge, finds one nearly as large as the largest.
TEST(KimLargestRectInQuad, NearlyMatchesABruteForceSearch) {
  const POINT quads[][4] = {{{2, 3}, {57, 3}, {57, 50}, {2, 50}},
                            {{0, 0}, {60, 0}, {45, 40}, {15, 40}},
                            {{3, 10}, {58, 2}, {52, 55}, {5, 45}},
                            {{0, 20}, {40, 0}, {59, 35}, {10, 59}}};
  for (const auto& q : quads) {
    int32_t r[4];
    KimLargestRectInQuad(r, 0, 0, 59, 59, q);
    const int64_t area = int64_t{r[2] - r[0]} * (r[3] - r[1]);
    const int64_t best = BruteForceLargest(q, 60);
    EXPECT_GE(area, best * 8 / 10) << q[1].x;
    EXPECT_LE(area, best + 2 * (r[2] - r[0] + r[3] - r[1])) << q[1].x;  // within the rounding band
    for (const POINT c : {POINT{r[0], r[1]}, POINT{r[2], r[1]}, POINT{r[2], r[3]}, POINT{r[0], r[3]}}) {
      EXPECT_EQ(KimQuadContainsPoint(c.x, c.y, q), 1);
    }
  }
  int32_t none[4] = {1, 1, 1, 1};
  const POINT far[4] = {{0, 0}, {70000, 0}, {70000, 10}, {0, 10}};
  KimLargestRectInQuad(none, 0, 0, 100, 100, far);
  EXPECT_EQ(none[2], 0);
}

cv::Mat MatOf(HIMAGE image) {
  cv::Mat m(KIMHeight(image), KIMWidth(image), CV_8UC3);
  for (int y = 0; y < m.rows; ++y) std::memcpy(m.ptr(y), Row(image, y), static_cast<size_t>(3 * m.cols));
  return m;
}

// Pixels whose centre lies at least `margin` inside the quadrangle (picture coordinates).
bool DeepInside(const POINT* c, int x, int y, double margin) {
  for (int i = 0; i < 4; ++i) {
    const POINT& a = c[i];
    const POINT& b = c[(i + 1) % 4];
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    if (cross < margin * std::hypot(b.x - a.x, b.y - a.y)) return false;
  }
  return true;
}

// Inside the quadrangle the warp agrees with OpenCV's warpPerspective and ImageMagick's
// perspective distortion (both bilinear); outside it the destination is unchanged.
TEST(IplWarpPerspectiveQ, AgreesWithOpenCvAndImageMagickInsideTheQuad) {
  const KimImageRef source(SmoothPicture(64, 48));
  const POINT corners[4] = {{20, 10}, {105, 18}, {96, 88}, {12, 70}};  // clockwise on screen
  const KimImageRef ours(KIMCreateImage(120, 100, 24));
  ASSERT_EQ(IPLWarpPerspectiveQ(source.Get(), ours.Get(), 0, corners, 1), 1);

  const cv::Point2f from[4] = {{0, 0}, {63, 0}, {63, 47}, {0, 47}};
  cv::Point2f to[4];
  for (int i = 0; i < 4; ++i) to[i] = cv::Point2f(corners[i].x, corners[i].y);
  cv::Mat theirs = cv::Mat::zeros(100, 120, CV_8UC3);
  cv::warpPerspective(MatOf(source.Get()), theirs, cv::getPerspectiveTransform(from, to), theirs.size(),
                      cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
  const auto dir = kelvo::test::MakeTempDir("perspective");
  WritePicture(source.Get(), dir / "in.ppm");
  std::string points;
  for (int i = 0; i < 4; ++i) {
    points += std::to_string(from[i].x + 0.5) + "," + std::to_string(from[i].y + 0.5) + " " +
              std::to_string(corners[i].x + 0.5) + "," + std::to_string(corners[i].y + 0.5) + " ";
  }
  RunTool({"convert", (dir / "in.ppm").string(), "-virtual-pixel", "black", "-filter", "point", "-interpolate",
           "bilinear", "-define", "distort:viewport=120x100+0+0", "-distort", "Perspective", points, "+repage",
           "-depth", "8", (dir / "out.ppm").string()});
  const KimImageRef magick(ReadPicture(dir / "out.ppm"));
  int64_t cv_total = 0, im_total = 0, count = 0;
  int cv_largest = 0, im_largest = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (!DeepInside(corners, x, y, -1.5)) {
        for (int c = 0; c < 3; ++c) ASSERT_EQ(Row(ours.Get(), y)[3 * x + c], 0) << x << "," << y;
      }
      if (!DeepInside(corners, x, y, 1.5)) continue;
      for (int c = 0; c < 3; ++c) {
        const int v = Row(ours.Get(), y)[3 * x + c];
        const int cv_diff = std::abs(v - theirs.ptr(y)[3 * x + c]);
        const int im_diff = std::abs(v - Row(magick.Get(), y)[3 * x + c]);
        cv_total += cv_diff, im_total += im_diff, ++count;
        cv_largest = std::max(cv_largest, cv_diff), im_largest = std::max(im_largest, im_diff);
      }
    }
  }
  EXPECT_LT(static_cast<double>(cv_total) / count, 0.6);
  EXPECT_LE(cv_largest, 3);
  EXPECT_LT(static_cast<double>(im_total) / count, 1.0);
  EXPECT_LE(im_largest, 6);
}

TEST(IplWarpPerspectiveQ, EdgeCasesOfTheRules) {
  const KimImageRef source(SmoothPicture(40, 30));
  const KimImageRef destination(KIMCreateImage(50, 50, 24));
  std::memset(KIMGetBits(destination.Get()), 77, KIMSizeImage(destination.Get()));
  const auto unchanged = [&] {
    for (DWORD i = 0; i < KIMSizeImage(destination.Get()); ++i) {
      if (KIMGetBits(destination.Get())[i] != 77) return false;
    }
    return true;
  };
  // Wholly outside: 1 with nothing drawn (the composited path, with a clip mask).
  const KimImageRef clip(KIMCreateImage(50, 50, 1));
  std::memset(KIMGetBits(clip.Get()), 0xFF, KIMSizeImage(clip.Get()));
  const POINT outside[4] = {{60, 60}, {90, 60}, {90, 90}, {60, 90}};
  EXPECT_EQ(IPLWarpPerspectiveQ(source.Get(), destination.Get(), clip.Get(), outside, 1), 1);
  EXPECT_TRUE(unchanged());
  // Three corners on one line, different depths, null images: 0 and nothing drawn.
  const POINT collinear[4] = {{0, 10}, {20, 10}, {40, 10}, {0, 40}};
  EXPECT_EQ(IPLWarpPerspectiveQ(source.Get(), destination.Get(), 0, collinear, 1), 0);
  const KimImageRef grey(KIMCreateImage(40, 30, 8));
  const POINT inside[4] = {{5, 5}, {45, 5}, {45, 45}, {5, 45}};
  EXPECT_EQ(IPLWarpPerspectiveQ(grey.Get(), destination.Get(), 0, inside, 1), 0);
  EXPECT_EQ(IPLWarpPerspectiveQ(0, destination.Get(), 0, inside, 1), 0);
  EXPECT_TRUE(unchanged());
  // A 2 x 2 source is drawn as its 9 x 9 (cubic) enlargement: the destination's 9 x 9 block
  // gets it, dark at the top and light at the bottom.
  const KimImageRef tiny(KIMCreateImage(2, 2, 24));
  for (int y = 0; y < 2; ++y) std::memset(Row(tiny.Get(), y), y ? 200 : 10, 6);
  const POINT block[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  ASSERT_EQ(IPLWarpPerspectiveQ(tiny.Get(), destination.Get(), 0, block, 0), 1);
  EXPECT_LT(Row(destination.Get(), 0)[0], 40);
  EXPECT_GT(Row(destination.Get(), 8)[0], 170);
  EXPECT_EQ(Row(destination.Get(), 9)[0], 77);
  // A transparent source composites through its alpha: transparent pixels leave the
  // destination alone, and so do the pixels around the quadrangle.
  const KimImageRef half(KIMCreateImageFrom(source.Get(), 0));
  const HIMAGE alpha = KIMCreateImage(40, 30, 8);
  for (int y = 0; y < 30; ++y) std::memset(Row(alpha, y), y < 15 ? 0 : 255, 40);
  ASSERT_EQ(KIMSetImageTransparentEx(half.Get(), alpha), 1);
  const KimImageRef target(KIMCreateImage(50, 50, 24));
  std::memset(KIMGetBits(target.Get()), 77, KIMSizeImage(target.Get()));
  const POINT tilted[4] = {{10, 5}, {45, 10}, {40, 45}, {5, 40}};
  ASSERT_EQ(IPLWarpPerspectiveQ(half.Get(), target.Get(), 0, tilted, 1), 1);
  EXPECT_EQ(Row(target.Get(), 12)[3 * 25], 77);   // the transparent top half
  EXPECT_NE(Row(target.Get(), 35)[3 * 22 + 1], 77);  // the opaque bottom half
  EXPECT_EQ(Row(target.Get(), 44)[3 * 44], 77);   // outside the quadrangle, inside its box
}

}  // namespace
