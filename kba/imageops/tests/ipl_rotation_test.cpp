// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kba/imageops/kim/image_rotation.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

HIMAGE Pattern(int width, int height, int bits) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  if (bits == 8) KimInitAlphaPalette(image);
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < KIMGetScanBytes(image); ++i) Row(image, y)[i] = static_cast<BYTE>(i * 7 + y * 13);
  }
  return image;
}

bool SamePixels(HIMAGE a, HIMAGE b) { return std::memcmp(KIMGetBits(a), KIMGetBits(b), KIMSizeImage(a)) == 0; }

// A quarter turn about the square's centre moves pixels exactly, whatever the interpolation,
// and is the picture turned counter-clockwise (the layer's rows run upwards).
TEST(IplRotate, QuarterTurnAboutTheCentreIsExact) {
  for (const int bits : {8, 24, 32}) {
    const KimImageRef source(Pattern(9, 9, bits));
    for (const int interpolation : {0, 1, 2, 17}) {
      const KimImageRef turned(KIMCreateImage(9, 9, bits));
      ASSERT_EQ(IPLRotateCenter(source.Get(), turned.Get(), 90.0, 4, 4, interpolation), 1);
      if (bits != 32) {
        const KimImageRef want(KIMRotateImage(source.Get(), 90, 0, nullptr));
        EXPECT_TRUE(SamePixels(turned.Get(), want.Get())) << bits << " bits, interpolation " << interpolation;
      }
    }
  }
}

TEST(IplRotate, CentreFormAddsTheShiftOfGetRotateShift) {
  const KimImageRef source(Pattern(30, 20, 24));
  const KimImageRef a(KIMCreateImage(30, 20, 24)), b(KIMCreateImage(30, 20, 24));
  double x = 0, y = 0;
  IPLGetRotateShift(11, 7, 23.0, &x, &y);
  ASSERT_EQ(IPLRotate(source.Get(), a.Get(), 23.0, x, y, 1), 1);
  ASSERT_EQ(IPLRotateCenter(source.Get(), b.Get(), 23.0, 11, 7, 1), 1);
  EXPECT_TRUE(SamePixels(a.Get(), b.Get()));
  // The alpha form turns one-channel images alike.
  const KimImageRef grey(Pattern(30, 20, 8)), turned(KIMCreateImage(30, 20, 8));
  EXPECT_EQ(IPLRotateAlpha(grey.Get(), turned.Get(), 23.0, x, y, 1), 1);
}

TEST(IplRotate, RefusalsAnswerZeroAndLeaveTheDestination) {
  const KimImageRef source(Pattern(8, 8, 24)), other(KIMCreateImage(8, 9, 24));
  EXPECT_EQ(IPLRotate(source.Get(), other.Get(), 10, 0, 0, 0), 0);
  EXPECT_EQ(IPLRotate(0, other.Get(), 10, 0, 0, 0), 0);
  const KimImageRef wide(KimCreateImageEx(8, 8, 16, 1, 1)), wide_out(KimCreateImageEx(8, 8, 16, 0, 1));
  std::memset(KIMGetBits(wide_out.Get()), 0x5A, KIMSizeImage(wide_out.Get()));
  EXPECT_EQ(IPLRotate(wide.Get(), wide_out.Get(), 10, 0, 0, 0), 0);
  for (DWORD i = 0; i < KIMSizeImage(wide_out.Get()); ++i) ASSERT_EQ(KIMGetBits(wide_out.Get())[i], 0x5A);
  EXPECT_EQ(ownGetErrStatus(), 0);
  const KimImageRef nibbles(KIMCreateImage(8, 8, 4)), nibbles_out(KIMCreateImage(8, 8, 4));
  EXPECT_EQ(IPLRotate(nibbles.Get(), nibbles_out.Get(), 10, 0, 0, 0), 0);
  EXPECT_EQ(IPLShiftAndRotateCrop(nibbles.Get(), 0, 0, 0.1), 0u);
  EXPECT_EQ(IPLShiftAndRotateCrop(0, 0, 0, 0.1), 0u);
}

TEST(IplShiftAndRotateCrop, MovesAndTurnsAboutTheCentre) {
  const KimImageRef source(Pattern(20, 12, 24));
  // A whole-pixel move: the pixels shift, the uncovered columns are white.
  const KimImageRef moved(IPLShiftAndRotateCrop(source.Get(), 3, 0, 0));
  ASSERT_TRUE(moved);
  EXPECT_EQ(KIMWidth(moved.Get()), 20);
  EXPECT_EQ(KIMbpp(moved.Get()), 24);
  for (int y = 0; y < 12; ++y) {
    EXPECT_EQ(Row(moved.Get(), y)[0], 255);
    EXPECT_EQ(std::memcmp(Row(moved.Get(), y) + 9, Row(source.Get(), y), 3 * 17), 0) << y;
  }
  // A half turn about the centre (taken at w / 2, h / 2 of the layer's pixel grid) is the
  // picture turned by 180 degrees and moved one pixel right and one up; the uncovered left
  // column and bottom row are white.
  const KimImageRef half(IPLShiftAndRotateCrop(source.Get(), 0, 0, M_PI));
  const KimImageRef want(KIMRotateImage(source.Get(), 180, 0, nullptr));
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int expected = x == 0 || y == 11 ? 255 : Sample(want.Get(), x - 1, y + 1, c);
        ASSERT_EQ(Sample(half.Get(), x, y, c), expected) << x << "," << y;
      }
    }
  }
  // Other depths keep theirs.
  const KimImageRef grey(Pattern(20, 12, 8));
  EXPECT_EQ(KIMbpp(KimImageRef(IPLShiftAndRotateCrop(grey.Get(), 1.5, -2, 0.3)).Get()), 8);
}

}  // namespace
