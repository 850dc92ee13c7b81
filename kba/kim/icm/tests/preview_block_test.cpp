// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/preview_block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/formats/tests/jpeg_test_support.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim_codecs.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_io.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

class PreviewBlock : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KimExifPreviewsEnable(1);
  }
};

struct Entry {
  uint16_t tag;
  uint32_t count;
  uint32_t offset;
};

std::vector<Entry> EntriesOf(const BYTE* block) {
  std::vector<Entry> entries;
  for (uint32_t i = 0; i < ExifGet16(block, false); ++i) {
    const BYTE* at = block + 2 + 12 * i;
    EXPECT_EQ(ExifGet16(at + 2, false), 1);  // BYTE
    entries.push_back({ExifGet16(at, false), ExifGet32(at + 4, false), ExifGet32(at + 8, false)});
  }
  return entries;
}

// The preview that a block gives for a wanted size; 0 x 0 when none.
std::pair<int, int> PreviewSize(const BYTE* block, int length, int wanted) {
  tagKimLoadContext context{};
  context.flags = KIMLOAD_PREVIEW;
  context.width = wanted;
  context.height = wanted;
  EXPECT_EQ(KimReadPreviewBlock(block, length, &context), 1);
  const KimImageRef preview(context.image);
  return {KIMWidth(preview.Get()), KIMHeight(preview.Get())};
}

TEST_F(PreviewBlock, PreviewFollowsTheImageSizeAndReservedAreaFollows) {
  const struct {
    int width, height;
    unsigned reserved;
    int preview_width, preview_height;  // 0: no preview
  } cases[] = {
      {1600, 1200, 0, 256, 192},
      {1000, 800, 100, 150, 120},
      {799, 3000, 100, 0, 0},
      {1300, 1300, 4096, 256, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const KimImageRef image(KIMCreateImage(c.width, c.height, 24));
    BYTE* data = nullptr;
    int length = 0;
    ASSERT_EQ(KimBuildPreviewBlock(&data, length, image.Get(), c.reserved), 1);
    const std::unique_ptr<BYTE[]> block(data);
    const std::vector<Entry> entries = EntriesOf(data);
    const size_t expected_entries = (c.preview_width ? 1 : 0) + (c.reserved ? 1 : 0);
    ASSERT_EQ(entries.size(), expected_entries);
    EXPECT_EQ(ExifGet32(data + 2 + 12 * entries.size(), false), 0u);
    EXPECT_EQ(entries.front().offset, 2 + 12 * entries.size() + 4);
    if (c.reserved) {
      EXPECT_EQ(entries.back().tag, 3);
      EXPECT_EQ(entries.back().count, c.reserved);
      EXPECT_EQ(entries.back().offset + c.reserved, static_cast<uint32_t>(length));
      EXPECT_EQ(std::string(reinterpret_cast<char*>(data) + length - c.reserved, c.reserved), std::string(c.reserved, '\0'));
    }
    if (c.preview_width) {
      EXPECT_EQ(entries.front().tag, 2);
      EXPECT_LE(entries.front().count, static_cast<uint32_t>(kKimPreviewJpegLimit));
      EXPECT_EQ(data[entries.front().offset], 0xFF);  // a JPEG file
      EXPECT_EQ(PreviewSize(data, length, c.preview_width), std::make_pair(c.preview_width, c.preview_height));
    }
  }
  // No preview and no reserved area: nothing to write.
  const KimImageRef small(KIMCreateImage(799, 3000, 24));
  BYTE* data = reinterpret_cast<BYTE*>(1);
  int length = 7;
  EXPECT_EQ(KimBuildPreviewBlock(&data, length, small.Get(), 0), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0);
}

// The preview of a photo is the photo resampled into its box as ImageMagick's -resize makes
// it, within what the sharpening and the JPEG coding change (PSNR 27.7 dB); a preview of the
// wrong part, flipped or with its channels swapped stays far below.
TEST_F(PreviewBlock, ThePreviewIsThePhotoResizedAsImageMagickResizesIt) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir();
  kelvo::test::WriteFileBytes(folder / "photo.ppm", jpeg_test::PnmFile(jpeg_test::PhotoPicture(1500, 1300)));
  const auto resized = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "convert photo.ppm -resize 256x256 ref.ppm"}, {}, folder);
  ASSERT_EQ(resized.exit_code, 0) << resized.err;
  const jpeg_test::RawImage reference = jpeg_test::ParsePnm(kelvo::test::ReadFileBytes(folder / "ref.ppm"));
  ASSERT_EQ(reference.width, 256);
  ASSERT_EQ(reference.height, 222);
  const KimImageRef photo(KimLoadImageFromFileW((folder / "photo.ppm").wstring().c_str(), 0, 0, KIMLOAD_PIXELS,
                                                nullptr, nullptr, nullptr));
  ASSERT_TRUE(photo);
  BYTE* data = nullptr;
  int length = 0;
  ASSERT_EQ(KimBuildPreviewBlock(&data, length, photo.Get(), 0), 1);
  const std::unique_ptr<BYTE[]> block(data);
  tagKimLoadContext context{};
  context.flags = KIMLOAD_PREVIEW;
  context.width = 256;
  context.height = 256;
  ASSERT_EQ(KimReadPreviewBlock(data, length, &context), 1);
  const KimImageRef preview(context.image);
  ASSERT_EQ(KIMWidth(preview.Get()), 256);
  ASSERT_EQ(KIMHeight(preview.Get()), 222);
  const double psnr = jpeg_test::Psnr(jpeg_test::ImagePixels(preview.Get()), reference);
  EXPECT_GT(psnr, 27.0);
  std::printf("preview against ImageMagick -resize: %.1f dB\n", psnr);
}

TEST_F(PreviewBlock, ReaderKeepsLargeEnoughPreviewsAndSeesFilledAreas) {
  const KimImageRef image(KIMCreateImage(1000, 800, 24));
  BYTE* data = nullptr;
  int length = 0;
  ASSERT_EQ(KimBuildPreviewBlock(&data, length, image.Get(), 8), 1);
  const std::unique_ptr<BYTE[]> block(data);
  // 150 x 120: large enough when one side reaches the wanted size.
  EXPECT_EQ(PreviewSize(data, length, 140).first, 150);
  EXPECT_EQ(PreviewSize(data, length, 200), std::make_pair(0, 0));
  tagKimLoadContext context{};
  ASSERT_EQ(KimReadPreviewBlock(data, length, &context), 1);
  EXPECT_EQ(context.image, 0u);  // no preview asked for
  EXPECT_EQ(context.infoBits & 4, 0u);
  data[length - 8] = 1;  // a signature filled the area
  ASSERT_EQ(KimReadPreviewBlock(data, length, &context), 1);
  EXPECT_EQ(context.infoBits & 4, 4u);
  // Damaged blocks: an entry past the end, data past the end, too short.
  std::vector<BYTE> damaged(data, data + length);
  damaged[0] = 9;
  EXPECT_EQ(KimReadPreviewBlock(damaged.data(), length, &context), 0);
  damaged.assign(data, data + length);
  damaged[2 + 8] = 0xF0;
  damaged[2 + 9] = 0xFF;
  EXPECT_EQ(KimReadPreviewBlock(damaged.data(), length, &context), 0);
  EXPECT_EQ(KimReadPreviewBlock(data, 1, &context), 0);
  EXPECT_EQ(KimReadPreviewBlock(nullptr, length, &context), 0);
}

// A TIFF written with the special-data flag carries the block in field 50776, which tiffdump
// lists and the TIFF reader turns into a preview.
TEST_F(PreviewBlock, TiffFilesCarryTheBlock) {
  const auto dir = kelvo::test::MakeTempDir();
  const std::wstring path = kp::Utf8ToWide((dir / "photo.tif").string());
  const KimImageRef image(KIMCreateImage(1200, 900, 24));
  tagKbaFormatInfo settings{};
  settings.format_id = kKimFormatTIFF;
  settings.compression = 1;
  settings.flags = 0x1000;
  ASSERT_EQ(KimSaveImageToFileW(path.c_str(), image.Get(), &settings, nullptr, nullptr, nullptr), 1);
  const auto dump = kelvo::test::RunProgram("/usr/bin/tiffdump", {(dir / "photo.tif").string()});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  EXPECT_NE(dump.out.find("50776 (0xc658) BYTE ("), std::string::npos) << dump.out;
  const KimImageRef preview(
      KimLoadImageFromFileW(path.c_str(), 0, kKimFormatTIFF, KIMLOAD_PREVIEW | KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
  ASSERT_TRUE(preview);
  EXPECT_EQ(KIMWidth(preview.Get()), 160);
  EXPECT_EQ(KIMHeight(preview.Get()), 120);
}

}  // namespace
