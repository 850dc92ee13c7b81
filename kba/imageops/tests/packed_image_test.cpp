// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_packed_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kba/imageops/grey_palette.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "tests/support/picture_files.h"

namespace {

// Packs pictures into single memory blocks, unpacks them again and compares pixels, palette and
// profile, then checks the palette tests for grey and for black and white. Bytes copies out the
// pixel data so that whole pictures compare as vectors, and Block owns a packed block until the
// end of its scope. The refusal test damages a valid block one field at a time.
std::vector<BYTE> Bytes(HIMAGE image) { return {KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image)}; }

// Blocks are released through Delete, the call that belongs to HIMAGE2BINHIMAGE, and not through
// the plain delete that unique_ptr would use by default.
struct BlockDeleter {
  void operator()(BINHIMAGE* block) const { Delete(block); }
};
using Block = std::unique_ptr<BINHIMAGE, BlockDeleter>;

// A 640 x 480 8-bit picture without profile packs into 28 + 768 + 307200 bytes and comes back
// with its pixels and palette; a 24-bit one with its profile and colour-space code.
TEST(PackedImage, RoundTripsPixelsPaletteAndProfile) {
  const KimImageRef grey(imageops_test::RandomPicture(640, 480, 8, 2));
  const Block packed(HIMAGE2BINHIMAGE(grey.Get()));
  ASSERT_TRUE(packed);
  // The palette takes 256 x 3 = 768 bytes, so three are kept per entry, and the pixels 640 x 480 =
  // 307200.
  EXPECT_EQ(packed->totalSize, 28u + 768u + 307200u);
  EXPECT_EQ(packed->paletteEntries, 256);
  const KimImageRef back(BINHIMAGE2HIMAGE(packed.get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(Bytes(back.Get()), Bytes(grey.Get()));
  EXPECT_TRUE(KimIsGrey8(back.Get()));

  const KimImageRef colour(imageops_test::RandomPicture(33, 7, 24, 3));
  int size = 0;
  // The call fills in size, which the lines below rely on.
  const std::unique_ptr<BYTE[]> profile(KimICMGetProfileAdobeRGB(size));
  ASSERT_EQ(KimICMSetImageICCProfile(colour.Get(), KIM_ICM_EMBEDDED, profile.get(), size, 1), 1);
  const Block withProfile(HIMAGE2BINHIMAGE(colour.Get()));
  ASSERT_TRUE(withProfile);
  // No palette term here, as the picture has 24 bits; the profile adds exactly its own length.
  EXPECT_EQ(withProfile->totalSize, 28u + KIMSizeImage(colour.Get()) + static_cast<uint32_t>(size));
  const KimImageRef colourBack(BINHIMAGE2HIMAGE(withProfile.get()));
  ASSERT_TRUE(colourBack);
  EXPECT_EQ(Bytes(colourBack.Get()), Bytes(colour.Get()));
  EXPECT_EQ(KimICMGetImageColorspace(colourBack.Get()), KIM_ICM_EMBEDDED);
  EXPECT_FALSE(KimICMProfileChanged(colour.Get(), colourBack.Get()));
}

// Blocks whose sizes disagree are refused; null is ignored everywhere.
TEST(PackedImage, RefusesInconsistentBlocks) {
  const KimImageRef picture(imageops_test::RandomPicture(8, 8, 24, 4));
  const Block packed(HIMAGE2BINHIMAGE(picture.Get()));
  ASSERT_TRUE(packed);
  packed->pixelSize -= 4;
  EXPECT_EQ(BINHIMAGE2HIMAGE(packed.get()), 0u);
  // The pixel size is put right first, so that the palette count is the only thing wrong in the
  // next attempt.
  packed->pixelSize += 4;
  packed->paletteEntries = 2;
  EXPECT_EQ(BINHIMAGE2HIMAGE(packed.get()), 0u);
  EXPECT_EQ(HIMAGE2BINHIMAGE(0), nullptr);
  EXPECT_EQ(BINHIMAGE2HIMAGE(nullptr), 0u);
  Delete(nullptr);
}

// The grey ramp and black and white tests, by image and by palette.
TEST(PackedImage, GreyAndMonochromeTests) {
  const KimImageRef bilevel(KIMCreateImage(8, 8, 1));
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(bilevel.Get()));
  // White may come first, and the 7 in the reserved byte must not matter.
  table[0] = {255, 255, 255, 7}, table[1] = {0, 0, 0, 0};
  EXPECT_EQ(KimIsMonochrome(bilevel.Get()), 1);
  // One level of green is enough to fail: the colours have to be exactly black and white.
  table[1].rgbGreen = 1;
  EXPECT_EQ(KimIsMonochrome(bilevel.Get()), 0);
  const KimImageRef grey(imageops_test::RandomPicture(4, 4, 8, 1));
  EXPECT_EQ(KimIsMonochrome(grey.Get()), 0);
  RGBQUAD ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 9};
  EXPECT_TRUE(KimIsGrey8(ramp));
  // Entry 200 becomes blue 0 with green and red 200, so a single wrong entry spoils the ramp.
  ramp[200].rgbBlue = 0;
  EXPECT_FALSE(KimIsGrey8(ramp));
  // The cast selects the test by palette, which must answer false for null.
  EXPECT_FALSE(KimIsGrey8(static_cast<const RGBQUAD*>(nullptr)));
}

}  // namespace
