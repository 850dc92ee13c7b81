// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG 2000 reader: files made by opj_compress (lossless, lossy, tiled, 16-bit, grey,
// with and without the colour transform) against opj_decompress, reduced previews against
// opj_decompress at the same reduction, data inside a larger stream, the corpus files against
// ImageMagick, and damaged headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/formats/jpeg2000_codec.h"
#include "kba/formats/tests/reader_test_support.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;

class Jpeg2000Reader : public StartedLibrary {};

// `start` is the stream position at which the picture begins; it differs from 0 only in the test
// that puts other bytes in front.
void Read(const std::string& bytes, ReaderResult& result, uint32_t flags = kDecodeFlags, int64_t start = 0) {
  ReadWith(&KimLoadJPEG2000FromStream, bytes, result, flags, nullptr, nullptr, start);
}

struct ToolCase {
  const char* file;
  // The lines run in the order of the table, so a case may use the file of an earlier one, as
  // deep_as_24.jp2 does with deep.jp2.
  const char* make;    // shell line in the test folder; src.ppm, src16.ppm and src.pgm are there
  const char* decode;  // opj_decompress options
  // Added to kDecodeFlags for this case.
  uint32_t flags;
  // Expected bits per pixel of the loaded image. Up to 16 also means that the picture is grey,
  // which selects the format of the reference file.
  int depth;
  int tolerance;
};

TEST_F(Jpeg2000Reader, ReadsOpjCompressFilesAsOpjDecompressDoes) {
  const fs::path folder = MakeTempDir();
  // The sides are no multiples of the tile size: with 32 x 32 tiles, 97 x 61 pixels give 4 x 2
  // tiles, the last column only 1 pixel wide.
  RunShell(folder,
           "convert -size 97x61 -seed 8 plasma: -depth 8 src.ppm && convert src.ppm -depth 16 src16.ppm && "
           "convert src.ppm -colorspace gray src.pgm && convert src16.ppm -colorspace gray src16.pgm && "
           "convert -size 1000x800 -seed 9 plasma: -depth 8 big.ppm");
  // Lossy files can still demand tolerance 0, since both sides decode the same compressed data.
  // One 16-bit file is read twice: with KIMLOAD_16BIT it must match exactly, and without it the
  // result has 24 bits and may be one 8-bit step (257) away from the 16-bit reference. For the
  // preview, "-r 2" leaves out two resolution levels, so 1000 x 800 becomes 250 x 200, and
  // KIMLOAD_PREVIEW has to arrive at the same size.
  const ToolCase cases[] = {
      {"lossless.jp2", "opj_compress -i src.ppm -o lossless.jp2", "", 0, 24, 0},
      {"lossy.jp2", "opj_compress -i src.ppm -o lossy.jp2 -r 20", "", 0, 24, 0},
      {"tiled.j2k", "opj_compress -i src.ppm -o tiled.j2k -t 32,32", "", 0, 24, 0},
      {"no_transform.jp2", "opj_compress -i src.ppm -o no_transform.jp2 -mct 0 -r 10", "", 0, 24, 0},
      {"deep.jp2", "opj_compress -i src16.ppm -o deep.jp2", "", KIMLOAD_16BIT, 48, 0},
      {"deep_as_24.jp2", "cp deep.jp2 deep_as_24.jp2", "", 0, 24, 257},
      {"grey.j2k", "opj_compress -i src.pgm -o grey.j2k", "", 0, 8, 0},
      {"grey16.jp2", "opj_compress -i src16.pgm -o grey16.jp2 -r 5", "", KIMLOAD_16BIT, 16, 0},
      {"preview.jp2", "opj_compress -i big.ppm -o preview.jp2 -r 30", "-r 2", KIMLOAD_PREVIEW, 24, 0},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.file);
    RunShell(folder, c.make);
    const bool grey = c.depth <= 16;
    const std::string reference = std::string("reference.") + (grey ? "pgm" : "ppm");
    // opj_decompress takes the output format from the extension. The reference names repeat from
    // case to case, so each comparison must be done before the next case overwrites the file.
    RunShell(folder, std::string("opj_decompress -i ") + c.file + " -o " + reference + " " + c.decode);
    ReaderResult result;
    Read(ReadFileBytes(folder / c.file), result, kDecodeFlags | c.flags);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, static_cast<int32_t>(kKimFormatJP2));
    ASSERT_EQ(KIMbpp(result.image()), c.depth);
    ExpectPixelsLikeImageMagick(result.image(), folder / reference, c.tolerance);
  }
}

TEST_F(Jpeg2000Reader, DecodesFromAnywhereInAStream) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 40x30 -seed 2 plasma: -depth 8 src.ppm && opj_compress -i src.ppm -o a.j2k -r 8 -n 3 && "
                   "opj_decompress -i a.j2k -o reference.ppm");
  const std::string data = ReadFileBytes(folder / "a.j2k");
  ReaderResult result;
  // 100 foreign bytes come before the code stream and 50 zeros after it. Offsets counted from the
  // start of the stream instead of the start of the picture would miss the data.
  Read(std::string(100, '\x55') + data + std::string(50, '\0'), result, kDecodeFlags, 100);
  ASSERT_EQ(result.code, kKbaOk);
  ExpectPixelsLikeImageMagick(result.image(), folder / "reference.ppm", 0);
  // After decoding, the stream stands where the picture began, neither at 0 nor behind the data.
  EXPECT_EQ(result.endPosition, 100);
}

TEST_F(Jpeg2000Reader, ReadsTheCorpusFilesAsImageMagickDoes) {
  KELVO_NEED_CORPORA();
  for (const char* name : {"Jpeg2000.jp2", "Jpeg2000.j2c"}) {
    SCOPED_TRACE(name);
    const fs::path file = kelvo::test::CorporaDir() / "exiftool-images" / name;
    ReaderResult result;
    Read(ReadFileBytes(file), result);
    ASSERT_EQ(result.code, kKbaOk);
    // Two different decoders are compared here, so one 8-bit step of rounding is allowed.
    ExpectPixelsLikeImageMagick(result.image(), file, 257);
  }
  // The bitmap core knows the JP2 file by its name (".j2c" is no name of its table).
  const fs::path jp2 = kelvo::test::CorporaDir() / "exiftool-images" / "Jpeg2000.jp2";
  ReaderResult result;
  Read(ReadFileBytes(jp2), result);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_TRUE(OpenThroughCore(jp2, kKimFormatJP2, KIMWidth(result.image()), KIMHeight(result.image()),
                              static_cast<UINT>(result.context.bitsPerPixel)));
}

TEST_F(Jpeg2000Reader, InformationComesFromTheHeadersAlone) {
  const fs::path folder = MakeTempDir();
  // The same picture in both forms: the .jp2 wraps the code stream in boxes, and the .j2k begins
  // with it directly.
  RunShell(folder, "convert -size 33x17 xc:red -depth 8 src.ppm && opj_compress -i src.ppm -o a.jp2 -n 3 && "
                   "opj_compress -i src.ppm -o a.j2k -n 3");
  for (const char* name : {"a.jp2", "a.j2k"}) {
    SCOPED_TRACE(name);
    ReaderResult result;
    Read(ReadFileBytes(folder / name), result, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.width, 33);
    EXPECT_EQ(result.context.height, 17);
    // Three components of 8 bits each.
    EXPECT_EQ(result.context.bitsPerPixel, 24);
    EXPECT_EQ(result.image(), 0u);
    EXPECT_EQ(result.endPosition, 0);
  }
  // A code stream whose SIZ declares an image and tile of 20000 x 20000 pixels in a few bytes
  // is refused before anything is decoded.
  std::string huge = ReadFileBytes(folder / "a.j2k");
  // FF 51 is the marker of the SIZ segment, which declares the sizes.
  const size_t siz = huge.find("\xFF\x51");
  ASSERT_NE(siz, std::string::npos);
  // 0x4E20 is 20000, written twice as a big-endian 32-bit number for width and height.
  const std::string sides("\x00\x00\x4E\x20\x00\x00\x4E\x20", 8);
  // Marker, length and capabilities take 2 bytes each, so the image size begins at byte 6.
  huge.replace(siz + 6, 8, sides);
  // The image size and the image offset take 8 bytes each, which puts the tile size at byte 22. It
  // grows along with the image, so the picture is still declared as a single tile.
  huge.replace(siz + 22, 8, sides);
  // The foreign signature begins with the box length 0x0C like a real JP2 file but has another box
  // type. Its literal is split because "ABCD" would otherwise be read as more hex digits. The
  // short case has the right two markers and then ends.
  ExpectRefusals(&KimLoadJPEG2000FromStream, {
                                                 {"foreign signature", std::string("\x00\x00\x00\x0C" "ABCDxx", 10), kKbaWrongFormat},
                                                 {"too short", "\xFF\x4F\xFF\x51", kKbaReadError},
                                                 {"huge size", huge, kKbaNoImageData},
                                             });
}

}  // namespace
