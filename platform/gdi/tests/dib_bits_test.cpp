// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/tests/dc_test_support.h"

namespace {

using kelvo::test::DibCanvas;
using kelvo::test::InfoHeader;
using kelvo::test::MakeCanvas;
using kelvo::test::MakeCanvas32;
using kelvo::test::OwnedGdiObject;
using kelvo::test::PackedDib;

// A BITMAPINFO with room for a full colour table.
struct InfoBuffer {
  // Copies the header alone. The colour table stays zeroed, so entries that a call fills in can be
  // told from untouched ones.
  explicit InfoBuffer(const BITMAPINFOHEADER& header) { std::memcpy(words.data(), &header, sizeof(header)); }
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(words.data()); }
  const RGBQUAD* colors() { return get()->bmiColors; }
  // Ten words hold the 40-byte header and 256 more the colours at four bytes each. Using 32-bit
  // words also gives the buffer the alignment that BITMAPINFO needs.
  std::array<uint32_t, 10 + 256> words{};
};

TEST(GetDIBits, QueryWithoutBitsDescribesTheBitmap) {
  const OwnedGdiObject<HBITMAP> device(CreateCompatibleBitmap(nullptr, 5, 3));
  const auto section = kelvo::test::MakeDib(PackedDib(InfoHeader(3, -2, 8)).AppendTestColors(256));
  struct Case {
    HBITMAP bitmap;
    LONG width;
    LONG height;
    WORD bits;
    DWORD image;
  };
  // Image sizes count rows padded to four bytes: 5 pixels of 32 bits make 20 bytes, times 3 rows
  // is 60; 3 pixels of 8 bits are padded to 4 bytes, times 2 rows is 8. The section was created
  // with height -2 but is described with a positive one.
  for (const Case& c : {Case{device.get(), 5, 3, 32, 60}, Case{section.get(), 3, 2, 8, 8}}) {
    BITMAPINFOHEADER header{};
    // Only the size is set. A bit count of zero with no pixel buffer asks for a description
    // instead of a copy.
    header.biSize = sizeof(header);
    InfoBuffer info(header);
    EXPECT_NE(GetDIBits(nullptr, c.bitmap, 0, 0, nullptr, info.get(), DIB_RGB_COLORS), 0);
    const BITMAPINFOHEADER& out = info.get()->bmiHeader;
    EXPECT_EQ(out.biWidth, c.width);
    EXPECT_EQ(out.biHeight, c.height);
    EXPECT_EQ(out.biBitCount, c.bits);
    EXPECT_EQ(out.biCompression, BI_RGB);
    EXPECT_EQ(out.biSizeImage, c.image);
  }
}

TEST(GetDIBits, CopiesLinesInTheRequestedOrderAndFormat) {
  auto canvas = MakeCanvas32(3, 2);
  const uint32_t pixels[] = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
  std::copy(std::begin(pixels), std::end(pixels), canvas.Pixels32());
  struct Case {
    LONG height;
    UINT first;
    UINT lines;
    int copied;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {2, 0, 2, 2, {0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0,
                    0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0x09, 0x08, 0x07, 0, 0, 0}},
      {-2, 0, 2, 2, {0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0x09, 0x08, 0x07, 0, 0, 0,
                     0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0}},
      {2, 1, 5, 1, {0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0x09, 0x08, 0x07, 0, 0, 0}},
  };
  // The bitmap may be selected into a DC: its pixels are read in place.
  for (const Case& c : cases) {
    InfoBuffer info(InfoHeader(3, c.height, 24));
    std::vector<BYTE> bits(24, 0);
    EXPECT_EQ(GetDIBits(canvas.dc.get(), canvas.bitmap.get(), c.first, c.lines, bits.data(), info.get(),
                        DIB_RGB_COLORS),
              c.copied);
    bits.resize(c.bytes.size());
    EXPECT_EQ(bits, c.bytes) << c.height << " " << c.first;
    // The size describes the whole image, 2 rows of 12 bytes, even when a single line was copied.
    EXPECT_EQ(info.get()->bmiHeader.biSizeImage, 24u);
  }
}

TEST(GetDIBits, MonochromeRequestsGetBlackAndWhite) {
  auto canvas = MakeCanvas32(4, 1);
  const uint32_t pixels[] = {0x000000, 0xFFFFFF, 0x202020, 0xE0E0E0};
  std::copy(std::begin(pixels), std::end(pixels), canvas.Pixels32());
  InfoBuffer info(InfoHeader(4, 1, 1));
  uint32_t bits = 0;
  EXPECT_EQ(GetDIBits(nullptr, canvas.bitmap.get(), 0, 1, &bits, info.get(), DIB_RGB_COLORS), 1);
  // Four pixels fill the high half of the first byte: black, white, dark grey and light grey give
  // 0101, or 0x50. The mask drops the unused bits.
  EXPECT_EQ(bits & 0xF0, 0x50u);  // the nearest of black and white
  EXPECT_EQ(info.colors()[0].rgbRed, 0);
  // The table began as zeros, so this entry shows that the call really wrote the colours.
  EXPECT_EQ(info.colors()[1].rgbRed, 255);
}

TEST(SetDIBits, WritesPalettedLinesIntoADeviceBitmap) {
  const OwnedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(nullptr, 2, 2));
  BITMAPINFOHEADER header = InfoHeader(2, 2, 8);
  // With three colours declared, the table after the header has three entries instead of the 256
  // that eight bits would otherwise imply.
  header.biClrUsed = 3;
  PackedDib dib(header);
  dib.Append(RGBQUAD{1, 2, 3, 0}).Append(RGBQUAD{4, 5, 6, 0}).Append(RGBQUAD{7, 8, 9, 0});
  const BYTE lines[8] = {0, 1, 0, 0, 2, 0, 0, 0};  // bottom row: 0 1; top row: 2 0
  EXPECT_EQ(SetDIBits(nullptr, bitmap.get(), 0, 2, lines, dib.get(), DIB_RGB_COLORS), 2);
  InfoBuffer info(InfoHeader(2, -2, 32));
  uint32_t back[4] = {};
  EXPECT_EQ(GetDIBits(nullptr, bitmap.get(), 0, 2, back, info.get(), DIB_RGB_COLORS), 2);
  // The read-back is top-down, so it starts with the top row's index 2. RGBQUAD{7, 8, 9} lists
  // blue first, which reads as 0x090807 in a 32-bit pixel.
  EXPECT_EQ(back[0], 0x090807u);
  EXPECT_EQ(back[1], 0x030201u);
  EXPECT_EQ(back[2], 0x030201u);
  EXPECT_EQ(back[3], 0x060504u);
  PackedDib rle(InfoHeader(2, 2, 8, BI_RLE8));
  // Compressed run-length data is refused, with no lines written.
  EXPECT_EQ(SetDIBits(nullptr, bitmap.get(), 0, 2, lines, rle.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(SetDIBitsToDevice, DrawsOnlyTheLinesGiven) {
  auto dest = MakeCanvas32(2, 4, 0xEE);
  const PackedDib dib(InfoHeader(2, 4, 32));
  const uint32_t lines[4] = {0x11, 0x12, 0x21, 0x22};  // scan lines 1 and 2, from the bottom
  EXPECT_EQ(SetDIBitsToDevice(dest.dc.get(), 0, 0, 2, 4, 0, 0, 1, 2, lines, dib.get(), DIB_RGB_COLORS), 2);
  const uint32_t expected[8] = {0xEE, 0xEE, 0x21, 0x22, 0x11, 0x12, 0xEE, 0xEE};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), dest.Pixels32()));
}

TEST(StretchDIBits, BottomUpDibsAppearUpright) {
  const uint32_t pixels[2] = {0xA, 0xB};  // bottom row A, top row B in a bottom-up DIB
  struct Case {
    LONG dib_height;
    int source_y;
    int source_height;
    int dest_height;
    std::vector<uint32_t> expected;
  };
  // Two source rows stretched to four are each drawn twice. A single row stretched to two leaves
  // the lower half of the canvas at its initial 0.
  const Case cases[] = {
      {2, 0, 2, 4, {0xB, 0xB, 0xA, 0xA}},
      {2, 1, 1, 2, {0xB, 0xB, 0, 0}},   // source y counts from the bottom
      {-2, 1, 1, 2, {0xB, 0xB, 0, 0}},  // and from the top of a top-down DIB
      {-2, 0, 2, 4, {0xA, 0xA, 0xB, 0xB}},
      {2, 0, 2, -4, {0xA, 0xA, 0xB, 0xB}},  // mirrored
  };
  for (const Case& c : cases) {
    auto dest = MakeCanvas32(1, 4);
    const PackedDib dib(InfoHeader(1, c.dib_height, 32));
    // A negative height extends upwards from y, so the mirrored case starts at the bottom edge, 4,
    // to cover the same four rows.
    const int y = c.dest_height < 0 ? 4 : 0;
    // The result counts source lines, not the destination rows drawn: 2 for a stretch from 2 rows
    // to 4.
    EXPECT_EQ(StretchDIBits(dest.dc.get(), 0, y, 1, c.dest_height, 0, c.source_y, 1, c.source_height, pixels,
                            dib.get(), DIB_RGB_COLORS, SRCCOPY),
              c.source_height);
    EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), dest.Pixels32()))
        << c.dib_height << " " << c.source_y << " " << c.dest_height;
  }
}

}  // namespace
