// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_local_contrast.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using imageops_test::Row;

std::vector<BYTE> Bytes(HIMAGE image) { return {KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image)}; }

// A 48-bit twin of a 24-bit picture (each level v as 257 v).
HIMAGE Deep(HIMAGE picture) {
  const HIMAGE deep = KIMCreateImage(KIMWidth(picture), KIMHeight(picture), 48);
  for (int y = 0; y < KIMHeight(picture); ++y) {
    for (int i = 0; i < 3 * KIMWidth(picture); ++i) {
      reinterpret_cast<uint16_t*>(Row(deep, y))[i] = static_cast<uint16_t>(Row(picture, y)[i] * 257);
    }
  }
  return deep;
}

double Curve(double level) { return 255 * (1 - std::cos(3.14159265358979323846 * level / 255)) / 2; }

// Strengths 0 without a mid-tone curve change nothing, whatever the mask; black pixels (integer
// luminance 0, blue up to 8 included) never change.
TEST(ContrastMask, ZeroStrengthsAndBlackPixelsStay) {
  for (const int maskType : {0, 1, 2, 3, 4, 7}) {
    for (const double blur : {0.0, 2.5}) {
      const KimImageRef picture(imageops_test::RandomPicture(20, 14, 24, 3));
      const KimImageRef deep(Deep(picture.Get()));
      const auto before = Bytes(picture.Get()), deepBefore = Bytes(deep.Get());
      EXPECT_EQ(KimAIPContrastMask(picture.Get(), 0, 0, maskType, blur, 0, nullptr, nullptr), 1);
      EXPECT_EQ(KimAIPContrastMask(deep.Get(), 0, 0, maskType, blur, 0, nullptr, nullptr), 1);
      EXPECT_EQ(Bytes(picture.Get()), before) << maskType << " " << blur;
      EXPECT_EQ(Bytes(deep.Get()), deepBefore) << maskType << " " << blur;
    }
  }
  const KimImageRef dark(KIMCreateImage(4, 4, 24));
  Row(dark.Get(), 1)[3] = 8;  // blue 8 alone
  const auto before = Bytes(dark.Get());
  EXPECT_EQ(KimAIPContrastMask(dark.Get(), 100, 100, 7, 0, 100, nullptr, nullptr), 1);
  EXPECT_EQ(Bytes(dark.Get()), before);
}

// Worked values: the mid-tone curve alone scales luminance 64 by c(64) / 64 and 192 by
// c(192) / 192; an all-white mask at full strength doubles a pixel below 128 and scales one
// above by 255 / L, each channel clamped.
TEST(ContrastMask, WorkedValues) {
  const KimImageRef picture(KIMCreateImage(4, 1, 24));
  const int levels[4] = {64, 192, 100, 200};
  for (int x = 0; x < 4; ++x) std::memset(Row(picture.Get(), 0) + 3 * x, levels[x], 3);
  ASSERT_EQ(KimAIPContrastMask(picture.Get(), 0, 0, 1, 0, 100, nullptr, nullptr), 1);
  EXPECT_EQ(Row(picture.Get(), 0)[0], static_cast<int>(std::nearbyint(64 * (Curve(64) / 64))));
  EXPECT_EQ(Row(picture.Get(), 0)[3], static_cast<int>(std::nearbyint(192 * (Curve(192) / 192))));

  const KimImageRef white(KIMCreateImage(3, 1, 24));
  const BYTE pixels[9] = {10, 50, 100, 150, 150, 150, 40, 240, 250};  // blue, green, red
  std::memcpy(Row(white.Get(), 0), pixels, 9);
  ASSERT_EQ(KimAIPContrastMask(white.Get(), 100, 100, 7, 0, 0, nullptr, nullptr), 1);
  const BYTE* out = Row(white.Get(), 0);
  EXPECT_EQ((std::array<int, 3>{out[0], out[1], out[2]}), (std::array<int, 3>{20, 100, 200}));  // L 71
  EXPECT_EQ((std::array<int, 3>{out[3], out[4], out[5]}), (std::array<int, 3>{255, 255, 255}));  // L 150
  const double l = (19234 * 240 + 9798 * 250 + 3736 * 40) >> 15;
  EXPECT_EQ(out[6], static_cast<int>(std::nearbyint(40 * 255 / l)));
  EXPECT_EQ(out[8], 255);
}

// On a grey picture with the luminance mask unblurred and both strengths at 100, every level
// becomes its overlay with the inverted picture: ImageMagick's Overlay of the inverted copy
// onto the picture, within a level.
TEST(ContrastMask, GreyOverlayAgreesWithImageMagick) {
  const auto dir = kelvo::test::MakeTempDir("contrast_mask");
  const KimImageRef grey(imageops_test::RandomPicture(30, 20, 8, 17));
  imageops_test::WritePicture(grey.Get(), dir / "grey.pgm");
  imageops_test::RunTool({"convert", (dir / "grey.pgm").string(), "(", "+clone", "-negate", ")", "-compose",
                          "Overlay", "-composite", (dir / "overlay.pgm").string()});
  const KimImageRef reference(imageops_test::ReadPicture(dir / "overlay.pgm"));
  ASSERT_TRUE(reference);
  const KimImageRef picture(KIMCreateImage(30, 20, 24));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) std::memset(Row(picture.Get(), y) + 3 * x, Row(grey.Get(), y)[x], 3);
  }
  ASSERT_EQ(KimAIPContrastMask(picture.Get(), 100, 100, 1, 0, 0, nullptr, nullptr), 1);
  int largest = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      if (Row(grey.Get(), y)[x] == 0) continue;  // black stays black
      largest = std::max(largest, std::abs(Row(picture.Get(), y)[3 * x + 1] - Row(reference.Get(), y)[x]));
    }
  }
  EXPECT_LE(largest, 1);
}

// Refusals answer 0 unchanged. A stop at once leaves a 48-bit picture unchanged with 0 and does
// not stop a 24-bit one. Without a blur the rows are counted in two phases.
TEST(ContrastMask, RefusalsStopsAndProgress) {
  imageops_test::ProgressLog stop{{}, -1};
  EXPECT_EQ(KimAIPContrastMask(0, 50, 50, 1, 0, 0, nullptr, nullptr), 0);
  for (const int bits : {8, 16, 32}) {
    const KimImageRef picture(KIMCreateImage(8, 8, bits));
    std::memset(KIMGetBits(picture.Get()), 90, KIMSizeImage(picture.Get()));
    EXPECT_EQ(KimAIPContrastMask(picture.Get(), 50, 50, 1, 0, 0, nullptr, nullptr), 0) << bits;
    EXPECT_EQ(Bytes(picture.Get()), std::vector<BYTE>(KIMSizeImage(picture.Get()), 90)) << bits;
  }
  const KimImageRef picture(imageops_test::RandomPicture(16, 40, 24, 8));
  const auto before = Bytes(picture.Get());
  EXPECT_EQ(KimAIPContrastMask(picture.Get(), 50, 50, 1, std::nan(""), 0, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPContrastMask(picture.Get(), 50, 50, 1, 0, HUGE_VAL, nullptr, nullptr), 0);
  EXPECT_EQ(Bytes(picture.Get()), before);

  const KimImageRef deep(Deep(picture.Get()));
  const auto deepBefore = Bytes(deep.Get());
  EXPECT_EQ(KimAIPContrastMask(deep.Get(), 80, 40, 0, 3, 20, imageops_test::RecordProgress, &stop), 0);
  EXPECT_EQ(Bytes(deep.Get()), deepBefore);

  const KimImageRef heard(imageops_test::RandomPicture(16, 40, 24, 8));
  EXPECT_EQ(KimAIPContrastMask(picture.Get(), 80, 40, 0, 0, 20, imageops_test::RecordProgress, &stop), 1);
  imageops_test::ProgressLog reports;
  EXPECT_EQ(KimAIPContrastMask(heard.Get(), 80, 40, 0, 0, 20, imageops_test::RecordProgress, &reports), 1);
  EXPECT_EQ(Bytes(picture.Get()), Bytes(heard.Get()));
  EXPECT_EQ(reports.calls, (std::vector<std::array<int, 2>>{{0, 80}, {32, 80}, {40, 80}, {72, 80}}));
  EXPECT_NE(Bytes(heard.Get()), before);
}

// The 48-bit path agrees with the 24-bit one on a picture and its twin within two levels, blur
// included (the 8-bit mask is blurred and rounded to whole levels).
TEST(ContrastMask, DepthsAgree) {
  const KimImageRef picture(imageops_test::SmoothPicture(40, 30));
  const KimImageRef deep(Deep(picture.Get()));
  ASSERT_EQ(KimAIPContrastMask(picture.Get(), 70, 30, 1, 4, 25, nullptr, nullptr), 1);
  ASSERT_EQ(KimAIPContrastMask(deep.Get(), 70, 30, 1, 4, 25, nullptr, nullptr), 1);
  double largest = 0;
  for (int y = 0; y < 30; ++y) {
    for (int i = 0; i < 120; ++i) {
      const double wide = reinterpret_cast<const uint16_t*>(Row(deep.Get(), y))[i] / 257.0;
      largest = std::max(largest, std::abs(wide - Row(picture.Get(), y)[i]));
    }
  }
  EXPECT_LE(largest, 2.0);
}

}  // namespace
