// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/tests/gdi_test_support.h"
#include "platform/win/errors.h"

namespace {

using kelvo::test::InfoHeader;
using kelvo::test::MakeDib;
using kelvo::test::PackedDib;
using kelvo::test::TestColor;

DIBSECTION DescribeSection(HBITMAP bitmap) {
  DIBSECTION section{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof(section), &section), static_cast<int>(sizeof(section)));
  return section;
}

std::vector<RGBQUAD> ColorTable(HBITMAP bitmap) {
  std::vector<RGBQUAD> colors(256);
  colors.resize(kp::gdi::DibSectionColorTable(bitmap, 0, 256, colors.data()));
  return colors;
}

bool SameColor(const RGBQUAD& a, const RGBQUAD& b) {
  return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed && a.rgbReserved == b.rgbReserved;
}

TEST(DibSection, MakesEachDepthWithPaddedRowsAndItsColourTable) {
  struct Case {
    WORD bit_count;
    LONG width;
    LONG stride;
    UINT colors;
  };
  const Case cases[] = {
      {1, 33, 8, 2}, {4, 9, 8, 16}, {8, 5, 8, 256}, {16, 3, 8, 0}, {24, 5, 16, 0}, {32, 3, 12, 0},
  };
  constexpr LONG kHeight = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bit_count << " bits");
    PackedDib info(InfoHeader(c.width, kHeight, c.bit_count));
    info.AppendTestColors(c.colors);
    void* bits = nullptr;
    const auto dib = MakeDib(info, &bits);
    ASSERT_TRUE(dib);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bits) % 32, 0u);

    const DIBSECTION section = DescribeSection(dib.get());
    EXPECT_EQ(section.dsBm.bmType, 0);
    EXPECT_EQ(section.dsBm.bmWidth, c.width);
    EXPECT_EQ(section.dsBm.bmHeight, kHeight);
    EXPECT_EQ(section.dsBm.bmWidthBytes, c.stride);
    EXPECT_EQ(section.dsBm.bmPlanes, 1);
    EXPECT_EQ(section.dsBm.bmBitsPixel, c.bit_count);
    EXPECT_EQ(section.dsBm.bmBits, bits);
    EXPECT_EQ(section.dsBmih.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(section.dsBmih.biSizeImage, static_cast<DWORD>(c.stride * kHeight));
    EXPECT_EQ(section.dshSection, nullptr);

    const auto* bytes = static_cast<const BYTE*>(bits);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + c.stride * kHeight), std::vector<BYTE>(c.stride * kHeight, 0));

    const std::vector<RGBQUAD> table = ColorTable(dib.get());
    ASSERT_EQ(table.size(), c.colors);
    for (UINT i = 0; i < c.colors; ++i) EXPECT_TRUE(SameColor(table[i], TestColor(i))) << "entry " << i;
  }
}

// Whether the pages from `data` on are mapped in this process.
bool Mapped(void* data, size_t size) { return msync(data, size, MS_ASYNC) == 0; }

bool AllZero(const void* data, size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  return std::all_of(bytes, bytes + size, [](BYTE b) { return b == 0; });
}

TEST(DibSection, PhotoSizedPixelMemoryIsKeptAndHandedZeroedToTheNextSectionOfItsSize) {
  // After a photo-sized section goes its pixel memory stays mapped; a section of another size
  // gets other memory, the next one of the same size gets that block, as zeroed as fresh memory.
  constexpr LONG kSide = 1024;
  constexpr size_t kBytes = size_t{kSide} * kSide * 4;
  void* first = nullptr;
  {
    const auto dib = MakeDib(PackedDib(InfoHeader(kSide, kSide, 32)), &first);
    ASSERT_TRUE(dib);
    ASSERT_TRUE(AllZero(first, kBytes));
    std::fill_n(static_cast<BYTE*>(first), kBytes, BYTE{0xA5});
  }
  EXPECT_TRUE(Mapped(first, kBytes)) << "the pixel block was given back to the system";
  void* other = nullptr;
  const auto half = MakeDib(PackedDib(InfoHeader(kSide, kSide / 2, 32)), &other);
  ASSERT_TRUE(half);
  EXPECT_NE(other, first);
  void* again = nullptr;
  const auto dib = MakeDib(PackedDib(InfoHeader(kSide, kSide, 32)), &again);
  ASSERT_TRUE(dib);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(AllZero(again, kBytes));
}

TEST(DibSection, TileSizedPixelMemoryOfManySizesIsKeptOnlyForTheLastFew) {
  // Tiles and the buffers of what is drawn in them come in many sizes: of those given back,
  // the last stay mapped for the next section of their size, the earlier go back to the system.
  constexpr LONG kWidth = 256;
  constexpr int kSizes = 12;  // about 4 MB in all
  std::vector<kelvo::test::OwnedGdiObject<HBITMAP>> sections;
  std::vector<std::pair<void*, size_t>> blocks;
  for (int i = 0; i < kSizes; ++i) {
    void* bits = nullptr;
    const LONG height = 300 + 10 * i;
    sections.push_back(MakeDib(PackedDib(InfoHeader(kWidth, height, 32)), &bits));
    ASSERT_TRUE(sections.back());
    std::fill_n(static_cast<BYTE*>(bits), size_t{kWidth} * 4 * height, BYTE{0x5A});
    blocks.emplace_back(bits, size_t{kWidth} * 4 * height);
  }
  for (auto& section : sections) section.reset();  // given back in the order they were made
  EXPECT_FALSE(Mapped(blocks.front().first, blocks.front().second)) << "the first is still kept";
  EXPECT_TRUE(Mapped(blocks.back().first, blocks.back().second)) << "the last was not kept";
  void* again = nullptr;
  const auto dib = MakeDib(PackedDib(InfoHeader(kWidth, 300 + 10 * (kSizes - 1), 32)), &again);
  ASSERT_TRUE(dib);
  EXPECT_EQ(again, blocks.back().first);
  EXPECT_TRUE(AllZero(again, blocks.back().second));
}

TEST(DibSection, ASmallerSectionGetsTheSmallestKeptTileBlockThatHoldsItCutToItsSizeAndZeroed) {
  // Buffers that paint a window come in many sizes: a smaller one reuses the faulted-in pages of
  // a kept block, the smallest that holds it, and the pages past its size go back to the system.
  // Both blocks fit within what is kept of sizes below a photo's.
  constexpr LONG kWidth = 512;
  constexpr size_t kRowBytes = size_t{kWidth} * 4;
  constexpr size_t kPage = 4096;
  void* larger = nullptr;
  void* smaller = nullptr;
  {
    // Made smaller first, so that the larger is given back first and taken by a first fit.
    const auto small = MakeDib(PackedDib(InfoHeader(kWidth, 300, 32)), &smaller);
    const auto big = MakeDib(PackedDib(InfoHeader(kWidth, 600, 32)), &larger);
    ASSERT_TRUE(big && small);
    std::fill_n(static_cast<BYTE*>(larger), kRowBytes * 600, BYTE{0xA5});
    std::fill_n(static_cast<BYTE*>(smaller), kRowBytes * 300, BYTE{0xA5});
  }
  constexpr LONG kHeight = 201;  // rows that end inside a page
  constexpr size_t kBytes = kRowBytes * kHeight;
  constexpr size_t kKeptBytes = (kBytes + kPage - 1) / kPage * kPage;
  void* bits = nullptr;
  const auto dib = MakeDib(PackedDib(InfoHeader(kWidth, kHeight, 32)), &bits);
  ASSERT_TRUE(dib);
  EXPECT_EQ(bits, smaller) << "not the smallest kept block that holds it";
  EXPECT_TRUE(AllZero(bits, kBytes));
  EXPECT_TRUE(Mapped(bits, kKeptBytes));
  EXPECT_FALSE(Mapped(static_cast<BYTE*>(bits) + kKeptBytes, kRowBytes * 300 - kKeptBytes))
      << "the pages past the section's size are still held";
  void* again = nullptr;
  const auto as_large = MakeDib(PackedDib(InfoHeader(kWidth, 600, 32)), &again);
  ASSERT_TRUE(as_large);
  EXPECT_EQ(again, larger) << "the larger block was not left for the larger section";
  EXPECT_TRUE(AllZero(again, kRowBytes * 600));
}

// Whether every page from `data` on is in memory, asked before anything reads or writes it.
bool Resident(void* data, size_t size) {
  std::vector<unsigned char> pages((size + 4095) / 4096);
  return mincore(data, size, pages.data()) == 0 &&
         std::all_of(pages.begin(), pages.end(), [](unsigned char page) { return (page & 1) != 0; });
}

TEST(DibSection, SectionsMadeAfterPixelMemoryWasFaultedInFindItsPagesInPlaceUntilItIsUsedUp) {
  // Pixel memory faulted in ahead serves the sections made next: their pages are in memory
  // before anything touches them, and zeroed; once it is used up, sections get fresh memory.
  // Over 5 MB, a size of its own: no block kept from the tests before serves it.
  constexpr LONG kSide = 1150;
  constexpr size_t kBytes = size_t{kSide} * kSide * 4;
  constexpr size_t kPages = (kBytes + 4095) / 4096 * 4096;
  constexpr int kServed = 4;
  kp::gdi::FaultInPixelMemory(kServed * kBytes);
  // The memory is faulted in on a thread of its own: sections are made, and all are held so that
  // none is given back and reused, until one finds its pages in place.
  std::vector<kelvo::test::OwnedGdiObject<HBITMAP>> held;
  const auto make = [&] {
    void* bits = nullptr;
    held.push_back(MakeDib(PackedDib(InfoHeader(kSide, kSide, 32)), &bits));
    EXPECT_TRUE(held.back());
    return bits;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  void* first = make();
  while (!Resident(first, kBytes) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    first = make();
  }
  ASSERT_TRUE(Resident(first, kBytes)) << "no section found the memory faulted in";
  EXPECT_TRUE(AllZero(first, kBytes));
  void* next = static_cast<char*>(first) + kPages;
  for (int i = 1; i < kServed - 1; ++i) {
    void* bits = make();
    EXPECT_EQ(bits, next) << "section " << i;
    EXPECT_TRUE(Resident(bits, kBytes)) << "section " << i;
    EXPECT_TRUE(AllZero(bits, kBytes)) << "section " << i;
    next = static_cast<char*>(bits) + kPages;
  }
  // A thumbnail's section, of a size the heap serves otherwise, takes the next pages too, and
  // gives them back to the system when it goes.
  constexpr LONG kThumbWidth = 160, kThumbHeight = 120;
  constexpr size_t kThumbBytes = size_t{kThumbWidth} * kThumbHeight * 3;
  constexpr size_t kThumbPages = (kThumbBytes + 4095) / 4096 * 4096;
  void* bits = nullptr;
  kelvo::test::OwnedGdiObject<HBITMAP> thumbnail = MakeDib(PackedDib(InfoHeader(kThumbWidth, kThumbHeight, 24)), &bits);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(bits, next);
  EXPECT_TRUE(AllZero(bits, kThumbBytes));
  std::memset(bits, 0x5A, kThumbBytes);
  thumbnail.reset();
  EXPECT_FALSE(Resident(bits, kThumbBytes)) << "the thumbnail's pages were not given back";
  thumbnail = MakeDib(PackedDib(InfoHeader(kThumbWidth, kThumbHeight, 24)), &bits);
  EXPECT_EQ(bits, static_cast<char*>(next) + kThumbPages);
  // A section larger than what is left gets fresh memory.
  EXPECT_FALSE(Resident(make(), kBytes)) << "more was served than was faulted in";
}

TEST(DibSection, KeepsTheSignOfATopDownHeight) {
  const auto dib = MakeDib(PackedDib(InfoHeader(4, -7, 32)));
  ASSERT_TRUE(dib);
  const DIBSECTION section = DescribeSection(dib.get());
  EXPECT_EQ(section.dsBm.bmHeight, 7);
  EXPECT_EQ(section.dsBmih.biHeight, -7);
  EXPECT_EQ(section.dsBmih.biSizeImage, 4u * 4 * 7);
}

TEST(DibSection, TakesAsManyColoursAsTheHeaderUses) {
  struct Case {
    WORD bit_count;
    DWORD used;
    unsigned expected;
  };
  const Case cases[] = {{8, 3, 3}, {8, 0, 256}, {4, 300, 16}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bit_count << " bits, " << c.used << " used");
    BITMAPINFOHEADER header = InfoHeader(2, 2, c.bit_count);
    header.biClrUsed = c.used;
    const auto dib = MakeDib(PackedDib(header).AppendTestColors(c.expected));
    ASSERT_TRUE(dib);
    EXPECT_EQ(ColorTable(dib.get()).size(), c.expected);
  }
}

TEST(DibSection, ReadsCoreHeadersWithTripleColours) {
  const BITMAPCOREHEADER core{sizeof(BITMAPCOREHEADER), 3, 2, 1, 1};
  const RGBTRIPLE black{0, 0, 0};
  const RGBTRIPLE orange{0x10, 0x80, 0xFF};
  const auto dib = MakeDib(PackedDib(core).Append(black).Append(orange));
  ASSERT_TRUE(dib);
  const DIBSECTION section = DescribeSection(dib.get());
  EXPECT_EQ(section.dsBmih.biSize, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(section.dsBmih.biWidth, 3);
  EXPECT_EQ(section.dsBmih.biHeight, 2);
  EXPECT_EQ(section.dsBm.bmWidthBytes, 4);
  const std::vector<RGBQUAD> table = ColorTable(dib.get());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_TRUE(SameColor(table[1], RGBQUAD{0x10, 0x80, 0xFF, 0}));
}

TEST(DibSection, ReportsChannelMasksAboveEightBits) {
  constexpr DWORD k565[3] = {0xF800, 0x07E0, 0x001F};
  BITMAPV5HEADER v5{};
  v5.bV5Size = sizeof(v5);
  v5.bV5Width = 2;
  v5.bV5Height = 2;
  v5.bV5Planes = 1;
  v5.bV5BitCount = 32;
  v5.bV5Compression = BI_BITFIELDS;
  v5.bV5RedMask = 0x000000FF;
  v5.bV5GreenMask = 0x0000FF00;
  v5.bV5BlueMask = 0x00FF0000;
  v5.bV5AlphaMask = 0xFF000000;
  v5.bV5CSType = LCS_sRGB;

  struct Case {
    const char* name;
    PackedDib info;
    DWORD masks[3];
  };
  const Case cases[] = {
      {"masks after a 40-byte header", PackedDib(InfoHeader(2, 2, 16, BI_BITFIELDS)).Append(k565),
       {0xF800, 0x07E0, 0x001F}},
      {"masks inside a V5 header", PackedDib(v5), {0x000000FF, 0x0000FF00, 0x00FF0000}},
      {"16 bits without masks", PackedDib(InfoHeader(2, 2, 16)), {0x7C00, 0x03E0, 0x001F}},
      {"24 bits", PackedDib(InfoHeader(2, 2, 24)), {0xFF0000, 0x00FF00, 0x0000FF}},
      {"32 bits without masks", PackedDib(InfoHeader(2, 2, 32)), {0xFF0000, 0x00FF00, 0x0000FF}},
      {"8 bits", PackedDib(InfoHeader(2, 2, 8)).AppendTestColors(256), {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dib = MakeDib(c.info);
    ASSERT_TRUE(dib);
    const DIBSECTION section = DescribeSection(dib.get());
    EXPECT_EQ(section.dsBitfields[0], c.masks[0]);
    EXPECT_EQ(section.dsBitfields[1], c.masks[1]);
    EXPECT_EQ(section.dsBitfields[2], c.masks[2]);
  }
}

// Calls CreateDIBSection with a bits pointer that holds garbage, and checks that it failed
// with `error` and cleared the pointer.
void ExpectRefused(const BITMAPINFO* info, UINT usage, HANDLE section, DWORD error) {
  void* bits = &bits;
  SetLastError(0);
  EXPECT_EQ(CreateDIBSection(nullptr, info, usage, &bits, section, 0), nullptr);
  EXPECT_EQ(GetLastError(), error);
  EXPECT_EQ(bits, nullptr);
}

TEST(DibSection, RefusesHeadersItCannotHold) {
  BITMAPINFOHEADER odd_size = InfoHeader(2, 2, 32);
  odd_size.biSize = 52;
  BITMAPINFOHEADER two_planes = InfoHeader(2, 2, 32);
  two_planes.biPlanes = 2;
  struct Case {
    const char* name;
    BITMAPINFOHEADER header;
  };
  const Case cases[] = {
      {"header size 52", odd_size},
      {"zero width", InfoHeader(0, 2, 32)},
      {"negative width", InfoHeader(-2, 2, 32)},
      {"zero height", InfoHeader(2, 0, 32)},
      {"two planes", two_planes},
      {"0 bits", InfoHeader(2, 2, 0)},
      {"2 bits", InfoHeader(2, 2, 2)},
      {"48 bits", InfoHeader(2, 2, 48)},
      {"64 bits", InfoHeader(2, 2, 64)},
      {"RLE8", InfoHeader(2, 2, 8, BI_RLE8)},
      {"RLE4", InfoHeader(2, 2, 4, BI_RLE4)},
      {"JPEG", InfoHeader(2, 2, 0, BI_JPEG)},
      {"PNG", InfoHeader(2, 2, 0, BI_PNG)},
      {"masks with 24 bits", InfoHeader(2, 2, 24, BI_BITFIELDS)},
      {"masks with 8 bits", InfoHeader(2, 2, 8, BI_BITFIELDS)},
      {"unknown compression", InfoHeader(2, 2, 32, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Room for any colour table or masks the header might ask for.
    const PackedDib info = PackedDib(c.header).AppendTestColors(256);
    ExpectRefused(info.get(), DIB_RGB_COLORS, nullptr, ERROR_INVALID_PARAMETER);
  }
}

TEST(DibSection, RefusesArgumentsItCannotServe) {
  const PackedDib eight_bits = PackedDib(InfoHeader(2, 2, 8)).AppendTestColors(256);
  int mapping = 0;
  {
    SCOPED_TRACE("no header");
    ExpectRefused(nullptr, DIB_RGB_COLORS, nullptr, ERROR_INVALID_PARAMETER);
  }
  {
    SCOPED_TRACE("a file-mapping section");
    ExpectRefused(eight_bits.get(), DIB_RGB_COLORS, &mapping, ERROR_INVALID_PARAMETER);
  }
  {
    SCOPED_TRACE("an unknown colour usage");
    ExpectRefused(eight_bits.get(), 2, nullptr, ERROR_INVALID_PARAMETER);
  }
  {
    SCOPED_TRACE("palette indexes without a device context");
    ExpectRefused(eight_bits.get(), DIB_PAL_COLORS, nullptr, ERROR_INVALID_PARAMETER);
  }
}

TEST(DibSection, AcceptsPaletteUsageWhenThereIsNoColourTable) {
  const PackedDib info(InfoHeader(2, 2, 24));
  const kelvo::test::OwnedGdiObject<HBITMAP> dib(CreateDIBSection(nullptr, info.get(), DIB_PAL_COLORS, nullptr, nullptr, 0));
  EXPECT_TRUE(dib);
}

TEST(DibSection, RefusesAbsurdSizesBeforeAllocating) {
  struct Case {
    const char* name;
    LONG width;
    LONG height;
    WORD bit_count;
  };
  const Case cases[] = {
      {"largest width and height", INT_MAX, INT_MAX, 32},
      {"largest width and lowest top-down height", INT_MAX, INT_MIN, 32},
      {"10^10 pixels", 100000, 100000, 32},
      {"one 2 GiB row", 0x20000000, 1, 32},
      {"2 GiB of one-bit rows", 32, 0x20000000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PackedDib info = PackedDib(InfoHeader(c.width, c.height, c.bit_count)).AppendTestColors(2);
    ExpectRefused(info.get(), DIB_RGB_COLORS, nullptr, ERROR_NOT_ENOUGH_MEMORY);
  }
}

TEST(DibSection, PixelsAreWritableToTheLastByte) {
  void* bits = nullptr;
  const auto dib = MakeDib(PackedDib(InfoHeader(3, 5, 24)), &bits);
  ASSERT_TRUE(dib);
  auto* bytes = static_cast<BYTE*>(bits);
  bytes[12 * 5 - 1] = 0xAB;
  EXPECT_EQ(bytes[12 * 5 - 1], 0xAB);
}

TEST(DibSection, ColourTableRangesFollowTheTableSize) {
  const auto dib = MakeDib(PackedDib(InfoHeader(2, 2, 4)).AppendTestColors(16));
  ASSERT_TRUE(dib);
  const RGBQUAD red{0, 0, 255, 0};
  const RGBQUAD reds[4] = {red, red, red, red};
  struct Case {
    UINT start;
    UINT count;
    UINT expected;
  };
  const Case cases[] = {{0, 4, 4}, {14, 4, 2}, {15, 1, 1}, {16, 1, 0}, {100, 4, 0}, {3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", count " << c.count);
    EXPECT_EQ(kp::gdi::SetDibSectionColorTable(dib.get(), c.start, c.count, reds), c.expected);
    RGBQUAD read[4] = {};
    EXPECT_EQ(kp::gdi::DibSectionColorTable(dib.get(), c.start, c.count, read), c.expected);
    for (UINT i = 0; i < c.expected; ++i) EXPECT_TRUE(SameColor(read[i], red));
  }
  const std::vector<RGBQUAD> table = ColorTable(dib.get());
  EXPECT_TRUE(SameColor(table[13], TestColor(13)));
  EXPECT_TRUE(SameColor(table[14], red));
}

TEST(DibSection, ColourTableCallsFailWithoutATable) {
  const auto true_color = MakeDib(PackedDib(InfoHeader(2, 2, 24)));
  ASSERT_TRUE(true_color);
  RGBQUAD colors[2] = {};
  EXPECT_EQ(kp::gdi::DibSectionColorTable(true_color.get(), 0, 2, colors), 0u);
  EXPECT_EQ(kp::gdi::SetDibSectionColorTable(true_color.get(), 0, 2, colors), 0u);

  SetLastError(0);
  EXPECT_EQ(kp::gdi::DibSectionColorTable(nullptr, 0, 2, colors), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
