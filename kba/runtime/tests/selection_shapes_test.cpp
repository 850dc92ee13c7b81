// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "kba/compositing.h"
#include "kba/runtime/tests/alpha_compositing_test_support.h"

namespace {

using compositing_test::TestImage;

// The upward gradient of the mask for a row counted from the top.
int UpwardValue(const TestImage& image, int y) {
  // Rows are stored bottom-up, so in an image 30 high the top row 0 is memory row 29.
  const int memory_row = image.Height() - 1 - y;
  // For height 30 and y = 15 the memory row is 14, and 128 * 14 / 30 = 59 in integers, plus 32
  // gives 91. Values fall from 155 at the top row to 32 at the bottom.
  return 128 * memory_row / image.Height() + 32;
}

TEST(SelectorMaskTest, FrameIsOpaqueAndTheInsideAGradient) {
  TestImage mask(40, 30, 8);
  KbaDrawSelectorMask(mask.get(), 1);
  // The corner lies outside the rounded frame and stays black, while the middle of the same row is
  // frame.
  EXPECT_EQ(*mask.At(0, 0), 0);
  EXPECT_EQ(*mask.At(20, 0), 255);
  EXPECT_EQ(*mask.At(1, 15), 255);
  EXPECT_EQ(*mask.At(39, 15), 255);
  for (const int y : {3, 15, 26}) EXPECT_EQ(*mask.At(20, y), UpwardValue(mask, y)) << y;
  // The palette is the grey ramp.
  const RGBQUAD* palette = reinterpret_cast<const RGBQUAD*>(
      reinterpret_cast<const BYTE*>(KIMGetBitmapInfoHeader(mask.get())) + KIMGetBitmapInfoHeader(mask.get())->biSize);
  // One entry stands for the ramp; 91 is also the value the gradient has in row 15.
  EXPECT_EQ(palette[91].rgbRed, 91);
  EXPECT_EQ(palette[91].rgbBlue, 91);
}

TEST(SelectorMaskTest, ScaleWidensTheFrameAndNegativeCountsAsOne) {
  TestImage scaled(40, 30, 8);
  KbaDrawSelectorMask(scaled.get(), 3);
  // Rows 5 and 6 pin the inner edge of the frame at scale 3; at scale 1 row 3 already belongs to
  // the gradient.
  EXPECT_EQ(*scaled.At(20, 5), 255);
  EXPECT_EQ(*scaled.At(20, 6), UpwardValue(scaled, 6));
  TestImage negative(40, 30, 8);
  TestImage one(40, 30, 8);
  KbaDrawSelectorMask(negative.get(), -2);
  KbaDrawSelectorMask(one.get(), 1);
  EXPECT_EQ(negative.Bytes(), one.Bytes());
}

TEST(SelectorColourTest, ColourFrameWhiteBandColourInside) {
  TestImage image(40, 30, 24);
  KbaDrawSelectorColour(image.get(), 1, RGB(10, 20, 30));
  const std::vector<int> white{255, 255, 255};
  // Bgr lists blue first, so RGB(10, 20, 30) reads back as 30, 20, 10.
  const std::vector<int> color{30, 20, 10};
  EXPECT_EQ(image.Bgr(0, 0), white);
  EXPECT_EQ(image.Bgr(20, 0), color);
  EXPECT_EQ(image.Bgr(20, 1), white);
  EXPECT_EQ(image.Bgr(20, 2), color);
  EXPECT_EQ(image.Bgr(20, 15), color);
  EXPECT_EQ(image.Bgr(39, 15), color);
}

TEST(SelectorShapeTest, AlphaShapeIsSmoothAfterReduction) {
  TestImage image(20, 16, 8);
  Kba::GenerateGradientSlelectorToImageAlpha(image.get());
  EXPECT_EQ(*image.At(10, 8), 255);
  EXPECT_EQ(*image.At(10, 0), 255);
  EXPECT_TRUE(compositing_test::HasPartialValueInTopRow(image, 6));
  // The corner pixel is mostly background (grey level 1), partly the outline.
  EXPECT_GT(*image.At(0, 0), 1);
  EXPECT_LT(*image.At(0, 0), 128);
}

TEST(SelectorShapeTest, ShapesOnBlackAndOnWhite) {
  TestImage on_black(24, 20, 8);
  TestImage on_white(24, 20, 8);
  Kba::GenerateGradientSlelectorToImage(on_black.get());
  Kba::GenerateGradientSlelectorToImageForAlphaBlending(on_white.get());
  EXPECT_EQ(*on_black.At(0, 0), 0);
  EXPECT_EQ(*on_white.At(0, 0), 255);
  // The outer frame is white in both; inside the gradient runs downward in memory order.
  EXPECT_EQ(*on_black.At(12, 0), 255);
  EXPECT_EQ(*on_white.At(12, 0), 255);
  // The image gets brighter towards the bottom, the reverse of the selector mask, whose values
  // grow with the memory row.
  EXPECT_LT(*on_black.At(12, 4), *on_black.At(12, 16));
  // Equal values in the middle show that the background colour does not reach the inside of the
  // shape.
  EXPECT_EQ(*on_black.At(12, 10), *on_white.At(12, 10));
}

TEST(SelectorShapeTest, ImagesWithoutPixelsAreLeftAlone) {
  // The calls with a null image have nothing to compare; the test passes them by returning.
  Kba::GenerateGradientSlelectorToImage(0);
  KbaDrawSelectorMask(0, 1);
  KbaDrawSelectorColour(0, 1, 0);
  TestImage deep(10, 10, 24);
  // A 24-bit image does have pixels, but the alpha shape must not draw on this depth. The known
  // fill makes a single changed byte show.
  deep.Fill(9);
  const std::vector<BYTE> before = deep.Bytes();
  Kba::GenerateGradientSlelectorToImageAlpha(deep.get());
  EXPECT_EQ(deep.Bytes(), before);
}

}  // namespace
