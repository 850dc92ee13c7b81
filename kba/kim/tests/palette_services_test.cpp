// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>

#include "kba/kim.h"
#include "kba/kim/depth_conversion.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_depth.h"

namespace {

using kim_test::PaletteEntry;
using kim_test::SameColor;

// Checks palette access, colour counting, the 24-bit to 8-bit conversion and the periodic progress
// callback. True-colour sources are painted through SetPixel24, and the conversion's palette is
// compared entry by entry. The progress callback stays set between calls, so its test takes it off
// again.
BYTE* Row(HIMAGE image, int y) { return KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image); }

// A 24-bit pixel is stored blue, green, red.
void SetPixel24(HIMAGE image, int x, int y, int red, int green, int blue) {
  BYTE* p = Row(image, y) + 3 * x;
  p[0] = static_cast<BYTE>(blue), p[1] = static_cast<BYTE>(green), p[2] = static_cast<BYTE>(red);
}

TEST(PaletteEntries, SetAndGetWithinThePaletteOnly) {
  const KimImageRef image(KIMCreateImage(2, 2, 4));
  EXPECT_EQ(KIMSetColorToPalette(image.Get(), 15, RGB(1, 2, 3)), 1);
  EXPECT_TRUE(SameColor(PaletteEntry(image.Get(), 15), 1, 2, 3));
  EXPECT_EQ(KIMGetColorFromPalette(image.Get(), 15), RGB(1, 2, 3));
  EXPECT_EQ(KIMSetColorToPalette(image.Get(), 16, RGB(1, 2, 3)), 0);
  // Entries of a 4-bit image end at 15. The failure value has its top byte set, which RGB leaves
  // at 0, so it can't be mistaken for a colour.
  EXPECT_EQ(KIMGetColorFromPalette(image.Get(), 16), 0xFFFFFFFFu);

  const KimImageRef mono(KIMCreateImage(2, 2, 1));
  EXPECT_EQ(KIMGetColorFromPalette(mono.Get(), 1), RGB(255, 255, 255));
  EXPECT_EQ(KIMGetColorFromPalette(mono.Get(), 2), 0xFFFFFFFFu);

  const KimImageRef colour(KIMCreateImage(2, 2, 24));
  EXPECT_EQ(KIMGetColorFromPalette(colour.Get(), 0), 0xFFFFFFFFu);
  EXPECT_EQ(KIMSetColorToPalette(colour.Get(), 0, 0), 0);
  EXPECT_EQ(KIMGetColorFromPalette(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(KIMSetColorToPalette(12345, 0, 0), 0);
}

TEST(UniqueColors, CountsPixelsOfTrueColourImagesOnly) {
  EXPECT_EQ(GetCountOfUniqueColors(KimImageRef(KIMCreateImage(3, 3, 1)).Get()), 2u);
  // A 4-bit image answers 256 too, not 16, and the pixels play no part below true colour.
  EXPECT_EQ(GetCountOfUniqueColors(KimImageRef(KIMCreateImage(3, 3, 4)).Get()), 256u);
  EXPECT_EQ(GetCountOfUniqueColors(KimImageRef(KIMCreateImage(3, 3, 8)).Get()), 256u);
  EXPECT_EQ(GetCountOfUniqueColors(0), 0u);

  const KimImageRef colour(KIMCreateImage(3, 2, 24));
  SetPixel24(colour.Get(), 0, 0, 1, 2, 3);
  SetPixel24(colour.Get(), 1, 0, 1, 2, 4);
  SetPixel24(colour.Get(), 2, 1, 1, 2, 3);
  EXPECT_EQ(GetCountOfUniqueColors(colour.Get()), 3u);  // with black

  const KimImageRef deep(KimCreateImageEx(2, 2, 48, 1, 1));
  // Channels are 16 bits, low byte first, so a count that looked at the low bytes alone would give
  // 1.
  KIMGetBits(deep.Get())[1] = 1;  // one pixel differs in the high byte of blue
  EXPECT_EQ(GetCountOfUniqueColors(deep.Get()), 2u);
}

TEST(Image8from24, FrequentColoursRepeatTheLastAndWhiteUsesTheCube) {
  const KimImageRef source(KIMCreateImage(4, 2, 24));
  for (int x = 0; x < 4; ++x) SetPixel24(source.Get(), x, 0, 100, 20, 250);
  SetPixel24(source.Get(), 0, 1, 255, 255, 255);
  for (int x = 1; x < 4; ++x) SetPixel24(source.Get(), x, 1, 100, 20, 250);
  const KimImageRef result(KIMCreateImage8from24(source.Get()));
  ASSERT_EQ(KIMbpp(result.Get()), 8);
  // 100 -> 6 (bit 3 clear), 20 -> 1, 250 -> 15 + 1 (bit 3 set), at most 15.
  // The white pixel's key (240, 240, 240) comes second and fills the remaining entries.
  EXPECT_TRUE(SameColor(PaletteEntry(result.Get(), 0), 96, 16, 240));
  for (int i = 1; i < 192; ++i) ASSERT_TRUE(SameColor(PaletteEntry(result.Get(), i), 240, 240, 240)) << i;
  for (int i = 0; i < 64; ++i) {
    // The last 64 entries are a 4 x 4 x 4 cube with levels 0, 85, 170 and 255: i = 27 gives (85,
    // 170, 255).
    EXPECT_TRUE(SameColor(PaletteEntry(result.Get(), 192 + i), (i >> 4) * 85, ((i >> 2) & 3) * 85, (i & 3) * 85));
  }
  // Cube entry 63 is exact white and beats the 240 greys; the other colour is nearest to entry 0
  // at (96, 16, 240).
  EXPECT_EQ(Row(result.Get(), 1)[0], 255);
  EXPECT_EQ(Row(result.Get(), 1)[1], 0);
  EXPECT_EQ(Row(result.Get(), 0)[3], 0);
}

TEST(Image8from24, RefusesOtherDepths) {
  EXPECT_EQ(KIMCreateImage8from24(KimImageRef(KIMCreateImage(2, 2, 8)).Get()), 0u);
  EXPECT_EQ(KIMCreateImage8from24(0), 0u);
}

int g_ticks = 0;
void CountTick() { ++g_ticks; }

TEST(ProgressTick, CallsOncePerPeriod) {
  g_ticks = 0;
  KimSetProgressTick(CountTick, 3);
  for (int i = 0; i < 10; ++i) KimProgressTick();
  // Ten calls with period 3 complete three periods; the tenth only starts another.
  EXPECT_EQ(g_ticks, 3);
  // With period 1 the next call would tick at once if null did not switch the callback off.
  KimSetProgressTick(nullptr, 1);
  KimProgressTick();
  EXPECT_EQ(g_ticks, 3);
}

}  // namespace
