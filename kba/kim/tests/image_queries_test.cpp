// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "kba/kim.h"
#include "kba/kim/tests/image_test_support.h"

namespace {

using kim_test::PaletteEntry;
using kim_test::SameColor;

// Checks the queries on an image's header, the pixel views made by HIMAGE2QIMAGE and the grey
// palette for alpha images. The views point into the image's own memory, so they are used before
// the image is deleted. Rows are padded to four bytes and stored bottom row first, and most
// expected numbers follow from that: ten 24-bit pixels take 30 bytes and are padded to 32.
TEST(ImageQueries, AnswerTheHeaderOfAnImage) {
  const HIMAGE image = KIMCreateImage(10, 7, 24);
  EXPECT_EQ(KIMWidth(image), 10);
  EXPECT_EQ(KIMHeight(image), 7);
  EXPECT_EQ(KIMbpp(image), 24);
  EXPECT_EQ(KIMGetScanBytes(image), 32);
  EXPECT_EQ(KIMSizeImage(image), 32u * 7);
  EXPECT_EQ(KIMGetBitmapInfoHeader(image), kim_test::Object(image).header);
  EXPECT_EQ(KIMGetBits(image), kim_test::Object(image).bits);
  KIMDeleteImage(image);
}

// The empty image is a live handle without a header, so the queries must check for the header as
// well as for the handle.
TEST(ImageQueries, AnswerZeroForNoImageOrNoHeader) {
  const HIMAGE empty = KIMCreateEmptyImage();
  for (HIMAGE image : {HIMAGE{0}, empty}) {
    EXPECT_EQ(KIMGetBitmap(image), nullptr);
    EXPECT_EQ(KIMWidth(image), 0);
    EXPECT_EQ(KIMHeight(image), 0);
    EXPECT_EQ(KIMbpp(image), 0);
    EXPECT_EQ(KIMSizeImage(image), 0u);
    EXPECT_EQ(KIMGetBitmapInfoHeader(image), nullptr);
    EXPECT_EQ(KIMGetBits(image), nullptr);
    EXPECT_EQ(KIMGetScanBytes(image), 0);
    const QIMAGE view = HIMAGE2QIMAGE(image);
    EXPECT_EQ(view.width, 0);
    EXPECT_EQ(view.bits, nullptr);
    EXPECT_EQ(view.source, 0u);
  }
  KIMDeleteImage(empty);
}

TEST(ImageQueries, ScanBytesPadToFourBytes) {
  const HIMAGE image = KIMCreateImage(1, 1, 1);
  EXPECT_EQ(KIMGetScanBytes(image), 4);
  KIMDeleteImage(image);
}

// For a view of the whole image the rectangle stays zero. The row gap is the padding alone: 12 -
// 10 = 2 bytes at 8 bits, and 20 - 3 * 6 = 2 at 48 bits, where there is no palette.
TEST(PixelView, ShowsTheWholeImage) {
  const HIMAGE image = KIMCreateImage(10, 10, 8);
  const QIMAGE view = HIMAGE2QIMAGE(image);
  EXPECT_EQ(view.width, 10);
  EXPECT_EQ(view.height, 10);
  EXPECT_EQ(view.stride, 12);
  EXPECT_EQ(view.row_gap, 2);
  EXPECT_EQ(view.bits, KIMGetBits(image));
  EXPECT_EQ(view.palette, &PaletteEntry(image, 0));
  EXPECT_EQ(view.bits_per_pixel, 8);
  EXPECT_EQ(view.source, image);
  EXPECT_EQ(view.rect.right, 0);
  KIMDeleteImage(image);

  const HIMAGE true_color = KIMCreateImage(3, 2, 48);
  const QIMAGE wide = HIMAGE2QIMAGE(true_color);
  EXPECT_EQ(wide.palette, nullptr);
  EXPECT_EQ(wide.stride, 20);
  EXPECT_EQ(wide.row_gap, 2);
  KIMDeleteImage(true_color);
}

// The right and bottom edges belong to the rectangle: columns 2 to 5 are 4 wide, rows 3 to 7 are 5
// high.
TEST(PixelView, ShowsARectangleInsideTheImage) {
  const HIMAGE image = KIMCreateImage(10, 10, 24);
  const RECT rect{2, 3, 5, 7};
  const QIMAGE view = HIMAGE2QIMAGE(image, &rect);
  EXPECT_EQ(view.width, 4);
  EXPECT_EQ(view.height, 5);
  // Rectangle rows count from the top, memory rows from the bottom, so the view starts at row 10 -
  // 1 - 7 = 2, and 2 pixels of 3 bytes in. Its row gap is 32 - 4 * 3 = 20.
  EXPECT_EQ(view.bits, KIMGetBits(image) + 2 * 32 + 6);
  EXPECT_EQ(view.row_gap, 20);
  EXPECT_EQ(view.stride, 32);
  EXPECT_EQ(view.rect.left, 2);
  EXPECT_EQ(view.rect.bottom, 7);
  KIMDeleteImage(image);
}

TEST(PixelView, FallsBackToTheWholeImage) {
  const HIMAGE one_bit = KIMCreateImage(10, 10, 1);
  const HIMAGE image = KIMCreateImage(10, 10, 24);
  const RECT inside{2, 3, 5, 7};
  struct Case {
    HIMAGE image;
    RECT rect;
  };
  // A 1-bit image cannot be cut at any pixel by a byte pointer. The other rectangles reach column
  // 10 or row 10, one past the last, start at -1, or have left and right swapped; each is ignored
  // as a whole, not clipped.
  for (const Case& c : {Case{one_bit, inside}, Case{image, RECT{2, 3, 10, 7}}, Case{image, RECT{5, 3, 2, 7}},
                        Case{image, RECT{-1, 0, 2, 2}}, Case{image, RECT{0, 0, 2, 10}}}) {
    const QIMAGE view = HIMAGE2QIMAGE(c.image, &c.rect);
    EXPECT_EQ(view.width, 10);
    EXPECT_EQ(view.height, 10);
    EXPECT_EQ(view.bits, KIMGetBits(c.image));
    EXPECT_EQ(view.rect.left, 0);
    EXPECT_EQ(view.rect.right, 0);
    EXPECT_EQ(view.rect.bottom, 0);
  }
  EXPECT_EQ(HIMAGE2QIMAGE(image, nullptr).bits, KIMGetBits(image));
  EXPECT_EQ(HIMAGE2QIMAGE(0, &inside).bits, nullptr);
  KIMDeleteImage(one_bit);
  KIMDeleteImage(image);
}

TEST(AlphaPalette, GivesEightBitImagesTheGreyRamp) {
  const HIMAGE image = KIMCreateImage(4, 4, 8);
  KimInitAlphaPalette(image);
  // The colours are held twice, in the palette after the header and in the bitmap section, and
  // both must get the ramp.
  const std::vector<RGBQUAD> section = kim_test::SectionColors(image, 256);
  ASSERT_EQ(section.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_TRUE(SameColor(PaletteEntry(image, i), i, i, i)) << i;
    EXPECT_TRUE(SameColor(section[i], i, i, i)) << i;
  }
  KIMDeleteImage(image);

  const HIMAGE four = KIMCreateImage(4, 4, 4);
  KimInitAlphaPalette(four);
  // Only 8-bit images are changed; the 4-bit one keeps its own second colour.
  EXPECT_TRUE(SameColor(PaletteEntry(four, 1), 128, 0, 0));
  KIMDeleteImage(four);
  KimInitAlphaPalette(0);
}

}  // namespace
