// SPDX-License-Identifier: GPL-3.0-or-later
// The PCX codec: files of every depth from netpbm and ImageMagick read to pcxtoppm's
// pixels; our files read back by pcxtoppm and ImageMagick; hand-made lines for the run and
// palette rules; the older forms by path; damaged and hostile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/pcx_codec.h"
#include "kba/formats/pcx_format.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// Each TEST_F below gets a fresh object of this class, so whatever StartedLibrary sets up is in
// place before the test body runs.
class PcxCodec : public StartedLibrary {};

// Feeds a byte string to the PCX stream reader. Tests that want pixels rely on the default flags;
// a test that only wants header facts passes its own.
void Read(const std::string& bytes, ReaderResult& result, uint32_t flags = kDecodeFlags) {
  ReadWith(&KimLoadPCXFromStream, bytes, result, flags);
}

// A header of the given layout; the 48 palette bytes from `palette` when given.
std::string Header(int version, int bits, int planes, int width, int height, int bytes_per_line,
                   const std::string& palette = {}) {
  // Zero-filling matters: bytes 4 to 7, the left and top edges, stay 0, so the right and bottom
  // edges alone decide the size.
  std::string header(kPcxHeaderBytes, '\0');
  header[0] = 0x0A;
  header[1] = static_cast<char>(version);
  // Byte 2 set to 1 declares run-length coded lines, which is why the tests append coded bytes and
  // not raw ones.
  header[2] = 1;
  header[3] = static_cast<char>(bits);
  // The header stores the last column and row, not the counts, low byte first. A width of 30000 is
  // kept as 29999 = 0x752F, so byte 8 is 0x2F and byte 9 is 0x75.
  header[8] = static_cast<char>((width - 1) & 0xFF);
  header[9] = static_cast<char>((width - 1) >> 8);
  header[10] = static_cast<char>((height - 1) & 0xFF);
  header[11] = static_cast<char>((height - 1) >> 8);
  // The replaced stretch has the palette's own length, so the header keeps its size and an empty
  // palette leaves zeros. More than 48 bytes would run into the fields that follow, such as the
  // plane count at 65.
  header.replace(16, palette.size(), palette);
  header[65] = static_cast<char>(planes);
  // This counts the bytes of one plane's line. A 24-bit image of width 4 has three planes of 4
  // bytes, not one line of 12.
  header[66] = static_cast<char>(bytes_per_line & 0xFF);
  header[67] = static_cast<char>(bytes_per_line >> 8);
  return header;
}

struct ToolCase {
  const char* file;
  const char* command;  // makes `file` from src.ppm
  // The depth the file declares and the depth of the decoded image are checked apart: files of 2
  // or 3 one-bit planes report 2 or 3 here but decode to a 4-bit image.
  int bitsPerPixel;
  int imageDepth;
};

// Compared with pcxtoppm's reading: ImageMagick shows 1-bit files with their two colours
// the other way round.
TEST_F(PcxCodec, ReadsToolFilesToPcxtoppmsPixels) {
  const fs::path folder = MakeTempDir();
  // The fixed seed keeps the random picture repeatable. The odd width leaves partly used bytes: at
  // one bit a pixel, 37 pixels take 5 bytes, with 3 bits left over.
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 8 src.ppm");
  const ToolCase cases[] = {
      {"rgb.pcx", "ppmtopcx -24bit src.ppm > rgb.pcx", 24, 24},
      {"rgb_im.pcx", "convert src.ppm rgb_im.pcx", 24, 24},
      {"indexed.pcx", "pnmquant 256 src.ppm | ppmtopcx -8bit > indexed.pcx", 8, 8},
      {"indexed_im.pcx", "convert src.ppm -colors 200 -type palette indexed_im.pcx", 8, 8},
      {"planes4.pcx", "pnmquant 16 src.ppm | ppmtopcx > planes4.pcx", 4, 4},
      {"planes3.pcx", "pnmquant 8 src.ppm | ppmtopcx -planes 3 > planes3.pcx", 3, 4},
      {"planes2.pcx", "pnmquant 4 src.ppm | ppmtopcx -planes 2 > planes2.pcx", 2, 4},
      {"packed4.pcx", "pnmquant 16 src.ppm | ppmtopcx -packed > packed4.pcx", 4, 4},
      {"bitmap.pcx", "convert src.ppm -monochrome src.pbm && ppmtopcx src.pbm > bitmap.pcx", 1, 1},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.file);
    // The redirection lands at the end of the command string, so in a pipeline or an && chain it
    // silences only the last program.
    RunShell(folder, std::string(c.command) + " 2>/dev/null");
    ReaderResult result;
    Read(ReadFileBytes(folder / c.file), result);
    // The image is used further down, so a failed load has to end the test here.
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, kKimFormatPCX);
    EXPECT_EQ(result.context.compression, KIM_COMPRESSION_PCX_RUN_LENGTH);
    EXPECT_EQ(result.context.bitsPerPixel, c.bitsPerPixel);
    ASSERT_EQ(KIMbpp(result.image()), c.imageDepth);
    // The reference is made from the very file just read, so any colours lost by pnmquant or
    // convert are missing on both sides and the comparison can be exact.
    RunShell(folder, std::string("pcxtoppm ") + c.file + " > " + c.file + ".ppm");
    ExpectPixelsLikeImageMagick(result.image(), folder / (std::string(c.file) + ".ppm"), 0);
  }
}

TEST_F(PcxCodec, ReadsTheCorpusFileAndOpensThroughTheBitmapCore) {
  KELVO_NEED_CORPORA();
  const fs::path file = kelvo::test::CorporaDir() / "exiftool-images" / "PCX.pcx";
  ReaderResult result;
  Read(ReadFileBytes(file), result);
  ASSERT_EQ(result.code, kKbaOk);
  ExpectPixelsLikeImageMagick(result.image(), file, 0);
  // The second route must arrive at the same size and depth as the direct stream read, because the
  // expected values come from that first result.
  const KimImageRef image = OpenThroughCore(file, kKimFormatPCX, KIMWidth(result.image()), KIMHeight(result.image()),
                                            static_cast<UINT>(result.context.bitsPerPixel));
  ASSERT_TRUE(image);
}

// Our files of every depth read back in pcxtoppm and ImageMagick with the pixels written.
TEST_F(PcxCodec, WrittenFilesReadBackInTheTools) {
  const fs::path folder = MakeTempDir();
  // src.ppm has to exist first, since the other conversions start from it. Limiting the colours to
  // 200, 16 and 2 leads to sources of 8, 4 and 1 bit, and the last conversion keeps full colour.
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 8 src.ppm && "
                   "convert src.ppm -colors 200 -type palette -depth 8 BMP3:src8.bmp && "
                   "convert src.ppm -colors 16 -type palette BMP3:src4.bmp && "
                   "convert src.ppm -monochrome -type bilevel BMP3:src1.bmp && convert src.ppm BMP3:src24.bmp");
  for (const char* name : {"src1", "src4", "src8", "src24"}) {
    SCOPED_TRACE(name);
    // The sources come in as BMP files, so the PCX writer is tried on images that the PCX reader
    // had no part in.
    const KimImageRef image(
        KimLoadImageFromFileW((folder / (std::string(name) + ".bmp")).wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr,
                              nullptr, nullptr));
    ASSERT_TRUE(image);
    MemoryStream out;
    ASSERT_EQ(KimSavePCXToStream(out.stream(), image.Get(), nullptr, nullptr), kKbaOk);
    const fs::path pcx = folder / (std::string(name) + ".pcx");
    WriteFileBytes(pcx, out.bytes());
    // One-bit files skip the direct comparison because ImageMagick swaps their two colours; they
    // are still checked through pcxtoppm below.
    if (KIMbpp(image.Get()) > 1) ExpectPixelsLikeImageMagick(image.Get(), pcx, 0);
    RunShell(folder, std::string("pcxtoppm ") + name + ".pcx > " + name + ".back.ppm");
    ExpectPixelsLikeImageMagick(image.Get(), folder / (std::string(name) + ".back.ppm"), 0);
    ReaderResult back;
    // The last leg reads the written bytes with our own reader and compares them with the BMP
    // source, not with the image in memory.
    Read(out.bytes(), back);
    ASSERT_EQ(back.code, kKbaOk);
    ExpectPixelsLikeImageMagick(back.image(), folder / (std::string(name) + ".bmp"), 0);
  }
}

TEST_F(PcxCodec, CodesRunsAsTheFormatReadersExpect) {
  // A byte with both top bits set is a run count in its low six bits, so a run holds at most 63.
  // The expected codes also keep the plane's last byte apart from the run before it: 70 bytes of
  // 0x22 become FF 22 (63), C6 22 (6) and a lone 22 (1). Likewise two equal bytes become a run of
  // one and a literal.
  const struct {
    const char* name;
    std::string plane;
    std::string coded;
  } cases[] = {
      {"single literal", "\x05", "\x05"},
      {"literal of 0xC0 or more", "\xC7", "\xC1\xC7"},
      {"two equal bytes", "\x09\x09", "\xC1\x09\x09"},
      {"five equal bytes", std::string(5, '\x11'), "\xC4\x11\x11"},
      {"long run", std::string(70, '\x22'), "\xFF\x22\xC6\x22\x22"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The worst case is a count byte before every value, which doubles the plane; a plane of one
    // byte gets 4 bytes of room.
    std::string out(2 * c.plane.size() + 2, '\0');
    const int64_t written = PcxEncodePlane(reinterpret_cast<const uint8_t*>(c.plane.data()),
                                           static_cast<int64_t>(c.plane.size()), reinterpret_cast<uint8_t*>(out.data()));
    // Only the reported length is compared, so both the returned count and the bytes must be
    // right.
    EXPECT_EQ(out.substr(0, static_cast<size_t>(written)), c.coded);
  }
  // A 1 x 1 24-bit image: three one-byte planes.
  const KimImageRef image(KIMCreateImage(1, 1, 24));
  // Pixels in memory run blue, green, red, while the file stores its planes red first, so the
  // expected bytes appear in the opposite order.
  BYTE* pixel = KIMGetBits(image.Get());
  pixel[0] = 0x10;  // blue
  pixel[1] = 0xD0;  // green
  pixel[2] = 0x30;  // red
  MemoryStream out;
  ASSERT_EQ(KimSavePCXToStream(out.stream(), image.Get(), nullptr, nullptr), kKbaOk);
  // Red 0x30 and blue 0x10 stand as they are; green 0xD0 would look like a run count and needs C1
  // before it. Each plane is one byte wide, so padding the lines to an even length would break
  // this expectation, and so would a palette after the lines.
  EXPECT_EQ(out.bytes().substr(kPcxHeaderBytes), std::string("\x30\xC1\xD0\x10", 4));
}

TEST_F(PcxCodec, RunsStopAtTheLineEnd) {
  // 4 x 2 grey: a zero-count run, then a run of 6 that fills line 0; line 1 starts anew.
  const std::string lines = std::string("\xC0\x55\xC6\x40", 4) + "\x01\x02\x03\x04";
  ReaderResult result;
  Read(Header(5, 8, 1, 4, 2, 4) + lines, result);
  ASSERT_EQ(result.code, kKbaOk);
  const BYTE* bottom = KIMGetBits(result.image());
  // Image rows are stored bottom-up, so the top row of this two-row image lies one row stride
  // after the start of the bits.
  const BYTE* top = bottom + KIMGetScanBytes(result.image());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(top), 4), "\x40\x40\x40\x40");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bottom), 4), "\x01\x02\x03\x04");
}

TEST_F(PcxCodec, PalettesFollowVersionAndBlock) {
  // Three bytes for entry 0 and 45 fillers make up the header's 48 palette bytes, so 11 22 33 in
  // the result can only have come from the header.
  const std::string colours = std::string("\x11\x22\x33", 3) + std::string(45, '\x01');
  // The mark byte comes first, then the 256-colour palette filled with 7, so entry 0 reads 7, 7, 7
  // when the block is used.
  std::string block(1 + kPcxPaletteBytes, '\x07');
  block[0] = kPcxPaletteMark;
  // The s suffix on the NUL literals is needed: without it the string would end at the NUL and the
  // file would lack its pixel line. Each file holds complete lines, here one byte for each plane,
  // so whatever follows is what the reader can test for the palette mark.
  const struct {
    const char* name;
    std::string file;
    std::array<int, 3> entry0;
  } cases[] = {
      {"block after the lines", Header(5, 8, 1, 1, 1, 1, colours) + "\x00"s + block, {7, 7, 7}},
      {"other byte after the lines: header colours", Header(5, 8, 1, 1, 1, 1, colours) + "\x00\x05"s, {0x11, 0x22, 0x33}},
      {"other byte and an empty header palette: ramp", Header(5, 8, 1, 1, 1, 1) + "\x00\x05"s, {0, 0, 0}},
      {"version 4 never looks for the block", Header(4, 8, 1, 1, 1, 1, colours) + "\x00"s + block, {0x11, 0x22, 0x33}},
      {"version 3 takes the default colours", Header(3, 1, 4, 1, 1, 1, colours) + std::string(4, '\0'), {0, 0, 0}},
      {"bitmaps stay black and white", Header(5, 1, 1, 1, 1, 1, std::string(48, '\x44')) + "\x00"s, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderResult result;
    Read(c.file, result);
    ASSERT_EQ(result.code, kKbaOk);
    const RGBQUAD entry = KimColorTable(KIMGetBitmapInfoHeader(result.image()))[0];
    // The inner parentheses keep the commas of the braced list from being taken as separators of
    // macro arguments.
    EXPECT_EQ((std::array<int, 3>{entry.rgbRed, entry.rgbGreen, entry.rgbBlue}), c.entry0);
  }
}

TEST_F(PcxCodec, NegativeSignedExtentsReadUnsigned) {
  ReaderResult result;
  std::string header = Header(5, 8, 1, 1, 1, 1);
  // As a signed 16-bit number 0x9C40 would be -25536. Read unsigned it is the last column 40000,
  // and with a left edge of 0 the width is 40001.
  header[8] = '\x40';  // xmax 0x9C40 = 40000
  header[9] = '\x9C';
  // The stream ends with the header, so the flags ask for format and size and leave the pixels
  // out.
  Read(header, result, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(result.context.width, 40001);
}

// The vector behind rowUser must already have one string for each row, because at() throws on an
// index beyond it. The copy is fixed at 4 bytes, so this sink suits only records that are 4 pixels
// wide at 8 bits.
WORD CollectRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  auto* rows = static_cast<std::vector<std::string>*>(record->rowUser);
  rows->at(static_cast<size_t>(row_from_top)) = std::string(reinterpret_cast<const char*>(row), 4);
  return KIM_OLD_OK;
}

// The counterpart of CollectRow: the writer asks for a row by its index from the top and gets 4
// bytes copied into its buffer.
WORD GiveRow(tagKimFileRecord* record, BYTE* row, int32_t row_from_top) {
  const auto* rows = static_cast<const std::vector<std::string>*>(record->rowUser);
  std::memcpy(row, rows->at(static_cast<size_t>(row_from_top)).data(), 4);
  return KIM_OLD_OK;
}

TEST_F(PcxCodec, OlderFormsReadAndWriteRowsByPath) {
  const fs::path folder = MakeTempDir();
  const fs::path file = folder / "rows.pcx";
  std::vector<std::string> rows = {"\x01\x02\x03\x04", "\x05\x06\x07\x08"};
  tagKimFileRecord record{};
  record.width = 4;
  record.height = 2;
  record.bitsPerPixel = 8;
  // Green falls as the index rises, so an entry identifies itself: entry 3 must come back with
  // green 255 - 3 = 252.
  for (int i = 0; i < 256; ++i) record.palette[i] = {BYTE(i), BYTE(255 - i), 9};
  record.rowSource = &GiveRow;
  record.rowUser = &rows;
  ASSERT_EQ(KimSavePCXToFile(&record, file.string().c_str(), nullptr), KIM_OLD_OK);
  RunShell(folder, "pcxtoppm rows.pcx > rows.ppm");

  tagKimFileRecord info{};
  ASSERT_EQ(KimGetInfoPCX(&info, file.wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(info.width, 4);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.bitsPerPixel, 8);
  // Two rows of 4 one-byte pixels give 8 bytes of decoded data, whatever the coded size in the
  // file.
  EXPECT_EQ(info.dataSize, 8);
  EXPECT_EQ(info.fileSize, static_cast<int32_t>(fs::file_size(file)));
  EXPECT_EQ(info.palette[3].green, 252);

  std::vector<std::string> back(2);
  // The record filled by the information call is reused for loading and only gains its sink and
  // target; the two strings in back give CollectRow its slots.
  info.rowSink = &CollectRow;
  info.rowUser = &back;
  ASSERT_EQ(KimLoadPCXFromFile(&info, file.string().c_str(), 0, nullptr), KIM_OLD_OK);
  EXPECT_EQ(back, rows);
  EXPECT_EQ(info.variantBits, kKimPaletteChangedWhileLoading);

  EXPECT_EQ(KimGetInfoPCX(&info, (folder / "missing.pcx").wstring().c_str(), 0), KIM_OLD_CANNOT_OPEN);
  // Two bytes with the right first value still do not make a header, and the older form answers
  // with the wrong-format code, distinct from the one for a file that cannot be opened.
  WriteFileBytes(folder / "short.pcx", "\x0A\x05");
  EXPECT_EQ(KimGetInfoPCX(&info, (folder / "short.pcx").wstring().c_str(), 0), KIM_OLD_WRONG_FORMAT);
}

TEST_F(PcxCodec, RefusesWhatItCannotDecodeAndPutsTheStreamBack) {
  // The packed two-bit file has its whole line, 4 pixels in one byte, so the depth is what gets it
  // refused. The huge one would need 30000 x 30000 x 3 = 2,700,000,000 bytes from a single byte
  // and gets a different code from the lines that are merely short.
  ExpectRefusals(&KimLoadPCXFromStream, {
      {"other manufacturer", "\x0B" + Header(5, 8, 1, 1, 1, 1).substr(1), kKbaNoImageData},
      {"short header", Header(5, 8, 1, 1, 1, 1).substr(0, 100), kKbaReadError},
      {"short lines", Header(5, 8, 1, 4, 2, 4) + "\x01\x02", kKbaReadError},
      {"run without its value", Header(5, 8, 1, 4, 1, 4) + "\xC3", kKbaReadError},
      {"packed two bits", Header(5, 2, 1, 4, 1, 1) + "\x00"s, kKbaUnsupported},
      {"huge image from a few bytes", Header(5, 8, 3, 30000, 30000, 30000) + "\x00"s, kKbaNoImageData},
  });
  const KimImageRef deep(KIMCreateImage(2, 2, 32));
  MemoryStream out;
  EXPECT_EQ(KimSavePCXToStream(out.stream(), deep.Get(), nullptr, nullptr), kKbaUnsupported);
  // The 32-bit image would be refused as unsupported, so this result also shows that the missing
  // stream is noticed before the depth.
  EXPECT_EQ(KimSavePCXToStream(nullptr, deep.Get(), nullptr, nullptr), kKbaBadArgument);
}

}  // namespace
