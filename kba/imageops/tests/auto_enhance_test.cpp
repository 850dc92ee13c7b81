// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kba/imageops/adjust/work_image.h"
#include "kba/kim/image_object.h"
#include "kba/kim_exposure.h"
#include "kba/kim_icm.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;

std::vector<BYTE> Bytes(HIMAGE image) { return {KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image)}; }

// A picture of colour (r, g, b) with every channel shaken by up to `noise` levels (a seeded
// draw), and its 48-bit twin.
HIMAGE Noisy(int width, int height, int r, int g, int b, int noise, int bits = 24, unsigned seed = 7) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> shake(-noise, noise);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int colour[3] = {b, g, r};
      for (int c = 0; c < 3; ++c) {
        const int level = std::clamp(colour[c] + shake(random), 0, 255);
        if (bits == 48) {
          reinterpret_cast<uint16_t*>(Row(image, y))[3 * x + c] = static_cast<uint16_t>(level * 257);
        } else {
          Row(image, y)[3 * x + c] = static_cast<BYTE>(level);
        }
      }
    }
  }
  return image;
}

struct Analysed {
  CAIPWorkImage work;
  int result = 0;
  explicit Analysed(HIMAGE image) {
    work.Attach(image, 1);
    result = work.Analyze();
  }
};

TEST(AutoEnhanceHelpers, SegmentsBlendsMatricesAndTransferCurve) {
  std::array<double, 256> table{};
  // 0 up to 9, 0.3 from 10, 0.6 from 20, 1 from 30: the last rise below the first entry >= 0.5.
  for (int i = 0; i < 256; ++i) table[i] = i >= 30 ? 1 : i >= 20 ? 0.6 : i >= 10 ? 0.3 : 0;
  EXPECT_EQ(AIPFindSegment(table.data(), 0.5), 10);
  EXPECT_EQ(AIPFindSegment(table.data(), 0.7), 20);
  EXPECT_EQ(AIPFindSegment(table.data(), 0.2), 0);  // nothing rises below index 10
  EXPECT_EQ(AIPFindSegment(table.data(), 2), 30);   // none reaches 2: the whole table
  table.fill(0);
  EXPECT_EQ(AIPFindSegment(table.data(), 0.5), 0);

  EXPECT_EQ(AIPGaussianBlend(10, 10, 64), 10);
  EXPECT_EQ(AIPGaussianBlend(200, 10, 0), 10);
  EXPECT_NEAR(AIPGaussianBlend(74, 10, 64), 10 + 64 * std::exp(-0.5), 1e-12);

  // out = b x a, also into a itself.
  double a[16], b[16], expected[16];
  for (int i = 0; i < 16; ++i) a[i] = i + 1, b[i] = (i * 7) % 5 - 2;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      expected[4 * i + j] = 0;
      for (int k = 0; k < 4; ++k) expected[4 * i + j] += b[4 * i + k] * a[4 * k + j];
    }
  }
  AIPMultiplyMatrix4x4(a, b, a);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], expected[i]) << i;

  // Levels 50..149 counted once each over 100 pixels: black point 60 and white point 140 give a
  // straight stretch, clamped outside.
  CAIPWorkImage work;
  const KimImageRef picture(KIMCreateImage(10, 10, 24));
  ASSERT_EQ(work.Attach(picture.Get(), 0), 1);
  std::array<double, 256> histogram{};
  for (int i = 50; i < 150; ++i) histogram[i] = 1;
  work.blackPoint = 60, work.whitePoint = 140;
  ASSERT_EQ(work.MakeTransferCurve(histogram.data()), 1);
  EXPECT_EQ(histogram[40], 0);
  EXPECT_NEAR(histogram[100], 40.0 * 255 / 80, 1e-9);
  EXPECT_EQ(histogram[200], 255);
  EXPECT_EQ(work.MakeTransferCurve(nullptr), 0);
}

// The analysis of a flat mid-grey: one chromaticity bin, so no median and no cast; its tonal
// range has no width, so the enhancement leaves it as it is.
TEST(AutoEnhance, FlatGreyHasNoCastAndStays) {
  for (const int bits : {24, 48}) {
    const KimImageRef picture(Noisy(64, 64, 128, 128, 128, 0, bits));
    Analysed analysed(picture.Get());
    ASSERT_EQ(analysed.result, 1);
    EXPECT_EQ(analysed.work.analysis.medianX, 0);
    EXPECT_EQ(analysed.work.analysis.medianY, 0);
    EXPECT_EQ(analysed.work.analysis.sceneClass, 255);
    EXPECT_EQ(analysed.work.analysis.lowLevel, 128);
    const auto before = Bytes(picture.Get());
    EXPECT_EQ(KimAIPAutoEnhance(picture.Get(), 1, nullptr, nullptr), 1) << bits;
    EXPECT_EQ(Bytes(picture.Get()), before) << bits;
  }
}

// Null, small and refused pictures answer 0 and stay as they were; so does no tone at all for
// the exposure forms. Mode 6 of the exposure takes 24 bits only and leaves a small picture
// alone with 1.
TEST(AutoEnhance, RefusesAndLeavesAlone) {
  EXPECT_EQ(KimAIPAutoEnhance(0, 1, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPEnhanceExposureEx(0, 1, 1, 1, 100, -1, nullptr, nullptr), 0);
  enum Call { kAuto, kEx, kExNoTones, kModeSix, kModeSixNoTones };
  struct Case {
    const char* name;
    int width, height, bits;
    Call call;
    int result;
  };
  for (const Case& c : {Case{"20 x 100", 20, 100, 24, kAuto, 0}, Case{"100 x 23", 100, 23, 24, kEx, 0},
                        Case{"8 bits", 64, 64, 8, kAuto, 0}, Case{"32 bits", 64, 64, 32, kEx, 0},
                        Case{"no tones", 64, 64, 24, kExNoTones, 0}, Case{"small in mode 6", 20, 100, 24, kModeSix, 1},
                        Case{"48 bits in mode 6", 64, 64, 48, kModeSix, 0},
                        Case{"no tones in mode 6", 64, 64, 24, kModeSixNoTones, 0}}) {
    const bool colour = c.bits == 24 || c.bits == 48;
    const KimImageRef picture(colour ? Noisy(c.width, c.height, 90, 120, 60, 40, c.bits)
                                     : imageops_test::RandomPicture(c.width, c.height, c.bits, 5));
    const auto before = Bytes(picture.Get());
    const HIMAGE p = picture.Get();
    const int result = c.call == kAuto      ? KimAIPAutoEnhance(p, 1, nullptr, nullptr)
                       : c.call == kEx      ? KimAIPEnhanceExposureEx(p, 1, 1, 1, 100, -1, nullptr, nullptr)
                       : c.call == kExNoTones ? KimAIPEnhanceExposureEx(p, 0, 0, 1, 100, -1, nullptr, nullptr)
                       : c.call == kModeSix ? KimAIPEnhanceExposure(p, 1, 1, 100, 0, 6, nullptr, nullptr)
                                            : KimAIPEnhanceExposure(p, 0, 0, 100, 0, 6, nullptr, nullptr);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(Bytes(picture.Get()), before) << c.name;
  }
}

// Mode 6 of the exposure is the analysis and the tone pass of the enhancement.
TEST(AutoEnhance, ExposureModeSixIsTheTonePass) {
  const KimImageRef exposure(imageops_test::SmoothPicture(80, 60));
  const KimImageRef ex(imageops_test::SmoothPicture(80, 60));
  ASSERT_EQ(KimAIPEnhanceExposure(exposure.Get(), 1, 0, 70, 0, 6, nullptr, nullptr), 1);
  ASSERT_EQ(KimAIPEnhanceExposureEx(ex.Get(), 1, 0, 0, 70, -1, nullptr, nullptr), 1);
  EXPECT_EQ(Bytes(exposure.Get()), Bytes(ex.Get()));
  const KimImageRef original(imageops_test::SmoothPicture(80, 60));
  EXPECT_NE(Bytes(exposure.Get()), Bytes(original.Get()));
}

double MeanRatio(HIMAGE image, int numerator, int denominator) {
  double sum = 0;
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) {
      const double above = imageops_test::Sample(image, x, y, numerator) + 1.0;
      sum += above / (imageops_test::Sample(image, x, y, denominator) + 1.0);
    }
  }
  return sum / (static_cast<double>(KIMWidth(image)) * KIMHeight(image));
}

// A strongly orange picture (red gain above 1, blue below, red over blue above 8) gets the
// class-16 matrix, also when analysed on its reduced copy; the colour pass then pulls red and
// blue together, and without it they stay further apart.
TEST(AutoEnhance, OrangeCastIsFoundAndLessened) {
  for (const auto& size : {std::array<int, 2>{64, 64}, std::array<int, 2>{700, 500}}) {
    const KimImageRef picture(Noisy(size[0], size[1], 240, 120, 10, 8));
    Analysed analysed(picture.Get());
    ASSERT_EQ(analysed.result, 1);
    const AIPAnalysis& a = analysed.work.analysis;
    EXPECT_EQ(a.sceneClass, 16) << size[0];
    EXPECT_GT(a.castGainR, 1);
    EXPECT_LT(a.castGainB, 1);
    EXPECT_GT(a.castGainR / a.castGainB, 8);
  }
  const KimImageRef corrected(Noisy(64, 64, 240, 120, 10, 8));
  const KimImageRef toneOnly(Noisy(64, 64, 240, 120, 10, 8));
  ASSERT_EQ(KimAIPAutoEnhance(corrected.Get(), 1, nullptr, nullptr), 1);
  ASSERT_EQ(KimAIPAutoEnhance(toneOnly.Get(), 0, nullptr, nullptr), 1);
  EXPECT_LT(MeanRatio(corrected.Get(), 0, 2), 0.8 * MeanRatio(toneOnly.Get(), 0, 2));
}

// A picture of low contrast (levels 70 to 180) comes out spread wider; the 48-bit twin agrees
// with the 24-bit result within two levels, colour pass included (the 16-bit luminance picks a
// point between two levels of the steep curve where 8 bits round to one).
TEST(AutoEnhance, SpreadsLowContrastAtBothDepths) {
  const auto spread = [](HIMAGE image) {
    int low = 255, high = 0;
    for (int y = 0; y < KIMHeight(image); ++y) {
      for (int x = 0; x < KIMWidth(image); ++x) {
        low = std::min(low, imageops_test::Sample(image, x, y, 1));
        high = std::max(high, imageops_test::Sample(image, x, y, 1));
      }
    }
    return high - low;
  };
  const KimImageRef picture(Noisy(96, 96, 125, 125, 110, 55));
  const KimImageRef deep(Noisy(96, 96, 125, 125, 110, 55, 48));
  const int before = spread(picture.Get());
  ASSERT_EQ(KimAIPAutoEnhance(picture.Get(), 1, nullptr, nullptr), 1);
  ASSERT_EQ(KimAIPAutoEnhance(deep.Get(), 1, nullptr, nullptr), 1);
  EXPECT_GT(spread(picture.Get()), before + 60);
  double largest = 0;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int wide = reinterpret_cast<const uint16_t*>(Row(deep.Get(), y))[3 * x + c];
        largest = std::max(largest, std::abs(wide / 257.0 - Row(picture.Get(), y)[3 * x + c]));
      }
    }
  }
  EXPECT_LE(largest, 2.0);
}

// Types 0 to 3 force the curves of classes 16, 4, 2 and 1 whatever the analysis found; at
// strength 0 the first three are the identity, class 1 keeps its straight stretch.
TEST(AutoEnhance, TypesForceTheToneCurve) {
  const int forced[4] = {16, 4, 2, 1};
  for (int type = 0; type < 4; ++type) {
    const KimImageRef ex(imageops_test::SmoothPicture(120, 90));
    ASSERT_EQ(KimAIPEnhanceExposureEx(ex.Get(), 1, 1, 0, 70, type, nullptr, nullptr), 1);
    const KimImageRef manual(imageops_test::SmoothPicture(120, 90));
    Analysed analysed(manual.Get());
    analysed.work.darkLimit = 0;
    analysed.work.analysis.toneClass = forced[type];
    ASSERT_EQ(analysed.work.ApplyAutoCurve(70, 1, 1, -1, nullptr, nullptr), 1);
    EXPECT_EQ(Bytes(ex.Get()), Bytes(manual.Get())) << type;

    const KimImageRef still(imageops_test::SmoothPicture(120, 90));
    const auto before = Bytes(still.Get());
    ASSERT_EQ(KimAIPEnhanceExposureEx(still.Get(), 1, 1, 0, 0, type, nullptr, nullptr), 1);
    if (type < 3) {
      EXPECT_EQ(Bytes(still.Get()), before) << type;
    }
  }
  // Class 1 at strength 0 on a grey ramp of levels 64..191: the stretch sends 128 to about 128.
  const KimImageRef ramp(KIMCreateImage(128, 32, 24));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 128; ++x) std::memset(Row(ramp.Get(), y) + 3 * x, 64 + x, 3);
  }
  Analysed analysed(ramp.Get());
  const double lo = analysed.work.analysis.lowLevel, hi = analysed.work.analysis.highLevel;
  ASSERT_EQ(KimAIPEnhanceExposureEx(ramp.Get(), 1, 1, 0, 0, 3, nullptr, nullptr), 1);
  EXPECT_EQ(Row(ramp.Get(), 0)[3 * 64], static_cast<int>(std::nearbyint((128 - lo) * 255 / (hi - lo))));
}

// With the colour pass the caller's count runs over twice the rows; negative answers change
// nothing. A picture whose colour space is stored as YCC is not stretched.
TEST(AutoEnhance, ProgressSpansBothPassesAndNeverStops) {
  const KimImageRef heard(imageops_test::SmoothPicture(40, 64));
  imageops_test::ProgressLog reports;
  ASSERT_EQ(KimAIPAutoEnhance(heard.Get(), 1, imageops_test::RecordProgress, &reports), 1);
  ASSERT_EQ(reports.calls.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(reports.calls[i], (std::array<int, 2>{32 * static_cast<int>(i), 128}));
  const KimImageRef stopped(imageops_test::SmoothPicture(40, 64));
  imageops_test::ProgressLog stop{{}, -1};
  ASSERT_EQ(KimAIPAutoEnhance(stopped.Get(), 1, imageops_test::RecordProgress, &stop), 1);
  EXPECT_EQ(Bytes(stopped.Get()), Bytes(heard.Get()));

  const KimImageRef ycc(Noisy(64, 64, 125, 125, 110, 55));
  ASSERT_EQ(KimICMSetImageICCProfile(ycc.Get(), KIM_ICM_YCC, nullptr, 0, 0), 1);
  Analysed analysed(ycc.Get());
  EXPECT_EQ(analysed.work.analysis.lowLevel, 0);
  EXPECT_EQ(analysed.work.analysis.highLevel, 255);
}

}  // namespace
