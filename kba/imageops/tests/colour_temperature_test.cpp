// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/adjust/colour_temperature.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_colour_temperature.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;

std::array<double, 2> Chromaticity(const std::array<double, 3>& xyz) {
  const double s = xyz[0] + xyz[1] + xyz[2];
  return {xyz[0] / s, xyz[1] / s};
}

// Black-body whites on the published Planckian locus (illuminant A at 2856 K among them), and
// near Little CMS's daylight whites, which lie a little above the locus.
TEST(ColourTemperature, BlackBodyWhites) {
  struct Locus {
    double kelvin, x, y;
  };
  for (const Locus& l : {Locus{2856, 0.4476, 0.4074}, {3000, 0.4369, 0.4041}, {5000, 0.3451, 0.3516},
                         {6500, 0.3135, 0.3236}}) {
    const auto xyz = AIPTemperatureToXYZ(l.kelvin);
    EXPECT_DOUBLE_EQ(std::max({xyz[0], xyz[1], xyz[2]}), 1.0);
    const auto xy = Chromaticity(xyz);
    EXPECT_NEAR(xy[0], l.x, 6e-4) << l.kelvin;
    EXPECT_NEAR(xy[1], l.y, 6e-4) << l.kelvin;
  }
  for (int kelvin = 4000; kelvin <= 9000; kelvin += 500) {
    cmsCIExyY daylight;
    ASSERT_TRUE(cmsWhitePointFromTemp(&daylight, kelvin));
    const auto xy = Chromaticity(AIPTemperatureToXYZ(kelvin));
    EXPECT_NEAR(xy[0], daylight.x, 6e-3) << kelvin;
    EXPECT_GT(daylight.y, xy[1]) << kelvin;
    EXPECT_LT(daylight.y - xy[1], 0.012) << kelvin;
  }
}

// The tint moves Y down and Z up by a thousandth per step, never below 0; temperatures below 1
// give no matrix; a grey pick gives gains of 1 and pure black none.
TEST(ColourTemperature, GainMatrices) {
  AIPMatrix m{};
  ASSERT_EQ(AIPTemperatureGains(5600, 5600, 20, m), 1);
  EXPECT_DOUBLE_EQ(m[0], 1);
  EXPECT_DOUBLE_EQ(m[5], 0.98);
  EXPECT_DOUBLE_EQ(m[10], 1.02);
  EXPECT_EQ(m[12] + m[13] + m[14] + m[1] + m[4], 0);
  ASSERT_EQ(AIPTemperatureGains(5600, 5600, 2000, m), 1);
  EXPECT_EQ(m[5], 0);
  EXPECT_EQ(AIPTemperatureGains(0, 5600, 0, m), 0);
  EXPECT_EQ(AIPTemperatureGains(5600, 0, 0, m), 0);
  for (const int level : {1, 128, 255}) {
    ASSERT_EQ(AIPGreyPickGains(level, level, level, m), 1);
    for (const int i : {0, 5, 10}) EXPECT_NEAR(m[i], 1, 1e-12) << level;
  }
  EXPECT_EQ(AIPGreyPickGains(0, 0, 0, m), 0);
}

struct Refusal {
  int bits, source, target, tint;
};

// Temperatures out of range, a source of 0, and depths other than 24 and 48 bits are refused with
// the image untouched; equal temperatures without tint answer 1 at once.
// The table's codes are pow's: at random values, at the values around every code's border
// (50 steps of the last bit either side) and at the ends.
TEST(ColourTemperature, EightBitEncodingIsPows) {
  const AIPGammaEncoding8 encoding;
  std::vector<double> values = {0.0, -0.0, 1e-300, 1.0, 1.0000001, 2.0, 1e9};
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> spread(0.0, 1.1);
  for (int i = 0; i < 1000000; ++i) values.push_back(spread(random));
  for (int code = 1; code <= 255; ++code) {
    double v = std::pow((code - 0.5) / 255, 2.2);
    for (int step = 0; step < 50; ++step) v = std::nextafter(v, 0.0);
    for (int step = 0; step < 100; ++step, v = std::nextafter(v, 2.0)) values.push_back(v);
  }
  int wrong = 0;
  for (const double v : values) {
    if (encoding(v) != static_cast<uint8_t>(std::clamp(std::nearbyint(std::pow(v, 1 / 2.2) * 255), 0.0, 255.0))) {
      ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(KimAIPConvertTemperature, RefusesAndLeavesAlone) {
  const Refusal cases[] = {{24, 5600, 2499, 0}, {24, 5600, 9301, 0}, {24, 0, 5600, 0},  {24, 2499, 5600, 0},
                           {48, 9301, 5600, 0}, {32, 3000, 5600, 0}, {8, 3000, 5600, 0}, {16, 3000, 5600, 0}};
  for (const Refusal& c : cases) {
    const KimImageRef picture(RandomPicture(30, 20, c.bits, 3)), copy(RandomPicture(30, 20, c.bits, 3));
    EXPECT_EQ(KimAIPConvertTemperature(picture.Get(), c.source, c.target, c.tint, nullptr, nullptr), 0) << c.bits;
    EXPECT_EQ(std::memcmp(KIMGetBits(picture.Get()), KIMGetBits(copy.Get()), KIMSizeImage(copy.Get())), 0);
  }
  EXPECT_EQ(KimAIPConvertTemperature(0, 3000, 5600, 0, nullptr, nullptr), 0);
  const KimImageRef picture(RandomPicture(30, 20, 24, 3)), copy(RandomPicture(30, 20, 24, 3));
  EXPECT_EQ(KimAIPConvertTemperature(picture.Get(), 5600, 5600, 0, nullptr, nullptr), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(picture.Get()), KIMGetBits(copy.Get()), KIMSizeImage(copy.Get())), 0);
  EXPECT_EQ(KimAIPConvertTemperatureRGB(picture.Get(), 0, 0, 0, 0, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPConvertTemperatureRGB(picture.Get(), 256, 10, 10, 0, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPConvertTemperatureRGB(picture.Get(), 10, -1, 10, 0, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(std::memcmp(KIMGetBits(picture.Get()), KIMGetBits(copy.Get()), KIMSizeImage(copy.Get())), 0);
}

// Pixel (blue, green, red) values of a one-pixel-high picture of the given colours.
HIMAGE Patches(const std::vector<std::array<int, 3>>& colours, int bits) {
  const HIMAGE image = KIMCreateImage(static_cast<int>(colours.size()), 1, bits);
  for (size_t i = 0; i < colours.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      const int value = colours[i][2 - c];
      if (bits == 24) KIMGetBits(image)[3 * i + c] = static_cast<BYTE>(value);
      else reinterpret_cast<uint16_t*>(KIMGetBits(image))[3 * i + c] = static_cast<uint16_t>(value * 257);
    }
  }
  return image;
}

std::array<int, 3> Rgb(HIMAGE image, int i) {
  const int bits = KIMbpp(image);
  const auto at = [&](int c) {
    return bits == 24 ? KIMGetBits(image)[3 * i + c] : reinterpret_cast<const uint16_t*>(KIMGetBits(image))[3 * i + c];
  };
  return {at(2), at(1), at(0)};
}

double LinearLuma(const std::array<int, 3>& rgb, double top) {
  return 0.299 * std::pow(rgb[0] / top, 2.2) + 0.587 * std::pow(rgb[1] / top, 2.2) + 0.114 * std::pow(rgb[2] / top, 2.2);
}

// White stays white (at 48 bits within the rounding of the listed way back from XYZ); a grey lit by a warm source turns blue towards daylight and a cool one
// turns red, each keeping its linear luma; a positive tint turns grey magenta.
TEST(KimAIPConvertTemperature, RelightsKeepingWhiteAndLuma) {
  for (const int bits : {24, 48}) {
    const double top = bits == 24 ? 255 : 65535;
    for (const auto& [source, tint, bluer] : {std::tuple{3000, 0, true}, {9000, 0, false}}) {
      const KimImageRef picture(Patches({{255, 255, 255}, {128, 128, 128}, {60, 60, 60}}, bits));
      ASSERT_EQ(KimAIPConvertTemperature(picture.Get(), source, 5600, tint, nullptr, nullptr), 1);
      for (const int v : Rgb(picture.Get(), 0)) EXPECT_GE(v, top - (bits == 24 ? 0 : 8)) << bits;
      for (const int i : {1, 2}) {
        const auto rgb = Rgb(picture.Get(), i);
        EXPECT_EQ(rgb[2] > rgb[1] && rgb[1] > rgb[0], bluer) << bits << " " << source;
        EXPECT_EQ(rgb[0] > rgb[1] && rgb[1] > rgb[2], !bluer) << bits << " " << source;
        const double grey = i == 1 ? 128 : 60;
        // Within the rounding of the written samples.
        const double tolerance = bits == 24 ? 0.03 : 0.002;
        EXPECT_NEAR(LinearLuma(rgb, top), std::pow(grey / 255, 2.2), tolerance * std::pow(grey / 255, 2.2)) << bits;
      }
    }
    const KimImageRef tinted(Patches({{128, 128, 128}}, bits));
    ASSERT_EQ(KimAIPConvertTemperature(tinted.Get(), 5600, 5600, 100, nullptr, nullptr), 1);
    const auto rgb = Rgb(tinted.Get(), 0);
    EXPECT_LT(rgb[1], rgb[0]) << bits;
    EXPECT_LT(rgb[1], rgb[2]) << bits;
  }
}

// A neutral pick (a grey, or white) gives gains of 1 and leaves every pixel, saturated colours
// too, exactly as it was, as does the same temperature without tint (the listed way back from
// XYZ is not the exact inverse and would move them); picking a coloured patch turns it grey.
TEST(KimAIPConvertTemperatureRGB, PickedColourTurnsGrey) {
  for (const int bits : {24, 48}) {
    for (const int grey : {90, 255}) {
      const KimImageRef picture(RandomPicture(64, 16, bits, 4)), copy(RandomPicture(64, 16, bits, 4));
      ASSERT_EQ(KimAIPConvertTemperatureRGB(picture.Get(), grey, grey, grey, 1, 2, 3, nullptr, nullptr), 1);
      EXPECT_EQ(imageops_test::Compare(picture.Get(), copy.Get(), 0).largest, 0) << bits << " " << grey;
    }
    const KimImageRef picture(RandomPicture(64, 16, bits, 5)), copy(RandomPicture(64, 16, bits, 5));
    ASSERT_EQ(KimAIPConvertTemperature(picture.Get(), 5600, 5600, 0, nullptr, nullptr), 1);
    EXPECT_EQ(imageops_test::Compare(picture.Get(), copy.Get(), 0).largest, 0) << bits;
  }

  const KimImageRef patch(Patches({{150, 120, 90}, {255, 255, 255}}, 48));
  ASSERT_EQ(KimAIPConvertTemperatureRGB(patch.Get(), 150, 120, 90, 0, 0, 0, nullptr, nullptr), 1);
  const auto rgb = Rgb(patch.Get(), 0);
  EXPECT_LE(std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]}), 3 * 257);
  for (const int v : Rgb(patch.Get(), 1)) EXPECT_GE(v, 65535 - 8);
}

// A negative progress answer stops the kernel: 0, and rows not yet begun stay as they were (the
// row that asked runs). On one thread the rows begin in order, so only the first one runs: with
// several, the rows other threads begin while the answer is on its way run too, as many as the
// machine's load lets them.
TEST(KimAIPConvertTemperature, StopsOnANegativeAnswer) {
  const KimImageRef picture(RandomPicture(40, 200, 24, 8)), copy(RandomPicture(40, 200, 24, 8));
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  EXPECT_EQ(KimAIPConvertTemperature(picture.Get(), 3000, 5600, 0, [](int, int, void*) { return -1; }, nullptr), 0);
  omp_set_num_threads(threads);
  int changed = 0;
  for (int y = 0; y < 200; ++y) {
    const size_t at = static_cast<size_t>(y) * KIMGetScanBytes(copy.Get());
    changed += std::memcmp(KIMGetBits(picture.Get()) + at, KIMGetBits(copy.Get()) + at, 120) != 0;
  }
  EXPECT_EQ(changed, 1);
  struct Seen {
    int calls = 0, height = 0;
  } seen;
  const auto count = [](int done, int height, void* user) {
    auto* s = static_cast<Seen*>(user);
    EXPECT_EQ(done % 64, 0);
    s->height = height;
    ++s->calls;
    return 0;
  };
  EXPECT_EQ(KimAIPConvertTemperature(picture.Get(), 3000, 5600, 0, count, &seen), 1);
  EXPECT_EQ(seen.height, 200);
  EXPECT_GE(seen.calls, 4);
}

}  // namespace

namespace {

// A warm picture: red above green above blue, with noise, at 24 bits or the same values at 48.
HIMAGE WarmPicture(int width, int height, int bits) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  std::mt19937 random(11);
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int i = 0; i < 3 * width; ++i) {
      const int value = (i % 3 == 2 ? 150 : i % 3 == 1 ? 110 : 70) + static_cast<int>(random() % 60);
      if (bits == 24) row[i] = static_cast<BYTE>(value);
      else reinterpret_cast<uint16_t*>(row)[i] = static_cast<uint16_t>(value * 257);
    }
  }
  return image;
}

double MeanRedOverBlue(HIMAGE image) {
  double sum = 0;
  const int count = KIMWidth(image) * KIMHeight(image);
  for (int i = 0; i < count; ++i) {
    const auto rgb = Rgb(image, i);
    sum += rgb[0] - rgb[2];
  }
  return sum / count;
}

// Refusals leave the image; greys have no cast and strength 0 moves nothing; a warm cast is
// pulled towards neutral, and a 48-bit picture (analysed on a reduced 24-bit copy) moves as its
// 24-bit twin does.
TEST(KimAIPEnhanceColors, CorrectsACast) {
  for (const int bits : {8, 16, 32}) {
    const KimImageRef other(KIMCreateImage(40, 40, bits));
    EXPECT_EQ(KimAIPEnhanceColors(other.Get(), 0, 0, 100, nullptr, nullptr), 0) << bits;
  }
  EXPECT_EQ(KimAIPEnhanceColors(0, 0, 0, 100, nullptr, nullptr), 0);
  const KimImageRef narrow(WarmPicture(23, 100, 24)), narrowCopy(WarmPicture(23, 100, 24));
  EXPECT_EQ(KimAIPEnhanceColors(narrow.Get(), 0, 0, 100, nullptr, nullptr), 0);
  EXPECT_EQ(std::memcmp(KIMGetBits(narrow.Get()), KIMGetBits(narrowCopy.Get()), KIMSizeImage(narrow.Get())), 0);

  const KimImageRef grey(KIMCreateImage(30, 30, 24));
  std::memset(KIMGetBits(grey.Get()), 128, KIMSizeImage(grey.Get()));
  EXPECT_EQ(KimAIPEnhanceColors(grey.Get(), 0, 0, 100, nullptr, nullptr), 1);
  for (int i = 0; i < 900; i += 97) EXPECT_EQ(Rgb(grey.Get(), i), (std::array<int, 3>{128, 128, 128}));

  const KimImageRef still(WarmPicture(64, 48, 24)), stillCopy(WarmPicture(64, 48, 24));
  EXPECT_EQ(KimAIPEnhanceColors(still.Get(), 0, 0, 0, nullptr, nullptr), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(still.Get()), KIMGetBits(stillCopy.Get()), KIMSizeImage(still.Get())), 0);

  const KimImageRef warm(WarmPicture(64, 48, 24));
  const double before = MeanRedOverBlue(warm.Get());
  EXPECT_EQ(KimAIPEnhanceColors(warm.Get(), 7, 9, 100, nullptr, nullptr), 1);
  EXPECT_LT(MeanRedOverBlue(warm.Get()), before - 10);

  const KimImageRef large(WarmPicture(700, 500, 24)), deep(WarmPicture(700, 500, 48));
  EXPECT_EQ(KimAIPEnhanceColors(large.Get(), 0, 0, 100, nullptr, nullptr), 1);
  EXPECT_EQ(KimAIPEnhanceColors(deep.Get(), 0, 0, 100, nullptr, nullptr), 1);
  EXPECT_LT(MeanRedOverBlue(large.Get()), before - 10);
  int largest = 0;
  for (int i = 0; i < 700 * 500; i += 101) {
    const auto a = Rgb(large.Get(), i), b = Rgb(deep.Get(), i);
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a[c] * 257 - b[c]));
  }
  EXPECT_LE(largest, 257);
}

// A negative progress answer ends the pass with 0; rows not reached keep their values.
TEST(KimAIPEnhanceColors, StopsOnANegativeAnswer) {
  const KimImageRef warm(WarmPicture(64, 48, 24)), copy(WarmPicture(64, 48, 24));
  EXPECT_EQ(KimAIPEnhanceColors(warm.Get(), 0, 0, 100, [](int, int, void*) { return -1; }, nullptr), 0);
  EXPECT_EQ(std::memcmp(KIMGetBits(warm.Get()), KIMGetBits(copy.Get()), KIMSizeImage(copy.Get())), 0);
}

}  // namespace
