// SPDX-License-Identifier: GPL-3.0-or-later
// The HDR wizard's blending of exposures: the tone tables against a Python model of their
// ramps, whole blends of flat exposures at 24 and 48 bits against the same model's masks and
// alpha composites, the progress steps, the average that stands in for a missing base and the
// final contrast.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_tone_filters.h"
#include "klu/filters/hdr_blend.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kWidth = 16, kHeight = 12;

// The model of the Part's formulas: the ramp table (MulDiv rounds halves away from zero), the
// luminance, and the composite of a source over a base through an opacity.
const char kModel[] = R"py(
import sys
def table(descending, threshold, size, intensity):
    start = threshold - int(size / 2); end = start + size
    if start < 0: start, end = 0, size
    elif end > 255: start, end = 255 - size, 255
    out = []
    for i in range(256):
        if i < start: out.append(intensity if descending else 0)
        elif i < end:
            ramp = (2 * (i - start) * intensity + size) // (2 * size)
            out.append(intensity - ramp if descending else ramp)
        else: out.append(0 if descending else intensity)
    return out
def lum(r, g, b): return (r * 9798 + g * 19234 + b * 3736) >> 15
def over(base, source, alpha): return [b + (s - b) * alpha / 255 for b, s in zip(base, source)]
args = [int(a) for a in sys.argv[2:]]
if sys.argv[1] == 'table':
    print(' '.join(map(str, table(*args))))
else:
    lights, base, shadows = args[0:3], args[3:6], args[6:9]
    s = table(True, 72, 105, 255)[lum(*shadows)]
    l = table(False, 158, 105, 255)[lum(*lights)]
    print(' '.join('%.3f' % v for v in over(over(base, shadows, s), lights, l)))
)py";

std::vector<double> Model(const std::vector<std::string>& args) {
  std::vector<std::string> command{"-c", kModel};
  command.insert(command.end(), args.begin(), args.end());
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", command);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream words(run.out);
  std::vector<double> values;
  for (double value; words >> value;) values.push_back(value);
  return values;
}

// A flat image of one colour (red, green, blue 0 to 255; at 48 bits each the high byte, with
// 0x7F below it, so that a luminance read from the low bytes would differ).
HIMAGE Flat(int bits, int red, int green, int blue) {
  const HIMAGE image = KIMCreateImage(kWidth, kHeight, bits);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = KIMGetBits(image) + static_cast<size_t>(KIMGetScanBytes(image)) * y;
    for (int x = 0; x < kWidth; ++x) {
      const int bgr[3] = {blue, green, red};
      for (int c = 0; c < 3; ++c) {
        if (bits == 48) {
          const uint16_t value = static_cast<uint16_t>(bgr[c] * 256 + 0x7F);
          std::memcpy(row + (x * 3 + c) * 2, &value, 2);
        } else {
          row[x * 3 + c] = static_cast<uint8_t>(bgr[c]);
        }
      }
    }
  }
  return image;
}

// Every pixel's red, green and blue on the 0 to 255 scale (48 bits: over 256).
std::vector<std::array<double, 3>> Pixels(HIMAGE image) {
  const bool deep = KIMbpp(image) == 48;
  std::vector<std::array<double, 3>> pixels;
  for (int y = 0; y < KIMHeight(image); ++y) {
    const uint8_t* row = KIMGetBits(image) + static_cast<size_t>(KIMGetScanBytes(image)) * y;
    for (int x = 0; x < KIMWidth(image); ++x) {
      std::array<double, 3> rgb{};
      for (int c = 0; c < 3; ++c) {
        uint16_t value = row[x * 3 + c];
        if (deep) std::memcpy(&value, row + (x * 3 + c) * 2, 2);
        rgb[2 - c] = deep ? value / 256.0 : value;
      }
      pixels.push_back(rgb);
    }
  }
  return pixels;
}

void CountStep(void* data, int value) {
  EXPECT_EQ(value, -1);
  ++*static_cast<int*>(data);
}

HDRBlendSettings Defaults(int contrast = 0) {
  HDRBlendSettings settings;
  settings.SetDefaults();
  settings.LightsBlurDiameter = settings.ShadowsBlurDiameter = 2;  // radii in pixels
  settings.Contrast = contrast;
  return settings;
}

TEST(HDRBlend, ToneTablesAreRampsInsideTheLuminanceRange) {
  struct Case {
    bool descending;
    int threshold, size, intensity;
  };
  const Case cases[] = {{true, 72, 105, 255}, {false, 158, 105, 255}, {false, 10, 105, 255}, {true, 250, 105, 128},
                        {false, 128, 0, 200},  {true, 128, 255, 255},  {false, 0, 1, 255}};
  for (const Case& c : cases) {
    const std::array<int, 256> table = HDRToneTable(c.descending, c.threshold, c.size, c.intensity);
    const std::vector<double> model = Model({"table", std::to_string(c.descending), std::to_string(c.threshold),
                                             std::to_string(c.size), std::to_string(c.intensity)});
    ASSERT_EQ(model.size(), 256u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], model[i]) << c.threshold << "/" << c.size << " at " << i;
  }
  // A threshold of 10 starts the ramp at 0 and ends it at 105; one of 250 ends it at 255 from 150.
  const auto low = HDRToneTable(false, 10, 105, 255), high = HDRToneTable(false, 250, 105, 255);
  EXPECT_EQ(low[0], 0);
  EXPECT_GT(low[1], 0);
  EXPECT_EQ(low[105], 255);
  EXPECT_LT(low[104], 255);
  EXPECT_EQ(high[150], 0);
  EXPECT_GT(high[151], 0);
  EXPECT_EQ(high[255], 255);
}

// Flat exposures whose luminances lie inside both ramps: the shadows exposure over the base
// through its descending mask, then the lights exposure over that through its ascending one.
TEST(HDRBlend, ThreeExposuresBlendThroughBothMasksAtEitherDepth) {
  const int lights[3] = {170, 160, 150}, base[3] = {120, 130, 140}, shadows[3] = {60, 70, 80};
  std::vector<std::string> args{"blend"};
  for (const int* colour : {lights, base, shadows}) {
    for (int c = 0; c < 3; ++c) args.push_back(std::to_string(colour[c]));
  }
  const std::vector<double> expected = Model(args);
  ASSERT_EQ(expected.size(), 3u);
  for (const int bits : {24, 48}) {
    const KimImageRef l(Flat(bits, lights[0], lights[1], lights[2])), b(Flat(bits, base[0], base[1], base[2])),
        s(Flat(bits, shadows[0], shadows[1], shadows[2]));
    HDRExposures exposures;
    exposures.Set(l.Get(), b.Get(), s.Get());
    int steps = 0;
    const KimImageRef result(exposures.Blend(Defaults(), CountStep, &steps));
    ASSERT_TRUE(result) << bits;
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(KIMbpp(result.Get()), bits);
    for (const auto& rgb : Pixels(result.Get())) {
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(rgb[c], expected[c], 1.0) << bits << " channel " << c;
    }
  }
}

TEST(HDRBlend, TheBaseAloneComesBackWithTheContrastAndFourOrFiveSteps) {
  const KimImageRef base(imageops_test::RandomPicture(kWidth, kHeight, 24, 5));
  HDRExposures exposures;
  exposures.Set(0, base.Get(), 0);
  int steps = 0;
  const KimImageRef copy(exposures.Blend(Defaults(), CountStep, &steps));
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(imageops_test::PixelBytes(copy.Get()), imageops_test::PixelBytes(base.Get()));

  steps = 0;
  const KimImageRef contrasted(exposures.Blend(Defaults(40), CountStep, &steps));
  EXPECT_EQ(steps, 5);
  const KimImageRef expected(KIMCreateImage(kWidth, kHeight, 24));
  BrightnessContrast(base.Get(), expected.Get(), RECT{0, 0, kWidth, kHeight}, 0, 40, nullptr, nullptr);
  EXPECT_EQ(imageops_test::PixelBytes(contrasted.Get()), imageops_test::PixelBytes(expected.Get()));
}

// Without a base the truncated mean of the other two, given contrast 50, stands in for it:
// with both intensities 0 nothing else reaches the result.
TEST(HDRBlend, AMissingBaseIsTheAverageOfTheOthersWithContrastFifty) {
  const KimImageRef lights(imageops_test::RandomPicture(kWidth, kHeight, 48, 7)),
      shadows(imageops_test::RandomPicture(kWidth, kHeight, 48, 8));
  const KimImageRef average(KIMCreateImage(kWidth, kHeight, 48));
  for (int y = 0; y < kHeight; ++y) {
    const auto* a = reinterpret_cast<const uint16_t*>(KIMGetBits(lights.Get()) + KIMGetScanBytes(lights.Get()) * y);
    const auto* b = reinterpret_cast<const uint16_t*>(KIMGetBits(shadows.Get()) + KIMGetScanBytes(shadows.Get()) * y);
    auto* out = reinterpret_cast<uint16_t*>(KIMGetBits(average.Get()) + KIMGetScanBytes(average.Get()) * y);
    for (int i = 0; i < kWidth * 3; ++i) out[i] = static_cast<uint16_t>((a[i] + b[i]) / 2);
  }
  const KimImageRef expected(KIMCreateImage(kWidth, kHeight, 48));
  BrightnessContrast(average.Get(), expected.Get(), RECT{0, 0, kWidth, kHeight}, 0, 50, nullptr, nullptr);

  HDRBlendSettings settings = Defaults();
  settings.LightsIntensity = settings.ShadowsIntensity = 0;
  HDRExposures exposures;
  exposures.Set(lights.Get(), 0, shadows.Get());
  const KimImageRef result(exposures.Blend(settings, nullptr, nullptr));
  ASSERT_TRUE(result);
  EXPECT_EQ(imageops_test::PixelBytes(result.Get()), imageops_test::PixelBytes(expected.Get()));
}

// A lights intensity of 128 covers about half of the base, even where the lights are brightest.
TEST(HDRBlend, TheIntensityLimitsHowMuchOfAnExposureIsTaken) {
  const KimImageRef white(Flat(24, 255, 255, 255)), black(Flat(24, 0, 0, 0));
  HDRBlendSettings settings = Defaults();
  settings.LightsIntensity = 128;
  HDRExposures exposures;
  exposures.Set(white.Get(), black.Get(), 0);
  const KimImageRef result(exposures.Blend(settings, nullptr, nullptr));
  ASSERT_TRUE(result);
  for (const auto& rgb : Pixels(result.Get())) {
    for (double value : rgb) ASSERT_NEAR(value, 128, 1);
  }
}

}  // namespace
