// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures read from the editor's clipboard blocks, packed bitmaps and data objects: the pixels
// and the alpha channel arrive in place, and blocks whose stated sizes do not match what was
// handed over (as any program of the desktop may offer) give no picture and allocate nothing
// for it.
#include "klu/editor/clipboard_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "kba/runtime.h"
#include "platform/gdi/bitmap.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"
#include "klu/editor/tests/clipboard_data.h"
#include "tests/support/test_support.h"

namespace {

using editor_clipboard::BlockHeader;

// Writes the value low byte first, so 38 becomes 26 00 00 00 in hexadecimal. The block must
// already hold the four bytes from `at`, since indexing a vector neither grows it nor checks the
// range.
void Put32(std::vector<uint8_t>& block, size_t at, uint32_t value) {
  for (int byte = 0; byte < 4; ++byte) block[at + byte] = static_cast<uint8_t>(value >> (8 * byte));
}

// The low half goes first, then the high half four bytes on. A size of 18 + 2^32 therefore stores
// 18 at `at` and 1 at `at + 4`.
void Put64(std::vector<uint8_t>& block, size_t at, uint64_t value) {
  Put32(block, at, static_cast<uint32_t>(value));
  Put32(block, at + 4, static_cast<uint32_t>(value >> 32));
}

// A header block as the editor's copy writes it.
std::vector<uint8_t> Header(uint32_t width, uint32_t height, uint16_t type, uint64_t imageSize, uint64_t alphaSize) {
  // The vector starts as zeros. The fields are packed without alignment: the type fills bytes 20
  // and 21, so the first 64-bit size starts at 22 and the second at 30, ending at byte 38. Nothing
  // is checked here, which lets the cases below state sizes that do not fit their pixels.
  std::vector<uint8_t> block(editor_clipboard::kHeaderSize);
  Put32(block, 0, 38);
  Put32(block, 4, 5);
  Put32(block, 8, 7);
  Put32(block, 12, width);
  Put32(block, 16, height);
  block[20] = static_cast<uint8_t>(type);
  block[21] = static_cast<uint8_t>(type >> 8);
  Put64(block, 22, imageSize);
  Put64(block, 30, alphaSize);
  return block;
}

// Bytes counting up from `start`.
std::vector<uint8_t> Ramp(size_t size, uint8_t start) {
  // The cast wraps after 255, so the values stay distinct only for up to 256 bytes. Ramp(6, 200)
  // gives 200 to 205.
  std::vector<uint8_t> bytes(size);
  for (size_t index = 0; index < size; ++index) bytes[index] = static_cast<uint8_t>(start + index);
  return bytes;
}

// The image's row counted from the top, without padding.
std::vector<uint8_t> TopRow(HIMAGE image, int row, size_t bytes) {
  // Rows lie bottom-up in the image's memory, so in a picture two rows high the top row is the
  // second one stored. The caller passes the byte count of the pixels alone, such as 9 for three
  // pixels of 24 bits.
  const BYTE* bits = KIMGetBits(image) + static_cast<size_t>(KIMGetScanBytes(image)) * (KIMHeight(image) - 1 - row);
  return {bits, bits + bytes};
}

// A packed bitmap of 24 bits, bottom-up rows padded to 4 bytes.
std::vector<uint8_t> Dib(int width, int height, uint32_t sizeImage, size_t rowsKept) {
  // `sizeImage` and `rowsKept` are independent of the two sides, so a block can claim more or
  // fewer bytes than it carries.
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = sizeImage;
  // Rounds a row up to a multiple of four: 3 pixels take 9 bytes and a stride of 12, so two whole
  // rows make a block of 40 + 24 = 64 bytes.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> block(sizeof header + stride * rowsKept);
  std::memcpy(block.data(), &header, sizeof header);
  // Each byte after the header holds its own offset modulo 256, so the pixels start with the value
  // 40 and a shifted copy would show.
  for (size_t index = sizeof header; index < block.size(); ++index) block[index] = static_cast<uint8_t>(index);
  return block;
}

class ClipboardBlocks : public testing::Test {
 protected:
  // The library is started and ended around each test. Image references held in a test's body are
  // destroyed before TearDown runs.
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};

TEST_F(ClipboardBlocks, TheEditorsBlocksGiveItsPixelsTopRowFirstWithTheirAlpha) {
  // 3 x 2 blue-green-red pixels of one byte each, with an alpha channel.
  const std::vector<uint8_t> pixels = Ramp(18, 10);
  const std::vector<uint8_t> alpha = Ramp(6, 200);
  // The type carries the bits of a channel in its high byte and the number of channels in its low
  // one: 0x803 is three channels of 8 bits, 0x1001 one channel of 16. The sizes follow from it, 3
  // * 2 * 3 = 18 bytes of pixels and 3 * 2 = 6 of alpha.
  const std::vector<uint8_t> header = Header(3, 2, 0x803, 18, 6);
  const KimImageRef image(editor_clipboard::ImageFromEditorBlocks(header.data(), header.size(), pixels.data(),
                                                                  pixels.size(), alpha.data(), alpha.size()));
  ASSERT_TRUE(image);
  EXPECT_EQ(KIMWidth(image.Get()), 3);
  EXPECT_EQ(KIMHeight(image.Get()), 2);
  EXPECT_EQ(KIMbpp(image.Get()), 24);
  // The block's first nine bytes, 10 to 18, must come out as the top row, although the image
  // stores that row last.
  EXPECT_EQ(TopRow(image.Get(), 0, 9), std::vector<uint8_t>(pixels.begin(), pixels.begin() + 9));
  EXPECT_EQ(TopRow(image.Get(), 1, 9), std::vector<uint8_t>(pixels.begin() + 9, pixels.end()));
  const HIMAGE mask = KIMGetImageTransparentImageEx(image.Get());
  ASSERT_NE(mask, 0u);
  EXPECT_EQ(KIMbpp(mask), 8);
  EXPECT_EQ(TopRow(mask, 0, 3), std::vector<uint8_t>({200, 201, 202}));
  EXPECT_EQ(TopRow(mask, 1, 3), std::vector<uint8_t>({203, 204, 205}));

  // Sixteen bits of grey; an alpha size that is not the channel's means no transparency.
  const std::vector<uint8_t> grey = Ramp(12, 1);
  // The channel would take 6 bytes and the header says 5, so the picture is still made, but
  // without a mask. A header that says 6 over a block of 5 is refused altogether, as the next test
  // shows.
  const std::vector<uint8_t> greyHeader = Header(3, 2, 0x1001, 12, 5);
  const KimImageRef greyImage(
      editor_clipboard::ImageFromEditorBlocks(greyHeader.data(), greyHeader.size(), grey.data(), grey.size(), nullptr, 0));
  ASSERT_TRUE(greyImage);
  EXPECT_EQ(KIMbpp(greyImage.Get()), 16);
  EXPECT_EQ(TopRow(greyImage.Get(), 0, 6), std::vector<uint8_t>(grey.begin(), grey.begin() + 6));
  EXPECT_EQ(KIMGetImageTransparentImageEx(greyImage.Get()), 0u);
}

TEST_F(ClipboardBlocks, SizesThatTheBlocksDoNotHoldGiveNoPicture) {
  struct Case {
    const char* name;
    std::vector<uint8_t> header;
    size_t pixels;
    size_t alpha;
  };
  // 2,700,000,000 bytes, more than a signed 32-bit integer holds. The ull suffix makes the whole
  // product 64 bits wide.
  const uint64_t huge = 30000ull * 3 * 30000;
  // Where possible a case is wrong in one respect only. The 32001-pixel row really has its 96003
  // bytes, and both refused types come with the 24 bytes they would need, so the side or the type
  // alone must cause the refusal. The wrapping size, cut to 32 bits, would be 18 and match the
  // block exactly.
  const Case cases[] = {
      {"a short header", std::vector<uint8_t>(37), 18, 0},
      {"a side above the editor's largest", Header(32001, 1, 0x803, 32001ull * 3, 0), 32001 * 3, 0},
      {"no width", Header(0, 2, 0x803, 0, 0), 0, 0},
      {"four channels", Header(3, 2, 0x804, 24, 0), 24, 0},
      {"four bytes a channel", Header(3, 2, 0x2001, 24, 0), 24, 0},
      {"a pixel size that is not the rows'", Header(3, 2, 0x803, 17, 0), 18, 0},
      {"a pixel block shorter than its rows", Header(3, 2, 0x803, 18, 0), 17, 0},
      {"a large picture over a few bytes", Header(30000, 30000, 0x803, huge, 0), 18, 0},
      {"a size that wraps in 32 bits", Header(3, 2, 0x803, 18 + (1ull << 32), 0), 18, 0},
      {"an alpha block shorter than its channel", Header(3, 2, 0x803, 18, 6), 18, 5},
  };
  for (const Case& item : cases) {
    // The vectors have the length really handed over, whatever the header states. An empty one may
    // give a null pointer along with its size of 0.
    const std::vector<uint8_t> pixels(item.pixels, 9);
    const std::vector<uint8_t> alpha(item.alpha, 9);
    EXPECT_EQ(editor_clipboard::ImageFromEditorBlocks(item.header.data(), item.header.size(), pixels.data(),
                                                      pixels.size(), alpha.data(), alpha.size()),
              0u)
        << item.name;
  }
}

TEST_F(ClipboardBlocks, APackedBitmapIsTakenOnlyWhenItHoldsAllItsRows) {
  const std::vector<uint8_t> whole = Dib(3, 2, 0, 2);
  const KimImageRef image(editor_clipboard::ImageFromDib(whole.data(), whole.size()));
  ASSERT_TRUE(image);
  EXPECT_EQ(KIMWidth(image.Get()), 3);
  EXPECT_EQ(KIMHeight(image.Get()), 2);
  // Both sides store the bottom row first, so the first nine bytes compare directly, without
  // TopRow.
  EXPECT_EQ(std::memcmp(KIMGetBits(image.Get()), whole.data() + sizeof(BITMAPINFOHEADER), 9), 0);

  // A header of 30000 x 30000 pixels whose image size claims 4 bytes, over one row.
  const std::vector<uint8_t> claims = Dib(30000, 30000, 4, 1);
  // The block holds 40 + 90000 bytes, enough for the 4 bytes claimed but not for the 30000 rows
  // that the height asks for. The rows decide.
  EXPECT_FALSE(editor_clipboard::IsWholeDib(claims.data(), claims.size()));
  EXPECT_EQ(editor_clipboard::ImageFromDib(claims.data(), claims.size()), 0u);
  // 52 bytes, where the two rows need 64.
  const std::vector<uint8_t> oneRowShort = Dib(3, 2, 0, 1);
  EXPECT_EQ(editor_clipboard::ImageFromDib(oneRowShort.data(), oneRowShort.size()), 0u);
  // The single row is complete here, so only the width can be the reason for the refusal.
  const std::vector<uint8_t> tooWide = Dib(32001, 1, 0, 1);
  EXPECT_EQ(editor_clipboard::ImageFromDib(tooWide.data(), tooWide.size()), 0u);
}

TEST_F(ClipboardBlocks, ADataObjectGivesTheFirstSourceThatHoldsAPicture) {
  // The editor's picture is 3 pixels wide and the packed bitmap 5, so the width of the result
  // tells which source was used.
  const std::vector<uint8_t> pixels = Ramp(18, 10);
  const std::vector<uint8_t> dib = Dib(5, 4, 0, 4);
  const UINT header = Kda::GetCF_KLU_EDITOR_HEADER();
  const UINT rows = Kda::GetCF_KLU_EDITOR_IMAGE();

  const kp::ComPtr<IDataObject> both = DataObjectOf({{header, Header(3, 2, 0x803, 18, 0)}, {rows, pixels}, {CF_DIB, dib}});
  EXPECT_TRUE(editor_clipboard::OffersPicture(both.Get()));
  const KimImageRef editors(editor_clipboard::ImageFromDataObject(both.Get()));
  ASSERT_TRUE(editors);
  EXPECT_EQ(KIMWidth(editors.Get()), 3);

  // Editor blocks that lie about their size fall through to the packed bitmap.
  const kp::ComPtr<IDataObject> lying =
      DataObjectOf({{header, Header(30000, 30000, 0x803, 30000ull * 3 * 30000, 0)}, {rows, pixels}, {CF_DIB, dib}});
  const KimImageRef fallback(editor_clipboard::ImageFromDataObject(lying.Get()));
  ASSERT_TRUE(fallback);
  EXPECT_EQ(KIMWidth(fallback.Get()), 5);

  // A file list's first file, written by ImageMagick.
  const std::string photo = (kelvo::test::MakeTempDir("clipboard") / "dropped.png").string();
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", "7x6", "xc:red", photo}).exit_code, 0);
  // A file list ends each name with a null and the list itself with another one. The path is
  // widened byte by byte, so it has to be plain ASCII.
  std::wstring names = std::wstring(photo.begin(), photo.end()) + L'\0' + L'\0';
  std::vector<uint8_t> drop(sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  // The first member is the offset of the names, right behind the structure, and the last one says
  // that they are wide characters.
  const DROPFILES files{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
  std::memcpy(drop.data(), &files, sizeof files);
  std::memcpy(drop.data() + sizeof files, names.data(), names.size() * sizeof(wchar_t));
  // The temporary data object lives until the end of the full expression, so the raw pointer from
  // Get stays valid during the call.
  const KimImageRef dropped(editor_clipboard::ImageFromDataObject(DataObjectOf({{CF_HDROP, drop}}).Get()));
  ASSERT_TRUE(dropped);
  EXPECT_EQ(KIMWidth(dropped.Get()), 7);
  EXPECT_EQ(KIMHeight(dropped.Get()), 6);

  // A format that is no picture must be turned down by both the quick question and the actual
  // reading.
  const kp::ComPtr<IDataObject> text = DataObjectOf({{CF_UNICODETEXT, Ramp(8, 65)}});
  EXPECT_FALSE(editor_clipboard::OffersPicture(text.Get()));
  EXPECT_EQ(editor_clipboard::ImageFromDataObject(text.Get()), 0u);
}

}  // namespace
