// SPDX-License-Identifier: GPL-3.0-or-later
// The mask operations pixel by pixel: difference, threshold, softening and blending through a mask.
#include "klu/wizards/align/mask_operations.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/picture_files.h"

namespace {

using Pixel = std::array<BYTE, 3>;  // stored order: B, G, R

// A one-row 24-bit image of the given pixels.
HIMAGE Row(const std::vector<Pixel>& pixels) {
  const HIMAGE image = KIMCreateImage(static_cast<int>(pixels.size()), 1, 24);
  for (size_t x = 0; x < pixels.size(); ++x)
    std::copy(pixels[x].begin(), pixels[x].end(), imageops_test::PixelAt(image, static_cast<int>(x), 0));
  return image;
}

Pixel At(HIMAGE image, int x) {
  const BYTE* p = imageops_test::PixelAt(image, x, 0);
  return {p[0], p[1], p[2]};
}

TEST(MaskOperations, DifferenceSumsTheChannelsAndCapsAt255) {
  // The grey is the sum of the absolute differences: 10 + 5 + 10 = 25 in the second case, while
  // 200 + 100 = 300 is capped in the fourth.
  struct Case {
    Pixel a, b;
    int grey;
  } cases[] = {{{10, 20, 30}, {10, 20, 30}, 0},
               {{10, 20, 30}, {0, 25, 40}, 25},
               {{0, 255, 0}, {255, 0, 0}, 255},
               {{200, 0, 0}, {0, 0, 100}, 255},
               {{1, 2, 3}, {4, 0, 3}, 5}};
  std::vector<Pixel> a, b;
  for (const Case& c : cases) a.push_back(c.a), b.push_back(c.b);
  const HIMAGE ia = Row(a), ib = Row(b);
  const HIMAGE difference = DifferenceImage(ia, ib);
  ASSERT_TRUE(difference);
  EXPECT_EQ(KIMbpp(difference), 24);
  for (int x = 0; x < 5; ++x) {
    const BYTE g = static_cast<BYTE>(cases[x].grey);
    EXPECT_EQ(At(difference, x), (Pixel{g, g, g})) << x;
  }
  for (HIMAGE image : {ia, ib, difference}) KIMDeleteImage(image);
}

TEST(MaskOperations, ThresholdReadsTheFirstByte) {
  // The threshold itself counts as white: 50 passes and 49 does not, even with 255 in its other
  // bytes.
  const HIMAGE image = Row({{49, 255, 255}, {50, 0, 0}, {255, 1, 2}, {0, 200, 200}});
  ThresholdMask(image, 50);
  const std::vector<Pixel> expected = {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {0, 0, 0}};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(At(image, x), expected[x]) << x;
  KIMDeleteImage(image);
}

TEST(MaskOperations, SofteningGrowsTheMask) {
  // The results match 255 * (1 - (1 - in / 255)^(1 / x)), rounded to nearest. For x = 0.5 and 128
  // that is 255 * (1 - 0.498^2) = 191.75, so 192. An x of 1 changes nothing, and 0 and 255 stay as
  // they are.
  struct Case {
    double x;
    int in, out;
  } cases[] = {{0.2, 0, 0},   {0.2, 255, 255}, {0.2, 128, 247}, {0.2, 1, 5},
               {1.0, 77, 77}, {0.5, 128, 192}, {0.5, 254, 255}};
  for (const Case& c : cases) {
    // The two 9s must not show in the result: the grey comes from the first byte and is written to
    // all three.
    const HIMAGE image = Row({{static_cast<BYTE>(c.in), 9, 9}});
    SoftenMask(image, c.x);
    const BYTE g = static_cast<BYTE>(c.out);
    EXPECT_EQ(At(image, 0), (Pixel{g, g, g})) << c.x << " " << c.in;
    KIMDeleteImage(image);
  }
}

TEST(MaskOperations, BlendWeighsTheSourceByLevelAndMask) {
  // The source's weight out of 255 is level * mask / 255, with 255 - mask in place of mask when
  // inverted, or just the level without a mask. Level 85 is a third, so 100 falls to 66.7 and is
  // cut to 66. Mask 0, inverted, at level 100 gives a weight of 100, and the first byte becomes
  // 255 * 100 / 255 = 100.
  struct Case {
    int mask;  // -1: no mask
    int level;
    bool invert;
    Pixel result;
  } cases[] = {
      // destination (0, 100, 255), source (255, 0, 50)
      {-1, 255, false, {255, 0, 50}},   {-1, 0, true, {0, 100, 255}},     {-1, 85, false, {85, 66, 186}},
      {255, 255, false, {255, 0, 50}},  {0, 255, false, {0, 100, 255}},   {128, 255, false, {128, 49, 152}},
      {128, 255, true, {127, 50, 152}}, {255, 100, true, {0, 100, 255}},  {0, 100, true, {100, 60, 174}},
      {128, 100, false, {50, 80, 214}},
  };
  for (const Case& c : cases) {
    const HIMAGE destination = Row({{0, 100, 255}}), source = Row({{255, 0, 50}});
    // Only the mask's first byte counts.
    const HIMAGE mask = c.mask < 0 ? 0 : Row({{static_cast<BYTE>(c.mask), 31, static_cast<BYTE>(255 - c.mask)}});
    // The destination is changed in place, so each case needs a fresh row.
    BlendImagesByMask(destination, source, mask, c.level, c.invert);
    EXPECT_EQ(At(destination, 0), c.result) << c.mask << " " << c.level << " " << c.invert;
    for (HIMAGE image : {destination, source, mask})
      if (image) KIMDeleteImage(image);
  }
}

}  // namespace
