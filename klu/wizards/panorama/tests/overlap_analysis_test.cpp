// SPDX-License-Identifier: GPL-3.0-or-later
// Overlap analysis of two photos: the difference image and its statistics, colour and brightness
// differences, the cut line's end points, the cut line itself, the smoothing of a path, the
// patch test, the seam score and the offset votes.
#include "klu/wizards/panorama/overlap_analysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/panorama/offset_votes.h"
#include "klu/wizards/panorama/seam_search.h"

namespace {

BYTE* Px(HIMAGE image, int x, int y) {
  return KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + 3 * x;
}

// A 24-bit picture whose pixel (x, y) is (blue, green, red) = colour(x, y), or the marker where
// colour answers a negative blue.
HIMAGE Picture(int w, int h, const std::function<std::array<int, 3>(int, int)>& colour) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::array<int, 3> c = colour(x, y);
      for (int k = 0; k < 3; ++k) Px(image, x, y)[k] = static_cast<BYTE>(c[0] < 0 ? 254 : c[k]);
    }
  }
  return image;
}

std::array<int, 3> Noise(int x, int y) {
  const unsigned v = (x * 7919u + y * 104729u) * 2654435761u;
  return {static_cast<int>(v >> 24) % 200, static_cast<int>(v >> 16) % 200, static_cast<int>(v >> 8) % 200};
}

bool IsMarker(const BYTE* p) { return p[0] == 254 && p[1] == 254 && p[2] == 254; }

TEST(OverlapAnalysis, IdenticalPhotosGiveABlackDifferenceAndACutLineDownTheMiddle) {
  KimImageRef a(Picture(60, 50, Noise)), b(Picture(60, 50, Noise));
  KimImageRef diff(MakeDiffImageH(a.Get(), b.Get(), 0, 0, 0, 0));
  ASSERT_TRUE(diff.Get());
  int mean = -1, max = -1;
  GetDiffImageStats(diff.Get(), &mean, &max);
  EXPECT_EQ(mean, 0);
  EXPECT_EQ(max, 0);
  POINT start, end, first, last;
  int ow = 0, oh = 0, span = -1, aRow = -1, bRow = -1;
  ASSERT_EQ(FindSeamEndsH(a.Get(), b.Get(), 0, 0, &start, &end, &first, &last, &ow, &oh, &span, &aRow, &bRow), 1);
  EXPECT_EQ(ow, 60);
  EXPECT_EQ(oh, 50);
  // Every row is covered to the right edge: the line runs down the middle.
  EXPECT_EQ(start.x, 30);
  EXPECT_EQ(start.y, 0);
  EXPECT_EQ(end.x, 30);
  EXPECT_EQ(end.y, 49);
  EXPECT_EQ(span, 0);
  std::vector<POINT> path(oh);
  ASSERT_EQ(FindSeamH(diff.Get(), &start, &end, path.data()), oh);
  for (int i = 0; i < oh; ++i) {
    EXPECT_NEAR(path[i].x, 30, 2) << "row " << i;
    EXPECT_EQ(path[i].y, i);
  }
}

// b covers a band of the overlap; the cut line's ends follow the band's middle, measured on the
// rows (columns) 1/20 of the overlap either side of its middle, and the cut line keeps to the band.
TEST(OverlapAnalysis, TheCutLineFollowsTheCoveredBand) {
  for (const bool stacked : {false, true}) {
    SCOPED_TRACE(stacked ? "stacked" : "side by side");
    // The band: positions 10 + line/4 to 29 + line/4 across the seam direction.
    const auto band = [&](int x, int y) {
      const int across = stacked ? y : x, along = stacked ? x : y;
      const int from = 10 + along / 4;
      return across >= from && across < from + 20 ? Noise(x, y) : std::array<int, 3>{-1, 0, 0};
    };
    KimImageRef a(Picture(80, 80, Noise)), b(Picture(80, 80, band));
    POINT start, end, first, last;
    int ow = 0, oh = 0, span = 0, aFirst = -1, bFirst = -1;
    const auto ends = stacked ? FindSeamEndsV : FindSeamEndsH;
    ASSERT_EQ(ends(a.Get(), b.Get(), 0, 0, &start, &end, &first, &last, &ow, &oh, &span, &aFirst, &bFirst), 1);
    EXPECT_EQ(span, 20);
    // Lines 36 and 44: middles 10 + 9 + 10 = 29 and 10 + 11 + 10 = 31, a slope of 1/4.
    const POINT expectStart = stacked ? POINT{0, 20} : POINT{20, 0};
    const POINT expectEnd = stacked ? POINT{79, 40} : POINT{40, 79};
    EXPECT_EQ(start.x, expectStart.x);
    EXPECT_EQ(start.y, expectStart.y);
    EXPECT_EQ(end.x, expectEnd.x);
    EXPECT_EQ(end.y, expectEnd.y);
    KimImageRef diff((stacked ? MakeDiffImageV : MakeDiffImageH)(a.Get(), b.Get(), 0, 0, 0, 0));
    std::vector<POINT> path(80);
    ASSERT_EQ((stacked ? FindSeamV : FindSeamH)(diff.Get(), &start, &end, path.data()), 80);
    for (int i = 0; i < 80; ++i) {
      const int across = stacked ? path[i].y : path[i].x;
      EXPECT_GE(across, 10 + i / 4) << i;
      EXPECT_LT(across, 30 + i / 4) << i;
    }
  }
}

TEST(OverlapAnalysis, PhotosWithoutCommonPixelsGiveNoCutLine) {
  KimImageRef a(Picture(40, 30, Noise));
  KimImageRef empty(Picture(40, 30, [](int, int) { return std::array<int, 3>{-1, 0, 0}; }));
  KimImageRef diff(MakeDiffImageH(a.Get(), empty.Get(), 5, 0, 0, 0));
  ASSERT_TRUE(diff.Get());
  EXPECT_EQ(KIMWidth(diff.Get()), 35);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 35; ++x) ASSERT_TRUE(IsMarker(Px(diff.Get(), x, y))) << x << "," << y;
  POINT s, e, f, l;
  int ow, oh, span, ar, br;
  EXPECT_EQ(FindSeamEndsH(a.Get(), empty.Get(), 5, 0, &s, &e, &f, &l, &ow, &oh, &span, &ar, &br), 0);
  EXPECT_EQ(MakeDiffImageH(a.Get(), empty.Get(), 40, 0, 0, 0), 0u);  // no overlap at all
}

// Pair geometry with a vertical offset, the brightness shift taken out of the difference, and
// the colour differences over the whole overlap and in a window.
TEST(OverlapAnalysis, BrightnessAndColourDifferences) {
  KimImageRef a(Picture(50, 40, [](int x, int) { return std::array<int, 3>{100, 120, 140 + x}; }));
  KimImageRef b(Picture(30, 40, [](int x, int) { return std::array<int, 3>{110, 130, 150 + x}; }));
  // b at (30, -10): overlap 20 columns and 30 rows, a's rows 0..29 and b's rows 10..39.
  int red, green, blue, luma;
  GetMeanColorDiffH(a.Get(), b.Get(), 30, -10, 0, 0, 0, &red, &green, &blue, &luma);
  EXPECT_EQ(red, 150 + 0 - (140 + 30));  // b's column j against a's column 30 + j
  EXPECT_EQ(green, 10);
  EXPECT_EQ(blue, 10);
  EXPECT_EQ(GetLumaShiftH(a.Get(), b.Get(), 30, -10), luma);
  KimImageRef diff(MakeDiffImageH(a.Get(), b.Get(), 30, -10, 0, 0));
  ASSERT_EQ(KIMWidth(diff.Get()), 20);
  ASSERT_EQ(KIMHeight(diff.Get()), 30);
  // Rebuilt into the same image with the luma shift: the residual is what the shift leaves.
  ASSERT_EQ(MakeDiffImageH(a.Get(), b.Get(), 30, -10, diff.Get(), luma), diff.Get());
  int mean, max;
  GetDiffImageStats(diff.Get(), &mean, &max);
  EXPECT_LE(max, 1);
  KimImageRef wrongSize(KIMCreateImage(5, 5, 24));
  EXPECT_EQ(MakeDiffImageH(a.Get(), b.Get(), 30, -10, wrongSize.Get(), 0), 0u);
  // A window of 30 around column 0 of row 3 reaches columns 0..15; samples are clamped first.
  ASSERT_EQ(GetLocalColorShiftH(a.Get(), b.Get(), 30, -10, 0, 3, 30, 0, 120, &red, &green, &blue), 1);
  EXPECT_EQ(blue, 230 - 100);
  EXPECT_EQ(green, 250 - 120);
  EXPECT_EQ(red, 78);  // 255 against the mean 177.5 of 170..185: 77.5, rounded away from zero
  EXPECT_EQ(GetLocalColorShiftH(a.Get(), b.Get(), 30, -10, 0, 30, 30, 0, 0, &red, &green, &blue), 0);
  EXPECT_EQ(GetLumaShiftV(a.Get(), b.Get(), 0, 0), 0);  // stacked pairs need b below a's top
}

TEST(OverlapAnalysis, SmoothingAveragesASymmetricWindow) {
  std::vector<POINT> path(40);
  for (int i = 0; i < 40; ++i) path[i] = {i * i, 3 * i};
  const std::vector<POINT> original = path;
  SmoothPath(path.data(), 40, 16);
  const auto mean = [&](int from, int to) {
    double sum = 0;
    for (int i = from; i <= to; ++i) sum += original[i].x;
    return static_cast<int>(std::lround(sum / (to - from + 1)));
  };
  EXPECT_EQ(path[5].x, mean(0, 10));
  EXPECT_EQ(path[20].x, mean(4, 36));
  EXPECT_EQ(path[38].x, mean(37, 39));
  EXPECT_EQ(path[0].x, 0);
  EXPECT_EQ(path[39].x, 39 * 39);
  EXPECT_EQ(path[20].y, 60);
  SmoothPath(path.data(), 40, 0);
  EXPECT_EQ(path[5].x, mean(0, 10));
}

// A difference of exactly 254 reads as uncovered in every later test.
TEST(OverlapAnalysis, PatchTestAndSeamScore) {
  const auto grey = [](int value) { return [value](int, int) { return std::array<int, 3>{value, value, value}; }; };
  KimImageRef clean(Picture(40, 40, grey(5)));
  EXPECT_EQ(IsPatchClear(clean.Get(), 20, 20, 10, 2, 20, 20), 1);
  EXPECT_EQ(IsPatchClear(clean.Get(), 6, 20, 10, 2, 20, 20), 0);   // too near the left edge
  EXPECT_EQ(IsPatchClear(clean.Get(), 33, 20, 10, 2, 20, 20), 0);  // too near the right edge
  KimImageRef busy(Picture(40, 40, grey(15)));
  EXPECT_EQ(IsPatchClear(busy.Get(), 20, 20, 10, 2, 20, 20), 0);  // 15 reaches (20 + 10) / 2
  Px(clean.Get(), 14, 20)[1] = 254;                               // on the cross, seven columns left of the point
  EXPECT_EQ(IsPatchClear(clean.Get(), 20, 20, 10, 2, 20, 20), 0);
  KimImageRef row(Picture(10, 1, [](int x, int) {
    const int v[10] = {254, 60, 30, 10, 254, 21, 51, 0, 0, 99};
    return std::array<int, 3>{v[x], v[x], v[x]};
  }));
  EXPECT_EQ(GetSeamPointCost(row.Get(), 4, 0, 0), 2 + 3 + 2 + 2 + 3);
  EXPECT_EQ(GetSeamPointCost(row.Get(), 4, 0, 99), 2 + 3 + 2 + 2 + 3);
  int mean = 0, max = 0;
  GetDiffImageStats(row.Get(), &mean, &max);
  EXPECT_EQ(max, 99);
  EXPECT_EQ(mean, (60 + 30 + 10 + 21 + 51 + 99) / 8);
}

TEST(OverlapAnalysis, OffsetVotesClusterCandidates) {
  sOffsetVotes votes{};
  votes.best = -1, votes.toleranceX = 8, votes.toleranceY = 8, votes.votesNeeded = 3;
  struct Step {
    float x, y;
    int b, answer;
  };
  const Step steps[] = {
      {10, 10, 0, 0},  {50, 50, 0, 0}, {52, 49, 5, 0}, {51, 50, 3, 1},  // the third vote of the second cluster
      {12, 11, 40, 0},                                                  // b too far: a cluster of its own
      {11, 9, 2, 0},   {9, 10, 1, 0},  // three votes as well, but the cluster first to reach them stays best
  };
  for (const Step& s : steps) {
    float x = s.x, y = s.y;
    EXPECT_EQ(VoteForOffset(&votes, &x, &y, 7, s.b), s.answer) << s.x << "," << s.y;
  }
  EXPECT_EQ(votes.count, 3);
  EXPECT_EQ(votes.best, 1);
  EXPECT_EQ(votes.votes[0], 3);
  EXPECT_FLOAT_EQ(votes.x[1], (((50 + 52) / 2.0f) + 51) / 2);
}

}  // namespace
