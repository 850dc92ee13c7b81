// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/tests/image_test_support.h"
#include "platform/gdi/objects.h"

namespace {

using kim_test::Object;
using kim_test::PaletteEntry;
using kim_test::SameColor;
using kim_test::SectionColors;

// Callers check the handle first: all_of is true for an empty range, so an image that yields no
// bytes would pass too.
bool AllZero(HIMAGE image) {
  const std::vector<BYTE> bytes = kim_test::PixelBytes(image);
  return std::all_of(bytes.begin(), bytes.end(), [](BYTE b) { return b == 0; });
}

// Tests the address alone: null is a multiple of 32 as well, so a true result does not prove that
// memory was allocated.
bool Aligned32(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer) % 32 == 0; }

TEST(ImageCreate, CreatesClearedDibSection) {
  const HIMAGE image = KIMCreateImage(100, 50, 24);
  ASSERT_NE(image, 0u);
  EXPECT_NE(KIMGetBitmap(image), nullptr);
  // A row of 100 pixels takes 100 * 3 = 300 bytes, already a multiple of 4, so no padding is
  // added; 50 such rows give 15000.
  EXPECT_EQ(KIMGetScanBytes(image), 300);
  EXPECT_EQ(KIMSizeImage(image), 15000u);
  EXPECT_TRUE(AllZero(image));
  DIBSECTION section{};
  // GetObjectW fills a whole DIBSECTION just for bitmaps made by CreateDIBSection; for other
  // bitmaps it returns the smaller BITMAP size, so the returned size proves the kind of bitmap.
  ASSERT_EQ(GetObjectW(KIMGetBitmap(image), sizeof(section), &section), static_cast<int>(sizeof(section)));
  EXPECT_EQ(section.dsBm.bmBits, KIMGetBits(image));
  EXPECT_EQ(section.dsBmih.biHeight, 50);
  EXPECT_EQ(KimGetImageReferenceCount(image), 1);
  EXPECT_EQ(Object(image).format.quality, 80.0);
  EXPECT_EQ(Object(image).format.mode, 4u);
  KIMDeleteImage(image);
}

// depth_code goes into KIMCreateImage, the other fields are what must come out. dib_section is
// false where the pixels sit in plain memory without a bitmap handle.
struct DepthCase {
  int depth_code;
  int bits_per_pixel;
  bool dib_section;
  DWORD colors;
};

class CreateDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(CreateDepth, RoundsToAStoredDepth) {
  const DepthCase& c = GetParam();
  // Width 7 brings row padding into play: at 24 bits 21 bytes grow to 24, so biSizeImage is 24 * 3
  // = 72.
  const HIMAGE image = KIMCreateImage(7, 3, c.depth_code);
  ASSERT_NE(image, 0u);
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  EXPECT_EQ(KIMbpp(image), c.bits_per_pixel);
  EXPECT_EQ(KIMGetBitmap(image) != nullptr, c.dib_section);
  EXPECT_EQ(header->biClrUsed, c.colors);
  EXPECT_EQ(header->biPlanes, 1);
  EXPECT_EQ(header->biSizeImage, static_cast<DWORD>(KIMGetScanBytes(image) * 3));
  // The header block is the 40-byte BITMAPINFOHEADER plus 4 bytes per palette entry: 40 + 4 * 256
  // = 1064 for 8 bits, 40 for 24 bits.
  EXPECT_EQ(Object(image).header_size, static_cast<int32_t>(40 + 4 * c.colors));
  if (!c.dib_section) {
    EXPECT_TRUE(Aligned32(KIMGetBits(image)));
  }
  EXPECT_TRUE(AllZero(image));
  KIMDeleteImage(image);
}

// Codes between two stored depths go up to a larger one, such as 2 to 4, 5 to 8 and 25 to 32, but
// 12 goes to 24, not 16. Codes 16 and 48 get plain memory instead of a DIB section.
INSTANTIATE_TEST_SUITE_P(Depths, CreateDepth,
                         testing::Values(DepthCase{0, 1, true, 2}, DepthCase{1, 1, true, 2}, DepthCase{2, 4, true, 16},
                                         DepthCase{4, 4, true, 16}, DepthCase{5, 8, true, 256},
                                         DepthCase{8, 8, true, 256}, DepthCase{12, 24, true, 0},
                                         DepthCase{24, 24, true, 0}, DepthCase{25, 32, true, 0},
                                         DepthCase{32, 32, true, 0}, DepthCase{16, 16, false, 0},
                                         DepthCase{48, 48, false, 0}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                           return "Code" + std::to_string(info.param.depth_code);
                         });

// Unlike depth code 16, this one comes with a bitmap. BI_BITFIELDS puts three DWORD masks directly
// after the 40-byte header, where a palette would otherwise start.
TEST(ImageCreate, Rgb565IsABitfieldDibSection) {
  const HIMAGE image = KIMCreateImage(5, 5, KIM_DEPTH_RGB565);
  ASSERT_NE(image, 0u);
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  EXPECT_NE(KIMGetBitmap(image), nullptr);
  EXPECT_EQ(header->biBitCount, 16);
  EXPECT_EQ(header->biCompression, BI_BITFIELDS);
  EXPECT_EQ(header->biClrUsed, 0u);
  const auto* masks = reinterpret_cast<const DWORD*>(header + 1);
  // The masks split the 16 bits into 5 red, 6 green and 5 blue bits, in the order red, green, blue
  // that BI_BITFIELDS prescribes.
  EXPECT_EQ(masks[0], 0xF800u);
  EXPECT_EQ(masks[1], 0x07E0u);
  EXPECT_EQ(masks[2], 0x001Fu);
  KIMDeleteImage(image);
}

TEST(ImageCreate, GivesDefaultPalettes) {
  const HIMAGE one = KIMCreateImage(3, 3, 1);
  EXPECT_TRUE(SameColor(PaletteEntry(one, 0), 0, 0, 0));
  EXPECT_TRUE(SameColor(PaletteEntry(one, 1), 255, 255, 255));
  const HIMAGE four = KIMCreateImage(3, 3, 2);
  EXPECT_TRUE(SameColor(PaletteEntry(four, 1), 128, 0, 0));
  EXPECT_TRUE(SameColor(PaletteEntry(four, 7), 192, 192, 192));
  EXPECT_TRUE(SameColor(PaletteEntry(four, 12), 0, 0, 255));
  const HIMAGE eight = KIMCreateImage(3, 3, 8);
  // The 8-bit default is a 3-3-2 cube, index = red << 5 | green << 2 | blue. Index 1 is blue step
  // 1 of 3, 255 / 3 = 85; index 32 is red step 1 of 7, 255 / 7 = 36; index 12 is green step 3 of
  // 7, 3 * 255 / 7 = 109.
  EXPECT_TRUE(SameColor(PaletteEntry(eight, 1), 0, 0, 85));
  EXPECT_TRUE(SameColor(PaletteEntry(eight, 32), 36, 0, 0));
  EXPECT_TRUE(SameColor(PaletteEntry(eight, 4 * 3), 0, 109, 0));
  EXPECT_TRUE(SameColor(PaletteEntry(eight, 255), 255, 255, 255));
  // The DIB sections hold the same tables.
  for (HIMAGE image : {one, four, eight}) {
    const std::vector<RGBQUAD> colors = SectionColors(image, 256);
    ASSERT_EQ(colors.size(), KIMGetBitmapInfoHeader(image)->biClrUsed);
    // The palette exists twice, after the header and inside the GDI bitmap. GDI draws from its own
    // copy, so a difference would show wrong colours.
    EXPECT_EQ(std::memcmp(colors.data(), &PaletteEntry(image, 0), colors.size() * sizeof(RGBQUAD)), 0);
    KIMDeleteImage(image);
  }
}

TEST(ImageCreate, LeavesPaletteZeroWithoutClear) {
  // The fourth argument is the clear flag: with 0 the 8-bit palette stays black, while the version
  // 5 header test passes 1 and finds white at index 255.
  const HIMAGE image = KIMCreateImageFast(4, 4, 8, 0, nullptr);
  ASSERT_NE(image, 0u);
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(SameColor(PaletteEntry(image, i), 0, 0, 0)) << i;
  KIMDeleteImage(image);
}

TEST(ImageCreate, PlainMemoryTakesEveryDepth) {
  struct Case {
    int depth;
    int bits_per_pixel;
  };
  for (const Case c : {Case{64, 48}, Case{24, 24}, Case{8, 8}, Case{3, 4}, Case{16, 16}, Case{30, 32}}) {
    // The last argument 1 asks for plain memory, even at depths such as 8 and 24 that otherwise
    // get a DIB section.
    const HIMAGE image = KimCreateImageEx(9, 2, c.depth, 1, 1);
    ASSERT_NE(image, 0u) << c.depth;
    EXPECT_EQ(KIMbpp(image), c.bits_per_pixel);
    EXPECT_EQ(KIMGetBitmap(image), nullptr);
    EXPECT_TRUE(Aligned32(KIMGetBits(image)));
    EXPECT_EQ(Object(image).aligned_base, nullptr);
    KIMDeleteImage(image);
  }
  const HIMAGE eight = KimCreateImageEx(9, 2, 8, 1, 1);
  EXPECT_TRUE(SameColor(PaletteEntry(eight, 32), 36, 0, 0));
  KIMDeleteImage(eight);
  const HIMAGE dib = KimCreateImageEx(9, 2, 24, 1, 0);
  EXPECT_NE(KIMGetBitmap(dib), nullptr);
  KIMDeleteImage(dib);
}

TEST(ImageCreate, RefusesNonPositiveSizes) {
  const LONG live = KimLiveImageCount();
  for (int plain : {0, 1}) {
    EXPECT_EQ(KimCreateImageEx(0, 5, 24, 1, plain), 0u);
    EXPECT_EQ(KimCreateImageEx(5, -1, 24, 1, plain), 0u);
    // Depth 0 is refused here, although KIMCreateImage accepts code 0 and makes a 1-bit image of
    // it.
    EXPECT_EQ(KimCreateImageEx(5, 5, 0, 1, plain), 0u);
    EXPECT_EQ(KimCreateImageEx(5, 5, -8, 1, plain), 0u);
  }
  EXPECT_EQ(KIMCreateImage(0, 5, 24), 0u);
  EXPECT_EQ(KIMCreateImageFast(5, -5, 8, 1, nullptr), 0u);
  EXPECT_EQ(KimLiveImageCount(), live);
}

TEST(ImageCreate, RefusesPixelsThatDoNotFitBeforeAllocating) {
  const LONG live = KimLiveImageCount();
  // The row is 300000 bytes, and 100000 rows make 30,000,000,000 bytes, far beyond 32 bits. A
  // product cut to 32 bits could look like a small, valid size.
  EXPECT_EQ(KIMCreateImage(100000, 100000, 24), 0u);
  EXPECT_EQ(KIMCreateImage(INT_MAX, 1, 32), 0u);
  EXPECT_EQ(KimCreateImageEx(70000, 70000, 48, 0, 1), 0u);
  EXPECT_EQ(KimCreateImageEx(INT_MAX, INT_MAX, 16, 0, 1), 0u);
  std::vector<BYTE> buffer(16);
  // The function receives no buffer length, so it has to refuse from the sizes alone: 6 bytes
  // times INT_MAX overflow a 32-bit row length.
  EXPECT_EQ(KimCreateImageAttachBuffer(INT_MAX, 3, 3, 16, buffer.data(), 0), 0u);
  EXPECT_EQ(KimLiveImageCount(), live);
}

TEST(ImageCreate, ColorSpaceRecordMakesAVersion5Header) {
  const BYTE profile[6] = {1, 2, 3, 4, 5, 6};
  KimColorSpaceRecord record{};
  record.cs_type = LCS_CALIBRATED_RGB;
  record.intent = LCS_GM_IMAGES;
  record.profile = profile;
  record.profile_size = sizeof(profile);
  record.endpoints.ciexyzRed.ciexyzX = 11;
  record.gamma_red = 1;
  record.gamma_green = 2;
  record.gamma_blue = 3;
  const HIMAGE image = KIMCreateImageFast(4, 4, 8, 1, &record);
  ASSERT_NE(image, 0u);
  const auto* v5 = reinterpret_cast<const BITMAPV5HEADER*>(KIMGetBitmapInfoHeader(image));
  EXPECT_EQ(v5->bV5Size, 124u);
  EXPECT_EQ(v5->bV5CSType, static_cast<DWORD>(LCS_CALIBRATED_RGB));
  EXPECT_EQ(v5->bV5Intent, static_cast<DWORD>(LCS_GM_IMAGES));
  EXPECT_EQ(v5->bV5Endpoints.ciexyzRed.ciexyzX, 11);
  EXPECT_EQ(v5->bV5GammaBlue, 3u);
  // The profile follows the palette: 124 header bytes and 256 * 4 = 1024 palette bytes put it at
  // offset 1148 from the start of the header. Its 6 bytes make the block 1154 long.
  EXPECT_EQ(v5->bV5ProfileData, 124u + 1024u);
  EXPECT_EQ(v5->bV5ProfileSize, sizeof(profile));
  EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(v5) + v5->bV5ProfileData, profile, sizeof(profile)), 0);
  EXPECT_EQ(Object(image).header_size, static_cast<int32_t>(124 + 1024 + sizeof(profile)));
  EXPECT_TRUE(SameColor(PaletteEntry(image, 255), 255, 255, 255));
  EXPECT_NE(KIMGetBitmap(image), nullptr);
  KIMDeleteImage(image);
}

TEST(ImageCreate, GrayScaleImageHasTheGreyRamp) {
  const HIMAGE image = KIMCreateGrayScaleImage(6, 6);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMbpp(image), 8);
  const std::vector<RGBQUAD> section = SectionColors(image, 256);
  ASSERT_EQ(section.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_TRUE(SameColor(PaletteEntry(image, i), i, i, i)) << i;
    EXPECT_TRUE(SameColor(section[i], i, i, i)) << i;
  }
  KIMDeleteImage(image);
}

TEST(ImageCreate, EmptyImageHasNoHeaderOrPixels) {
  const HIMAGE image = KIMCreateEmptyImage();
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMWidth(image), 0);
  EXPECT_EQ(KIMGetBitmapInfoHeader(image), nullptr);
  EXPECT_EQ(KIMGetBits(image), nullptr);
  EXPECT_EQ(KimGetImageReferenceCount(image), 1);
  EXPECT_EQ(KimChangeBitmapType(image, 0), 1);
  EXPECT_EQ(KIMDeleteImage(image), 1);
}

// A stride of 0 lets the function work out the row length itself; the nonzero strides accepted in
// the table equal the row length rounded up to 4 bytes.
struct AttachCase {
  int channels;
  int bits_per_channel;
  int stride;
  bool accepted;
};

class AttachBuffer : public testing::TestWithParam<AttachCase> {};

TEST_P(AttachBuffer, AcceptsOnlyItsLayouts) {
  const AttachCase& c = GetParam();
  // 10 pixels of 6 bytes in 2 rows is the largest layout in the table, 120 bytes. The fill value
  // 0x5A makes a later write to the buffer visible.
  std::vector<BYTE> buffer(10 * 6 * 2, 0x5A);
  const LONG live = KimLiveImageCount();
  const HIMAGE image = KimCreateImageAttachBuffer(10, 2, c.channels, c.bits_per_channel, buffer.data(), c.stride);
  ASSERT_EQ(image != 0, c.accepted);
  if (!c.accepted) {
    EXPECT_EQ(KimLiveImageCount(), live);
    return;
  }
  EXPECT_EQ(KIMGetBits(image), buffer.data());
  EXPECT_EQ(KIMGetBitmap(image), nullptr);
  EXPECT_EQ(KIMbpp(image), c.channels * c.bits_per_channel);
  EXPECT_EQ(Object(image).pixels_not_owned, 1);
  KIMDeleteImage(image);
  // Counted after the delete: attaching, reading and deleting must leave the caller's bytes as
  // they were.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x5A), static_cast<long>(buffer.size()));
}

// A 10-pixel row of 24 bits has 30 bytes and must be padded to 32, so 30 is refused; for 8 bits 12
// passes and 10 does not. Two channels or 12 bits per channel are refused even with stride 0.
INSTANTIATE_TEST_SUITE_P(Layouts, AttachBuffer,
                         testing::Values(AttachCase{3, 8, 32, true}, AttachCase{3, 8, 0, true},
                                         AttachCase{3, 8, 30, false}, AttachCase{2, 8, 0, false},
                                         AttachCase{3, 12, 0, false}, AttachCase{1, 8, 12, true},
                                         AttachCase{1, 16, 20, true}, AttachCase{3, 16, 60, true},
                                         AttachCase{1, 8, 10, false}),
                         [](const testing::TestParamInfo<AttachCase>& info) {
                           const AttachCase& c = info.param;
                           return "Channels" + std::to_string(c.channels) + "Bits" + std::to_string(c.bits_per_channel) +
                                  "Stride" + std::to_string(c.stride);
                         });

TEST(ImageCreate, AttachBufferRefusesNullBufferAndEmptySize) {
  std::vector<BYTE> buffer(64);
  EXPECT_EQ(KimCreateImageAttachBuffer(4, 4, 3, 8, nullptr, 0), 0u);
  EXPECT_EQ(KimCreateImageAttachBuffer(0, 4, 3, 8, buffer.data(), 0), 0u);
  EXPECT_EQ(KimCreateImageAttachBuffer(4, -4, 3, 8, buffer.data(), 0), 0u);
}

TEST(ImageCreate, AttachedGreyImageHasTheGreyRamp) {
  std::vector<BYTE> buffer(4 * 4);
  const HIMAGE image = KimCreateImageAttachBuffer(4, 4, 1, 8, buffer.data(), 4);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMGetBitmapInfoHeader(image)->biClrUsed, 256u);
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(SameColor(PaletteEntry(image, i), i, i, i)) << i;
  KIMDeleteImage(image);
}

TEST(ChangeBitmapType, MovesPixelsBetweenDibSectionAndPlainMemory) {
  const HIMAGE image = KIMCreateImage(13, 7, 24);
  kim_test::FillPattern(image);
  const std::vector<BYTE> pixels = kim_test::PixelBytes(image);
  ASSERT_EQ(KimChangeBitmapType(image, 1), 1);
  EXPECT_EQ(KIMGetBitmap(image), nullptr);
  EXPECT_TRUE(Aligned32(KIMGetBits(image)));
  EXPECT_EQ(kim_test::PixelBytes(image), pixels);
  EXPECT_EQ(KimChangeBitmapType(image, 1), 1);
  ASSERT_EQ(KimChangeBitmapType(image, 0), 1);
  EXPECT_NE(KIMGetBitmap(image), nullptr);
  EXPECT_EQ(kim_test::PixelBytes(image), pixels);
  EXPECT_EQ(KimChangeBitmapType(image, 0), 1);
  KIMDeleteImage(image);
}

TEST(ChangeBitmapType, KeepsFortyEightBitsInPlainMemory) {
  const HIMAGE image = KIMCreateImage(3, 3, 48);
  const BYTE* bits = KIMGetBits(image);
  // No DIB section is made for 48 bits, so the change fails and must leave the old pixels in
  // place, as the unchanged pointer shows.
  EXPECT_EQ(KimChangeBitmapType(image, 0), 0);
  EXPECT_EQ(KIMGetBits(image), bits);
  EXPECT_EQ(KIMGetBitmap(image), nullptr);
  KIMDeleteImage(image);
}

TEST(ChangeBitmapType, CopiesACallersBufferWithoutFreeingIt) {
  // Rows of 10 * 3 = 30 bytes are padded to 32. The 64 bytes all differ, so a shifted row would be
  // noticed.
  std::vector<BYTE> buffer(32 * 2);
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<BYTE>(i);
  const std::vector<BYTE> original = buffer;
  const HIMAGE image = KimCreateImageAttachBuffer(10, 2, 3, 8, buffer.data(), 0);
  ASSERT_EQ(KimChangeBitmapType(image, 0), 1);
  EXPECT_NE(KIMGetBitmap(image), nullptr);
  EXPECT_NE(KIMGetBits(image), buffer.data());
  EXPECT_EQ(kim_test::PixelBytes(image), original);
  // The pixels now live in a section that belongs to the image, so the flag is cleared; the
  // caller's buffer must survive the delete.
  EXPECT_EQ(Object(image).pixels_not_owned, 0);
  KIMDeleteImage(image);
  EXPECT_EQ(buffer, original);
}

TEST(ChangeBitmapType, RefusesInvalidHandles) {
  EXPECT_EQ(KimChangeBitmapType(0, 1), 0);
  const HIMAGE image = KIMCreateImage(2, 2, 8);
  KIMDeleteImage(image);
  testing::internal::CaptureStderr();
  // A handle that was deleted must be recognised as invalid and refused without a message on
  // stderr.
  EXPECT_EQ(KimChangeBitmapType(image, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
