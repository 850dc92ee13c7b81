// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/transparent_stretch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kba/imageops/kim/image_rotation.h"
#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

HIMAGE Solid(int width, int height, int bits, BYTE value) {
  const HIMAGE image = KimCreateImageEx(width, height, bits, 0, bits == 48 || bits == 16);
  std::memset(KIMGetBits(image), value, KIMSizeImage(image));
  return image;
}

// Columns x of a 24-bit source hold x, rows y hold y in green.
HIMAGE Numbered(int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Row(image, y)[3 * x] = static_cast<BYTE>(x), Row(image, y)[3 * x + 1] = static_cast<BYTE>(y);
  }
  return image;
}

HIMAGE ClearMask(HIMAGE like) { return KIMCreateImage(KIMWidth(like), KIMHeight(like), 1); }

int Changed(HIMAGE image, BYTE paper) {
  int count = 0;
  for (DWORD i = 0; i < KIMSizeImage(image); ++i) count += KIMGetBits(image)[i] != paper;
  return count;
}

TEST(KimStretchBltTransparent, UnscaledClippedAndMasked) {
  const KimImageRef source(Numbered(20, 10));
  const KimImageRef mask(ClearMask(source.Get()));
  for (int y = 0; y < 5; ++y) Row(mask.Get(), y)[0] = 0xFF;  // top-left 8 x 5 stays out
  // Inside, and the same rectangle given corner to corner the other way.
  for (const RECT r : {RECT{5, 3, 25, 13}, RECT{25, 13, 5, 3}}) {
    const KimImageRef d(Solid(40, 30, 24, 7));
    ASSERT_EQ(KimStretchBltTransparent(d.Get(), r, source.Get(), 0, 0, mask.Get(), 0, 0), 1);
    EXPECT_EQ(Row(d.Get(), 3)[3 * 5], 7);          // masked
    EXPECT_EQ(Row(d.Get(), 3)[3 * 14], 9);         // column 9 of the source
    EXPECT_EQ(Row(d.Get(), 12)[3 * 5 + 1], 9);     // row 9
    EXPECT_EQ(Row(d.Get(), 13)[3 * 5], 7);         // below the rectangle
  }
  // 10 pixels past the left edge: the source without its first 10 columns at column 0.
  const KimImageRef d(Solid(40, 30, 24, 7));
  ASSERT_EQ(KimStretchBltTransparent(d.Get(), RECT{-10, 20, 10, 30}, source.Get(), 0, 0, mask.Get(), 0, 0), 1);
  EXPECT_EQ(Row(d.Get(), 25)[0], 10);
  EXPECT_EQ(Row(d.Get(), 25)[3 * 10], 7);
  // A mask of all ones draws nothing and still answers 1; no mask at all draws nothing (0).
  const KimImageRef full(ClearMask(source.Get()));
  std::memset(KIMGetBits(full.Get()), 0xFF, KIMSizeImage(full.Get()));
  const KimImageRef e(Solid(40, 30, 24, 7));
  EXPECT_EQ(KimStretchBltTransparent(e.Get(), RECT{0, 0, 20, 10}, source.Get(), 0, 0, full.Get(), 0, 0), 1);
  EXPECT_EQ(KimStretchBltTransparent(e.Get(), RECT{0, 0, 20, 10}, source.Get(), 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(Changed(e.Get(), 7), 0);
}

TEST(KimStretchBltTransparent, ScaledCropsWhatMapsOntoTheVisiblePart) {
  const KimImageRef source(Numbered(100, 100));
  const KimImageRef mask(ClearMask(source.Get()));
  const KimImageRef d(Solid(60, 60, 24, 7));
  // 100 x 100 into 50 x 50 with its right half outside: source columns 0..49 onto 25 columns.
  ASSERT_EQ(KimStretchBltTransparent(d.Get(), RECT{35, 0, 85, 50}, source.Get(), 0, 0, mask.Get(), 0, 0), 1);
  EXPECT_EQ(Row(d.Get(), 10)[3 * 34], 7);
  EXPECT_LT(Row(d.Get(), 10)[3 * 35], 4);
  EXPECT_NEAR(Row(d.Get(), 10)[3 * 59], 48, 3);
  EXPECT_EQ(Row(d.Get(), 50)[3 * 40], 7);
}

TEST(KimStretchBltTransparent, DepthsAndWeights) {
  const KimImageRef source(Solid(4, 4, 24, 0));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) Row(source.Get(), y)[3 * x] = 50, Row(source.Get(), y)[3 * x + 1] = 100, Row(source.Get(), y)[3 * x + 2] = 200;
  }
  const KimImageRef mask(ClearMask(source.Get()));
  const KimImageRef wide(Solid(4, 4, 48, 0));
  ASSERT_EQ(KimStretchBltTransparent(wide.Get(), RECT{0, 0, 4, 4}, source.Get(), 0, 0, mask.Get(), 0, 0), 1);
  const auto* p = reinterpret_cast<const uint16_t*>(Row(wide.Get(), 1));
  EXPECT_EQ(p[0], 12850);
  EXPECT_EQ(p[1], 25700);
  EXPECT_EQ(p[2], 51400);
  // Weights 255 keep the destination; weights 0 draw as without weights; a 128 weight blends.
  for (const BYTE weight : {255, 0, 128}) {
    const KimImageRef d(Solid(4, 4, 24, 10));
    const KimImageRef weights(Solid(4, 4, 8, weight));
    ASSERT_EQ(KimStretchBltTransparent(d.Get(), RECT{0, 0, 4, 4}, source.Get(), 0, weights.Get(), mask.Get(), 0, 0), 1);
    EXPECT_EQ(Row(d.Get(), 2)[0], (weight * 10 + (255 - weight) * 50) / 255) << int(weight);
  }
  // Pairs not served: a 32-bit source, an 8-bit source into 48 bits.
  const KimImageRef wide_source(Solid(4, 4, 32, 1)), grey(Solid(4, 4, 8, 1));
  EXPECT_EQ(KimStretchBltTransparent(wide.Get(), RECT{0, 0, 4, 4}, grey.Get(), 0, 0, mask.Get(), 0, 0), 0);
  const KimImageRef d(Solid(4, 4, 24, 0));
  EXPECT_EQ(KimStretchBltTransparent(d.Get(), RECT{0, 0, 4, 4}, wide_source.Get(), 0, 0, mask.Get(), 0, 0), 0);
}

// A picture with a display rotation is drawn as its turned copy; its coverage keeps the
// corners of the rectangle unchanged.
TEST(KimStretchBltTransparent, RotatedPicturesDrawTheirTurnedCopy) {
  const KimImageRef source(Solid(40, 40, 24, 200));
  ASSERT_EQ(KIMSetImageRotateAngle(source.Get(), 45), 1);
  const HIMAGE turned = KIMGetImageRotateImage(source.Get());
  ASSERT_TRUE(turned);
  const int w = KIMWidth(turned), h = KIMHeight(turned);
  const KimImageRef d(Solid(w, h, 24, 7));
  ASSERT_EQ(KimStretchBltTransparent(d.Get(), RECT{0, 0, w, h}, source.Get(), 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(Row(d.Get(), 0)[0], 7);
  EXPECT_EQ(Row(d.Get(), h / 2)[3 * (w / 2)], 200);
}

}  // namespace
