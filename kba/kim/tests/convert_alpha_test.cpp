// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_settings.h"
#include "platform/gdi/bitmap.h"

namespace {

// Owns an image for the length of a test.
class Image {
 public:
  Image(int width, int height, int bits_per_pixel) : handle_(KIMCreateImage(width, height, bits_per_pixel)) {}
  ~Image() { KIMDeleteImage(handle_); }
  // Copying is ruled out because two owners of one handle would each delete it.
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  HIMAGE get() const { return handle_; }
  // Steps by the image's own scan size instead of width times pixel size, since rows are padded.
  // Five 16-bit pixels fill 10 bytes of a 12-byte row, five 8-bit pixels fill 5 of 8.
  BYTE* Row(int y) const { return KIMGetBits(handle_) + y * KIMGetScanBytes(handle_); }

 private:
  HIMAGE handle_;
};

// Fills every pixel with the bytes of `pixel`, row by row, leaving the row padding alone.
void Fill(const Image& image, const std::vector<BYTE>& pixel) {
  const int width = KIMWidth(image.get());
  for (int y = 0; y < KIMHeight(image.get()); ++y) {
    for (int x = 0; x < width; ++x) std::memcpy(image.Row(y) + x * pixel.size(), pixel.data(), pixel.size());
  }
}

// Compares pixel bytes and skips the padding, whose content the tests do not fix. The pixel's byte
// count must match the image depth, because it also sets the step along the row.
bool AllPixelsAre(const Image& image, const std::vector<BYTE>& pixel) {
  const int width = KIMWidth(image.get());
  for (int y = 0; y < KIMHeight(image.get()); ++y) {
    for (int x = 0; x < width; ++x) {
      if (std::memcmp(image.Row(y) + x * pixel.size(), pixel.data(), pixel.size()) != 0) return false;
    }
  }
  return true;
}

// Grey is expected in two places: the table behind the image's header and the one the DIB section
// holds. They are separate copies, so a conversion that updated one alone would fail here.
void ExpectGreyPalette(const Image& image) {
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image.get());
  ASSERT_NE(header, nullptr);
  // The colour table begins right behind the header, so biSize gives its offset whatever kind of
  // header the image has.
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
  std::array<RGBQUAD, 256> dib_table = {};
  ASSERT_EQ(kp::gdi::DibSectionColorTable(KIMGetBitmap(image.get()), 0, 256, dib_table.data()), 256u);
  for (int i = 0; i < 256; ++i) {
    for (const RGBQUAD& entry : {table[i], dib_table[i]}) {
      EXPECT_EQ(entry.rgbRed, i);
      EXPECT_EQ(entry.rgbGreen, i);
      EXPECT_EQ(entry.rgbBlue, i);
    }
  }
}

}  // namespace

TEST(ConvertAlpha, SixteenBitMaskBecomesItsHighBytes) {
  // An odd width gives the two masks different row paddings.
  Image source(5, 3, 16);
  Image target(5, 3, 8);
  // The low byte comes first in memory, so each mask value is 0x1234 and its high byte is 0x12.
  Fill(source, {0x34, 0x12});
  EXPECT_EQ(KimConvertAlpha(source.get(), target.get()), 1);
  EXPECT_TRUE(AllPixelsAre(target, {0x12}));
  ExpectGreyPalette(target);
}

TEST(ConvertAlpha, EightBitMaskIsWidenedBy257) {
  Image source(7, 2, 8);
  Image target(7, 2, 16);
  Fill(source, {0xAB});
  EXPECT_EQ(KimConvertAlpha(source.get(), target.get()), 1);
  // 0xAB * 257 is 0xABAB, so both bytes of the wide value repeat the source byte and full 0xFF
  // widens to full 0xFFFF.
  EXPECT_TRUE(AllPixelsAre(target, {0xAB, 0xAB}));
}

TEST(ConvertAlpha, OtherDepthsAnswerZeroButAnEightBitTargetTurnsGrey) {
  Image source(4, 4, 8);
  Image target(4, 4, 8);
  Fill(source, {0x40});
  EXPECT_EQ(KimConvertAlpha(source.get(), target.get()), 0);
  // The source's 0x40 did not arrive, yet the palette below did change: an answer of 0 does not
  // mean that the target is untouched.
  EXPECT_TRUE(AllPixelsAre(target, {0x00}));
  ExpectGreyPalette(target);

  Image colour(4, 4, 24);
  Image wide(4, 4, 16);
  EXPECT_EQ(KimConvertAlpha(colour.get(), wide.get()), 0);
  EXPECT_EQ(KimConvertAlpha(wide.get(), colour.get()), 0);
}

TEST(ConvertAlpha, MissingImagesOrDifferentSizesAnswerZero) {
  // 16 to 8 bits is a pair that converts, so in the last two checks the size alone explains the 0.
  Image mask(4, 4, 16);
  Image wider(5, 4, 8);
  Image taller(4, 5, 8);
  EXPECT_EQ(KimConvertAlpha(mask.get(), 0), 0);
  EXPECT_EQ(KimConvertAlpha(0, wider.get()), 0);
  EXPECT_EQ(KimConvertAlpha(mask.get(), wider.get()), 0);
  EXPECT_EQ(KimConvertAlpha(mask.get(), taller.get()), 0);
}
