// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/true_color.h"

#include <gtest/gtest.h>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

// Eight bits per pixel are not enough: the colour table decides too, so an 8-bit picture with
// another palette answers false, as do a 24-bit picture and a null handle.
TEST(KimIsGrey8, NeedsEightBitsAndTheWholeRamp) {
  const KimImageRef grey(KIMCreateImage(4, 4, 8));
  KimInitAlphaPalette(grey.Get());
  EXPECT_TRUE(KimIsGrey8(grey.Get()));
  // One level off in the blue of the last entry is enough to lose the answer, so the check has to
  // reach index 255 and compare exactly.
  KimColorTable(KIMGetBitmapInfoHeader(grey.Get()))[255].rgbBlue = 254;
  EXPECT_FALSE(KimIsGrey8(grey.Get()));
  const KimImageRef cube(KIMCreateImage(4, 4, 8));  // the default 8-bit palette
  EXPECT_FALSE(KimIsGrey8(cube.Get()));
  const KimImageRef colour(KIMCreateImage(4, 4, 24));
  EXPECT_FALSE(KimIsGrey8(colour.Get()));
  EXPECT_FALSE(KimIsGrey8(HIMAGE{0}));
}

// Grey, 48-bit and palette pictures become 24-bit pictures of the same colours, with the
// source's extended data.
TEST(KimMakeTrueColor, KeepsTheColoursOfEveryDepth) {
  const KimImageRef grey(KIMCreateImage(5, 3, 8));
  KimInitAlphaPalette(grey.Get());
  for (int y = 0; y < 3; ++y) {
    // The values run from 0 to 40 * 4 + 2 = 162, so they fit a byte and differ from pixel to
    // pixel; a swapped row or column would show.
    for (int x = 0; x < 5; ++x) Row(grey.Get(), y)[x] = static_cast<BYTE>(40 * x + y);
  }
  // The handle is read as a pointer to the image object, which gives direct access to the
  // resolution that the conversion must carry over.
  tagKimImage& object = *reinterpret_cast<tagKimImage*>(grey.Get());
  object.x_resolution = object.y_resolution = 240;
  const KimImageRef from_grey(KimMakeTrueColor(grey.Get(), -1));
  ASSERT_EQ(KIMbpp(from_grey.Get()), 24);
  EXPECT_EQ(reinterpret_cast<tagKimImage*>(from_grey.Get())->x_resolution, 240);

  const KimImageRef wide(KimCreateImageEx(5, 3, 48, 1, 1));
  for (int y = 0; y < 3; ++y) {
    auto* words = reinterpret_cast<uint16_t*>(Row(wide.Get(), y));
    for (int x = 0; x < 5; ++x) {
      // The low byte 0xC7 tells truncation from rounding. For x = 1, y = 2 the word is 42 * 256 +
      // 199 = 10951; its high byte is 42, while 10951 / 257 rounds to 43. The test expects 42.
      for (int c = 0; c < 3; ++c) words[3 * x + c] = static_cast<uint16_t>((40 * x + y) * 256 + 0xC7);
    }
  }
  const KimImageRef from_wide(KimMakeTrueColor(wide.Get(), -1));

  const KimImageRef indexed(KIMCreateImage(5, 3, 4));  // the 16 system colours; index 15 is white
  // Two pixels share a byte, the left one in the high four bits: 0xF0 gives index 15 at x = 0 and
  // index 0 at x = 1.
  for (int y = 0; y < 3; ++y) Row(indexed.Get(), y)[0] = 0xF0;
  const KimImageRef from_indexed(KimMakeTrueColor(indexed.Get(), -1));
  ASSERT_TRUE(from_indexed);

  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Sample(from_grey.Get(), x, y, c), 40 * x + y);
        EXPECT_EQ(Sample(from_wide.Get(), x, y, c), 40 * x + y);
      }
    }
    EXPECT_EQ(Sample(from_indexed.Get(), 0, y, 0), 255);
    EXPECT_EQ(Sample(from_indexed.Get(), 1, y, 0), 0);
  }
}

// The three-argument form fills the caller's picture and answers 1 or 0, while the two-argument
// form answers a new picture, or 0 for a null source. A width of 4 instead of 5 is refused, and so
// is a depth of 32 bits.
TEST(KimMakeTrueColor, IntoAnExistingPictureNeedsItsSizeAndDepth) {
  const KimImageRef grey(KIMCreateImage(5, 3, 8));
  KimInitAlphaPalette(grey.Get());
  const KimImageRef fits(KIMCreateImage(5, 3, 24));
  const KimImageRef small(KIMCreateImage(4, 3, 24));
  const KimImageRef deep(KIMCreateImage(5, 3, 32));
  EXPECT_EQ(KimMakeTrueColor(grey.Get(), fits.Get(), 0), 1);
  EXPECT_EQ(KimMakeTrueColor(grey.Get(), small.Get(), 0), 0);
  EXPECT_EQ(KimMakeTrueColor(grey.Get(), deep.Get(), 0), 0);
  EXPECT_EQ(KimMakeTrueColor(0, -1), 0u);
}

// Transparency as opacity: an 8-bit alpha image itself, a 16-bit one reduced, a 1-bit mask
// inverted into a new image; nothing for an image without transparency or of another size.
TEST(KimGetTransparencyAsAlpha, AnswersOpacityOfTheImagesSize) {
  const KimImageRef image(KIMCreateImage(9, 4, 24));
  int owned = -1;
  EXPECT_EQ(KimGetTransparencyAsAlpha(image.Get(), 0, &owned), 0u);

  const HIMAGE alpha = KIMCreateImage(9, 4, 8);
  ASSERT_EQ(KIMSetImageTransparentEx(image.Get(), alpha), 1);
  // The answer is the attached handle itself. With owned at 0 the caller must not free it, which
  // is why no KimImageRef takes it here.
  EXPECT_EQ(KimGetTransparencyAsAlpha(image.Get(), 0, &owned), alpha);
  EXPECT_EQ(owned, 0);

  const HIMAGE wide = KimCreateImageEx(9, 4, 16, 1, 1);
  reinterpret_cast<uint16_t*>(KIMGetBits(wide))[0] = 0x1234;
  ASSERT_EQ(KIMSetImageTransparentEx(image.Get(), wide), 1);
  // With 1 as the second argument the 16-bit alpha comes back unreduced and is the attached image
  // again; with 0 a new 8-bit image is made, which the caller has to free.
  EXPECT_EQ(KimGetTransparencyAsAlpha(image.Get(), 1, &owned), wide);
  const KimImageRef reduced(KimGetTransparencyAsAlpha(image.Get(), 0, &owned));
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(KIMbpp(reduced.Get()), 8);
  EXPECT_EQ(KIMGetBits(reduced.Get())[0], 0x12);

  const HIMAGE mask = KIMCreateImage(9, 4, 1);
  KIMGetBits(mask)[0] = 0x80;  // memory row 0 (the bottom row), first pixel transparent
  ASSERT_EQ(KIMSetImageTransparentEx(image.Get(), mask), 1);
  const KimImageRef opacity(KimGetTransparencyAsAlpha(image.Get(), 0, &owned));
  EXPECT_EQ(owned, 1);
  EXPECT_TRUE(KimIsGrey8(opacity.Get()));
  // The set mask bit becomes opacity 0 and the clear bit beside it 255.
  EXPECT_EQ(KIMGetBits(opacity.Get())[0], 0);
  EXPECT_EQ(KIMGetBits(opacity.Get())[1], 255);

  // Attaching an alpha of another size succeeds; the mismatch with the 9 x 4 picture is caught
  // when the opacity is asked for.
  ASSERT_EQ(KIMSetImageTransparentEx(image.Get(), KIMCreateImage(3, 3, 8)), 1);
  EXPECT_EQ(KimGetTransparencyAsAlpha(image.Get(), 0, &owned), 0u);
}

// A picture without keys answers null and sets the count to 0, so a caller can rely on the count
// before reading the array.
TEST(KimGetImageTransparentData, AnswersTheKeysAndTheirCount) {
  const KimImageRef image(KIMCreateImage(4, 4, 8));
  int count = -1;
  EXPECT_EQ(KIMGetImageTransparentData(image.Get(), &count), nullptr);
  EXPECT_EQ(count, 0);
  const tagKimTransparentKey keys[2] = {{0x0000FF, 0, 0, 0, 0, 0, 0}, {0, 0, 7, 0, 1, 0, 0}};
  ASSERT_EQ(KIMSetImageTransparent(image.Get(), keys, 2), 1);
  const tagKimTransparentKey* answered = KIMGetImageTransparentData(image.Get(), &count);
  // This has to stop the test on a mismatch, because the next line reads the second key.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(answered[1].blue, 7);
  EXPECT_EQ(KIMGetImageTransparentData(0, &count), nullptr);
}

}  // namespace
