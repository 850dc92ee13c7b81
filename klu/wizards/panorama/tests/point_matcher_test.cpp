// SPDX-License-Identifier: GPL-3.0-or-later
// The point matcher: its set-up and pair list, patch cutting at the edges, the brightness-offset
// patch search (also against OpenCV's squared-difference template matching on the same grey
// photo with the brightness difference taken out), the clamped search rectangle and both
// corner detectors.
#include "klu/wizards/panorama/point_matcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/panorama/tests/fine_detail.h"

namespace {

// A grey photo (blue = green = red, so the grey value is the sample) of value(x, y), clamped.
HIMAGE GreyPhoto(int w, int h, const std::function<int(int, int)>& value) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  for (int y = 0; y < h; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(h - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < w; ++x)
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<BYTE>(std::clamp(value(x, y), 0, 255));
  }
  return image;
}

TEST(PointMatcher, SetUpAndPairList) {
  CPointMatcher matcher;
  matcher.overlapPercent = 3, matcher.angleLimit = 1;
  matcher.Init();
  EXPECT_EQ(matcher.overlapPercent, 50);
  EXPECT_EQ(matcher.tolerancePercent, 20);
  EXPECT_EQ(matcher.angleLimit, 90.0);
  const float a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {7, 8, 9, 10, 11, 12};
  matcher.SetPointPairs(a, b, 3);
  KimImageRef photo(GreyPhoto(30, 20, FineDetail));
  matcher.SetImages(photo.Get(), photo.Get(), 0);
  EXPECT_EQ(matcher.widthB, 30);
  EXPECT_EQ(matcher.heightA, 20);
  float outA[24] = {}, outB[24] = {};
  EXPECT_EQ(matcher.GetPointPairs(outA, outB, 12), 3);  // kept without clearing
  EXPECT_EQ(outA[5], 6);
  EXPECT_EQ(outB[4], 11);
  EXPECT_EQ(matcher.GetPointPairs(nullptr, nullptr, 2), 2);
  matcher.SetImages(photo.Get(), photo.Get(), 1);
  EXPECT_EQ(matcher.GetPointPairs(outA, outB, 12), 0);
}

TEST(PointMatcher, PatchesNearTheEdgeAreBlank) {
  KimImageRef photo(GreyPhoto(40, 30, [](int x, int y) { return x + 3 * y; }));
  const CPointMatcher matcher;
  struct Case {
    int size;
    float x, y;
    bool data;
  };
  const Case cases[] = {
      {10, 4, 15, false},   {10, 5, 15, true}, {10, 34, 15, true}, {10, 35, 15, false}, {10, 20, 4.4f, false},
      {10, 20, 4.5f, true}, {8, 3, 15, false}, {8, 4, 15, true},   {8, 35, 15, true},   {8, 36, 15, false},
      {16, 7, 15, false},   {16, 8, 15, true}, {16, 31, 15, true}, {16, 32, 15, false},
  };
  for (const Case& c : cases) {
    BYTE buffer[50 * 50];
    std::fill(std::begin(buffer), std::end(buffer), 0);
    const int stride = c.size == 16 ? 50 : c.size;
    if (c.size == 10) matcher.GrabPatch10(photo.Get(), c.x, c.y, buffer);
    if (c.size == 8) matcher.GrabPatch8(photo.Get(), c.x, c.y, buffer);
    if (c.size == 16) matcher.GrabPatchN(photo.Get(), c.x, c.y, buffer, 16);
    const int left = static_cast<int>(c.x + 0.5f) - c.size / 2, top = static_cast<int>(c.y + 0.5f) - c.size / 2;
    const int expected = c.data ? left + 1 + 3 * (top + 2) : 255;
    EXPECT_EQ(buffer[2 * stride + 1], expected) << c.size << " at " << c.x << "," << c.y;
  }
}

// The brightness offset is the start of the fullest run of 25 differences, plus 13: identical
// patches (differences all 0) take the lowest run holding 0, s = -24, so the offset is -11 and
// the score 100 x 11; a photo 20 darker gives s = -4, offset 9, and again 1100.
TEST(PointMatcher, BrightnessOffsetOfTheBestPosition) {
  KimImageRef photo(GreyPhoto(80, 60, FineDetail));
  CPointMatcher matcher;
  matcher.GrabPatch10(photo.Get(), 40, 30, matcher.patches[0]);
  for (const int darker : {0, 20}) {
    KimImageRef searched(GreyPhoto(80, 60, [&](int x, int y) { return FineDetail(x, y) - darker; }));
    MatchResult result{};
    ASSERT_EQ(matcher.FindPatch10(searched.Get(), 0, 79, 0, 59, &result, 0), 1);
    EXPECT_EQ(result.x, 40);
    EXPECT_EQ(result.y, 30);
    EXPECT_EQ(result.offset, darker == 0 ? -11 : 9);
    EXPECT_EQ(result.score, 1100);
  }
}

TEST(PointMatcher, TheSearchRectangleIsClampedToThePatchMargins) {
  KimImageRef photo(GreyPhoto(80, 60, FineDetail));
  CPointMatcher matcher;
  matcher.GrabPatch10(photo.Get(), 16, 30, matcher.patches[0]);
  const float neighbours[4][2] = {{-10, 0}, {0, -10}, {10, 0}, {0, 10}};
  for (int k = 0; k < 4; ++k)
    matcher.GrabPatch10(photo.Get(), 16 + neighbours[k][0], 30 + neighbours[k][1], matcher.patches[k + 1]);
  MatchResult result{-1, -1, -1, -1};
  EXPECT_EQ(matcher.FindPatch10(photo.Get(), 5, 10, 0, 59, &result, 1), 0);  // x0 = 5 becomes 11
  EXPECT_EQ(result.score, -1);
  ASSERT_EQ(matcher.FindPatch10(photo.Get(), 5, 11, 0, 59, &result, 1), 1);
  EXPECT_EQ(result.x, 16);
  EXPECT_EQ(result.y, 30);
  // Without neighbours the margin is 1 and the far limit width - 12.
  EXPECT_EQ(matcher.FindPatch10(photo.Get(), 69, 79, 0, 59, &result, 0), 0);
  EXPECT_EQ(matcher.FindPatch10(photo.Get(), 68, 79, 0, 59, &result, 0), 1);
}

// The best position of a patch cut from a brighter copy, against OpenCV's squared differences
// of the same grey photo and the patch with the brightness difference removed.
TEST(PointMatcher, PatchSearchFindsOpenCvsBestPosition) {
  const int w = 120, h = 90;
  KimImageRef photo(GreyPhoto(w, h, FineDetail));
  cv::Mat grey(h, w, CV_8U);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) grey.at<uint8_t>(y, x) = static_cast<uint8_t>(std::clamp(FineDetail(x, y), 0, 255));
  CPointMatcher matcher;
  struct Case {
    int n;
    float x, y;
    int brighter;
  };
  const Case cases[] = {{10, 70, 40, 7}, {10, 93, 22, -15}, {8, 75, 61, 12}, {16, 80, 50, 9}, {24, 66, 31, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " at " << c.x << "," << c.y << " brighter " << c.brighter);
    KimImageRef brighter(GreyPhoto(w, h, [&](int x, int y) { return FineDetail(x, y) + c.brighter; }));
    BYTE buffer[50 * 50];
    MatchResult result{};
    if (c.n == 10) {
      matcher.GrabPatch10(brighter.Get(), c.x, c.y, matcher.patches[0]);
      ASSERT_EQ(matcher.FindPatch10(photo.Get(), 0, w, 0, h, &result, 0), 1);
    } else if (c.n == 8) {
      matcher.GrabPatch8(brighter.Get(), c.x, c.y, matcher.patch8);
      ASSERT_EQ(matcher.FindPatch8(photo.Get(), 0, w, 0, h, &result), 1);
    } else {
      matcher.GrabPatchN(brighter.Get(), c.x, c.y, buffer, c.n);
      ASSERT_EQ(matcher.FindPatchN(photo.Get(), 0, w, 0, h, buffer, c.n, &result), 1);
    }
    const int left = static_cast<int>(c.x) - c.n / 2, top = static_cast<int>(c.y) - c.n / 2;
    cv::Mat patch = grey(cv::Rect(left, top, c.n, c.n)).clone();
    cv::Mat scores;
    cv::matchTemplate(grey, patch, scores, cv::TM_SQDIFF);
    cv::Point best;
    cv::minMaxLoc(scores, nullptr, nullptr, &best, nullptr);
    EXPECT_EQ(result.x - c.n * 0.5f, best.x);
    EXPECT_EQ(result.y - c.n * 0.5f, best.y);
  }
}

TEST(PointMatcher, CornersAreSeparatedAndAbsentOnAnEvenPhoto) {
  const CPointMatcher matcher;
  KimImageRef even(GreyPhoto(60, 60, [](int, int) { return 90; }));
  CornerPoint corners[200];
  EXPECT_EQ(matcher.DetectCorners(even.Get(), 0, 0, -1, -1, 1.0f, corners, 200), 0);
  EXPECT_EQ(matcher.DetectSpreadCorners(even.Get(), 0, 0, -1, -1, corners, 200), 0);
  // A board of 12-pixel squares has a corner at every crossing.
  KimImageRef board(GreyPhoto(100, 80, [](int x, int y) { return ((x / 12 + y / 12) % 2) ? 220 : 30; }));
  const int kept = matcher.DetectCorners(board.Get(), 0, 0, -1, -1, 100.0f, corners, 200);
  ASSERT_GT(kept, 4);
  for (int i = 0; i < kept; ++i) {
    if (i > 0) EXPECT_GE(corners[i - 1].response, corners[i].response);
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(std::fabs(corners[i].x - corners[j].x) <= 15 && std::fabs(corners[i].y - corners[j].y) <= 15)
          << i << " and " << j;
    // Each lies on a crossing of the board.
    EXPECT_LE(std::abs(static_cast<int>(corners[i].x + 6) % 12 - 6), 2) << corners[i].x;
    EXPECT_LE(std::abs(static_cast<int>(corners[i].y + 6) % 12 - 6), 2) << corners[i].y;
  }
  // Fine detail gives a candidate in nearly every 8 x 8 cell; the chosen ones keep apart.
  KimImageRef detail(GreyPhoto(100, 80, FineDetail));
  const int spread = matcher.DetectSpreadCorners(detail.Get(), 0, 0, -1, -1, corners, 200);
  ASSERT_GT(spread, kept);
  for (int i = 0; i < spread; ++i)
    for (int j = 0; j < i; ++j)
      EXPECT_GT(std::fabs(corners[i].x - corners[j].x) + std::fabs(corners[i].y - corners[j].y), 10) << i << "," << j;
}

}  // namespace
