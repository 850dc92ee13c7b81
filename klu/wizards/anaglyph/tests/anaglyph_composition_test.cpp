// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph from two views: the colour methods pixel by pixel, the placement of shifted
// views on one canvas, the progress steps, the crop rectangle of a turned view and the cut to
// the area both views cover; and the colour method against ImageMagick's stereo composition.
#include "klu/wizards/anaglyph/anaglyph_composition.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/wizards/anaglyph/stereo_pair.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::PixelAt;
using imageops_test::Sample;
using Rgb = std::array<int, 3>;

HIMAGE Filled(int width, int height, Rgb colour) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = PixelAt(image, x, y);
      p[0] = static_cast<BYTE>(colour[2]), p[1] = static_cast<BYTE>(colour[1]), p[2] = static_cast<BYTE>(colour[0]);
    }
  return image;
}

Rgb At(HIMAGE image, int x, int y) { return {Sample(image, x, y, 0), Sample(image, x, y, 1), Sample(image, x, y, 2)}; }

struct MethodCase {
  int type, percent;
  Rgb left, right, expected;
};

TEST(AnaglyphComposition, EachColourMethodFillsRedFromTheLeftAndGreenAndBlueFromTheRight) {
  const MethodCase cases[] = {
      {kAnaglyphGrey, 65, {255, 255, 255}, {0, 0, 0}, {255, 0, 0}},
      {kAnaglyphGrey, 65, {0, 0, 0}, {100, 150, 200}, {0, 140, 140}},  // (9798*100+19234*150+3736*200)>>15
      {kAnaglyphColour, 65, {10, 20, 30}, {40, 50, 60}, {10, 50, 60}},
      {kAnaglyphHalfColour, 65, {100, 150, 200}, {40, 50, 60}, {140, 50, 60}},
      {kAnaglyphOptimised, 100, {77, 200, 200}, {1, 2, 3}, {77, 2, 3}},
      // Weights 21299, 9557 and 1911 at 65 %; 9830, 19115 and 3823 at 30 %.
      {kAnaglyphOptimised, 65, {255, 0, 0}, {0, 0, 0}, {165, 0, 0}},
      {kAnaglyphOptimised, 65, {0, 255, 0}, {0, 0, 0}, {74, 0, 0}},
      {kAnaglyphOptimised, 65, {0, 0, 255}, {0, 0, 0}, {14, 0, 0}},
      {kAnaglyphOptimised, 30, {255, 0, 0}, {0, 0, 0}, {76, 0, 0}},
      {kAnaglyphOptimised, 30, {0, 255, 0}, {0, 0, 0}, {148, 0, 0}},
      {kAnaglyphOptimised, 30, {0, 0, 255}, {0, 0, 0}, {29, 0, 0}},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " at " + std::to_string(c.percent));
    const HIMAGE left = Filled(4, 3, c.left), right = Filled(4, 3, c.right);
    const HIMAGE anaglyph = ComposeAnaglyph(c.type, left, right, 0, 0, c.percent, nullptr, nullptr);
    ASSERT_NE(anaglyph, 0u);
    EXPECT_EQ(At(anaglyph, 3, 2), c.expected);
    KIMDeleteImage(anaglyph), KIMDeleteImage(left), KIMDeleteImage(right);
  }
}

TEST(AnaglyphComposition, IdenticalViewsGiveThePictureBackAndTheCropKeepsItWhole) {
  const HIMAGE view = imageops_test::RandomPicture(100, 100, 24, 7);
  HIMAGE anaglyph = ComposeAnaglyph(kAnaglyphColour, view, view, 0, 0, 65, nullptr, nullptr);
  ASSERT_NE(anaglyph, 0u);
  EXPECT_EQ(imageops_test::PixelBytes(anaglyph), imageops_test::PixelBytes(view));
  // Nothing to cut away: a crop of the whole canvas.
  const HIMAGE cropped = CropToCommonArea(anaglyph, 100, 100, 100, 100, 0, 0, 0.0f);
  ASSERT_NE(cropped, 0u);
  EXPECT_EQ(KIMWidth(cropped), 100);
  EXPECT_EQ(KIMHeight(cropped), 100);
  KIMDeleteImage(cropped), KIMDeleteImage(view);
}

void CountStep(void* steps, int position) {
  EXPECT_EQ(position, -1);
  ++*static_cast<int*>(steps);
}

TEST(AnaglyphComposition, ShiftedViewsLieApartOnTheCanvasEachPassReportingTenSteps) {
  const HIMAGE white = Filled(100, 100, {255, 255, 255});
  int steps = 0;
  const HIMAGE anaglyph = ComposeAnaglyph(kAnaglyphColour, white, white, 10, -5, 65, CountStep, &steps);
  ASSERT_NE(anaglyph, 0u);
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(KIMWidth(anaglyph), 110);
  EXPECT_EQ(KIMHeight(anaglyph), 105);
  const Rgb red{255, 0, 0}, cyan{0, 255, 255}, black{0, 0, 0}, both{255, 255, 255};
  EXPECT_EQ(At(anaglyph, 5, 50), red);      // only the left view, at (0, 5)
  EXPECT_EQ(At(anaglyph, 50, 102), red);
  EXPECT_EQ(At(anaglyph, 50, 2), cyan);     // only the right view, at (10, 0)
  EXPECT_EQ(At(anaglyph, 105, 50), cyan);
  EXPECT_EQ(At(anaglyph, 5, 2), black);     // neither
  EXPECT_EQ(At(anaglyph, 105, 102), black);
  EXPECT_EQ(At(anaglyph, 50, 50), both);

  // The common area is where both lie: x 10 to 99, y 5 to 99.
  const HIMAGE cropped = CropToCommonArea(anaglyph, 100, 100, 100, 100, 10, -5, 0.0f);
  ASSERT_NE(cropped, 0u);
  EXPECT_EQ(KIMWidth(cropped), 90);
  EXPECT_EQ(KIMHeight(cropped), 95);
  EXPECT_EQ(At(cropped, 0, 0), both);
  EXPECT_EQ(At(cropped, 89, 94), both);
  KIMDeleteImage(cropped), KIMDeleteImage(white);
}

TEST(AnaglyphComposition, ViewsPushedApartHaveNoCommonAreaAndStayUncut) {
  const HIMAGE white = Filled(50, 40, {255, 255, 255});
  const HIMAGE anaglyph = ComposeAnaglyph(kAnaglyphColour, white, white, 60, 0, 65, nullptr, nullptr);
  ASSERT_NE(anaglyph, 0u);
  EXPECT_EQ(CropToCommonArea(anaglyph, 50, 40, 50, 40, 60, 0, 0.0f), 0u);
  EXPECT_EQ(KIMWidth(anaglyph), 110);  // still the caller's
  KIMDeleteImage(anaglyph), KIMDeleteImage(white);
}

struct CropCase {
  double angle;
  int width, height;
  RECT expected;
};

TEST(AnaglyphComposition, TheCropRectangleOfATurnedView) {
  const CropCase cases[] = {
      {0, 300, 400, {0, 0, 300, 400}},     {0, 400, 300, {0, 0, 400, 300}},
      {5, 400, 300, {42, 30, 382, 302}},   {-5, 400, 300, {382, 30, 42, 302}},  // left and right exchanged
      {10, 400, 300, {78, 55, 367, 309}},  {45, 400, 300, {141, 141, 353, 353}},
  };
  for (const CropCase& c : cases) {
    SCOPED_TRACE(c.angle);
    const RECT r = GetRotatedCropRect(c.angle, c.width, c.height);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

TEST(AnaglyphComposition, ACutOfATurnedRightViewSortsTheRectangle) {
  // A right view of 400 x 300 turned by -5 degrees lies on a larger canvas; the cut keeps the
  // sorted rectangle 42..382 x 30..302 of it, inside the left view that covers everything.
  const HIMAGE canvas = Filled(500, 400, {255, 255, 255});
  const HIMAGE cropped = CropToCommonArea(canvas, 500, 400, 400, 300, 0, 0, -5.0f);
  ASSERT_NE(cropped, 0u);
  EXPECT_EQ(KIMWidth(cropped), 340);
  EXPECT_EQ(KIMHeight(cropped), 272);
  KIMDeleteImage(cropped);
}

TEST(AnaglyphComposition, TheColourMethodAgreesWithImageMagicksStereoComposition) {
  const fs::path dir = kelvo::test::MakeTempDir("anaglyph");
  const HIMAGE left = imageops_test::RandomPicture(64, 48, 24, 1);
  const HIMAGE right = imageops_test::RandomPicture(64, 48, 24, 2);
  imageops_test::WritePicture(left, dir / "left.ppm");
  imageops_test::WritePicture(right, dir / "right.ppm");
  // ImageMagick takes green and blue from the image it lays over the base and red from the base.
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/composite", {"-stereo", "+0+0", (dir / "right.ppm").string(), (dir / "left.ppm").string(),
                             (dir / "peer.ppm").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const HIMAGE peer = imageops_test::ReadPicture(dir / "peer.ppm");
  const HIMAGE ours = ComposeAnaglyph(kAnaglyphColour, left, right, 0, 0, 65, nullptr, nullptr);
  ASSERT_NE(peer, 0u);
  ASSERT_NE(ours, 0u);
  EXPECT_EQ(imageops_test::PixelBytes(ours), imageops_test::PixelBytes(peer));
  KIMDeleteImage(ours), KIMDeleteImage(peer), KIMDeleteImage(left), KIMDeleteImage(right);
}

}  // namespace
