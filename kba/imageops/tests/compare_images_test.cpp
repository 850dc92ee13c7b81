// SPDX-License-Identifier: GPL-3.0-or-later
// The comparisons of two images: the colour-distribution difference and the differing region.
#include "kba/image_compare.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "kba/imageops/kim/fills.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;

std::array<LONG, 4> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

HIMAGE Filled(int width, int height, COLORREF colour, int bitsPerPixel = 24) {
  const HIMAGE image = KIMCreateImage(width, height, bitsPerPixel);
  KIMFillImageByRGBColor(image, colour);
  return image;
}

HIMAGE Copy(HIMAGE image) { return KimCreateImageFromEx(image, 1); }

TEST(CompareImages, MeasuresJointColourDistributionsPerQuadrant) {
  const KimImageRef red(Filled(300, 200, 0x0000FF));
  const KimImageRef smallRed(Filled(40, 30, 0x0000FF));
  const KimImageRef blue(Filled(300, 200, 0xFF0000));
  // The left half turns blue: two quadrants differ in every bin, two not at all.
  const KimImageRef halfBlue(Filled(300, 200, 0x0000FF));
  KIMFillImageByRGBColor2(halfBlue.Get(), 0xFF0000, 0, 0, 149, 199);
  EXPECT_FLOAT_EQ(CompareImages(red.Get(), red.Get()), 0.0f);
  EXPECT_FLOAT_EQ(CompareImages(red.Get(), smallRed.Get()), 0.0f);  // sizes differ, colours alike
  EXPECT_FLOAT_EQ(CompareImages(red.Get(), blue.Get()), 1.0f);
  EXPECT_FLOAT_EQ(CompareImages(red.Get(), halfBlue.Get()), 0.5f);
  // A colour moved within one bin of 8 levels is alike; one bin over is as different as blue.
  const KimImageRef dark(Filled(64, 64, 0x102030)), nearDark(Filled(64, 64, 0x172737));
  EXPECT_FLOAT_EQ(CompareImages(dark.Get(), nearDark.Get()), 0.0f);
  const KimImageRef photo(imageops_test::RandomPicture(120, 90, 24, 4));
  const KimImageRef other(imageops_test::RandomPicture(120, 90, 24, 5));
  const float random = CompareImages(photo.Get(), other.Get());
  EXPECT_GT(random, 0.0f);
  EXPECT_LT(random, 1.0f);

  const KimImageRef grey(Filled(300, 200, 0x0000FF, 8));
  EXPECT_FLOAT_EQ(CompareImages(red.Get(), grey.Get()), 1.0f);
  EXPECT_FLOAT_EQ(CompareImages(0, red.Get()), 1.0f);
  const KimImageRef line(Filled(300, 1, 0x0000FF)), sameLine(Filled(300, 1, 0x0000FF));
  EXPECT_FLOAT_EQ(CompareImages(line.Get(), sameLine.Get()), 1.0f);
}

// Identical pictures give 1 and (-1, -1, -1, -1); one pixel apart at column 5 of picture row 2
// gives (5, 2, 5, 2); two apart span both; at 1, 16 and 48 bits too.
TEST(CompareImagesSpecial, FindsTheDifferingRectangle) {
  RECT diff{};
  for (const int bits : {1, 8, 16, 24, 48}) {
    const KimImageRef a(imageops_test::RandomPicture(20, 10, bits == 16 || bits == 48 ? 24 : bits == 1 ? 8 : bits, 3));
    const KimImageRef base(bits == 16 || bits == 48 || bits == 1 ? KIMCreateImage(20, 10, bits) : Copy(a.Get()));
    const KimImageRef b(Copy(base.Get()));
    ASSERT_EQ(KIMCompareImagesSpecial(base.Get(), b.Get(), &diff), 1) << bits;
    EXPECT_EQ(Sides(diff), (std::array<LONG, 4>{-1, -1, -1, -1}));
    const int bytes = bits == 1 ? 0 : bits / 8;
    const auto flip = [&](int x, int y) {
      if (bits == 1) {
        Row(b.Get(), y)[x >> 3] ^= static_cast<BYTE>(0x80 >> (x & 7));
      } else {
        Row(b.Get(), y)[x * bytes] ^= 0x40;
      }
    };
    flip(5, 2);
    ASSERT_EQ(KIMCompareImagesSpecial(base.Get(), b.Get(), &diff), 1) << bits;
    EXPECT_EQ(Sides(diff), (std::array<LONG, 4>{5, 2, 5, 2}))
        << bits;
    flip(17, 8);
    flip(9, 4);
    flip(1, 6);
    ASSERT_EQ(KIMCompareImagesSpecial(base.Get(), b.Get(), &diff), 1) << bits;
    EXPECT_EQ(Sides(diff), (std::array<LONG, 4>{1, 2, 17, 8}))
        << bits;
  }
}

// Other widths, 32 bits and 8-bit palettes that differ in one entry answer 0 with the
// rectangle at -1; null images leave it alone; profiles alone that differ give (0, 0, 1, 1).
TEST(CompareImagesSpecial, RefusalsAndProfiles) {
  RECT diff{7, 7, 7, 7};
  const KimImageRef a(Filled(8, 8, 0x123456));
  EXPECT_EQ(KIMCompareImagesSpecial(0, a.Get(), &diff), 0);
  EXPECT_EQ(diff.left, 7);
  const KimImageRef wider(Filled(9, 8, 0x123456));
  EXPECT_EQ(KIMCompareImagesSpecial(a.Get(), wider.Get(), &diff), 0);
  EXPECT_EQ(diff.left, -1);
  const KimImageRef deep(Filled(8, 8, 0x123456, 32));
  const KimImageRef deepCopy(Copy(deep.Get()));
  EXPECT_EQ(KIMCompareImagesSpecial(deep.Get(), deepCopy.Get(), &diff), 0);
  const KimImageRef grey(imageops_test::RandomPicture(8, 8, 8, 1));
  const KimImageRef tinted(Copy(grey.Get()));
  KimColorTable(KIMGetBitmapInfoHeader(tinted.Get()))[200].rgbGreen ^= 1;
  EXPECT_EQ(KIMCompareImagesSpecial(grey.Get(), tinted.Get(), &diff), 0);
  EXPECT_EQ(diff.right, -1);

  const KimImageRef profiled(Copy(a.Get()));
  int size = 0;
  const std::unique_ptr<BYTE[]> profile(KimICMGetProfileAdobeRGB(size));
  ASSERT_TRUE(profile);
  ASSERT_EQ(KimICMSetImageICCProfile(profiled.Get(), KIM_ICM_EMBEDDED, profile.get(), size, 1), 1);
  ASSERT_EQ(KIMCompareImagesSpecial(a.Get(), profiled.Get(), &diff), 1);
  EXPECT_EQ(Sides(diff), (std::array<LONG, 4>{0, 0, 1, 1}));
}

}  // namespace
