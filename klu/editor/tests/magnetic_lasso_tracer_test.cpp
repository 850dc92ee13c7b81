// SPDX-License-Identifier: GPL-3.0-or-later
// The edge follower on synthetic step edges: the followed path stays within a pixel of the
// edge whatever the edge's direction, smoothed or not; a uniform area gives only the ends; the
// point snapped across the middle of a segment lies on the edge, and a weak edge gives none;
// the band it reads lies inside the bounds it names.
#include "klu/editor/magnetic_lasso_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "kba/runtime.h"

namespace {

constexpr int kSize = 120;

class MagneticLassoTracerTest : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override {
    if (picture_ != 0) KIMDeleteImage(picture_);
    KbaDone();
  }

  // A 24-bit picture whose pixel centres on the dark side of the edge are 30 and the others 220.
  void Paint(const std::function<bool(double, double)>& dark) {
    picture_ = KIMCreateImage(kSize, kSize, 24);
    ASSERT_NE(picture_, 0u);
    for (int y = 0; y < kSize; ++y) {
      BYTE* row = KIMGetBits(picture_) + static_cast<ptrdiff_t>(kSize - 1 - y) * KIMGetScanBytes(picture_);
      for (int x = 0; x < kSize; ++x) {
        const BYTE v = dark(x, y) ? 30 : 220;
        row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
      }
    }
  }

  HIMAGE picture_ = 0;
};

struct EdgeCase {
  const char* what;
  std::function<bool(double, double)> dark;
  // The distance of a pixel's centre from the edge line.
  std::function<double(double, double)> distance;
  POINT start, end;
  int smoothing;
};

TEST_F(MagneticLassoTracerTest, TheFollowedPathStaysWithinAPixelOfAStepEdge) {
  // The edges lie between pixel centres: x = 59.5, y = 59.5 and x + y = 118.5.
  const EdgeCase cases[] = {
      {"vertical edge, segment crossing it", [](double x, double) { return x < 59.5; },
       [](double x, double) { return std::fabs(x - 59.5); }, {52, 4}, {66, 114}, 0},
      {"horizontal edge, segment crossing it", [](double, double y) { return y < 59.5; },
       [](double, double y) { return std::fabs(y - 59.5); }, {4, 66}, {114, 53}, 0},
      {"diagonal edge, segment beside it", [](double x, double y) { return x + y < 119.0; },
       [](double x, double y) { return std::fabs(x + y - 118.5) / std::sqrt(2.0); }, {15, 96}, {100, 27}, 0},
      {"vertical edge, smoothed, ends on it", [](double x, double) { return x < 59.5; },
       [](double x, double) { return std::fabs(x - 59.5); }, {60, 4}, {59, 114}, 10},
  };
  for (const EdgeCase& c : cases) {
    Paint(c.dark);
    CMagneticLassoTracer tracer;
    tracer.SetOptions(40, c.smoothing, 1);
    tracer.SetEndpoints(c.start, c.end);
    const RECT band = tracer.GetBandBounds();
    // The caller hands over the band's area only, clamped to the picture.
    const int left = std::max<int>(band.left, 0), top = std::max<int>(band.top, 0);
    const int right = std::min<int>(band.right, kSize - 1), bottom = std::min<int>(band.bottom, kSize - 1);
    const HIMAGE area = KIMCreateImage(right - left + 1, bottom - top + 1, 24);
    for (int y = top; y <= bottom; ++y) {
      const BYTE* from = KIMGetBits(picture_) + static_cast<ptrdiff_t>(kSize - 1 - y) * KIMGetScanBytes(picture_);
      BYTE* to = KIMGetBits(area) + static_cast<ptrdiff_t>(bottom - y) * KIMGetScanBytes(area);
      std::copy(from + left * 3, from + (right + 1) * 3, to);
    }
    tracer.SetSource(area, left, top);
    std::vector<POINT> path;
    const int count = tracer.Trace(&path);
    ASSERT_GT(count, 20) << c.what;
    ASSERT_EQ(static_cast<int>(path.size()), count) << c.what;
    EXPECT_EQ(path.front().x, c.start.x) << c.what;
    EXPECT_EQ(path.front().y, c.start.y) << c.what;
    EXPECT_EQ(path.back().x, c.end.x) << c.what;
    EXPECT_EQ(path.back().y, c.end.y) << c.what;
    for (size_t i = 1; i + 1 < path.size(); ++i) {
      // Within a pixel of the pixels that meet at the edge, whose centres lie half a pixel off it.
      EXPECT_LE(c.distance(path[i].x, path[i].y), 1.5) << c.what << ": point " << i << " at " << path[i].x << ","
                                                       << path[i].y;
    }
    KIMDeleteImage(area);
    KIMDeleteImage(picture_);
    picture_ = 0;
  }
}

TEST_F(MagneticLassoTracerTest, AUniformAreaGivesOnlyTheEnds) {
  Paint([](double, double) { return false; });
  for (const int addEnd : {0, 1}) {
    CMagneticLassoTracer tracer;
    tracer.SetOptions(40, 10, addEnd);
    tracer.SetEndpoints(POINT{30, 30}, POINT{90, 80});
    tracer.SetSource(picture_, 0, 0);
    std::vector<POINT> path;
    ASSERT_EQ(tracer.Trace(&path), 1 + addEnd);
    EXPECT_EQ(path[0].x, 30);
    EXPECT_EQ(path[0].y, 30);
    if (addEnd) {
      EXPECT_EQ(path[1].x, 90);
      EXPECT_EQ(path[1].y, 80);
    }
  }
}

TEST_F(MagneticLassoTracerTest, ThePointSnappedAcrossTheMiddleLiesOnTheEdge) {
  Paint([](double x, double) { return x < 59.5; });
  struct Case {
    const char* what;
    POINT start, end;
    int found;
  };
  // A vertical segment's band runs across the vertical edge; a horizontal segment's does not.
  const Case cases[] = {
      {"edge across the band", {52, 40}, {52, 80}, 1},
      {"edge along the band", {30, 60}, {90, 60}, 0},
      {"edge out of the band", {20, 40}, {20, 80}, 0},
  };
  for (const Case& c : cases) {
    CMagneticLassoTracer tracer;
    tracer.SetOptions(30, 0, 0);
    tracer.SetEndpoints(c.start, c.end);
    tracer.SetSource(picture_, 0, 0);
    POINT at{-1, -1};
    ASSERT_EQ(tracer.FindEdgeNearMiddle(&at), c.found) << c.what;
    if (c.found) {
      EXPECT_NEAR(at.x, 59.5, 1.0) << c.what;
      EXPECT_NEAR(at.y, 60, 2) << c.what;
    }
  }
}

TEST_F(MagneticLassoTracerTest, TheBandsSamplesLieInsideItsBounds) {
  // A picture that is 200 inside the bounds and 0 elsewhere: every raw sample of the band, at
  // any direction of the segment, reads only the inside.
  const POINT ends[][2] = {{{40, 40}, {80, 45}}, {{70, 20}, {50, 100}}, {{90, 90}, {30, 35}}};
  for (const auto& e : ends) {
    CMagneticLassoTracer tracer;
    tracer.SetOptions(20, 0, 0);
    tracer.SetEndpoints(e[0], e[1]);
    const RECT band = tracer.GetBandBounds();
    picture_ = KIMCreateImage(kSize, kSize, 24);
    for (int y = 0; y < kSize; ++y) {
      BYTE* row = KIMGetBits(picture_) + static_cast<ptrdiff_t>(kSize - 1 - y) * KIMGetScanBytes(picture_);
      for (int x = 0; x < kSize; ++x) {
        const bool inside = x >= band.left && x <= band.right && y >= band.top && y <= band.bottom;
        row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = inside ? 200 : 0;
      }
    }
    tracer.SetSource(picture_, 0, 0);
    ASSERT_EQ(tracer.BuildStrip(1), 1);
    const HIMAGE strip = tracer.RawStrip();
    for (int y = 0; y < KIMHeight(strip); ++y) {
      const BYTE* row = KIMGetBits(strip) + static_cast<ptrdiff_t>(KIMHeight(strip) - 1 - y) * KIMGetScanBytes(strip);
      for (int x = 0; x < KIMWidth(strip) * 3; ++x) ASSERT_EQ(row[x], 200) << "row " << y << " byte " << x;
    }
    KIMDeleteImage(picture_);
    picture_ = 0;
  }
}

}  // namespace
