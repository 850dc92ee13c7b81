// SPDX-License-Identifier: GPL-3.0-or-later
// The colour census: one pixel of each kind of brightest and darkest channel with its class, at
// 8 and 16 bits a channel, and the fractions of a whole picture.
#include "klu/wizards/corrections/colour_census.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

struct PixelCase {
  std::array<int, 3> rgb;
  int eightBitClass, sixteenBitClass;
};

// Pixels (red, green, blue); 16-bit pictures hold the same numbers as 16-bit samples.
const PixelCase kCases[] = {
    {{200, 150, 100}, 18, 18},  // bright red, blue darkest: warm light tones
    {{100, 60, 20}, 2, 2},      // dark red, blue darkest
    {{128, 0, 0}, 1, 1},        // 128 is not bright; green below red and not above blue: green darkest
    {{129, 0, 0}, 17, 17},      // 129 is bright
    {{10, 200, 30}, 20, 20},    // bright green, red darkest
    {{10, 10, 200}, 24, 24},    // bright blue; red and green tie: green not below red, red darkest
    {{50, 50, 50}, 0, 0},       // grey: red brightest and darkest
    {{90, 90, 20}, 2, 2},       // red and green tie at the top: red
    {{40, 90, 90}, 4, 4},       // green and blue tie at the top: green (blue must exceed both)
    {{90, 20, 90}, 1, 1},       // red and blue tie at the top: red; green darkest
    {{0, 0, 0}, 0, 0},
};

HIMAGE Picture(int bits, const std::vector<std::array<int, 3>>& pixels) {
  const HIMAGE image = KIMCreateImage(static_cast<int>(pixels.size()), 1, bits);
  for (size_t i = 0; i < pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      const int v = pixels[i][2 - c];
      if (bits == 24) KIMGetBits(image)[3 * i + c] = static_cast<BYTE>(v);
      else reinterpret_cast<uint16_t*>(KIMGetBits(image))[3 * i + c] = static_cast<uint16_t>(v);
    }
  }
  return image;
}

TEST(ColourCensus, ClassOfEachPixel) {
  for (const int bits : {24, 48}) {
    for (const PixelCase& c : kCases) {
      const HIMAGE image = Picture(bits, {c.rgb});
      ColourClassCounts counts{};
      (bits == 24 ? CountColourClasses24 : CountColourClasses48)(image, counts);
      const int expected = bits == 24 ? c.eightBitClass : c.sixteenBitClass;
      for (int k = 0; k < 32; ++k) EXPECT_EQ(counts[k].count, k == expected ? 1u : 0u) << bits << " class " << k;
      KIMDeleteImage(image);
    }
  }
}

// The 16-bit census keeps the 8-bit limit of 129: a dark 16-bit red (a tenth of full scale)
// counts as bright. The counts add up without clearing; a picture of the other depth adds
// nothing.
TEST(ColourCensus, SixteenBitLimitAndAddedCounts) {
  const HIMAGE deep = Picture(48, {{6553, 0, 0}});
  ColourClassCounts counts{};
  CountColourClasses48(deep, counts);
  CountColourClasses48(deep, counts);
  CountColourClasses24(deep, counts);
  EXPECT_EQ(counts[17].count, 2u);
  KIMDeleteImage(deep);
}

TEST(ColourCensus, FractionsOfTheWholePicture) {
  std::vector<std::array<int, 3>> pixels(8, {200, 150, 100});
  pixels[0] = {10, 200, 30};
  pixels[1] = {10, 200, 30};
  const HIMAGE image = Picture(24, pixels);
  ColourClassCounts counts;
  std::memset(counts, 0xFF, sizeof counts);
  ColourCensus(image, counts);
  EXPECT_EQ(counts[18].count, 6u);
  EXPECT_FLOAT_EQ(counts[18].fraction, 0.75f);
  EXPECT_FLOAT_EQ(counts[20].fraction, 0.25f);
  EXPECT_EQ(counts[0].count, 0u);
  EXPECT_EQ(counts[0].fraction, 0.0f);
  KIMDeleteImage(image);
  const HIMAGE grey = KIMCreateImage(4, 4, 8);
  ColourCensus(grey, counts);
  for (const ColourClassCount& c : counts) EXPECT_EQ(c.count, 0u);
  KIMDeleteImage(grey);
}

}  // namespace
