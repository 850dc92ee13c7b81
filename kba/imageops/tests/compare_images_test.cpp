// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-distribution difference of two images.
#include "kba/image_compare.h"

#include <gtest/gtest.h>

#include "kba/imageops/kim/fills.h"
#include "kba/kim/image_object.h"

namespace {

HIMAGE Filled(int width, int height, COLORREF colour, int bitsPerPixel = 24) {
  const HIMAGE image = KIMCreateImage(width, height, bitsPerPixel);
  KIMFillImageByRGBColor(image, colour);
  return image;
}

TEST(CompareImages, MeasuresColourDistributionsPerQuadrant) {
  const KimImageRef red(Filled(300, 200, 0x0000FF));
  const KimImageRef smallRed(Filled(40, 30, 0x0000FF));
  const KimImageRef blue(Filled(300, 200, 0xFF0000));
  // Half of the image changes colour: two quadrants differ in one channel pair.
  const KimImageRef halfBlue(Filled(300, 200, 0x0000FF));
  KIMFillImageByRGBColor2(halfBlue.Get(), 0xFF0000, 0, 0, 149, 199);
  EXPECT_FLOAT_EQ(CompareImages(red.Get(), smallRed.Get()), 0.0f);  // sizes differ, colours alike
  // Every bin of one image has no counterpart: (2/3 of the bins differ)^2 in each quadrant.
  EXPECT_NEAR(CompareImages(red.Get(), blue.Get()), 4.0 / 9.0, 1e-6);
  EXPECT_NEAR(CompareImages(red.Get(), halfBlue.Get()), 2.0 / 9.0, 1e-6);
  const KimImageRef grey(Filled(300, 200, 0x0000FF, 8));
  EXPECT_FLOAT_EQ(CompareImages(red.Get(), grey.Get()), 1.0f);
  EXPECT_FLOAT_EQ(CompareImages(0, red.Get()), 1.0f);
}

}  // namespace
