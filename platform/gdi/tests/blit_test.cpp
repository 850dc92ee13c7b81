// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/gdi/tests/dc_test_support.h"

namespace {

using kelvo::test::DibCanvas;
using kelvo::test::InfoHeader;
using kelvo::test::MakeCanvas;
using kelvo::test::MakeCanvas32;
using kelvo::test::OwnedDc;
using kelvo::test::OwnedGdiObject;
using kelvo::test::PackedDib;

// Copies the pixels out, so a later change to the canvas does not alter the result. 32-bit rows
// have no padding, so a row starts at y * width.
std::vector<uint32_t> Row(const DibCanvas& canvas, int width, int y = 0) {
  const uint32_t* row = canvas.Pixels32() + y * width;
  return {row, row + width};
}

// A memory DC holding a monochrome device bitmap of one row.
struct MonoCanvas {
  // Members are destroyed in reverse order, so the DC goes before the bitmap that is selected into
  // it.
  OwnedGdiObject<HBITMAP> bitmap;
  OwnedDc dc;
};
// Rows of a device bitmap are padded to 16 bits, hence two bytes. The pixels come from the first
// byte, highest bit leftmost, so the width can be at most 8 for bits to describe them.
MonoCanvas MakeMono(int width, BYTE bits) {
  const BYTE rows[2] = {bits, 0};
  MonoCanvas mono{OwnedGdiObject<HBITMAP>(CreateBitmap(width, 1, 1, 1, rows)), OwnedDc(CreateCompatibleDC(nullptr))};
  SelectObject(mono.dc.get(), mono.bitmap.get());
  return mono;
}

TEST(BitBlt, CopiesOnlyWhereSourceAndClipAllow) {
  auto source = MakeCanvas32(4, 4);
  for (uint32_t i = 0; i < 16; ++i) source.Pixels32()[i] = 0x100 + i;
  auto dest = MakeCanvas32(6, 6, 0xEE);
  IntersectClipRect(dest.dc.get(), 0, 0, 6, 4);
  ASSERT_TRUE(BitBlt(dest.dc.get(), 1, 1, 4, 4, source.dc.get(), 2, -1, SRCCOPY));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Destination (1, 1) pairs with source (2, -1), so sx = x + 1 and sy = y - 2. The source
      // edges and the clip leave x from 1 to 2 and y from 2 to 3: pixel (1, 2) gets source (2, 0),
      // which is 0x102.
      const int sx = x + 1;
      const int sy = y - 2;
      const bool drawn = x >= 1 && x < 5 && y >= 1 && y < 4 && sx < 4 && sy >= 0;
      const uint32_t expected = drawn ? 0x100 + sy * 4 + sx : 0xEE;
      EXPECT_EQ(dest.Pixels32()[y * 6 + x], expected) << x << "," << y;
    }
  }
}

// Same-format copies move each row's bytes as they are, whatever the depth; bottom-up
// rows and the alpha byte included.
TEST(BitBlt, SameFormatCopiesKeepEveryByte) {
  constexpr int kWidth = 7;
  constexpr int kHeight = 5;
  for (const WORD bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    // DIB rows are padded to four bytes: seven pixels take 21 bytes at 24 bits, so the stride is
    // 24.
    const int stride = (kWidth * bits / 8 + 3) & ~3;
    const auto info = [&] {
      PackedDib dib(InfoHeader(kWidth, kHeight, bits));
      if (bits == 8) {
        // Both DIBs get the same palette, so 8-bit pixels need no colour matching and the copy can
        // keep their indexes.
        for (int i = 0; i < 256; ++i) dib.Append(RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0});
      }
      return dib;
    };
    auto source = MakeCanvas(info());
    auto dest = MakeCanvas(info());
    auto* from = static_cast<uint8_t*>(source.bits);
    auto* to = static_cast<uint8_t*>(dest.bits);
    // The factor 7 is odd, so any 256 bytes in a row differ and a pixel taken from the wrong place
    // shows.
    for (int i = 0; i < stride * kHeight; ++i) from[i] = static_cast<uint8_t>(i * 7 + 1);
    // The fill marks what the copy must not touch.
    std::memset(to, 0xEE, static_cast<size_t>(stride) * kHeight);
    ASSERT_TRUE(BitBlt(dest.dc.get(), 2, 1, 4, 3, source.dc.get(), 1, 2, SRCCOPY));
    const int bytes = bits / 8;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool drawn = x >= 2 && x < 6 && y >= 1 && y < 4;
        // Rows are stored bottom-up: row y lies at kHeight - 1 - y.
        const uint8_t* got = to + (kHeight - 1 - y) * stride + x * bytes;
        // The copy pairs destination (2, 1) with source (1, 2), so pixel (x, y) comes from (x - 1,
        // y + 1). Destination row 1 lies at memory row 3 and its source row 2 at memory row 2.
        const uint8_t* want = from + (kHeight - 1 - (y + 1)) * stride + (x - 1) * bytes;
        for (int b = 0; b < bytes; ++b) {
          EXPECT_EQ(got[b], drawn ? want[b] : 0xEE) << x << "," << y;
        }
      }
    }
  }
}

TEST(BitBlt, CopiesBetween24And32BitsKeepTheColoursAndClearTheFourthByte) {
  // Widths around the four-pixel blocks of the conversion, both ways.
  for (const int width : {1, 3, 4, 5, 8, 11}) {
    for (const bool to32 : {true, false}) {
      SCOPED_TRACE(std::to_string(width) + (to32 ? " to 32" : " to 24"));
      auto source = MakeCanvas(PackedDib(InfoHeader(width, 2, to32 ? 24 : 32)));
      // The destination is two pixels wider and the copy starts at x = 1, so a block that writes
      // too far changes an untouched column on either side.
      auto dest = MakeCanvas(PackedDib(InfoHeader(width + 2, 2, to32 ? 32 : 24)));
      const int in = to32 ? 3 : 4, out = to32 ? 4 : 3;
      // Both strides are rounded up to four bytes. At width 3 a 24-bit source row takes 9 bytes
      // and is stored in 12.
      const int inStride = (width * in + 3) & ~3, outStride = ((width + 2) * out + 3) & ~3;
      auto* from = static_cast<uint8_t*>(source.bits);
      auto* to = static_cast<uint8_t*>(dest.bits);
      for (int i = 0; i < inStride * 2; ++i) from[i] = static_cast<uint8_t>(i * 13 + 5);
      std::memset(to, 0xEE, static_cast<size_t>(outStride) * 2);
      ASSERT_TRUE(BitBlt(dest.dc.get(), 1, 0, width, 2, source.dc.get(), 0, 0, SRCCOPY));
      // Both DIBs have two rows stored in the same order, so a memory row can be compared with the
      // same memory row without flipping.
      for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < width + 2; ++x) {
          const uint8_t* got = to + row * outStride + x * out;
          const bool drawn = x >= 1 && x <= width;
          for (int b = 0; b < out; ++b) {
            // A fourth byte exists only in the 32-bit destination, where the conversion has to
            // write 0 over the 0xEE fill.
            const uint8_t want = !drawn ? 0xEE : b == 3 ? 0 : from[row * inStride + (x - 1) * in + b];
            EXPECT_EQ(got[b], want) << x << "," << row << " byte " << b;
          }
        }
      }
    }
  }
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
  auto canvas = MakeCanvas32(8, 1);
  const std::vector<uint32_t> start{1, 2, 3, 4, 5, 6, 7, 8};
  std::copy(start.begin(), start.end(), canvas.Pixels32());
  // Source and destination share pixels 2 to 5. Copying from left to right in place would read
  // pixels already overwritten and repeat 1, 2 along the row.
  ASSERT_TRUE(BitBlt(canvas.dc.get(), 2, 0, 6, 1, canvas.dc.get(), 0, 0, SRCCOPY));
  EXPECT_EQ(Row(canvas, 8), (std::vector<uint32_t>{1, 2, 1, 2, 3, 4, 5, 6}));
  // The opposite direction, where copying from right to left would go wrong. Pixels 6 and 7 lie
  // outside the destination and keep 5 and 6.
  ASSERT_TRUE(BitBlt(canvas.dc.get(), 0, 0, 6, 1, canvas.dc.get(), 2, 0, SRCCOPY));
  EXPECT_EQ(Row(canvas, 8), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 5, 6}));
}

// Copies within one bitmap in every direction, through a clip with a hole so that rows hold
// two runs, read every pixel as it was before the copy.
TEST(BitBlt, OverlappingCopiesInEveryDirectionReadTheOldPixelsThroughAClip) {
  constexpr int kSize = 12;
  // The moves are shorter than the 8-pixel square, so source and destination overlap in each case.
  // Some also push the destination over the canvas edge: a move of 4 down covers rows 6 to 13 of
  // 12.
  const POINT moves[] = {{3, 0}, {-3, 0}, {0, 4}, {0, -4}, {3, 4}, {-3, -4}, {3, -4}, {-3, 4}, {1, 1}};
  for (const POINT move : moves) {
    SCOPED_TRACE(testing::Message() << move.x << "," << move.y);
    auto canvas = MakeCanvas32(kSize, kSize);
    // Each pixel has its own value, so a wrong source position cannot go unnoticed.
    for (int i = 0; i < kSize * kSize; ++i) canvas.Pixels32()[i] = static_cast<uint32_t>(i + 1);
    const std::vector<uint32_t> old(canvas.Pixels32(), canvas.Pixels32() + kSize * kSize);
    const HRGN clip = CreateRectRgn(0, 0, kSize, kSize);
    // The hole takes columns 5 and 6 out of rows 2 to 8, which splits those rows into the runs 0
    // to 4 and 7 to 11.
    const HRGN hole = CreateRectRgn(5, 2, 7, 9);
    CombineRgn(clip, clip, hole, RGN_DIFF);
    // The DC takes a copy of the region, so clip stays usable for PtInRegion below and has to be
    // deleted here.
    SelectClipRgn(canvas.dc.get(), clip);
    const RECT from{2, 2, 10, 10};
    ASSERT_TRUE(BitBlt(canvas.dc.get(), from.left + move.x, from.top + move.y, 8, 8, canvas.dc.get(), from.left,
                       from.top, SRCCOPY));
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const bool written = x >= from.left + move.x && x < from.right + move.x && y >= from.top + move.y &&
                             y < from.bottom + move.y && PtInRegion(clip, x, y);
        // A written pixel must hold the old value from one move back; the others, including those
        // in the hole, keep their own old value.
        const uint32_t want = written ? old[(y - move.y) * kSize + x - move.x] : old[y * kSize + x];
        ASSERT_EQ(canvas.Pixels32()[y * kSize + x], want) << x << "," << y;
      }
    }
    DeleteObject(hole);
    DeleteObject(clip);
  }
}

TEST(BitBlt, OriginsApplyToBothSides) {
  auto source = MakeCanvas32(4, 1);
  const std::vector<uint32_t> values{1, 2, 3, 4};
  std::copy(values.begin(), values.end(), source.Pixels32());
  auto dest = MakeCanvas32(4, 1);
  // Logical 11 becomes device 1 here, so the values 2 and 3 from source device pixels 1 and 2 land
  // on pixels 1 and 2.
  SetWindowOrgEx(dest.dc.get(), 10, 0, nullptr);
  SetViewportOrgEx(source.dc.get(), -1, 0, nullptr);  // logical 2 is device 1
  ASSERT_TRUE(BitBlt(dest.dc.get(), 11, 0, 2, 1, source.dc.get(), 2, 0, SRCCOPY));
  EXPECT_EQ(Row(dest, 4), (std::vector<uint32_t>{0, 2, 3, 0}));
}

TEST(BitBlt, MonochromeSourceTakesTheTextAndBackgroundColours) {
  const MonoCanvas mono = MakeMono(4, 0xA0);  // 1 0 1 0
  auto dest = MakeCanvas32(4, 1);
  SetTextColor(dest.dc.get(), RGB(10, 20, 30));
  SetBkColor(dest.dc.get(), RGB(200, 100, 50));
  ASSERT_TRUE(BitBlt(dest.dc.get(), 0, 0, 4, 1, mono.dc.get(), 0, 0, SRCCOPY));
  // Set bits take the background colour and clear bits the text colour. A COLORREF has red in its
  // low byte and a 32-bit pixel has it in the third, so RGB(200, 100, 50) reads 0xC86432.
  EXPECT_EQ(Row(dest, 4), (std::vector<uint32_t>{0xC86432, 0x0A141E, 0xC86432, 0x0A141E}));
}

TEST(BitBlt, ColourBecomesMonochromeByTheSourceBackground) {
  auto source = MakeCanvas32(4, 1);
  const std::vector<uint32_t> values{0x010203, 0x000000, 0x010203, 0xFFFFFF};
  std::copy(values.begin(), values.end(), source.Pixels32());
  // The source DC's background decides, not the destination's. As a pixel this colour is 0x010203,
  // which matches entries 0 and 2 and gives the bits 1010.
  SetBkColor(source.dc.get(), RGB(1, 2, 3));
  const MonoCanvas mono = MakeMono(4, 0x00);
  ASSERT_TRUE(BitBlt(mono.dc.get(), 0, 0, 4, 1, source.dc.get(), 0, 0, SRCCOPY));
  BYTE bits[2] = {};
  ASSERT_EQ(GetBitmapBits(mono.bitmap.get(), 2, bits), 2);
  // The bitmap is four pixels wide, so the low four bits belong to no pixel and are masked off.
  EXPECT_EQ(bits[0] & 0xF0, 0xA0);  // only the background-coloured pixels are set
}

TEST(BitBlt, RopsWithoutSourceNeedNoSourceDc) {
  auto dest = MakeCanvas32(2, 1, 0x123456);
  const OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(RGB(0x11, 0x22, 0x33)));
  SelectObject(dest.dc.get(), brush.get());
  EXPECT_TRUE(BitBlt(dest.dc.get(), 0, 0, 1, 1, nullptr, 0, 0, PATCOPY));
  EXPECT_TRUE(BitBlt(dest.dc.get(), 1, 0, 1, 1, nullptr, 0, 0, DSTINVERT));
  // DSTINVERT flips all 32 bits, so the unused top byte turns from 0x00 to 0xFF, while PATCOPY
  // writes a colour with a top byte of 0.
  EXPECT_EQ(Row(dest, 2), (std::vector<uint32_t>{0x112233, 0xFFEDCBA9}));
  // SRCCOPY reads a source, so a null source DC makes it fail.
  EXPECT_FALSE(BitBlt(dest.dc.get(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

// Each format written by SetPixel at (1, 0) of a 3x2 bottom-up DIB: row 0 is the second row
// in memory. The bytes are worked out by hand from the format.
TEST(PixelFormats, SetPixelWritesEachFormatsBits) {
  struct Case {
    const char* name;
    PackedDib info;
    COLORREF color;
    // Counted in bytes from the start of the bitmap's memory, and so includes the whole first
    // stored row, which is row 1.
    size_t offset;
    std::vector<BYTE> bytes;
  };
  const RGBQUAD c1 = kelvo::test::TestColor(1);
  const RGBQUAD c5 = kelvo::test::TestColor(5);
  std::vector<Case> cases;
  // A row takes 4 bytes, so row 0 starts at offset 4. Pixel 1 is the second highest bit, 0x40.
  cases.push_back({"1", PackedDib(InfoHeader(3, 2, 1)).AppendTestColors(2), RGB(c1.rgbRed, c1.rgbGreen, c1.rgbBlue),
                   4, {0x40}});
  // Two pixels share a byte with the left one in the high half, so pixel 1 with index 5 gives
  // 0x05.
  cases.push_back({"4", PackedDib(InfoHeader(3, 2, 4)).AppendTestColors(16), RGB(c5.rgbRed, c5.rgbGreen, c5.rgbBlue),
                   4, {0x05}});
  // One byte per pixel, so the offset is 4 + 1 = 5.
  cases.push_back({"8", PackedDib(InfoHeader(3, 2, 8)).AppendTestColors(256),
                   RGB(c5.rgbRed, c5.rgbGreen, c5.rgbBlue), 5, {0x05}});
  // Six bytes of pixels are padded to 8, so pixel 1 lies at 8 + 2 = 10. Red 255 becomes 31 << 10 =
  // 0x7C00 and blue 8 becomes 1; 0x7C01 is stored low byte first.
  cases.push_back({"555", PackedDib(InfoHeader(3, 2, 16)), RGB(255, 0, 8), 10, {0x01, 0x7C}});
  PackedDib masks565(InfoHeader(3, 2, 16, BI_BITFIELDS));
  // The masks follow the header in the order red, green, blue.
  masks565.Append(DWORD{0xF800}).Append(DWORD{0x07E0}).Append(DWORD{0x001F});
  // Green has six bits here, so 4 becomes 1 << 5 = 0x20. With red 0xF800 and blue 1 this is
  // 0xF821.
  cases.push_back({"565", masks565, RGB(255, 4, 8), 10, {0x21, 0xF8}});
  // Nine bytes are padded to 12, so the offset is 12 + 3 = 15. The bytes are stored blue, green,
  // red.
  cases.push_back({"24", PackedDib(InfoHeader(3, 2, 24)), RGB(1, 2, 3), 15, {0x03, 0x02, 0x01}});
  cases.push_back({"32", PackedDib(InfoHeader(3, 2, 32)), RGB(1, 2, 3), 16, {0x03, 0x02, 0x01, 0x00}});
  for (const Case& c : cases) {
    const DibCanvas canvas = MakeCanvas(c.info);
    const auto* memory = static_cast<const BYTE*>(canvas.bits);
    // The colours are ones each format can hold exactly, so SetPixel and GetPixel must return them
    // unchanged.
    EXPECT_EQ(SetPixel(canvas.dc.get(), 1, 0, c.color), c.color) << c.name;
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), memory + c.offset)) << c.name;
    EXPECT_EQ(GetPixel(canvas.dc.get(), 1, 0), c.color) << c.name;
    // Neither pixel was written, so both must still have the same value; a write that spilled into
    // the pixel on the left would make them differ.
    EXPECT_EQ(GetPixel(canvas.dc.get(), 0, 0), GetPixel(canvas.dc.get(), 2, 1)) << c.name;
  }
}

TEST(PixelFormats, PixelsOutsideTheClipAreInvalid) {
  PackedDib info(InfoHeader(2, 1, 1));
  info.Append(RGBQUAD{0, 0, 0, 0}).Append(RGBQUAD{255, 255, 255, 0});
  const DibCanvas mono = MakeCanvas(info);
  // The return value is the colour really set, here white, not the one asked for.
  EXPECT_EQ(SetPixel(mono.dc.get(), 0, 0, RGB(200, 200, 200)), RGB(255, 255, 255));  // the nearest entry
  // The bitmap is two pixels wide, so x = 2 is outside.
  EXPECT_EQ(GetPixel(mono.dc.get(), 2, 0), CLR_INVALID);
  ExcludeClipRect(mono.dc.get(), 1, 0, 2, 1);
  EXPECT_EQ(SetPixel(mono.dc.get(), 1, 0, RGB(0, 0, 0)), CLR_INVALID);
  EXPECT_FALSE(SetPixelV(mono.dc.get(), 1, 0, RGB(0, 0, 0)));
  EXPECT_TRUE(SetPixelV(mono.dc.get(), 0, 0, RGB(0, 0, 0)));
}

// COLORONCOLOR takes source pixel floor(i * source / dest) for destination pixel i;
// extents of different signs mirror.
TEST(StretchBlt, ColorOnColorPicksPixelsByTheStepRule) {
  auto source = MakeCanvas32(4, 1);
  const std::vector<uint32_t> values{0xA, 0xB, 0xC, 0xD};
  std::copy(values.begin(), values.end(), source.Pixels32());
  struct Case {
    int x;
    int width;
    int source_x;
    int source_width;
    std::vector<uint32_t> expected;
  };
  // In the second case pixels 0, 1, 2 take source floor(i * 4 / 3) = 0, 1, 2, so 0xD is skipped.
  // In the third, floor(i * 3 / 4) = 0, 0, 1, 2 repeats 0xA. Zeros are pixels the call must leave
  // alone. Two negative widths mirror twice and so give the plain order.
  const Case cases[] = {
      {0, 8, 0, 4, {0xA, 0xA, 0xB, 0xB, 0xC, 0xC, 0xD, 0xD}},
      {0, 3, 0, 4, {0xA, 0xB, 0xC, 0, 0, 0, 0, 0}},
      {0, 4, 0, 3, {0xA, 0xA, 0xB, 0xC, 0, 0, 0, 0}},
      {0, 2, 0, 4, {0xA, 0xC, 0, 0, 0, 0, 0, 0}},
      {4, -4, 0, 4, {0xD, 0xC, 0xB, 0xA, 0, 0, 0, 0}},
      {0, 4, 4, -4, {0xD, 0xC, 0xB, 0xA, 0, 0, 0, 0}},
      {4, -4, 4, -4, {0xA, 0xB, 0xC, 0xD, 0, 0, 0, 0}},
      {0, 8, 2, 4, {0xC, 0xC, 0xD, 0xD, 0, 0, 0, 0}},  // source past its bitmap is left out
  };
  for (const Case& c : cases) {
    auto dest = MakeCanvas32(8, 1);
    SetStretchBltMode(dest.dc.get(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dest.dc.get(), c.x, 0, c.width, 1, source.dc.get(), c.source_x, 0, c.source_width, 1,
                           SRCCOPY));
    EXPECT_EQ(Row(dest, 8), c.expected) << c.x << " " << c.width << " " << c.source_x << " " << c.source_width;
  }
  auto tall = MakeCanvas32(1, 4);
  SetStretchBltMode(tall.dc.get(), COLORONCOLOR);
  // The same rule for rows: the one source row is repeated, and source x = 1 picks 0xB.
  ASSERT_TRUE(StretchBlt(tall.dc.get(), 0, 0, 1, 4, source.dc.get(), 1, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(Row(tall, 4), (std::vector<uint32_t>{0xB, 0xB, 0xB, 0xB}));
}

TEST(StretchBlt, HugeExtentsCostOnlyWhatCanBeDrawn) {
  auto source = MakeCanvas32(2, 1, 0x42);
  auto dest = MakeCanvas32(4, 1);
  // Close to the largest int, so a loop over the whole extent would take about two billion steps
  // and adding two such values overflows 32 bits.
  constexpr int kHuge = 0x7FFFFFF0;
  EXPECT_TRUE(StretchBlt(dest.dc.get(), 0, 0, kHuge, 1, source.dc.get(), 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(Row(dest, 4), (std::vector<uint32_t>{0x42, 0x42, 0x42, 0x42}));
  // Mirrored, from kHuge down to 0, so the canvas lies at the far end of the extent.
  EXPECT_TRUE(StretchBlt(dest.dc.get(), kHuge, 0, -kHuge, 1, source.dc.get(), 0, 0, kHuge, 1, SRCCOPY));
  // The destination starts far past the canvas and its right edge does not fit an int. Nothing is
  // drawn, but the call still succeeds.
  EXPECT_TRUE(BitBlt(dest.dc.get(), kHuge, 0, kHuge, 1, source.dc.get(), 0, 0, SRCCOPY));
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
  // The destination ends where the canvas begins, so again nothing is visible and the call
  // succeeds.
  EXPECT_TRUE(AlphaBlend(dest.dc.get(), -kHuge, 0, kHuge, 1, source.dc.get(), 0, 0, 2, 1, blend));
}

TEST(StretchBlt, ShrinkingModesCombineTheCoveredPixels) {
  auto source = MakeCanvas32(2, 2);
  const std::vector<uint32_t> values{0xF0F0F0, 0x0F0FFF, 0x0A141E, 0x152A3D};
  std::copy(values.begin(), values.end(), source.Pixels32());
  struct Case {
    int mode;
    uint32_t expected;
  };
  // Adding 2 before the division by 4 rounds to the nearest value. The lowest channel sums to 240
  // + 255 + 30 + 61 = 586, and 588 / 4 = 147.
  const auto average = [&](int shift) {
    uint32_t sum = 0;
    for (uint32_t v : values) sum += (v >> shift) & 0xFF;
    return ((sum + 2) / 4) << shift;
  };
  // COLORONCOLOR keeps the first pixel of the box, BLACKONWHITE combines the four with AND,
  // WHITEONBLACK with OR, and HALFTONE averages each channel by itself.
  const Case cases[] = {
      {COLORONCOLOR, 0xF0F0F0},
      {BLACKONWHITE, 0xF0F0F0 & 0x0F0FFF & 0x0A141E & 0x152A3D},
      {WHITEONBLACK, 0xF0F0F0 | 0x0F0FFF | 0x0A141E | 0x152A3D},
      {HALFTONE, average(16) | average(8) | average(0)},
  };
  for (const Case& c : cases) {
    auto dest = MakeCanvas32(1, 1);
    SetStretchBltMode(dest.dc.get(), c.mode);
    ASSERT_TRUE(StretchBlt(dest.dc.get(), 0, 0, 1, 1, source.dc.get(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dest.Pixels32()[0], c.expected) << c.mode;
  }
}

TEST(StretchBlt, LargeHalftoneShrinkAveragesEveryRowOnSeveralCores) {
  // Enough destination rows to be split into bands; each destination pixel averages a 3x2 box.
  constexpr LONG kWidth = 300;
  constexpr LONG kHeight = 600;
  auto source = MakeCanvas32(3 * kWidth, 2 * kHeight);
  // Each channel depends on x and y in its own way, so mixed-up rows, columns or channels change
  // the averages. The expected result calls this again instead of keeping a copy of the source.
  const auto value = [](LONG x, LONG y) {
    return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 16 | static_cast<uint32_t>((x ^ y) & 0xFF) << 8 |
           static_cast<uint32_t>((x + 5 * y) & 0xFF);
  };
  for (LONG y = 0; y < 2 * kHeight; ++y) {
    for (LONG x = 0; x < 3 * kWidth; ++x) source.Pixels32()[y * 3 * kWidth + x] = value(x, y);
  }
  auto dest = MakeCanvas32(kWidth, kHeight);
  SetStretchBltMode(dest.dc.get(), HALFTONE);
  ASSERT_TRUE(
      StretchBlt(dest.dc.get(), 0, 0, kWidth, kHeight, source.dc.get(), 0, 0, 3 * kWidth, 2 * kHeight, SRCCOPY));
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      uint32_t expected = 0;
      for (int shift : {16, 8, 0}) {
        uint32_t sum = 0;
        // Destination (1, 1) averages source columns 3 to 5 of rows 2 and 3.
        for (LONG sy = 2 * y; sy < 2 * y + 2; ++sy) {
          for (LONG sx = 3 * x; sx < 3 * x + 3; ++sx) sum += (value(sx, sy) >> shift) & 0xFF;
        }
        // Six samples are summed, so 3 is added before the division to round to nearest.
        expected |= ((sum + 3) / 6) << shift;
      }
      // The top byte holds no colour and is left out of the comparison.
      ASSERT_EQ(dest.Pixels32()[y * kWidth + x] & 0xFFFFFF, expected) << x << "," << y;
    }
  }
}

TEST(TransparentBlt, LeavesTheKeyColourOut) {
  auto source = MakeCanvas32(3, 1);
  const std::vector<uint32_t> values{0xFF0000, 0xFF00FF, 0x0000FF};
  std::copy(values.begin(), values.end(), source.Pixels32());
  auto dest = MakeCanvas32(6, 1, 0x777777);
  // The row is doubled in width, so each source pixel covers two destination pixels. The middle
  // one has the key colour, and its two keep the 0x777777 that was there.
  ASSERT_TRUE(TransparentBlt(dest.dc.get(), 0, 0, 6, 1, source.dc.get(), 0, 0, 3, 1, RGB(255, 0, 255)));
  EXPECT_EQ(Row(dest, 6),
            (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0x777777, 0x777777, 0x0000FF, 0x0000FF}));
  // A negative width is refused here, whereas StretchBlt mirrors.
  EXPECT_FALSE(TransparentBlt(dest.dc.get(), 0, 0, -6, 1, source.dc.get(), 0, 0, 3, 1, 0));
}

}  // namespace
