// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_drawing_support.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_drawing.h"
#include "kba/kim_prepare.h"
#include "platform/gdi/objects.h"
#include "platform/win/global_memory.h"

namespace {

using kim_test::FillPattern;
using kim_test::PixelBytes;

// Owns a global block.
struct Block {
  // Takes over the handle, so a block returned by PackedDib or KIMGetGlobalBlock needs no other
  // clean-up.
  explicit Block(HGLOBAL handle) : handle(handle) {}
  ~Block() { GlobalFree(handle); }
  HGLOBAL handle;
};

// Lays header, colour table and pixels behind one another without gaps, as a packed DIB requires.
// The sizes come from the vectors and are not matched with the header, so a test can build a block
// that claims more than it holds. The caller has to free the block.
HGLOBAL PackedDib(const BITMAPINFOHEADER& header, const std::vector<BYTE>& table, const std::vector<BYTE>& pixels) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(header) + table.size() + pixels.size());
  auto* memory = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(memory, &header, sizeof(header));
  if (!table.empty()) std::memcpy(memory + sizeof(header), table.data(), table.size());
  std::memcpy(memory + sizeof(header) + table.size(), pixels.data(), pixels.size());
  GlobalUnlock(block);
  return block;
}

// A negative height means that the top row comes first. An image size of 0 is allowed for BI_RGB,
// and 0 colours used means the full table for the depth.
BITMAPINFOHEADER Header(int width, int height, int bits, DWORD size_image = 0, DWORD colors_used = 0) {
  return BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bits), BI_RGB, size_image,
                          3780, 3780, colors_used, 0};
}

TEST(DibExchangeTest, GlobalBlockRoundTripKeepsEveryDepth) {
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    const KimImageRef image(KIMCreateImage(5, 3, bits));
    FillPattern(image.Get());
    const Block block(KIMGetGlobalBlock(image.Get()));
    ASSERT_NE(block.handle, nullptr);
    // The block is exactly header, colour table at four bytes an entry, and pixels, so nothing is
    // left over.
    EXPECT_EQ(GlobalSize(block.handle), KIMGetBitmapInfoHeader(image.Get())->biSize +
                                            4 * static_cast<size_t>(KimColorTableRoom(kim_test::Object(image.Get()))) +
                                            KIMSizeImage(image.Get()));
    const KimImageRef copy(KIMCreateImageFromGlobal(block.handle));
    ASSERT_TRUE(copy);
    EXPECT_EQ(KIMbpp(copy.Get()), bits);
    EXPECT_EQ(PixelBytes(copy.Get()), PixelBytes(image.Get()));
    if (bits <= 8) {
      // Eight bytes are the first two entries, which is the whole table at 1 bit and therefore can
      // be read at every indexed depth.
      EXPECT_EQ(std::memcmp(&kim_test::PaletteEntry(copy.Get(), 0), &kim_test::PaletteEntry(image.Get(), 0), 8), 0);
    }
  }
  EXPECT_EQ(KIMGetGlobalBlock(0), nullptr);
  const KimImageRef empty(KIMCreateEmptyImage());
  // An image without a bitmap answers like no image at all.
  EXPECT_EQ(KIMGetGlobalBlock(empty.Get()), nullptr);
}

TEST(DibExchangeTest, ReadsTopDownRowsAndCorrectsTheImageSize) {
  // Two rows of 24-bit pixels, top row first, with no image size given.
  const std::vector<BYTE> top_down = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const Block block(PackedDib(Header(2, -2, 24), {}, top_down));
  const KimImageRef image(KIMCreateImageFromGlobal(block.handle));
  ASSERT_TRUE(image);
  // Asks for rows by their place from the top, so the check holds whichever row order the new
  // image has in memory.
  EXPECT_EQ(KimRowFromTop(kim_test::Object(image.Get()), 0)[0], 1);
  EXPECT_EQ(KimRowFromTop(kim_test::Object(image.Get()), 1)[0], 7);
  const auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block.handle));
  // Two pixels take 6 bytes, padded to 8, and two rows make 16. The size is written into the
  // caller's own block, not just into the image.
  EXPECT_EQ(header->biSizeImage, 16u);
  GlobalUnlock(block.handle);
  double x = 0;
  double y = 0;
  KimGetImageResolution(image.Get(), x, y);
  // 3780 pixels per metre times 0.0254 metres per inch is about 96 pixels per inch.
  EXPECT_NEAR(x, 3780 * 0.0254, 1e-9);
}

TEST(DibExchangeTest, DeepAndSixteenBitDibsBecomeTrueColor) {
  // 16-bit 5-5-5: pure red; 32-bit and V5 32-bit with alpha: blue 10, green 20, red 30.
  const Block sixteen(PackedDib(Header(1, 1, 16), {}, {0x00, 0x7C, 0, 0}));
  const Block thirty_two(PackedDib(Header(1, 1, 32), {}, {10, 20, 30, 128}));
  for (HGLOBAL block : {sixteen.handle, thirty_two.handle}) {
    const KimImageRef image(KIMCreateImageFromGlobal(block));
    ASSERT_TRUE(image);
    EXPECT_EQ(KIMbpp(image.Get()), 24);
  }
  const KimImageRef red(KIMCreateImageFromGlobal(sixteen.handle));
  // Five full bits must become 255, where a plain shift would stop at 248.
  EXPECT_EQ(KIMGetBits(red.Get())[2], 255);
  EXPECT_EQ(KIMGetBits(red.Get())[0], 0);

  KimColorSpaceRecord space{};
  space.cs_type = LCS_sRGB;
  const KimImageRef v5(KIMCreateImageFast(1, 1, 32, 1, &space));
  // The length is given because these are raw bytes and not text: blue 10, green 20, red 30, alpha
  // 128.
  std::memcpy(KIMGetBits(v5.Get()), "\x0a\x14\x1e\x80", 4);
  const Block block(KIMGetGlobalBlock(v5.Get()));
  const auto* memory = static_cast<const BYTE*>(GlobalLock(block.handle));
  EXPECT_EQ(reinterpret_cast<const BITMAPV5HEADER*>(memory)->bV5Size, sizeof(BITMAPV5HEADER));
  // The pixels follow the V5 header directly, with no colour table between, so the fourth byte
  // behind it is the first pixel's alpha.
  EXPECT_EQ(memory[sizeof(BITMAPV5HEADER) + 3], 0x80);  // the alpha byte travels in the block
  GlobalUnlock(block.handle);
  const KimImageRef back(KIMCreateImageFromGlobal(block.handle));
  ASSERT_EQ(KIMbpp(back.Get()), 24);
  EXPECT_EQ(KIMGetBits(back.Get())[0], 10);
  EXPECT_EQ(KIMGetBits(back.Get())[2], 30);

  const KimImageRef deep(KimCreateImageEx(1, 1, 48, 1, 1));
  std::memcpy(KIMGetBits(deep.Get()), "\x00\x10\x00\x20\x00\x30", 6);
  const Block deep_block(KIMGetGlobalBlock(deep.Get()));
  const KimImageRef reduced(KIMCreateImageFromGlobal(deep_block.handle));
  ASSERT_EQ(KIMbpp(reduced.Get()), 24);
  // The middle channel is 0x2000, low byte first, and is reduced to its high byte.
  EXPECT_EQ(KIMGetBits(reduced.Get())[1], 0x20);
}

TEST(DibExchangeTest, UsedColorsAndBrokenBlocks) {
  std::vector<BYTE> table(20 * 4, 0);
  // Byte 78 is the red of entry 19, the last of the 20 that the block brings.
  table[4 * 19 + 2] = 200;
  const Block block(PackedDib(Header(4, 1, 8, 0, 20), table, {19, 0, 0, 0}));
  const KimImageRef image(KIMCreateImageFromGlobal(block.handle));
  ASSERT_TRUE(image);
  EXPECT_EQ(kim_test::PaletteEntry(image.Get(), 19).rgbRed, 200);
  // Entries beyond the block's 20 must not be read from the pixels that follow the table; they
  // keep the new image's defaults.
  EXPECT_EQ(kim_test::PaletteEntry(image.Get(), 255).rgbRed, 255);  // the default palette's last entry
  // Pixels missing from the block, and no block at all.
  const Block short_block(PackedDib(Header(64, 64, 24), {}, {1, 2, 3}));
  EXPECT_EQ(KIMCreateImageFromGlobal(short_block.handle), 0u);
  // A size field that claims the few bytes there are does not make a large image of them.
  const Block lying_block(PackedDib(Header(2000, 2000, 24, 3), {}, {1, 2, 3}));
  EXPECT_EQ(KIMCreateImageFromGlobal(lying_block.handle), 0u);
  // Planes and bits whose product leaves every pixel depth, as a pasted block may claim.
  BITMAPINFOHEADER planes = Header(1, 1, 65281);
  // 65535 * 65281 is 4278190335, which does not fit a signed 32-bit int.
  planes.biPlanes = 65535;
  const Block planes_block(PackedDib(planes, {}, std::vector<BYTE>(64, 0)));
  EXPECT_EQ(KIMCreateImageFromGlobal(planes_block.handle), 0u);
  EXPECT_EQ(KIMCreateImageFromGlobal(nullptr), 0u);
}

TEST(DibExchangeTest, AttachesAndCopiesDibSections) {
  const KimImageRef source(KIMCreateImage(4, 2, 8));
  FillPattern(source.Get());
  kim_test::PaletteEntry(source.Get(), 7).rgbGreen = 99;
  // The line above changes just the table behind the header. The copy below is made from the
  // bitmap alone, so the new colour must first be written to the DIB section.
  KIMFillDIBColorTable(source.Get());
  const KimImageRef copy(KIMCreateImageFromBitmap(KIMGetBitmap(source.Get())));
  ASSERT_TRUE(copy);
  EXPECT_EQ(PixelBytes(copy.Get()), PixelBytes(source.Get()));
  EXPECT_EQ(kim_test::PaletteEntry(copy.Get(), 7).rgbGreen, 99);

  // Detaching deletes the image but leaves its bitmap to the caller. The bitmap comes from a copy,
  // so the source keeps its own.
  const HBITMAP section = KIMDeleteImageDetach(KIMCreateImageFrom(source.Get(), 0));
  const KimImageRef attached(KIMCreateImageAttach(section));
  ASSERT_TRUE(attached);
  // The same handle shows that attaching takes over the bitmap instead of copying it, so the test
  // does not delete the section itself.
  EXPECT_EQ(KIMGetBitmap(attached.Get()), section);
  EXPECT_EQ(PixelBytes(attached.Get()), PixelBytes(source.Get()));
  EXPECT_EQ(kim_test::PaletteEntry(attached.Get(), 7).rgbGreen, 99);
  EXPECT_EQ(KIMCreateImageAttach(nullptr), 0u);
  EXPECT_EQ(KIMCreateImageFromBitmap(nullptr), 0u);
}

}  // namespace
