// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/fills.h"

#include "kba/imageops/kim/colour_depth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

// Checks the fills, the palette search, the flood fill mask, the content rectangle and the mask
// combination on small pictures whose results can be worked out by hand. Each test creates a
// picture, calls one function and reads single pixels back, through Sample for colour and through
// Row or Bit for raw bytes and masks. Colours are COLORREF values with red in the low byte, while
// the pixel rows store blue first. Many tests end with a depth the function refuses, and only the
// flood fill is also compared with ImageMagick.
constexpr COLORREF kRed = 0x0000FF;

// Mask rows hold eight pixels a byte with the leftmost in the highest bit: x = 10 is byte 1, bit
// 0x80 >> 2 = 0x20.
bool Bit(HIMAGE mask, int x, int y) { return (Row(mask, y)[x >> 3] & (0x80 >> (x & 7))) != 0; }

TEST(Fills, SolidColourAtEveryDepth) {
  for (const auto& [w, h] : {std::pair{20, 100}, {100, 100}}) {
    const KimImageRef image(KIMCreateImage(w, h, 24));
    ASSERT_EQ(KIMFillImageByRGBColor(image.Get(), 0x123456), 1);
    EXPECT_EQ(Sample(image.Get(), w - 1, h - 1, 0), 0x56);
    EXPECT_EQ(Sample(image.Get(), 0, 0, 2), 0x12);
  }
  const KimImageRef grey16(KimCreateImageEx(5, 5, 16, 1, 1));
  ASSERT_EQ(KIMFillImageByRGBColor(grey16.Get(), kRed), 1);
  // Red counts for 0.3 of the grey level: 0.3 x 65535 = 19660.5 rounds to 19661, and at 8 bits 0.3
  // x 255 = 76.5 rounds to 77.
  EXPECT_EQ(reinterpret_cast<uint16_t*>(Row(grey16.Get(), 4))[4], 19661);
  const KimImageRef grey8(KIMCreateGrayScaleImage(5, 5));
  ASSERT_EQ(KIMFillImageByRGBColor(grey8.Get(), kRed), 1);
  EXPECT_EQ(Row(grey8.Get(), 2)[3], 77);
  const KimImageRef wide(KimCreateImageEx(3, 3, 48, 1, 1));
  ASSERT_EQ(KIMFillImageByRGBColor(wide.Get(), kRed), 1);
  // The third sample of a pixel is red, and 255 is widened to the full 65535.
  EXPECT_EQ(reinterpret_cast<uint16_t*>(Row(wide.Get(), 0))[2], 65535);
  const KimImageRef quads(KIMCreateImage(5, 5, 32));
  EXPECT_EQ(KIMFillImageByRGBColor(quads.Get(), kRed), 0);
  EXPECT_EQ(Row(quads.Get(), 0)[2], 0);
  const KimImageRef nibbles(KIMCreateImage(5, 5, 4));  // the 16 system colours: bright red is 9
  ASSERT_EQ(KIMFillImageByRGBColor(nibbles.Get(), kRed), 1);
  EXPECT_EQ(Row(nibbles.Get(), 0)[0], 0x99);
}

// An index too large for the depth keeps its low bits: 2 becomes 0 at 1 bit, and 0x1A becomes 0xA
// at 4 bits, written to both halves of a byte. A 24-bit picture has no indexes and is refused.
TEST(Fills, IndexFills) {
  const KimImageRef bits(KIMCreateImage(9, 3, 1));
  ASSERT_EQ(KIMFillImageByIndexColor(bits.Get(), 1), 1);
  EXPECT_EQ(KIMGetBits(bits.Get())[0], 0xFF);
  ASSERT_EQ(KIMFillImageByIndexColor(bits.Get(), 2), 1);
  EXPECT_EQ(KIMGetBits(bits.Get())[0], 0);
  const KimImageRef nibbles(KIMCreateImage(9, 3, 4));
  ASSERT_EQ(KIMFillImageByIndexColor(nibbles.Get(), 0x1A), 1);
  EXPECT_EQ(KIMGetBits(nibbles.Get())[3], 0xAA);
  const KimImageRef colour(KIMCreateImage(9, 3, 24));
  EXPECT_EQ(KIMFillImageByIndexColor(colour.Get(), 1), 0);
}

TEST(Fills, RectanglesAreCutToTheImage) {
  const KimImageRef image(KIMCreateImage(10, 6, 24));
  ASSERT_EQ(KIMFillImageByRGBColor2(image.Get(), kRed, 5, 2, 3, 4), 1);  // x0 > x1: nothing
  // The right and bottom edges belong to the rectangle, so after the cut it covers x 7 to 9 and y
  // 0 to 1.
  ASSERT_EQ(KIMFillImageByRGBColor2(image.Get(), kRed, 7, -3, 40, 1), 1);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Sample(image.Get(), x, y, 0), x >= 7 && y <= 1 ? 255 : 0) << x << "," << y;
  }
  const KimImageRef grey16(KimCreateImageEx(5, 5, 16, 1, 1));
  // The rectangle fill refuses 16-bit grey, although the fill of the whole picture accepts it.
  EXPECT_EQ(KIMFillImageByRGBColor2(grey16.Get(), kRed, 0, 0, 4, 4), 0);
}

TEST(Fills, Chessboards) {
  const COLORREF c1 = 0x0000FF, c2 = 0x00FF00;
  const KimImageRef image(KIMCreateImage(32, 20, 24));
  // Reading red is enough to tell the two colours apart, since c1 has 255 there and c2 has 0.
  const auto colour = [&](int x, int y) { return Sample(image.Get(), x, y, 0) == 255 ? c1 : c2; };
  ASSERT_EQ(KIMFillImageByChessBoard(image.Get(), 8, 8, 0, 0, c1, c2), 1);
  EXPECT_EQ(colour(0, 0), c1);
  EXPECT_EQ(colour(7, 7), c1);
  EXPECT_EQ(colour(8, 0), c2);
  EXPECT_EQ(colour(8, 8), c1);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(colour(x, y), (x / 8 + y / 8) % 2 ? c2 : c1) << x << "," << y;
  }
  // A horizontal offset of 8 is one whole cell, so the colours swap places.
  ASSERT_EQ(KIMFillImageByChessBoard(image.Get(), 8, 8, 8, 0, c1, c2), 1);
  EXPECT_EQ(colour(0, 0), c2);
  // A cell height of 0 is not refused: the picture gets c1 even at (8, 0), where the 8x8 board had
  // c2.
  ASSERT_EQ(KIMFillImageByChessBoard(image.Get(), 8, 0, 0, 0, c1, c2), 1);
  EXPECT_EQ(colour(8, 0), c1);
  EXPECT_EQ(colour(31, 19), c1);
  const KimImageRef grey(KIMCreateImage(4, 4, 8));
  EXPECT_EQ(KIMFillImageByChessBoard(grey.Get(), 8, 8, 0, 0, c1, c2), 0);
}

TEST(Fills, NearestPaletteEntries) {
  const KimImageRef image(KIMCreateImage(2, 2, 1));
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image.Get()));
  table[1] = RGBQUAD{192, 192, 192, 0};
  EXPECT_EQ(KIMGetNearestColorIndex(image.Get(), 0xFFFFFF), 1);
  // By plain distance 64 would be nearer to 255 than 0 is, 191 against 255. Expecting index 0
  // shows that the search compares more coarsely.
  table[1] = RGBQUAD{64, 64, 64, 0};
  EXPECT_EQ(KIMGetNearestColorIndex(image.Get(), 0xFFFFFF), 0);  // 255 and 64 differ in the top bit as 255 and 0 do
  table[0] = table[1];
  EXPECT_EQ(KIMGetNearestColorIndex(image.Get(), 0x404040), 0);  // ties go to the lowest index
  const KimImageRef colour(KIMCreateImage(2, 2, 24));
  EXPECT_EQ(KIMGetNearestColorIndex(colour.Get(), 0xFFFFFF), 0);
}

// At tolerance 0 the flood fill marks what ImageMagick's floodfill reaches from the same seed.
TEST(FloodFill, AgreesWithImageMagickAtToleranceZero) {
  KELVO_NEED_CORPORA();
  const auto dir = kelvo::test::MakeTempDir("flood");
  const KimImageRef image(imageops_test::CorpusPicture(dir));
  ASSERT_TRUE(image);
  WritePicture(image.Get(), dir / "in.ppm");
  for (const auto& [x, y] : {std::pair{3, 3}, {128, 40}, {60, 200}, {200, 120}}) {
    // The key takes the colour of the seed pixel itself, so the seed matches even at tolerance 0.
    tagKimTransparentKey key{
        Sample(image.Get(), x, y, 0), Sample(image.Get(), x, y, 1), Sample(image.Get(), x, y, 2), 0, 2, x, y};
    const KimImageRef mask(KIMFloodFillMask(image.Get(), &key));
    ASSERT_TRUE(mask);
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    // Filling with none makes the reached pixels transparent, and the extracted alpha is then 0
    // exactly where ImageMagick filled.
    RunTool({"convert", (dir / "in.ppm").string(), "-alpha", "set", "-fuzz", "0", "-fill", "none", "-draw",
             "color " + at + " floodfill", "-alpha", "extract", "-depth", "8", (dir / "mask.pgm").string()});
    const KimImageRef theirs(ReadPicture(dir / "mask.pgm"));
    int differ = 0, filled = 0;
    for (int v = 0; v < 256; ++v) {
      for (int u = 0; u < 256; ++u) {
        const bool ours = Bit(mask.Get(), u, v);
        filled += ours;
        differ += ours != (Sample(theirs.Get(), u, v, 0) == 0);
      }
    }
    EXPECT_EQ(differ, 0) << "seed " << at;
    // Two empty masks would agree as well, so the fill must have marked something.
    EXPECT_GT(filled, 0);
  }
}

TEST(FloodFill, FourConnectedWithinTheTolerance) {
  // A ring of colour 101 around (2, 2), a corner-touching pixel at (5, 5), key 100 tolerance 1.
  const KimImageRef image(KIMCreateImage(7, 7, 24));
  // The square from (1, 1) to (4, 4) gets 101 throughout, the seed (2, 2) included, which is 1
  // away from the key colour.
  for (int y = 1; y <= 4; ++y) {
    for (int x = 1; x <= 4; ++x) Row(image.Get(), y)[3 * x] = Row(image.Get(), y)[3 * x + 1] = Row(image.Get(), y)[3 * x + 2] = 101;
  }
  // Byte 15 is 3 x 5, the pixel (5, 5). Its value 99 is within the tolerance of 100, so only the
  // missing shared edge with (4, 4) keeps it out of the mask.
  for (int c = 0; c < 3; ++c) Row(image.Get(), 5)[15 + c] = 99;
  tagKimTransparentKey key{100, 100, 100, 1, 2, 2, 2};
  const KimImageRef mask(KIMFloodFillMask(image.Get(), &key));
  ASSERT_TRUE(mask);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) EXPECT_EQ(Bit(mask.Get(), x, y), x >= 1 && x <= 4 && y >= 1 && y <= 4) << x << "," << y;
  }
  key.tolerance = 0;
  EXPECT_EQ(KIMFloodFillMask(image.Get(), &key), 0u);  // the seed is outside the tolerance
  key.tolerance = 1;
  key.seed_x = 7;
  EXPECT_EQ(KIMFloodFillMask(image.Get(), &key), 0u);  // the seed is outside the picture
  key.seed_x = -1;
  EXPECT_EQ(KIMFloodFillMask(image.Get(), &key), 0u);
  const KimImageRef grey16(KimCreateImageEx(5, 5, 16, 1, 1));
  key.seed_x = 0;
  EXPECT_EQ(KIMFloodFillMask(grey16.Get(), &key), 0u);
  EXPECT_EQ(KIMFloodFillMask(image.Get(), nullptr), 0u);
}

// The last argument is the background value. The answer is 1 with bottom at -1 when nothing
// differs from it, otherwise 0 with the smallest rectangle around the rest, whose right and bottom
// edges are inclusive.
TEST(OptimalRect, FindsTheContent) {
  const KimImageRef mask(KIMCreateImage(12, 9, 8));
  RECT rect{};
  EXPECT_EQ(KIMGetOptimalRect(&rect, mask.Get(), 0), 1);
  EXPECT_EQ(rect.bottom, -1);
  Row(mask.Get(), 7)[5] = 3;
  EXPECT_EQ(KIMGetOptimalRect(&rect, mask.Get(), 0), 0);
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.top, 7);
  EXPECT_EQ(rect.right, 5);
  EXPECT_EQ(rect.bottom, 7);
  const KimImageRef bits(KIMCreateImage(40, 5, 1));
  KIMFillImageByIndexColor(bits.Get(), 1);
  // Byte 4 holds pixels 32 to 39, and 0x7F clears only its highest bit, the leftmost of them.
  Row(bits.Get(), 1)[4] = 0x7F;  // pixel (32, 1) clear
  EXPECT_EQ(KIMGetOptimalRect(&rect, bits.Get(), 1), 0);
  EXPECT_EQ(rect.left, 32);
  EXPECT_EQ(rect.bottom, 1);
  const KimImageRef colour(KIMCreateImage(6, 4, 24));
  // A 24-bit picture is not searched: although it is black throughout, the answer is the whole 6x4
  // area.
  EXPECT_EQ(KIMGetOptimalRect(&rect, colour.Get(), 0), 0);
  EXPECT_EQ(rect.right, 5);
  EXPECT_EQ(rect.bottom, 3);
}

TEST(MaskCombine, AnswersTheFirstMaskWithOneMoreReference) {
  const KimImageRef m(KIMCreateImage(4, 4, 1));
  const KimImageRef n(KIMCreateImage(4, 4, 1));
  const int before = KimGetImageReferenceCount(m.Get());
  // The result is the same handle as m, so it needs a reference of its own for two KimImageRef
  // objects to hold it.
  const KimImageRef combined(KIMCreateMaskCombine(0, m.Get(), n.Get()));
  EXPECT_EQ(combined.Get(), m.Get());
  EXPECT_EQ(KimGetImageReferenceCount(m.Get()), before + 1);
  EXPECT_EQ(KIMCreateMaskCombine(0, 0, 0), 0u);
}

}  // namespace
