// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kba/compositing.h"
#include "kba/runtime/tests/alpha_compositing_test_support.h"

namespace {

using compositing_test::Pattern;
using compositing_test::TestImage;

std::vector<int> Grey(int value) { return {value, value, value}; }

TEST(GreyGlowTest, DarkensBandsWithRoundedCorners) {
  TestImage image(30, 30, 24);
  image.Fill(200);
  EXPECT_EQ(Kba::InplaceGlowEffectGrayA10(image.get(), 0, 0, 30, 30), 1);
  const struct {
    int x, y, value;
  } cases[] = {
      {0, 0, 200},                  // the outermost corner keeps its colour
      {15, 0, 200 * 249 / 255},     // edge pixel on the border
      {0, 15, 200 * 249 / 255},
      {15, 29, 200 * 249 / 255},
      {15, 9, 200 * 195 / 255},     // nine pixels in
      {15, 15, 200 * 189 / 255},    // interior
      {9, 9, 200 * 195 / 255},      // innermost corner pixel: distance 0
      {5, 0, 200 * 249 / 255},      // corner pixel at distance floor(sqrt(4^2 + 9^2)) = 9
      {2, 1, 200},                  // distance floor(sqrt(7^2 + 8^2)) = 10 keeps its colour
  };
  for (const auto& c : cases) EXPECT_EQ(image.Bgr(c.x, c.y), Grey(c.value)) << c.x << ", " << c.y;
}

TEST(GreyGlowTest, ChangesOnlyPixelsOfTheRectangleInsideTheImage) {
  TestImage image(30, 30, 24);
  image.Fill(200);
  EXPECT_EQ(Kba::InplaceGlowEffectGrayA10(image.get(), -5, -5, 20, 20), 1);
  // Pixel (0, 0) lies five pixels into both bands: distance floor(sqrt(4^2 + 4^2)) = 5.
  EXPECT_EQ(image.Bgr(0, 0), Grey(200 * (255 - 6 * 5) / 255));
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(image.Bgr(15, i), Grey(200));
    EXPECT_EQ(image.Bgr(i, 15), Grey(200));
  }
  // Edges far outside the image leave every pixel of it in the interior.
  TestImage inside(10, 10, 24);
  inside.Fill(200);
  EXPECT_EQ(Kba::InplaceGlowEffectGrayA10(inside.get(), -2000000000, -2000000000, INT32_MAX, INT32_MAX), 1);
  EXPECT_EQ(inside.Bgr(0, 0), Grey(200 * 189 / 255));
  EXPECT_EQ(inside.Bgr(9, 9), Grey(200 * 189 / 255));
}

TEST(GreyGlowTest, NarrowRectangleIsAllCorner) {
  TestImage image(20, 3, 24);
  image.Fill(200);
  Kba::InplaceGlowEffectGrayA10(image.get(), 0, 0, 20, 3);
  // Column 10 is nine pixels from the right edge and row 1 one from the top and bottom:
  // distance floor(sqrt(0^2 + 8^2)) = 8.
  EXPECT_EQ(image.Bgr(10, 1), Grey(200 * (255 - 6 * 2) / 255));
  EXPECT_EQ(image.Bgr(10, 0), Grey(200 * (255 - 6 * 1) / 255));
}

TEST(GreyGlowTest, RefusesBadArguments) {
  TestImage image(10, 10, 24);
  TestImage grey(10, 10, 8);
  EXPECT_EQ(Kba::InplaceGlowEffectGrayA10(0, 0, 0, 10, 10), 0);
  EXPECT_EQ(Kba::InplaceGlowEffectGrayA10(grey.get(), 0, 0, 10, 10), 0);
  EXPECT_EQ(Kba::InplaceGlowEffectGrayA10(image.get(), 0, 0, 0, 10), 0);
  EXPECT_EQ(Kba::InplaceGlowEffectGrayA10(image.get(), 0, 0, 10, -1), 0);
}

TEST(ColourGlowTest, ColourIsStrongestAtTheEdgeAndFadesInwards) {
  TestImage image(20, 20, 24);
  image.Fill(100);
  // Start weight 0, end weight 255, band 4: step 63.
  EXPECT_EQ(Kba::InplaceGlowEffect(image.get(), 0, 0, 20, 20, 4, RGB(250, 0, 10), 0.0f, 1.0f), 1);
  const auto blended = [](int a) {
    return std::vector<int>{(a * 100 + (255 - a) * 10) / 255, (a * 100) / 255, (a * 100 + (255 - a) * 250) / 255};
  };
  EXPECT_EQ(image.Bgr(10, 0), blended(63));
  EXPECT_EQ(image.Bgr(10, 1), blended(126));
  EXPECT_EQ(image.Bgr(10, 3), blended(252));
  EXPECT_EQ(image.Bgr(10, 10), Grey(100));  // interior weight 315 is clamped to 255
  // Outermost corner: distance floor(sqrt(3^2 + 3^2)) = 4, so max(4 - 4, 0) steps.
  EXPECT_EQ(image.Bgr(0, 0), blended(0));
  EXPECT_EQ(image.Bgr(3, 3), blended(4 * 63));
}

TEST(ColourGlowTest, FullTransparencyStillStepsAndKeepsTheImage) {
  TestImage image(12, 12, 24);
  image.FillBytes(Pattern);
  const std::vector<BYTE> before = image.Bytes();
  EXPECT_EQ(Kba::InplaceGlowEffect(image.get(), 0, 0, 12, 12, 4, RGB(255, 0, 0), 1.0f, 1.0f), 1);
  EXPECT_EQ(image.Bytes(), before);
}

TEST(ColourGlowTest, BandIsAtMostTenAndAtLeastOne) {
  TestImage wide(40, 40, 24);
  TestImage ten(40, 40, 24);
  wide.Fill(100);
  ten.Fill(100);
  Kba::InplaceGlowEffect(wide.get(), 0, 0, 40, 40, 25, RGB(0, 0, 0), 0.0f, 1.0f);
  Kba::InplaceGlowEffect(ten.get(), 0, 0, 40, 40, 10, RGB(0, 0, 0), 0.0f, 1.0f);
  EXPECT_EQ(wide.Bytes(), ten.Bytes());
  TestImage none(10, 10, 24);
  TestImage one(10, 10, 24);
  none.Fill(100);
  one.Fill(100);
  EXPECT_EQ(Kba::InplaceGlowEffect(none.get(), 0, 0, 10, 10, 0, RGB(0, 0, 0), 0.2f, 0.8f), 1);
  Kba::InplaceGlowEffect(one.get(), 0, 0, 10, 10, 1, RGB(0, 0, 0), 0.2f, 0.8f);
  EXPECT_EQ(none.Bytes(), one.Bytes());
}

TEST(ColourGlowTest, RefusesBadArguments) {
  TestImage image(10, 10, 24);
  TestImage grey(10, 10, 8);
  EXPECT_EQ(Kba::InplaceGlowEffect(0, 0, 0, 10, 10, 4, 0, 0.0f, 1.0f), 0);
  EXPECT_EQ(Kba::InplaceGlowEffect(grey.get(), 0, 0, 10, 10, 4, 0, 0.0f, 1.0f), 0);
  EXPECT_EQ(Kba::InplaceGlowEffect(image.get(), 0, 0, 10, 0, 4, 0, 0.0f, 1.0f), 0);
}

TEST(GenerateSelectorTest, MakesAnAntialiasedFrameWithAGradientInside) {
  TestImage color(40, 24, 24);
  TestImage alpha(40, 24, 8);
  EXPECT_EQ(Kba::GenerateSelector(color.get(), alpha.get(), RGB(0, 80, 240)), 1);
  EXPECT_EQ(*alpha.At(0, 0), 0);            // outside the rounded corner
  EXPECT_EQ(*alpha.At(20, 0), 255);         // the frame
  const int inner_top = *alpha.At(20, 3);
  const int inner_bottom = *alpha.At(20, 20);
  // The gradient runs upwards in memory order: lower rows are more transparent.
  EXPECT_GT(inner_top, inner_bottom);
  EXPECT_NEAR(inner_bottom, 32 + 128 * 12 / 96, 4);
  EXPECT_TRUE(compositing_test::HasPartialValueInTopRow(alpha, 6));
  // Divided by its alpha again, the colour is the selector's colour inside and on the frame.
  for (const auto& [x, y] : {std::pair{20, 0}, std::pair{20, 12}}) {
    const std::vector<int> bgr = color.Bgr(x, y);
    EXPECT_NEAR(bgr[0], 240, 3) << x << ", " << y;
    EXPECT_NEAR(bgr[1], 80, 3);
    EXPECT_NEAR(bgr[2], 0, 3);
  }
}

TEST(GenerateSelectorTest, RefusesImagesOfDifferentSizes) {
  TestImage color(40, 24, 24);
  TestImage alpha(40, 23, 8);
  color.Fill(7);
  alpha.Fill(7);
  const std::vector<BYTE> color_before = color.Bytes();
  const std::vector<BYTE> alpha_before = alpha.Bytes();
  EXPECT_EQ(Kba::GenerateSelector(color.get(), alpha.get(), RGB(0, 80, 240)), 0);
  EXPECT_EQ(Kba::GenerateSelector(0, alpha.get(), 0), 0);
  EXPECT_EQ(Kba::GenerateSelector(color.get(), 0, 0), 0);
  EXPECT_EQ(color.Bytes(), color_before);
  EXPECT_EQ(alpha.Bytes(), alpha_before);
}

}  // namespace
