// SPDX-License-Identifier: GPL-3.0-or-later
// The wireless bitmap reader: files from netpbm and ImageMagick against ImageMagick's
// decoding, the multi-byte sizes, row padding, and refused files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/formats/tests/reader_test_support.h"
#include "kba/formats/wbmp_codec.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;

class WbmpReader : public StartedLibrary {};

void Read(const std::string& bytes, ReaderResult& result, uint32_t flags = kDecodeFlags) {
  ReadWith(&KimLoadWBMPFromStream, bytes, result, flags);
}

TEST_F(WbmpReader, ReadsToolFilesToImageMagickPixels) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x23 -seed 3 plasma: -monochrome source.pbm");
  RunShell(folder, "pbmtowbmp source.pbm > netpbm.wbmp");
  RunShell(folder, "convert source.pbm magick.wbmp");
  for (const char* name : {"netpbm.wbmp", "magick.wbmp"}) {
    SCOPED_TRACE(name);
    ReaderResult result;
    Read(ReadFileBytes(folder / name), result);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, kKimFormatWBMP);
    EXPECT_EQ(result.context.bitsPerPixel, 1);
    ASSERT_EQ(KIMbpp(result.image()), 1);
    ExpectPixelsLikeImageMagick(result.image(), folder / name, 0);
  }
  EXPECT_TRUE(OpenThroughCore(folder / "netpbm.wbmp", kKimFormatWBMP, 37, 23, 1));
}

TEST_F(WbmpReader, SizesSpanSeveralBytesAndRowBitsAreCopied) {
  // A fixed header of two continued bytes, width 0x81 0x00 = 128, height 1.
  ReaderResult wide;
  Read(std::string("\x00\x80\x01\x81\x00\x01", 6) + std::string(16, '\x0F'), wide, KIMLOAD_SIZE | KIMLOAD_FORMAT_INFO);
  ASSERT_EQ(wide.code, kKbaOk);
  EXPECT_EQ(wide.context.width, 128);
  EXPECT_EQ(wide.context.height, 1);
  // Width 10: two bytes a row, the bits beyond the width kept as they are.
  ReaderResult narrow;
  Read(std::string("\x00\x00\x0A\x02\xFF\xFF\x00\x3F", 8), narrow);
  ASSERT_EQ(narrow.code, kKbaOk);
  const BYTE* top = KIMGetBits(narrow.image()) + KIMGetScanBytes(narrow.image());
  const BYTE* bottom = KIMGetBits(narrow.image());
  EXPECT_EQ(top[0], 0xFF);
  EXPECT_EQ(top[1], 0xFF);
  EXPECT_EQ(bottom[0], 0x00);
  EXPECT_EQ(bottom[1], 0x3F);
  EXPECT_EQ(PixelRgb16(narrow.image(), 0, 0)[0], 65535);
  EXPECT_EQ(PixelRgb16(narrow.image(), 0, 1)[0], 0);
}

TEST_F(WbmpReader, RefusesDamagedFilesAndPutsTheStreamBack) {
  ExpectRefusals(&KimLoadWBMPFromStream, {
      {"type 1", std::string("\x01\x00\x01\x01\x00", 5), kKbaWrongFormat},
      {"empty", "", kKbaReadError},
      {"width 0", std::string("\x00\x00\x00\x01\x00", 5), kKbaNoImageData},
      {"rows cut short", std::string("\x00\x00\x10\x02\xFF\xFF\xFF", 7), kKbaReadError},
      {"size without end", std::string("\x00\x00\x81\x81\x81", 5), kKbaReadError},
      {"size beyond any image", std::string("\x00\x00\xFF\xFF\xFF\xFF\x7F\x01\x00", 9), kKbaNoImageData},
      {"huge size from a few bytes", std::string("\x00\x00\x83\x80\x00\x83\x80\x00\x00", 9), kKbaNoImageData},
  });
}

}  // namespace
