// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_prophoto_lab.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cstring>
#include <random>

#include "kba/kim/image_object.h"

namespace {

// Tests the conversions between linear ProPhoto RGB and Lab on 48-bit pictures, against fixed
// codes, against Little CMS and against each other. Small helpers build pictures from exact or
// seeded random words, and the results are read back as 16-bit samples. Lab takes the three places
// of blue, green and red as L, a and b, with L scaled by 512 and a and b by 128 around 32768. The
// pointer given here is the start of the first row in memory, so later rows need the scan length
// added.
uint16_t* Words(HIMAGE image) { return reinterpret_cast<uint16_t*>(KIMGetBits(image)); }

// A one-row 48-bit picture of (blue, green, red) words.
HIMAGE Pixels(const std::vector<std::array<uint16_t, 3>>& bgr) {
  // With a single row no scan padding comes between pixels: pixel i starts at word 3 * i, and the
  // 6 bytes are its three samples.
  const HIMAGE image = KIMCreateImage(static_cast<int>(bgr.size()), 1, 48);
  for (size_t i = 0; i < bgr.size(); ++i) std::memcpy(Words(image) + 3 * i, bgr[i].data(), 6);
  return image;
}

// Equal arguments give equal samples, so a test can make two identical pictures without copying
// one. Only the 3 * width words of each row are written, not any padding after them.
HIMAGE RandomWords(int width, int height, uint16_t low, unsigned seed) {
  const HIMAGE image = KIMCreateImage(width, height, 48);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> word(low, 65535);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image));
    for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<uint16_t>(word(random));
  }
  return image;
}

// Black and ProPhoto white encode as the layout says and come back; in place equals into another
// image.
TEST(ProPhotoLab, BlackWhiteAndInPlace) {
  const KimImageRef rgb(Pixels({{0, 0, 0}, {65535, 65535, 65535}})), lab(KIMCreateImage(2, 1, 48));
  KimAIPLinearProPhotoRGB2LAB(rgb.Get(), lab.Get());
  const uint16_t* l = Words(lab.Get());
  EXPECT_EQ(l[0], 0);
  EXPECT_EQ(l[1], 32768);
  EXPECT_EQ(l[2], 32768);
  // White has L = 100, stored as 100 * 512 = 51200. Its a and b are off neutral because the
  // reference is X = Y = Z = 1 and not the ProPhoto white: (31995 - 32768) / 128 is about -6.0 and
  // (34355 - 32768) / 128 about 12.4.
  EXPECT_NEAR(l[3], 51200, 3);
  EXPECT_NEAR(l[4], 31995, 8);
  EXPECT_NEAR(l[5], 34355, 8);
  const KimImageRef back(KIMCreateImage(2, 1, 48));
  KimAIPLAB2LinearProPhotoRGB(lab.Get(), back.Get());
  for (int c = 0; c < 3; ++c) {
    EXPECT_LE(Words(back.Get())[c], 2);
    EXPECT_GE(Words(back.Get())[3 + c], 65535 - 8);
  }

  const KimImageRef picture(RandomWords(33, 7, 0, 1)), inPlace(RandomWords(33, 7, 0, 1)), other(KIMCreateImage(33, 7, 48));
  KimAIPLinearProPhotoRGB2LAB(picture.Get(), other.Get());
  KimAIPLinearProPhotoRGB2LAB(inPlace.Get(), inPlace.Get());
  EXPECT_EQ(std::memcmp(KIMGetBits(inPlace.Get()), KIMGetBits(other.Get()), KIMSizeImage(other.Get())), 0);
  // The original RGB samples are no longer needed, so picture now serves as the separate target.
  KimAIPLAB2LinearProPhotoRGB(other.Get(), picture.Get());
  KimAIPLAB2LinearProPhotoRGB(inPlace.Get(), inPlace.Get());
  EXPECT_EQ(std::memcmp(KIMGetBits(inPlace.Get()), KIMGetBits(picture.Get()), KIMSizeImage(other.Get())), 0);
}

// Lab agrees with Little CMS: its XYZ of a linear ProPhoto profile, taken to Lab against the
// white X = Y = Z = 1 that the encoding uses.
TEST(ProPhotoLab, AgreesWithLittleCms) {
  const cmsCIExyY white{0.3457, 0.3585, 1};
  const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}};
  // Gamma 1.0 keeps the profile linear like the samples under test. One curve stands for all three
  // channels, so it is freed once.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE prophoto = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsHPROFILE xyz = cmsCreateXYZProfile();
  cmsHTRANSFORM transform =
      cmsCreateTransform(prophoto, TYPE_BGR_16, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  ASSERT_TRUE(transform);
  const KimImageRef rgb(RandomWords(64, 4, 2000, 3)), lab(KIMCreateImage(64, 4, 48));
  KimAIPLinearProPhotoRGB2LAB(rgb.Get(), lab.Get());
  const cmsCIEXYZ unit{1, 1, 1};
  double largest[3] = {};
  for (int y = 0; y < 4; ++y) {
    // The row offset counts 16-bit words, hence the division by 2. It fits both pictures because
    // they share width and depth.
    const size_t row = static_cast<size_t>(y) * KIMGetScanBytes(rgb.Get()) / 2;
    std::vector<cmsCIEXYZ> colours(64);
    cmsDoTransform(transform, Words(rgb.Get()) + row, colours.data(), 64);
    for (int x = 0; x < 64; ++x) {
      cmsCIELab expected;
      cmsXYZ2Lab(&unit, &expected, &colours[x]);
      const uint16_t* ours = Words(lab.Get()) + row + 3 * x;
      // The stored words are decoded to real Lab values before the comparison, and only the
      // largest error of each channel is kept.
      largest[0] = std::max(largest[0], std::abs(ours[0] / 512.0 - expected.L));
      largest[1] = std::max(largest[1], std::abs((ours[1] - 32768) / 128.0 - expected.a));
      largest[2] = std::max(largest[2], std::abs((ours[2] - 32768) / 128.0 - expected.b));
    }
  }
  // In stored units the limits are 0.05 * 512 = 25.6 for L and 0.15 * 128 = 19.2 for a and b.
  EXPECT_LT(largest[0], 0.05);
  EXPECT_LT(largest[1], 0.15);
  EXPECT_LT(largest[2], 0.15);
  cmsDeleteTransform(transform);
  cmsCloseProfile(xyz);
  cmsCloseProfile(prophoto);
  cmsFreeToneCurve(linear);
}

// Round trips come back within what the truncations toward zero on both ways lose: a few Lab
// units and well under a level of an 8-bit picture in RGB.
TEST(ProPhotoLab, RoundTrips) {
  const KimImageRef rgb(RandomWords(128, 8, 2000, 5)), lab(KIMCreateImage(128, 8, 48)), back(KIMCreateImage(128, 8, 48));
  KimAIPLinearProPhotoRGB2LAB(rgb.Get(), lab.Get());
  KimAIPLAB2LinearProPhotoRGB(lab.Get(), back.Get());
  // A second conversion of the returned RGB lets the loss be measured in Lab units as well as in
  // RGB.
  const KimImageRef again(KIMCreateImage(128, 8, 48));
  KimAIPLinearProPhotoRGB2LAB(back.Get(), again.Get());
  int labLargest = 0, rgbLargest = 0;
  for (size_t i = 0; i < KIMSizeImage(lab.Get()) / 2; ++i) {
    labLargest = std::max(labLargest, std::abs(Words(lab.Get())[i] - Words(again.Get())[i]));
    rgbLargest = std::max(rgbLargest, std::abs(Words(rgb.Get())[i] - Words(back.Get())[i]));
  }
  EXPECT_LE(labLargest, 4);
  // One 8-bit level spans 65535 / 255 = 257 words, so 16 is about 0.06 of a level.
  EXPECT_LE(rgbLargest, 16);
}

// Other depths and sizes do nothing.
TEST(ProPhotoLab, RefusesOtherImages) {
  const KimImageRef rgb(RandomWords(8, 2, 0, 7)), narrow(KIMCreateImage(7, 2, 48)), bytes(KIMCreateImage(8, 2, 24));
  // The conversions are not asked for a status, so a fill of 9 is what reveals any write into a
  // refused target.
  std::memset(KIMGetBits(narrow.Get()), 9, KIMSizeImage(narrow.Get()));
  std::memset(KIMGetBits(bytes.Get()), 9, KIMSizeImage(bytes.Get()));
  KimAIPLinearProPhotoRGB2LAB(rgb.Get(), narrow.Get());
  KimAIPLAB2LinearProPhotoRGB(rgb.Get(), narrow.Get());
  KimAIPLinearProPhotoRGB2LAB(rgb.Get(), bytes.Get());
  // Source and target agree in size here, which leaves the 24-bit depth as the only ground for
  // refusal.
  KimAIPLinearProPhotoRGB2LAB(bytes.Get(), bytes.Get());
  KimAIPLinearProPhotoRGB2LAB(0, narrow.Get());
  KimAIPLAB2LinearProPhotoRGB(rgb.Get(), 0);
  for (const HIMAGE image : {narrow.Get(), bytes.Get()}) {
    EXPECT_TRUE(std::all_of(KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image), [](BYTE b) { return b == 9; }));
  }
}

}  // namespace
