// SPDX-License-Identifier: GPL-3.0-or-later
// The rigid alignment model: empty transforms, outlier rejection of point pairs and the
// inward-rounded common crop of aligned frames.
#include "klu/wizards/align/alignment_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(AlignmentGeometry, EmptyTransformTolerances) {
  struct Case {
    double sx, sy, theta;
    bool empty;
  } cases[] = {
      {0.0005, 0, 0, true},  {0, -0.001, 0, true},  {0, 0, 0.00001, true},
      {0.0011, 0, 0, false}, {0, -0.0011, 0, false}, {0, 0, -0.000011, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEmptyTransform(c.sx, c.sy, c.theta), c.empty) << c.sx << " " << c.sy;
}

// Pairs whose current points sit off their reference points by the given city-block residuals
// (identity model), each pair tagged by its index in the reference's y.
struct Pairs {
  std::vector<float> reference, current;
  explicit Pairs(const std::vector<float>& residuals) {
    for (size_t i = 0; i < residuals.size(); ++i) {
      reference.insert(reference.end(), {100.0f, static_cast<float>(10 * i)});
      current.insert(current.end(), {100.0f - residuals[i], static_cast<float>(10 * i)});
    }
  }
  float (*Ref())[2] { return reinterpret_cast<float(*)[2]>(reference.data()); }
  float (*Cur())[2] { return reinterpret_cast<float(*)[2]>(current.data()); }
  int TagAt(int i) const { return static_cast<int>(reference[2 * i + 1]) / 10; }
};

TEST(AlignmentGeometry, RejectsPairsBeyondTwiceTheMedianResidual) {
  struct Case {
    std::vector<float> residuals;
    int kept;
    std::vector<int> order;
  } cases[] = {
      {{9, 1, 2}, 3, {0, 1, 2}},                 // fewer than four: kept in their order
      {{1, 1, 2, 2, 9}, 4, {0, 1, 2, 3, 4}},     // m = 2, T = 2
      {{9, 2, 1, 2, 1}, 4, {2, 4, 1, 3, 0}},     // sorted, equal residuals keep their order
      {{1, 5, 1, 1, 6, 2}, 4, {0, 2, 3, 5, 1, 4}},  // m = 3, T = 2: 5 and 6 go
      {{3, 3, 3, 3}, 4, {0, 1, 2, 3}},
      {{6, 1, 5, 2}, 2, {1, 3, 2, 0}},           // T = 2 x 2, the second smallest
  };
  for (const Case& c : cases) {
    Pairs pairs(c.residuals);
    const int n = static_cast<int>(c.residuals.size());
    EXPECT_EQ(RejectOutlierPairs(pairs.Ref(), pairs.Cur(), n, 0, 0, 0, 200, 200), c.kept);
    for (int i = 0; i < n; ++i) EXPECT_EQ(pairs.TagAt(i), c.order[i]) << "position " << i;
    for (int i = 0; i < n; ++i) EXPECT_EQ(pairs.current[2 * i + 1], pairs.reference[2 * i + 1]) << "moved apart";
  }
}

TEST(AlignmentGeometry, ResidualsFollowTheRotationAndShift) {
  // A current point rotated by 2 degrees about the centre and shifted lands one pixel left of
  // its reference point; one pair off by 30 more pixels is the only one rejected.
  const int W = 400, H = 300;
  const double theta = 2, sx = 7.5, sy = -4;
  std::vector<float> reference, current;
  const float points[6][2] = {{20, 30}, {350, 40}, {60, 270}, {300, 250}, {200, 150}, {120, 80}};
  for (int i = 0; i < 6; ++i) {
    const double dx = points[i][0] - W / 2.0, dy = points[i][1] - H / 2.0;
    const double a = theta * M_PI / 180;
    current.insert(current.end(), {points[i][0], points[i][1]});
    reference.insert(reference.end(), {static_cast<float>(dx * std::cos(a) - dy * std::sin(a) + W / 2.0 + sx + 1),
                                       static_cast<float>(dx * std::sin(a) + dy * std::cos(a) + H / 2.0 + sy)});
  }
  reference[2] += 30;
  auto* ref = reinterpret_cast<float(*)[2]>(reference.data());
  auto* cur = reinterpret_cast<float(*)[2]>(current.data());
  EXPECT_EQ(RejectOutlierPairs(ref, cur, 6, sx, sy, theta, W, H), 5);
  EXPECT_EQ(cur[5][0], 350);
  EXPECT_EQ(cur[5][1], 40);
}

TEST(AlignmentGeometry, CornersOfAOneDegreeTurnRoundInwards) {
  struct Case {
    int x, y;
    POINT corner;
  } cases[] = {{0, 0, {6, -5}}, {800, 0, {805, 8}}, {0, 600, {-4, 592}}, {800, 600, {794, 606}}};
  for (const Case& c : cases) {
    const POINT p = TransformCorner(c.x, c.y, 800, 600, 0, 0, 1);
    EXPECT_EQ(p.x, c.corner.x) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.corner.y) << c.x << "," << c.y;
  }
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(AlignmentGeometry, TransformedFramesNarrowTheRunningCrop) {
  struct Case {
    double sx, sy, theta;
    bool update;
    RECT frame, crop;
  } cases[] = {
      {0, 0, 1, true, {6, 8, 794, 592}, {6, 8, 794, 592}},
      {0, 0, 0, true, {0, 0, 800, 600}, {0, 0, 800, 600}},
      {0.0005, 0, 0, true, {0, 0, 800, 600}, {0, 0, 800, 600}},
      {-12.25, 30, 0, true, {0, 30, 787, 600}, {0, 30, 787, 600}},
      {5.5, -3, 0, false, {6, 0, 800, 597}, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    RECT frame{}, crop{0, 0, 800, 600};
    IntersectTransformedFrame(800, 600, c.sx, c.sy, c.theta, &frame, &crop, c.update);
    EXPECT_EQ(Text(frame), Text(c.frame)) << c.sx << " " << c.sy << " " << c.theta;
    EXPECT_EQ(Text(crop), Text(c.crop)) << c.sx << " " << c.sy << " " << c.theta;
  }
  RECT frame{}, crop{0, 0, 800, 600};
  IntersectTransformedFrame(800, 600, 0, 0, 1, &frame, &crop, true);
  IntersectTransformedFrame(800, 600, 20, -10, 0, &frame, &crop, true);
  EXPECT_EQ(Text(crop), "20,8,794,590");
}

TEST(AlignmentGeometry, ScaledCropRoundsInwards) {
  struct Case {
    RECT crop;
    double k;
    const char* scaled;
  } cases[] = {
      {{3, 4, 7, 4}, 1.5, "5,6,10,6"},  // 4.5 up, 6 stays, 10.5 cut
      {{2, 0, 0, 0}, 1.5, "3,0,0,0"},
      {{201, 101, 601, 301}, 0.5, "101,51,300,150"},
      {{100, 0, 800, 600}, 2.5, "250,0,2000,1500"},
      {{1, 1, 9, 9}, 1.005, "1,1,9,9"},    // fractions of 0.005 are negligible
      {{3, 3, 9, 9}, 1.005, "4,4,9,9"},    // 0.015 is not
  };
  for (const Case& c : cases) EXPECT_EQ(Text(ScaleCropRect(c.crop, c.k)), c.scaled) << c.k;
}

}  // namespace
