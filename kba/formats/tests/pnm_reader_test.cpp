// SPDX-License-Identifier: GPL-3.0-or-later
// The portable anymap reader: files of every magic number and several maximums made by
// ImageMagick and netpbm, compared with ImageMagick's decoding; hand-made headers and data
// for the layout rules; damaged and hostile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/formats/pnm_codec.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;

class PnmReader : public StartedLibrary {};

void Read(const std::string& bytes, ReaderResult& result, uint32_t flags = kDecodeFlags,
          KimProgressCallback progress = nullptr) {
  ReadWith(&KimLoadPNMFromStream, bytes, result, flags, progress);
}

struct ToolCase {
  const char* file;
  const char* command;  // makes `file` in the test folder, from src.png and earlier files
  uint32_t extraFlags;
  int bitsPerPixel;     // as stored
  int imageDepth;
  int tolerance;        // in 16-bit steps
};

TEST_F(PnmReader, ReadsToolFilesToImageMagickPixels) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 16 src.png");
  const ToolCase cases[] = {
      {"p4.pbm", "convert src.png -monochrome p4.pbm", 0, 1, 1, 0},
      {"p1.pbm", "pnmtopnm -plain p4.pbm > p1.pbm", 0, 1, 1, 0},
      {"p5.pgm", "convert src.png -colorspace gray -depth 8 p5.pgm", 0, 8, 8, 0},
      {"p2.pgm", "pnmtopnm -plain p5.pgm > p2.pgm", 0, 8, 8, 0},
      {"p5_16.pgm", "convert src.png -colorspace gray -depth 16 p5_16.pgm", 0, 16, 16, 0},
      {"p5_12.pgm", "pamdepth 4095 p5_16.pgm > p5_12.pgm", 0, 12, 8, 260},
      {"p2_12.pgm", "pnmtopnm -plain p5_12.pgm > p2_12.pgm", 0, 12, 8, 260},
      {"p5_300.pgm", "pamdepth 300 p5_16.pgm > p5_300.pgm", 0, 16, 16, 1},
      {"p5_1.pgm", "pamdepth 1 p5.pgm > p5_1.pgm", 0, 1, 1, 0},
      {"p6.ppm", "convert src.png -depth 8 p6.ppm", 0, 24, 24, 0},
      {"p3.ppm", "pnmtopnm -plain p6.ppm > p3.ppm", 0, 24, 24, 0},
      {"p6_16.ppm", "convert src.png -depth 16 p6_16.ppm", KIMLOAD_16BIT, 48, 48, 0},
      {"p6_16_as_24.ppm", "cp p6_16.ppm p6_16_as_24.ppm", 0, 48, 24, 257},
      {"p6_1023.ppm", "pamdepth 1023 p6_16.ppm > p6_1023.ppm", KIMLOAD_16BIT, 30, 48, 2},
      {"p6_4095.ppm", "pamdepth 4095 p6_16.ppm > p6_4095.ppm", KIMLOAD_16BIT, 36, 48, 2},
      {"p6_300.ppm", "pamdepth 300 p6_16.ppm > p6_300.ppm", KIMLOAD_16BIT, 48, 48, 1},
      {"p7_rgb.pam", "pamtopam < p6.ppm > p7_rgb.pam", 0, 24, 24, 0},
      {"p7_grey.pam", "pamtopam < p5.pgm > p7_grey.pam", 0, 8, 8, 0},
      {"p7_grey16.pam", "convert src.png -colorspace gray -depth 16 p7_grey16.pam", 0, 16, 16, 0},
      {"p7_bw.pam", "pamtopam < p4.pbm > p7_bw.pam", 0, 1, 1, 0},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.file);
    RunShell(folder, c.command);
    ReaderResult result;
    Read(ReadFileBytes(folder / c.file), result, kDecodeFlags | c.extraFlags);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, kKimFormatPNM);
    EXPECT_EQ(result.context.bitsPerPixel, c.bitsPerPixel);
    ASSERT_EQ(KIMbpp(result.image()), c.imageDepth);
    EXPECT_EQ(KIMWidth(result.image()), 37);
    EXPECT_EQ(KIMHeight(result.image()), 23);
    ExpectPixelsLikeImageMagick(result.image(), folder / c.file, c.tolerance);
  }
}

TEST_F(PnmReader, OpensThroughTheBitmapCoreAndReportsItsInformation) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 9x5 gradient:red-blue -depth 8 image.ppm");
  const KimImageRef image = OpenThroughCore(folder / "image.ppm", kKimFormatPNM, 9, 5, 24);
  ASSERT_TRUE(image);
  ExpectPixelsLikeImageMagick(image.Get(), folder / "image.ppm", 0);
}

TEST_F(PnmReader, ReadsTheCorpusFileAsImageMagickDoes) {
  KELVO_NEED_CORPORA();
  const fs::path file = kelvo::test::CorporaDir() / "exiftool-images" / "PPM.ppm";
  ReaderResult result;
  Read(ReadFileBytes(file), result);
  ASSERT_EQ(result.code, kKbaOk);
  ExpectPixelsLikeImageMagick(result.image(), file, 0);
}

// Headers that other writers lay out differently all give the same 2 x 1 image.
TEST_F(PnmReader, HeaderLayoutsReadTheSame) {
  const std::string pixels = "\x01\x02\x03\x04\x05\x06";
  const std::string headers[] = {
      "P6\n2 1\n255\n",
      "P6\r\n2 1\r\n255\r\n",
      "P6 2 1 255\n",
      "P6\n# one\n2\n# two\n# three\n1\t255\n",
      "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n",
  };
  for (const std::string& header : headers) {
    SCOPED_TRACE(header);
    ReaderResult result;
    Read(header + pixels, result);
    ASSERT_EQ(result.code, kKbaOk);
    ASSERT_EQ(KIMWidth(result.image()), 2);
    ASSERT_EQ(KIMHeight(result.image()), 1);
    EXPECT_EQ(PixelRgb16(result.image(), 0, 0), (std::array<int, 3>{257, 2 * 257, 3 * 257}));
    EXPECT_EQ(PixelRgb16(result.image(), 1, 0), (std::array<int, 3>{4 * 257, 5 * 257, 6 * 257}));
  }
}

TEST_F(PnmReader, RawBitmapRowsStartOnNewBytes) {
  // Width 10: two bytes a row; row 0 is black then white, row 1 the other way round.
  ReaderResult result;
  Read(std::string("P4\n10 2\n") + "\xFF\xC0" + "\x00\x00", result);
  ASSERT_EQ(result.code, kKbaOk);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(PixelRgb16(result.image(), x, 0)[0], 0) << x;
    EXPECT_EQ(PixelRgb16(result.image(), x, 1)[0], 65535) << x;
  }
}

TEST_F(PnmReader, ShortDataFillsFromTheStartAndLeavesTheRestBlack) {
  ReaderResult result;
  Read("P5\n3 2\n255\n\x10\x20\x30\x40", result);
  ASSERT_EQ(result.code, kKbaOk);
  const int expected[2][3] = {{0x10, 0x20, 0x30}, {0x40, 0, 0}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelRgb16(result.image(), x, y)[0], expected[y][x] * 257) << x << "," << y;
  }
}

TEST_F(PnmReader, InformationRequestsReadOnlyHeaders) {
  MemoryStream stream("xyP6\n640 480\n255\n");
  stream.set_position(2);
  tagKimLoadContext context{};
  context.flags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE;
  EXPECT_EQ(KimLoadPNMFromStream(stream.stream(), &context, nullptr, nullptr), kKbaOk);
  EXPECT_EQ(context.width, 640);
  EXPECT_EQ(context.height, 480);
  EXPECT_EQ(context.bitsPerPixel, 24);
  EXPECT_EQ(context.image, 0u);
  EXPECT_EQ(stream.position(), 2);
}

TEST_F(PnmReader, RefusesWhatItCannotDecodeAndPutsTheStreamBack) {
  ExpectRefusals(&KimLoadPNMFromStream, {
      {"foreign magic", "P8\n1 1\n255\n\x00", kKbaFailed},
      {"no magic", "P", kKbaReadError},
      {"six-bit greymap", "P5\n1 1\n100\n\x00", kKbaUnsupported},
      {"plain 16-bit greymap", "P2\n1 1\n65535\n0", kKbaUnsupported},
      {"PAM with alpha", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nENDHDR\n\x01\x02\x03\x04", kKbaUnsupported},
      {"maximum beyond two bytes", "P5\n1 1\n70000\n\x00\x00", kKbaUnsupported},
      {"width 0", "P5\n0 1\n255\n", kKbaNoImageData},
      {"side too long", "P5\n40000 1\n255\n", kKbaNoImageData},
      {"huge size from a few bytes", "P6\n20000 20000\n255\n\x01\x02\x03", kKbaNoImageData},
      {"number overflow", "P6\n99999999999999999999999 1\n255\n", kKbaNoImageData},
  });
}

TEST_F(PnmReader, ProgressCanStopTheLoad) {
  ReaderResult result;
  Read("P5\n2 40\n255\n" + std::string(80, '\x7F'), result, kDecodeFlags,
       [](int done, int, void*) { return done >= 32 ? -1 : 0; });
  EXPECT_EQ(result.code, kKbaCancelled);
  EXPECT_EQ(result.image(), 0u);
  EXPECT_EQ(result.endPosition, 0);
}

}  // namespace
