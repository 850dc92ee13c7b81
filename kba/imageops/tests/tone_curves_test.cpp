// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/tone_curves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;
using imageops_test::Sample;

// A one-row 24-bit picture whose pixel i has red, green and blue levels[i].
HIMAGE Levels(const std::vector<int>& levels) {
  const HIMAGE image = KIMCreateImage(static_cast<int>(levels.size()), 1, 24);
  // Each pixel takes three equal bytes, so a level has to lie in 0 to 255; memset would keep just
  // the low byte of a larger one.
  for (size_t i = 0; i < levels.size(); ++i) std::memset(Row(image, 0) + 3 * i, levels[i], 3);
  return image;
}

TEST(IplColorsGammaContrast, CurvesFollowTheirExamples) {
  // `scale` is one over the distance from black to white point: black 50 with 1 / 150 puts the
  // white point at 200. `green` also serves as the expected blue.
  struct Case {
    const char* name;
    double red_gain, power;
    int black;
    double scale;
    int highlights, shadows, level, red, green;
  };
  // Half way is (125 - 50) / 150 = 0.5, and 127.5 rounds up to 128. In the weighed highlight 72^2
  // / 16384 is about 0.316, so 200 moves by 0.316 of the way to 157 and ends at 186. A red gain of
  // 1.5 takes 200 to 300, which is held at 255.
  const Case cases[] = {
      {"identity", 1, 1, 0, 1 / 255.0, 1, 1, 77, 77, 77},
      {"below the black point", 1, 1, 50, 1 / 150.0, 1, 1, 50, 0, 0},
      {"half way", 1, 1, 50, 1 / 150.0, 1, 1, 125, 128, 128},
      {"above the white point", 1, 1, 50, 1 / 150.0, 1, 1, 200, 255, 255},
      {"highlights keep the dark half", 1, 2, 0, 1 / 255.0, 1, 0, 100, 100, 100},
      // 255 (200 / 255)^2 gives 157, weighed by 72^2 / 16384 against 200.
      {"highlights weigh the curve", 1, 2, 0, 1 / 255.0, 1, 0, 200, 186, 186},
      {"shadows keep the light half", 1, 2, 0, 1 / 255.0, 0, 1, 128, 128, 128},
      {"shadows weigh the curve by (127 / 128)^2 at 1", 1, 0.5, 0, 1 / 255.0, 0, 1, 1, 15, 15},
      {"red gain clamps", 1.5, 1, 0, 1 / 255.0, 1, 1, 200, 255, 200},
      {"red gain", 1.5, 1, 0, 1 / 255.0, 1, 1, 100, 150, 100},
  };
  for (const Case& c : cases) {
    const KimImageRef image(Levels({c.level}));
    ASSERT_EQ(IPLColorsGammaContrast(image.Get(), c.red_gain, 1, 1, c.power, c.black, c.scale, c.highlights,
                                     c.shadows),
              1)
        << c.name;
    EXPECT_EQ(Sample(image.Get(), 0, 0, 0), c.red) << c.name;
    EXPECT_EQ(Sample(image.Get(), 0, 0, 1), c.green) << c.name;
    // Blue has the same gain of 1 as green, so both must come out alike even where the red gain
    // changes red.
    EXPECT_EQ(Sample(image.Get(), 0, 0, 2), c.green) << c.name;
  }
}

TEST(IplColorsGammaContrast, DeepPicturesAndRefusals) {
  const KimImageRef deep(KIMCreateImage(2, 1, 48));
  auto* words = reinterpret_cast<uint16_t*>(Row(deep.Get(), 0));
  // One pixel lies above the middle of the 16-bit range, 32768, and one far below it, so a single
  // call shows both halves.
  const uint16_t values[] = {40000, 40000, 40000, 1000, 1000, 1000};
  std::memcpy(words, values, sizeof values);
  ASSERT_EQ(IPLColorsGammaContrast(deep.Get(), 1, 1, 1, 2, 0, 1 / 65535.0, 0, 1), 1);
  EXPECT_EQ(words[0], 40000);  // the light half keeps its levels
  EXPECT_NE(words[3], 1000);
  const KimImageRef grey(KIMCreateImage(2, 1, 8));
  // The refusals differ: an 8-bit picture answers 0, a null handle -1, and a call with both the
  // highlights and the shadows flag off 0 again.
  EXPECT_EQ(IPLColorsGammaContrast(grey.Get(), 1, 1, 1, 1, 0, 1 / 255.0, 1, 1), 0);
  EXPECT_EQ(IPLColorsGammaContrast(0, 1, 1, 1, 1, 0, 1 / 255.0, 1, 1), -1);
  const KimImageRef colour(Levels({10}));
  EXPECT_EQ(IPLColorsGammaContrast(colour.Get(), 1, 1, 1, 1, 0, 1 / 255.0, 0, 0), 0);
}

TEST(IplContrastStretch, RefusesBadTables) {
  const KimImageRef image(Levels({10, 20}));
  // Describes a row of two 3-channel pixels with 4-byte alignment: 6 bytes padded to 8, the same
  // row layout as a 24-bit bitmap.
  IplImage* header = ownCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", 0, 0, 4, 2, 1, nullptr, nullptr, nullptr,
                                          nullptr);
  // The header borrows the picture's pixels, so whatever the stretch writes can be read back
  // through `image`.
  header->imageData = reinterpret_cast<char*>(KIMGetBits(image.Get()));
  // Seven keys bound six intervals, hence six values and factors. The step from 5 down to 4 breaks
  // the rising order that the keys need.
  std::vector<int32_t> keys = {0, 1, 2, 3, 5, 4, 256}, values(6, 200), factors(6, 0);
  // A single interval from 0 up to 256 with factor 0 sends every byte level to 200.
  std::vector<int32_t> good_keys = {0, 256}, good_values = {200}, good_factors = {0};
  IplLUT good{2, good_keys.data(), good_values.data(), good_factors.data(), 1};
  IplLUT falling{7, keys.data(), values.data(), factors.data(), 1};
  // The bad table sits in the middle, so a check of the first table alone would miss it.
  IplLUT* tables[3] = {&good, &falling, &good};
  iplContrastStretch(header, header, tables);
  EXPECT_EQ(ownGetErrStatus(), -5);
  // The status is cleared so that the next -5 can come only from the call with no tables.
  iplSetErrStatus(0);
  iplContrastStretch(header, header, nullptr);
  EXPECT_EQ(ownGetErrStatus(), -5);
  iplSetErrStatus(0);
  // Neither refused call may have written a pixel, not even in the channel whose table was good.
  EXPECT_EQ(Sample(image.Get(), 0, 0, 0), 10);
  tables[1] = &good;
  iplContrastStretch(header, header, tables);
  EXPECT_EQ(Sample(image.Get(), 1, 0, 1), 200);
  // Frees the header alone, since the pixel data belongs to `image`.
  iplDeallocate(header, IPL_IMAGE_HEADER);
}

TEST(IplTransformColor, FadesInvertsAndSeparates) {
  struct Case {
    const char* name;
    float amount;
    int invert, mode;
    std::vector<int> in;  // B, G, R of one pixel
    std::vector<int> out;
  };
  // Fading to white by 0.5 gives 0 + 255 x 0.5 = 127.5, expected as 127. The plates show ink as
  // darkness: red needs full yellow, so that plate is 0, and no cyan, so that one is 255. Black is
  // carried by the black plate alone, which leaves its magenta plate at 255.
  const Case cases[] = {
      {"towards black", -0.5f, 0, 1, {200, 100, 0}, {100, 50, 0}},
      {"towards white", 0.5f, 0, 1, {0, 0, 0}, {127, 127, 127}},
      {"negative", 0, 1, 1, {200, 100, 0}, {55, 155, 255}},
      {"beyond white", 1.5f, 0, 1, {3, 100, 200}, {255, 255, 255}},
      {"beyond black", -1.5f, 0, 1, {3, 100, 200}, {0, 0, 0}},
      {"cyan plate of red", 0, 0, 2, {0, 0, 255}, {255, 255, 255}},
      {"black plate of red", 0, 0, 5, {0, 0, 255}, {255, 255, 255}},
      {"black plate of black", 0, 0, 5, {0, 0, 0}, {0, 0, 0}},
      {"magenta plate of black", 0, 0, 3, {0, 0, 0}, {255, 255, 255}},
      {"yellow plate of red", 0, 0, 4, {0, 0, 255}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const KimImageRef image(KIMCreateImage(1, 1, 24));
    for (int i = 0; i < 3; ++i) Row(image.Get(), 0)[i] = static_cast<BYTE>(c.in[i]);
    ASSERT_EQ(IPLTransformColor(image.Get(), c.amount, c.invert, c.mode), 1) << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Row(image.Get(), 0)[i], c.out[i], 1) << c.name << " byte " << i;
  }
  const KimImageRef grey(KIMCreateImage(1, 1, 8)), deep(KIMCreateImage(1, 1, 48));
  // Just the 24-bit form is changed here; 8-bit and 48-bit pictures and a null handle all answer
  // 0.
  EXPECT_EQ(IPLTransformColor(grey.Get(), 0.5f, 0, 1), 0);
  EXPECT_EQ(IPLTransformColor(deep.Get(), 0.5f, 0, 1), 0);
  EXPECT_EQ(IPLTransformColor(0, 0.5f, 0, 1), 0);
}

}  // namespace
