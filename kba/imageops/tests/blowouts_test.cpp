// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_blowouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

// Checks how clipped and dark pixels are replaced by marker colours, first on single pixels
// through the row functions, then on whole images of several depths, and last as a share of the
// picture. A channel counts as clipped above 252, and a 24-bit pixel also when its channels add up
// to more than 750. The three switches turn on greying of unmarked pixels, marking of shadows and
// marking of single channels. Bytes run blue, green, red throughout.
TEST(BlowOuts, MarkClippedAndDarkPixels) {
  struct Case { uint8_t b, g, r; int decolorize, shadows, channels; uint8_t out[3]; };
  // {250, 250, 251} has no channel above 252 but adds up to 751, so it gets the sum marker with
  // 180 in blue. {10, 253, 10} shows its one clipped channel as pure green when channels is 1;
  // with channels 0 it is not marked and only turns grey.
  for (const Case& c : {Case{1, 1, 1, 0, 1, 0, {200, 255, 150}}, Case{253, 254, 255, 1, 1, 1, {0, 255, 255}},
                        Case{250, 250, 251, 0, 0, 0, {180, 255, 255}}, Case{10, 253, 10, 0, 0, 1, {0, 255, 0}},
                        Case{10, 253, 10, 1, 0, 0, {152, 152, 152}}, Case{90, 60, 30, 0, 0, 0, {90, 60, 30}}}) {
    uint8_t pixel[3] = {c.b, c.g, c.r};
    // Source and destination are the same buffer, so the row function must read a pixel in full
    // before it writes it.
    KIMDetectBlowOuts_24BGR(1, 1, pixel, 3, pixel, 3, c.decolorize, c.shadows, c.channels);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3), std::vector<uint8_t>(c.out, c.out + 3))
        << int(c.b) << "," << int(c.g) << "," << int(c.r);
  }
  // 65000 has the high byte 253, just over the limit of 252, and the marker is written at full
  // 16-bit range.
  uint16_t wide[3] = {65000, 65000, 65000};
  KIMDetectBlowOuts_48BGR(1, 1, reinterpret_cast<BYTE*>(wide), 6, reinterpret_cast<BYTE*>(wide), 6, 0, 0, 0);
  EXPECT_EQ(std::vector<uint16_t>(wide, wide + 3), (std::vector<uint16_t>{0, 65535, 65535}));
}

// Returns ints rather than bytes so that a failed comparison prints numbers. It reads three bytes
// per pixel, so it fits only the 24-bit results.
std::vector<int> Shown(HIMAGE shown, int x) {
  const BYTE* p = imageops_test::Row(shown, 0) + 3 * x;
  return {p[0], p[1], p[2]};
}

// Whole images: 24 bits by the row rules; a grey image by its level (clipped above 252, no
// channel-sum rule); a palette image by its colours; 48 bits by the high bytes; all into 24 bits.
TEST(BlowOuts, WholeImagesOfEveryDepthShowIn24Bits) {
  const KimImageRef colour(KIMCreateImage(3, 1, 24));
  // One pixel for each rule: three clipped channels, a sum of 753 with no channel over 252, and a
  // shadow.
  const BYTE pixels[9] = {255, 255, 255, 251, 251, 251, 3, 3, 3};
  std::memcpy(imageops_test::Row(colour.Get(), 0), pixels, 9);
  const KimImageRef shown(KIMDetectBlowOuts(colour.Get(), 0, 1, 0));
  ASSERT_TRUE(shown);
  EXPECT_EQ(KIMbpp(shown.Get()), 24);
  EXPECT_EQ(Shown(shown.Get(), 0), (std::vector<int>{0, 255, 255}));
  EXPECT_EQ(Shown(shown.Get(), 1), (std::vector<int>{180, 255, 255}));
  EXPECT_EQ(Shown(shown.Get(), 2), (std::vector<int>{200, 255, 150}));
  // The same source is read again, so the first call must have left it unchanged; without the
  // shadow switch the dark pixel keeps its own values.
  const KimImageRef unshadowed(KIMDetectBlowOuts(colour.Get(), 0, 0, 0));
  EXPECT_EQ(Shown(unshadowed.Get(), 2), (std::vector<int>{3, 3, 3}));

  const KimImageRef grey(KIMCreateImage(3, 1, 8));
  KimInitAlphaPalette(grey.Get());
  // Level 252 would add up to 756 as a 24-bit pixel and be marked, but as grey it is only toned
  // down. Level 240 is 40 over 200 and gives 200 + 40 / 4 = 210.
  const BYTE levels[3] = {252, 253, 240};
  std::memcpy(imageops_test::Row(grey.Get(), 0), levels, 3);
  const KimImageRef greyShown(KIMDetectBlowOuts(grey.Get(), 1, 1, 0));
  EXPECT_EQ(Shown(greyShown.Get(), 0), (std::vector<int>{213, 213, 213}));  // 200 + 52 / 4
  EXPECT_EQ(Shown(greyShown.Get(), 1), (std::vector<int>{0, 255, 255}));
  EXPECT_EQ(Shown(greyShown.Get(), 2), (std::vector<int>{210, 210, 210}));

  const KimImageRef palette(KIMCreateImage(2, 1, 8));
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(palette.Get()));
  table[1] = {10, 253, 10, 0};
  table[2] = {90, 60, 30, 0};
  // The pixels hold indices 1 and 2, so the marks must come from the table's colours; judged as
  // levels, both would be dark.
  imageops_test::Row(palette.Get(), 0)[0] = 1, imageops_test::Row(palette.Get(), 0)[1] = 2;
  const KimImageRef paletteShown(KIMDetectBlowOuts(palette.Get(), 0, 0, 1));
  EXPECT_EQ(Shown(paletteShown.Get(), 0), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(Shown(paletteShown.Get(), 1), (std::vector<int>{90, 60, 30}));

  const KimImageRef deep(KIMCreateImage(1, 1, 48));
  // The high bytes are 255, 255 and 250. The last is not over 252, so the pixel misses the marker
  // for three clipped channels and falls to the sum rule.
  const uint16_t white[3] = {65535, 65280, 64000};
  std::memcpy(imageops_test::Row(deep.Get(), 0), white, 6);
  const KimImageRef deepShown(KIMDetectBlowOuts(deep.Get(), 0, 0, 0));
  EXPECT_EQ(Shown(deepShown.Get(), 0), (std::vector<int>{180, 255, 255}));  // 255 + 255 + 250 > 750

  EXPECT_EQ(KIMDetectBlowOuts(0, 0, 0, 0), 0u);
}

// The clipped share: a grey image all at 252 has none; one level 253 in 100 gives 0.01.
TEST(BlowOuts, CoverageCountsClippedPixels) {
  const KimImageRef grey(KIMCreateImage(10, 10, 8));
  KimInitAlphaPalette(grey.Get());
  for (int y = 0; y < 10; ++y) std::memset(imageops_test::Row(grey.Get(), y), 252, 10);
  EXPECT_EQ(KIMDetectBlowOutsCoverage(grey.Get()), 0.0f);
  imageops_test::Row(grey.Get(), 4)[7] = 253;
  EXPECT_FLOAT_EQ(KIMDetectBlowOutsCoverage(grey.Get()), 0.01f);
  const KimImageRef colour(KIMCreateImage(4, 5, 24));
  std::memset(imageops_test::Row(colour.Get(), 1), 250, 3);   // sum 750: not clipped
  std::memset(imageops_test::Row(colour.Get(), 2), 251, 3);   // sum 753
  // Byte 4 is the green of pixel 1. With the 753 pixel that makes 2 of 20 pixels, or 0.1; a single
  // clipped channel is enough to count, without any switch.
  imageops_test::Row(colour.Get(), 3)[4] = 253;               // one channel
  EXPECT_FLOAT_EQ(KIMDetectBlowOutsCoverage(colour.Get()), 0.1f);
  const KimImageRef deep(KIMCreateImage(4, 4, 48));
  EXPECT_EQ(KIMDetectBlowOutsCoverage(deep.Get()), 0.0f);
}

}  // namespace
