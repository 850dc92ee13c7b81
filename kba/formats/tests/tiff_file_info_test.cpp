// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF information reader by path: compression and colour texts, depth, pages, resolution
// and its turn with automatic rotation, on files made by ImageMagick.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/formats/tests/reader_test_support.h"
#include "kba/formats/tiff_codec.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim_settings.h"
#include "kba/res/resource_ids.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;

class TiffFileInfo : public StartedLibrary {};

TEST_F(TiffFileInfo, NamesCompressionAndColourAndGivesAGreyRamp) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 30x20 xc:red -colorspace cmyk -compress lzw cmyk.tif && "
                   "convert -size 30x20 xc:red -compress none -density 300x150 -units PixelsPerInch plain.tif && "
                   "convert -size 30x20 xc:red xc:blue -compress zip pages.tif");
  tagKimFileRecord record{};
  ASSERT_EQ(KimGetTIFFFileInfoW(&record, (folder / "cmyk.tif").wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(std::wstring(record.description),
            std::wstring(KimGetCodecText(IDS_COMPRESSION_COMPRESSED)) + KimGetCodecText(IDS_CODEC_SUFFIX_CMYK));
  EXPECT_EQ(record.bitsPerPixel, 32);
  EXPECT_EQ(record.palette[100].green, 100);
  EXPECT_EQ(record.dataSize, 30 * 4 * 20);

  ASSERT_EQ(KimGetTIFFFileInfoW(&record, (folder / "plain.tif").wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(std::wstring(record.description), KimGetCodecText(IDS_COMPRESSION_NONE));
  EXPECT_EQ(record.xDpi, 300);
  EXPECT_EQ(record.yDpi, 150);
  EXPECT_EQ(record.width, 30);

  ASSERT_EQ(KimGetTIFFFileInfoW(&record, (folder / "pages.tif").wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(record.frameCount, 2);
  EXPECT_EQ(std::wstring(record.description), KimGetCodecText(IDS_COMPRESSION_DEFLATE));

  EXPECT_EQ(KimGetTIFFFileInfoW(&record, (folder / "missing.tif").wstring().c_str(), 0), KIM_OLD_CANNOT_OPEN);
  kelvo::test::WriteFileBytes(folder / "not.tif", "not a tiff at all");
  EXPECT_EQ(KimGetTIFFFileInfoW(&record, (folder / "not.tif").wstring().c_str(), 0), KIM_OLD_CANNOT_OPEN);
}

// With automatic rotation, a picture that its EXIF orientation turns by a quarter is reported
// turned, its resolutions exchanged.
TEST_F(TiffFileInfo, TurnsSizeAndResolutionWithTheOrientation) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 30x20 xc:red -density 300x150 -units PixelsPerInch turned.tif && "
                   "exiftool -q -overwrite_original -Orientation#=6 turned.tif");
  const int saved = KimGetAutoRotateImage();
  KimSetAutoRotateImage(1);
  tagKimFileRecord record{};
  const WORD result = KimGetTIFFFileInfoW(&record, (folder / "turned.tif").wstring().c_str(), 0);
  KimSetAutoRotateImage(saved);
  ASSERT_EQ(result, KIM_OLD_OK);
  EXPECT_EQ(record.width, 20);
  EXPECT_EQ(record.height, 30);
  EXPECT_EQ(record.xDpi, 150);
  EXPECT_EQ(record.yDpi, 300);
}

}  // namespace
