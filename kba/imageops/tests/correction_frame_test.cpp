// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "kba/imageops/adjust/work_image.h"
#include "kba/kim/image_object.h"
#include "kba/kim_levels.h"
#include "kba/runtime/last_error.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;

// Out-of-range colours land on the maximum in their largest channel and keep the luminance.
TEST(CorrectionFrame, FitsColoursIntoTheRangeAtTheirLuminance) {
  const CAIPWorkImage w;
  int r, g, b;
  w.FitToGamut(300, 100, 50, 150, r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 111);
  EXPECT_EQ(b, 75);
  EXPECT_NEAR(0.299 * r + 0.587 * g + 0.114 * b, 150, 0.6);
  w.FitToGamutHalfUp(-3.4, 20.5, 254.6, 40, r, g, b);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 21, 255}));
  w.FitToGamut(300, 300, 300, 200, r, g, b);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({255, 255, 255}));
  AIPFitToGamut16(70000, 70000, 80000, 60000, r, g, b);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({65535, 65535, 65535}));
  AIPFitToGamut16(20000, 70000, 1000, 50000, r, g, b);
  EXPECT_EQ(g, 65535);
  EXPECT_NEAR(0.299 * r + 0.587 * g + 0.114 * b, 50000, 5);
}

int Record(int done, int total, void* calls) {
  static_cast<std::vector<std::pair<int, int>>*>(calls)->emplace_back(done, total);
  return -7;
}

TEST(CorrectionFrame, PhaseProgressPassesTheCallersAnswer) {
  std::vector<std::pair<int, int>> calls;
  KimAIPProgressPhase phase{Record, &calls, 1, 2};
  EXPECT_EQ(KimAIPPhaseProgress(16, 64, &phase), -7);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{80, 128}}));
  EXPECT_EQ(KimAIPPhaseProgress(16, 64, nullptr), 0);
}

TEST(CorrectionFrame, ToneWeightsFollowTheChosenTones) {
  CAIPWorkImage w;
  struct Case {
    int highlights, shadows, level;
    double weight;
  };
  for (const Case& c : {Case{1, 1, 0, 0.5}, Case{1, 0, 0, 0}, Case{1, 0, 255, 127.0 * 127 * 0.5 / 16384},
                        Case{0, 1, 0, 0.5}, Case{0, 1, 200, 0}, Case{0, 0, 64, 64.0 * 64 * 0.5 / 16384}}) {
    w.SetToneWeights(50, c.highlights, c.shadows);
    EXPECT_DOUBLE_EQ(w.toneWeight[c.level], c.weight) << c.highlights << c.shadows << " " << c.level;
  }
}

// Only 24-bit images (and 48-bit ones where allowed) are bound.
TEST(CorrectionFrame, AttachesOnlyTheDepthsItTakes) {
  CAIPWorkImage w;
  for (const int bits : {1, 8, 16, 32, 48}) {
    const KimImageRef image(KIMCreateImage(4, 4, bits));
    EXPECT_EQ(w.Attach(image.Get(), 0), 0) << bits;
  }
  const KimImageRef deep(KIMCreateImage(4, 4, 48));
  EXPECT_EQ(w.Attach(deep.Get(), 1), 1);
  EXPECT_EQ(w.Attach(0, 1), 0);
}

// The grey image holds the rounded luminance that the histogram counts, and the points lie one
// bin inside the tails.
TEST(CorrectionFrame, HistogramGreyImageAndPoints) {
  if (!KbaSetLastError(0)) KbaErrorInit();  // the thread's error code needs the library's slot
  const KimImageRef picture(imageops_test::SmoothPicture(40, 30));
  CAIPWorkImage w;
  ASSERT_EQ(w.Attach(picture.Get(), 0), 1);
  ASSERT_EQ(w.BuildHistogram(1), 0);
  EXPECT_EQ(std::accumulate(w.histogram.get(), w.histogram.get() + 256, 0.0), 1200);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const BYTE* p = Row(picture.Get(), y) + 3 * x;
      const int luma = static_cast<int>(std::nearbyint(0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]));
      EXPECT_EQ(Row(w.greyImage, y)[x], luma);
    }
  }
  ASSERT_EQ(w.FindBlackWhite(1, 0), 0);
  // Under 5,000 pixels both targets round to 0: the first bins count, however empty.
  EXPECT_EQ(w.blackPoint, 1);
  EXPECT_EQ(w.whitePoint, 254);
  EXPECT_EQ(w.histogram, nullptr);

  // A flat image: the points lie closer than 16, are stored, and the answer is -1.
  const KimImageRef flat(KIMCreateImage(200, 100, 24));
  std::memset(KIMGetBits(flat.Get()), 128, KIMSizeImage(flat.Get()));
  CAIPWorkImage f;
  ASSERT_EQ(f.Attach(flat.Get(), 0), 1);
  f.histogramStart = 0;
  EXPECT_EQ(f.FindBlackWhite(0, 0), -1);
  EXPECT_EQ(KbaGetLastError(), -1);
  EXPECT_EQ(f.blackPoint, 129);
  EXPECT_EQ(f.whitePoint, 127);
  f.Free();
  EXPECT_EQ(KbaGetLastError(), 0);
}

// 8,000 pixels of a 48-bit image: a dark target of 0.8 is reached by the first bin that holds a
// pixel, and the bright target by the brightest one.
TEST(CorrectionFrame, SixteenBitPointsComeFromTheLuminanceHistogram) {
  const KimImageRef image(KIMCreateImage(100, 80, 48));
  for (int y = 0; y < 80; ++y) {
    auto* words = reinterpret_cast<uint16_t*>(Row(image.Get(), y));
    for (int x = 0; x < 300; ++x) words[x] = static_cast<uint16_t>(1000 + 50 * y + x / 3);
  }
  int black = -1, white = -1;
  KimAIPFindBlackWhite16(image.Get(), &black, &white);
  EXPECT_EQ(black, 1001);
  EXPECT_EQ(white, 1000 + 50 * 79 + 99 - 1);
  const KimImageRef colour(KIMCreateImage(4, 4, 24));
  EXPECT_EQ(KimAIPGetBlackAndWhite(image.Get(), &black, &white), 0);
  EXPECT_EQ(std::make_pair(black, white), std::make_pair(0, 255));
  EXPECT_EQ(KimAIPGetBlackAndWhite(colour.Get(), &black, nullptr), 1);
}

}  // namespace
