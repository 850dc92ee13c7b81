// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "kba/imageops/transparency.h"
#include "kba/kim.h"
#include "kba/kim/image_checksum.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_depth.h"

namespace {

using kim_test::FillPattern;
using kim_test::Object;
using kim_test::PaletteEntry;

// Checks the comparison that answers 1 for equal images and 0 for different or invalid ones. Most
// tests start from a patterned image and its full copy, change one property and expect the answer
// to flip. Comparing also stores a checksum in the image objects, where 0 means not computed yet.
// Writing through the row pointer leaves that stored value in place, while the palette setter
// clears it, so the tests check both the cache and the answer.
HIMAGE PatternedImage(int bits) {
  const HIMAGE image = KIMCreateImage(5, 4, bits);
  FillPattern(image);
  return image;
}

// A patterned image and an independent full copy of it.
struct ImagePair {
  explicit ImagePair(int bits) : first(PatternedImage(bits)), second(KimImageDuplicate(first.Get())) {}
  // Must stay declared before second: members are initialised in declaration order, and second is
  // copied from first.
  KimImageRef first;
  KimImageRef second;
};

TEST(CompareImages, EqualCopiesCompareEqualAtEveryDepth) {
  for (const int bits : {1, 4, 8, 24, 32}) {
    const ImagePair pair(bits);
    ASSERT_NE(pair.second.Get(), 0u) << bits;
    EXPECT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 1) << bits;
    EXPECT_EQ(KIMCompareImages(pair.first.Get(), pair.first.Get()), 1) << bits;
  }
}

TEST(CompareImages, ComputesAndCachesTheChecksumOnDemand) {
  const ImagePair pair(24);
  EXPECT_EQ(Object(pair.first.Get()).checksum, 0);
  ASSERT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 1);
  EXPECT_NE(Object(pair.first.Get()).checksum, 0);
  EXPECT_EQ(Object(pair.first.Get()).checksum, Object(pair.second.Get()).checksum);
  // A direct computation must agree with the value the comparison cached.
  EXPECT_EQ(KimComputeImageChecksum(pair.first.Get()), Object(pair.first.Get()).checksum);
}

// Pixels changed after a comparison (through the row pointer, which clears nothing) are
// compared as they are now, not by the checksum the image cached.
TEST(CompareImages, PixelsChangedAfterAComparisonCompareAsTheyAreNow) {
  const ImagePair pair(24);
  ASSERT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 1);
  const KimImageRef changed_copy(KimImageDuplicate(pair.first.Get()));
  // The offset is one whole row plus 4 bytes. A 24-bit row of 5 pixels takes 16 bytes, so byte 20
  // changes in both images, in the same way.
  for (const HIMAGE image : {pair.first.Get(), changed_copy.Get()}) KIMGetBits(image)[KIMGetScanBytes(image) + 4] ^= 0x10;
  EXPECT_EQ(KIMCompareImages(pair.first.Get(), changed_copy.Get()), 1);
  // Only the first image was changed, yet both still hold the equal checksums from the earlier
  // comparison, so trusting those would wrongly give 1.
  EXPECT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 0);
}

TEST(CompareImages, OneChangedPixelDiffersInAnyRow) {
  // These are the first, second and last of the four rows in memory. Byte 4 of a row lies in its
  // second pixel.
  for (const int row : {0, 1, 3}) {
    const ImagePair pair(24);
    KIMGetBits(pair.second.Get())[row * KIMGetScanBytes(pair.second.Get()) + 4] ^= 0x10;
    EXPECT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 0) << row;
  }
}

TEST(CompareImages, BottomRowDifferencesKeepTheChecksumButNotEquality) {
  const ImagePair pair(8);
  // Byte 0 is in the bottom row, which the checksum does not react to. Equal checksums are
  // therefore no proof of equality, and the comparison has to look further.
  KIMGetBits(pair.second.Get())[0] ^= 1;
  EXPECT_EQ(KimComputeImageChecksum(pair.first.Get()), KimComputeImageChecksum(pair.second.Get()));
  EXPECT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 0);
}

TEST(CompareImages, OneChangedPaletteEntryDiffers) {
  for (const WORD index : {0, 7, 255}) {
    const ImagePair pair(8);
    // This comparison fills the cached checksums, so that the 0 expected below shows the palette
    // setter clearing one.
    ASSERT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 1);
    const RGBQUAD old = PaletteEntry(pair.second.Get(), index);
    ASSERT_EQ(KIMSetColorToPalette(pair.second.Get(), index, RGB(old.rgbRed ^ 1, old.rgbGreen, old.rgbBlue)), 1);
    EXPECT_EQ(Object(pair.second.Get()).checksum, 0) << index;
    EXPECT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 0) << index;
  }
}

TEST(CompareImages, SizeDepthRotationAndColorKeysMustAgree) {
  const KimImageRef wide(KIMCreateImage(6, 4, 24));
  const KimImageRef narrow(KIMCreateImage(5, 4, 24));
  EXPECT_EQ(KIMCompareImages(wide.Get(), narrow.Get()), 0);
  const KimImageRef grey(KIMCreateImage(6, 4, 8));
  EXPECT_EQ(KIMCompareImages(wide.Get(), grey.Get()), 0);

  const ImagePair rotated(24);
  // The pixels still agree; the angle alone must make the images differ.
  Object(rotated.second.Get()).rotation_angle = 90;
  EXPECT_EQ(KIMCompareImages(rotated.first.Get(), rotated.second.Get()), 0);

  const ImagePair keyed(24);
  Object(keyed.first.Get()).color_key_count = 1;
  Object(keyed.second.Get()).color_key_count = 1;
  // The keys are zeroed on both sides so that the images agree until one colour value is changed.
  Object(keyed.first.Get()).color_keys[0] = tagKimTransparentKey{};
  Object(keyed.second.Get()).color_keys[0] = tagKimTransparentKey{};
  EXPECT_EQ(KIMCompareImages(keyed.first.Get(), keyed.second.Get()), 1);
  Object(keyed.second.Get()).color_keys[0].red = 0x56;
  EXPECT_EQ(KIMCompareImages(keyed.first.Get(), keyed.second.Get()), 0);
}

TEST(CompareImages, AlphaImagesAreComparedToo) {
  const ImagePair pair(24);
  Object(pair.first.Get()).transparency_image = KIMCreateImage(5, 4, 8);
  // A transparency image on only one side already counts as a difference.
  EXPECT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 0);
  Object(pair.second.Get()).transparency_image = KIMCreateImage(5, 4, 8);
  EXPECT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 1);
  // The offset is the row size of the 24-bit image, 16 bytes. Rows of the 8-bit mask take 8 bytes,
  // so this changes the first pixel of its third row.
  KIMGetBits(Object(pair.second.Get()).transparency_image)[KIMGetScanBytes(pair.second.Get())] = 9;
  EXPECT_EQ(KIMCompareImages(pair.first.Get(), pair.second.Get()), 0);
}

TEST(CompareImages, InvalidHandlesGiveZero) {
  const KimImageRef image(KIMCreateImage(2, 2, 24));
  EXPECT_EQ(KIMCompareImages(0, image.Get()), 0);
  EXPECT_EQ(KIMCompareImages(image.Get(), 0), 0);
  EXPECT_EQ(KIMCompareImages(image.Get(), 12345), 0);
  // Two invalid handles are not treated as equal, although the numbers are the same.
  EXPECT_EQ(KIMCompareImages(0, 0), 0);
  EXPECT_EQ(KimComputeImageChecksum(0), 0);
}

}  // namespace
