// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic pair matching, the shift estimates and single-point matching on pairs that
// ImageMagick cuts from one wide picture of fine detail with known offsets, turned by known
// rolls (its scale-rotate-translate distortion about the cut's centre): the matched pairs must
// give back the offsets within half a pixel and the rolls within a tenth of a degree.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/panorama/alignment_names.h"
#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama/overlap_analysis.h"
#include "klu/wizards/panorama/plane_geometry.h"
#include "klu/wizards/panorama/point_matcher.h"
#include "tests/support/picture_files.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::ReadPicture;
using imageops_test::RunTool;

constexpr int kWidth = 400, kHeight = 300;

// The wide picture: a plasma with strong noise, so every small patch is distinct.
class PairMatching : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("pair_matching"));
    RunTool({"convert", "-seed", "11", "-size", "1000x760", "plasma:fractal", "-seed", "5", "-attenuate", "3",
             "+noise", "Gaussian", (*dir_ / "scene.ppm").string()});
  }
  static void TearDownTestSuite() { delete dir_; }

  // The w x h cut at (left, top) of the picture turned by `roll` degrees (clockwise on the
  // screen) about the cut's centre, then shifted by (dx, dy): pixel u of the cut shows what the
  // plain cut at (left, top) shows at R(-roll)(u - c) + c + (dx, dy), c = (w / 2, h / 2).
  // Sampled bilinearly with no further filter, so a pure whole-pixel shift copies pixels exactly.
  static HIMAGE Cut(int left, int top, double roll, double dx, double dy, int w = kWidth, int h = kHeight) {
    const fs::path out = *dir_ / ("cut" + std::to_string(serial_++) + ".ppm");
    const double nx = left + w / 2 + 0.5, ny = top + h / 2 + 0.5;
    const std::string srt = std::to_string(nx + dx) + "," + std::to_string(ny + dy) + " 1 " + std::to_string(roll) +
                            " " + std::to_string(nx) + "," + std::to_string(ny);
    RunTool({"convert", (*dir_ / "scene.ppm").string(), "-virtual-pixel", "edge", "-filter", "point", "-interpolate",
             "bilinear", "-distort", "SRT", srt, "-crop",
             std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(left) + "+" + std::to_string(top),
             "+repage", "-depth", "8", out.string()});
    return ReadPicture(out);
  }

  static fs::path* dir_;
  static int serial_;
};

fs::path* PairMatching::dir_ = nullptr;
int PairMatching::serial_ = 0;

// The mean offset A - B over the pair list.
void MeanOffset(const CPointMatcher& m, double* x, double* y) {
  *x = *y = 0;
  for (int i = 0; i < m.pairCount; ++i) *x += m.pairs[i].xA - m.pairs[i].xB, *y += m.pairs[i].yA - m.pairs[i].yB;
  *x /= m.pairCount, *y /= m.pairCount;
}

// Exposures of one scene: quadrant matching on the previews, the estimate, then the refinement
// with 20-pixel patches at the preview's points, which must give the same estimate.
TEST_F(PairMatching, QuadrantsAndGivenPointsRecoverShiftAndRoll) {
  struct Case {
    double roll, dx, dy;
  };
  const Case cases[] = {{0, 6, -4}, {1.5, -9, 7}, {-2.5, 3, 12}};
  KimImageRef a(Cut(300, 100, 0, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "roll " << c.roll << " shift " << c.dx << "," << c.dy);
    KimImageRef b(Cut(300, 100, c.roll, c.dx, c.dy));
    CPointMatcher matcher;
    matcher.SetImages(a.Get(), b.Get(), 1);
    ASSERT_GT(matcher.MatchQuadrants(40), 3);
    double sx = 0, sy = 0, degrees = 0;
    ASSERT_EQ(SolveShiftRotation(&matcher, &sx, &sy, &degrees, 0), 1);
    EXPECT_NEAR(degrees, -c.roll, 0.1);
    EXPECT_NEAR(sx, c.dx, 0.5);
    EXPECT_NEAR(sy, c.dy, 0.5);
    std::vector<POINT> points;
    for (int i = 0; i < matcher.pairCount; ++i)
      points.push_back(RoundPoint(matcher.pairs[i].xB, matcher.pairs[i].yB));
    ASSERT_GT(matcher.MatchGivenPoints(2, sx, sy, degrees, 20, points.data(), static_cast<int>(points.size())), 2);
    ASSERT_EQ(matcher.EstimateAlignment(&sx, &sy, &degrees, 0), 1);
    EXPECT_NEAR(degrees, -c.roll, 0.1);
    EXPECT_NEAR(sx, c.dx, 0.5);
    EXPECT_NEAR(sy, c.dy, 0.5);
    EXPECT_EQ(matcher.rotation, degrees);
  }
}

// Neighbouring photos of a row or column: the overlap matching as the panorama view calls it,
// then the pure shift and the shift on the canvas of B turned by the found rotation.
TEST_F(PairMatching, OverlapMatchingRecoversPanoramaOffsets) {
  struct Case {
    bool stacked;
    int dx, dy;
    double roll;
  };
  const Case cases[] = {{false, 240, 14, 0}, {false, 230, -9, 1.2}, {true, -11, 170, 0}, {true, 8, 180, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.stacked ? "stacked " : "side by side ") << c.dx << "," << c.dy << " roll "
                                    << c.roll);
    KimImageRef a(Cut(300, 200, 0, 0, 0));
    KimImageRef b(Cut(300 + c.dx, 200 + c.dy, c.roll, 0, 0));
    CPointMatcher matcher;
    matcher.SetImages(a.Get(), b.Get(), 1);
    const auto match = [&](int overlap, int votes) {
      return c.stacked ? matcher.MatchVerticalOverlap(overlap, 20, votes)
                       : matcher.MatchHorizontalOverlap(overlap, 20, votes);
    };
    EXPECT_EQ(match(50, 31), 0) << "more votes needed than matches recorded";
    EXPECT_EQ(matcher.pairCount, 0);
    ASSERT_GT(match(50, 4), 1);
    double sx = 0, sy = 0, degrees = 1;
    ASSERT_EQ(matcher.EstimateShiftAndRotation(&sx, &sy, &degrees, 0, 0), 1);
    EXPECT_EQ(degrees, 0);
    if (c.roll == 0) {
      EXPECT_NEAR(sx, c.dx, 0.5);
      EXPECT_NEAR(sy, c.dy, 0.5);
    }
    ASSERT_EQ(matcher.EstimateShiftAndRotation(&sx, &sy, &degrees, 0, 90.0), 1);
    EXPECT_NEAR(degrees, -c.roll, 0.1);
    int w = kWidth, h = kHeight;
    if (degrees != 0) GetRotatedSize(kWidth, kHeight, degrees, &w, &h);
    EXPECT_NEAR(sx, c.dx - (w - kWidth) / 2, 0.5);
    EXPECT_NEAR(sy, c.dy - (h - kHeight) / 2, 0.5);
  }
}

// Small previews (8 x 8 patches) and nearly congruent pairs (each third on its own): every
// stored pair has the true offset.
TEST_F(PairMatching, PreviewAndThirdsMatchingKeepOnlyTheTrueOffset) {
  struct Case {
    const char* name;
    int w, h, dx, dy;
  };
  const Case cases[] = {{"fast side by side", 160, 120, 100, 6},
                        {"fast stacked", 160, 120, -5, 70},
                        {"thirds", kWidth, kHeight, 17, -6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KimImageRef a(Cut(300, 200, 0, 0, 0, c.w, c.h));
    KimImageRef b(Cut(300 + c.dx, 200 + c.dy, 0, 0, 0, c.w, c.h));
    CPointMatcher matcher;
    matcher.SetImages(a.Get(), b.Get(), 1);
    const std::string name = c.name;
    const int stored =
        name == "thirds" ? matcher.MatchThirds(50, 30) : matcher.MatchOverlapFast(name == "fast stacked");
    ASSERT_GE(stored, 2);
    for (int i = 0; i < matcher.pairCount; ++i) {
      EXPECT_NEAR(matcher.pairs[i].xA - matcher.pairs[i].xB, c.dx, 0.5) << i;
      EXPECT_NEAR(matcher.pairs[i].yA - matcher.pairs[i].yB, c.dy, 0.5) << i;
    }
  }
}

// One point's partner, found by each single-point search: B shows A moved by (-6, 4) for the
// pure shifts, and turned by 1.5 degrees for the rotated estimate; the panorama pair has B's
// pixel (x, y) at A's (x + 240, y + 14).
TEST_F(PairMatching, SinglePointsFindTheirPartners) {
  KimImageRef a(Cut(300, 100, 0, 0, 0)), shifted(Cut(300, 100, 0, 6, -4)), turned(Cut(300, 100, 1.5, -9, 7));
  KimImageRef left(Cut(300, 200, 0, 0, 0)), right(Cut(540, 214, 0, 0, 0));
  using Search = std::function<int(CPointMatcher&, const float*, float*)>;
  struct Case {
    const char* name;
    HIMAGE b;
    float source[2], start[2], expected[2];
    bool exact;  // else within a pixel, or (for the misled window) anywhere but there
    Search search;
  };
  double tx = 150, ty = 120;
  RotateIntoA(&tx, &ty, 200, 150, -9, 7, -1.5);
  const float turnedX = static_cast<float>(tx), turnedY = static_cast<float>(ty);
  const Case cases[] = {
      {"n x n, B to A", shifted.Get(), {150, 120}, {157, 115}, {156, 116}, true,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchPointN(3, 20, 1, s, t); }},
      {"n x n, A to B", shifted.Get(), {156, 116}, {151, 119}, {150, 120}, true,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchPointN(3, 20, 2, s, t); }},
      {"snap onto itself", shifted.Get(), {150, 120}, {156, 116}, {156, 116}, true,
       [](CPointMatcher& m, const float* s, float* t) { return m.SnapPoint(s, t, 1, 5); }},
      {"snap a dropped point", shifted.Get(), {150, 120}, {159, 112}, {156, 116}, true,
       [](CPointMatcher& m, const float* s, float* t) { return m.SnapPoint(s, t, 1, 5); }},
      {"around the source", shifted.Get(), {150, 120}, {0, 0}, {156, 116}, true,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchPoint(s, t, 1, 9); }},
      {"no estimate", shifted.Get(), {150, 120}, {0, 0}, {156, 116}, true,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchRotatedPoint(s, t, 1, 9, 0, 0, 0); }},
      {"estimate, B to A", turned.Get(), {150, 120}, {0, 0}, {turnedX, turnedY}, false,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchRotatedPoint(s, t, 1, 40, -1.5, -9, 7); }},
      {"estimate, A to B", turned.Get(), {turnedX, turnedY}, {0, 0}, {150, 120}, false,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchRotatedPoint(s, t, 2, 40, -1.5, -9, 7); }},
      {"overlap strip, B to A", right.Get(), {60, 150}, {0, 0}, {300, 164}, true,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchPointInOverlap(s, t, 1, 0, 0); }},
      {"overlap strip, A to B", right.Get(), {300, 164}, {0, 0}, {60, 150}, true,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchPointInOverlap(s, t, 2, 0, 0); }},
      {"offset window", right.Get(), {60, 150}, {0, 0}, {300, 164}, true,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchPointInOverlap(s, t, 1, 235, 14); }},
      {"misled offset window", right.Get(), {60, 150}, {0, 0}, {300, 164}, false,
       [](CPointMatcher& m, const float* s, float* t) { return m.MatchPointInOverlap(s, t, 1, 270, 14); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPointMatcher matcher;
    matcher.SetImages(c.b == right.Get() ? left.Get() : a.Get(), c.b, 1);
    float target[2] = {c.start[0], c.start[1]};
    const int found = c.search(matcher, c.source, target);
    const double off = std::hypot(target[0] - c.expected[0], target[1] - c.expected[1]);
    if (std::string(c.name) == "misled offset window") {
      EXPECT_GT(off, 10);
      continue;
    }
    ASSERT_EQ(found, 1);
    EXPECT_LE(off, c.exact ? 0 : 1) << target[0] << "," << target[1];
  }
}

// Neighbours projected at a long focal length (nearly flat) and placed at their true offset: the
// refined pairs carry that offset and spread over the four bands along the overlap; uncovered
// parts of the difference image give no pairs, nor does a band whose matches stand out.
TEST_F(PairMatching, ProjectedOverlapPairsSpreadAlongTheSeam) {
  struct Case {
    const char* name;
    bool stacked;
    int dx, dy;
    int blankRows;     // rows of the difference image marked uncovered from the top
    bool slidLastBand; // B's last band shows the picture 3 rows higher than the rest of B
    double offsetX;    // B's projected photo relative to A's, as the caller gives it
    int fewestPairs;
  };
  const Case cases[] = {
      {"side by side", false, 240, 14, 0, false, 240, 12},
      {"stacked", true, 9, 170, 0, false, 9, 12},
      {"first band uncovered", false, 240, 14, 80, false, 240, 4},
      {"last band slid", false, 240, 14, 0, true, 240, 4},
      {"all uncovered", false, 240, 14, 1000, false, 240, 0},
      {"no overlap", false, 240, 14, 0, false, 400, 0},
  };
  constexpr int kFocal = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KimImageRef a(Cut(300, 100, 0, 0, 0)), b(Cut(300 + c.dx, 100 + c.dy, 0, 0, 0));
    KimImageRef projectedA(ProjectImage(a.Get(), kFocal, 0, 0)), projectedB(ProjectImage(b.Get(), kFocal, 0, 0));
    KimImageRef diff(c.stacked ? MakeDiffImageV(projectedA.Get(), projectedB.Get(), c.dx, c.dy, 0, 0)
                               : MakeDiffImageH(projectedA.Get(), projectedB.Get(), c.dx, c.dy, 0, 0));
    ASSERT_TRUE(diff.Get());
    // After the difference image is made, so that only the displacements tell the band apart.
    // Bands of 66 rows from row 10: the last starts at 208.
    if (c.slidLastBand) {
      KimImageRef higher(Cut(300 + c.dx, 100 + c.dy - 3, 0, 0, 0));
      for (int y = 208; y < kHeight; ++y)
        std::copy_n(imageops_test::Row(higher.Get(), y), 3 * kWidth, imageops_test::Row(b.Get(), y));
    }
    for (int y = 0; y < std::min(c.blankRows, KIMHeight(diff.Get())); ++y)
      std::fill_n(imageops_test::Row(diff.Get(), y), 3 * KIMWidth(diff.Get()), BYTE{254});
    CPointMatcher matcher;
    matcher.SetImages(a.Get(), b.Get(), 1);
    matcher.SetParameters(50, 20, kFocal, 90.0);
    const int stored = matcher.MatchProjectedOverlap(c.offsetX, c.dy, c.dx, c.dy, 0, 0, 0, 0, diff.Get(), c.stacked);
    EXPECT_EQ(stored, matcher.pairCount);
    if (c.fewestPairs == 0) {
      EXPECT_EQ(stored, 0);
      continue;
    }
    EXPECT_GE(stored, c.fewestPairs);
    EXPECT_LE(stored, 12);
    int bands[4] = {};
    for (int i = 0; i < matcher.pairCount; ++i) {
      const MatchedPair& p = matcher.pairs[i];
      EXPECT_NEAR(p.xA - p.xB, c.dx, 0.5) << i;
      EXPECT_NEAR(p.yA - p.yB, c.dy, 0.5) << i;
      EXPECT_GE(p.yB, c.blankRows) << i;
      if (c.slidLastBand) EXPECT_LT(p.yB, 208) << i;
      // Bands of 66 (side by side) or 93 (stacked) pixels along the seam, from 10.
      const float along = c.stacked ? p.xB : p.yB;
      ++bands[std::clamp(static_cast<int>((along - 10) / (c.stacked ? 93 : 66)), 0, 3)];
    }
    if (c.blankRows == 0 && !c.slidLastBand)
      EXPECT_EQ(*std::max_element(bands, bands + 4) - *std::min_element(bands, bands + 4), 0);
  }
}

TEST_F(PairMatching, AnEvenPhotoYieldsNoPairs) {
  KimImageRef even(KIMCreateImage(kWidth, kHeight, 24));
  std::fill_n(KIMGetBits(even.Get()), KIMSizeImage(even.Get()), BYTE{120});
  CPointMatcher matcher;
  matcher.SetImages(even.Get(), even.Get(), 1);
  EXPECT_EQ(matcher.MatchHorizontalOverlap(50, 20, 4), 0);
  EXPECT_EQ(matcher.MatchVerticalOverlap(50, 20, 3), 0);
  EXPECT_EQ(matcher.MatchOverlapFast(0), 0);
  EXPECT_EQ(matcher.MatchThirds(50, 30), 0);
  EXPECT_EQ(matcher.MatchQuadrants(40), 0);
  EXPECT_EQ(matcher.pairCount, 0);
}

// The estimates on given pairs: the rotation's rules and too few pairs.
TEST(ShiftEstimate, RotationRulesAndTooFewPairs) {
  struct Case {
    const char* name;
    std::vector<MatchedPair> pairs;
    bool alignment;
    double largest;
    int answer;
    double degrees;
  };
  // B's points turned 4 degrees clockwise about B's centre (200, 150) and shifted by (10, 5).
  std::vector<MatchedPair> turned;
  for (const POINT p : {POINT{60, 50}, POINT{330, 70}, POINT{120, 260}, POINT{300, 240}}) {
    double x = p.x, y = p.y;
    RotateIntoA(&x, &y, 200, 150, 10, 5, 4);
    turned.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  const Case cases[] = {
      {"largest rotation 0 keeps a pure shift", turned, false, 0, 1, 0},
      {"turned pairs", turned, true, 0, 1, 4},
      {"turned pairs, shift and rotation", turned, false, 90, 1, 4},
      // A's points 29 pixels apart: no pair of pairs counts, whatever B's points say.
      {"close points", {{100, 100, 100, 100}, {129, 100, 128, 108}}, true, 0, 1, 0},
      // A's direction 1 degree, B's 359: the difference is 2.
      {"across up",
       {{100 + 100 * 0.017452406f, 100 - 100 * 0.9998477f, 100 - 100 * 0.017452406f, 100 - 100 * 0.9998477f},
        {100, 100, 100, 100}},
       true,
       0,
       1,
       2},
      {"one pair", {{5, 5, 1, 1}}, false, 90, 0, 0},
      {"one pair for the alignment", {{5, 5, 1, 1}}, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPointMatcher matcher;
    matcher.widthB = 400, matcher.heightB = 300;
    matcher.pairCount = static_cast<int>(c.pairs.size());
    std::copy(c.pairs.begin(), c.pairs.end(), matcher.pairs);
    matcher.rotation = -7;
    double sx = 0, sy = 0, degrees = -7;
    const int answer = c.alignment ? matcher.EstimateAlignment(&sx, &sy, &degrees, 0)
                                   : matcher.EstimateShiftAndRotation(&sx, &sy, &degrees, 0, c.largest);
    EXPECT_EQ(answer, c.answer);
    EXPECT_NEAR(degrees, c.answer ? c.degrees : -7, 1e-4);
    EXPECT_EQ(matcher.rotation, degrees);
    if (c.answer && c.degrees == 0)  // the pairs stay as they were
      for (size_t i = 0; i < c.pairs.size(); ++i) EXPECT_EQ(matcher.pairs[i].xB, c.pairs[i].xB);
    if (c.alignment && c.degrees == 4) {
      EXPECT_NEAR(sx, 10, 1e-3);
      EXPECT_NEAR(sy, 5, 1e-3);
    }
  }
  CPointMatcher matcher;
  matcher.pairCount = 1;
  matcher.pairs[0] = {5, 7, 1, 1};
  double sx = 0, sy = 0, degrees = 0;
  EXPECT_EQ(matcher.EstimateAlignment(&sx, &sy, &degrees, 1), 1);
  EXPECT_EQ(sx, 4);
  EXPECT_EQ(sy, 6);
}

}  // namespace
