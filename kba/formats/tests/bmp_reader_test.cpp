// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kba/formats/tests/bmp_test_support.h"
#include "kba/runtime/last_error.h"
#include "tests/support/started_library.h"

namespace {

// Feeds small bitmaps, built byte by byte, to the stream reader and checks what comes back: the
// result code, the filled context, the pixel colours, the stream position and the last error. The
// builder functions return BmpFile values, whose Bytes() makes the file that LoadBmp reads from a
// fresh stream. Two tables, one of files that load and one of files that must fail, drive the
// parameterised tests, and the single tests cover scaling, probing, progress and arguments. A test
// that receives an image has to delete it, while a failed, stopped or information-only load must
// leave the image at 0 and the stream where it started.
class BmpReader : public StartedLibrary {};

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

// Each cast keeps the low byte, so the string is blue, green, red: kRed becomes 00 00 FF. The
// braces build it from single characters, which keeps the zero bytes.
std::string Bgr(uint32_t rgb) { return {static_cast<char>(rgb), static_cast<char>(rgb >> 8), static_cast<char>(rgb >> 16)}; }
// Bitmap rows end on a multiple of four bytes. A row of 6 bytes gets (4 - 2) % 4 = 2 zeros; the
// outer % 4 keeps an aligned row from gaining four.
std::string Pad(std::string row) { return row.append((4 - row.size() % 4) % 4, '\0'); }

// The four-colour palette of the indexed cases (red, green, blue, white), `entries` long.
std::string Palette(int entries, int entry_size = 4) {
  std::string bytes;
  const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
  for (int i = 0; i < entries; ++i) {
    // Entries after the fourth are black. A one-bit palette has two entries, so it holds just red
    // and green.
    bytes += Bgr(i < 4 ? colours[i] : 0);
    // The 12-byte header goes with palette entries of three bytes; the longer headers add a
    // fourth, reserved byte.
    if (entry_size == 4) bytes += '\0';
  }
  return bytes;
}

std::string Masks(uint32_t red, uint32_t green, uint32_t blue) { return U32(red) + U32(green) + U32(blue); }

// Every case shows red, green in the top row and blue, white in the bottom row.
struct LoadCase {
  const char* name;
  BmpFile file;
  int depth;
};

BmpFile Rgb24(uint32_t header_size = 40, bool top_down = false) {
  BmpFile file;
  file.headerSize = header_size;
  const std::string top = Pad(Bgr(kRed) + Bgr(kGreen));
  const std::string bottom = Pad(Bgr(kBlue) + Bgr(kWhite));
  // A negative height marks rows stored from the top down, so the sign and the row order in the
  // next line must change together.
  file.height = top_down ? -2 : 2;
  file.data = top_down ? top + bottom : bottom + top;
  return file;
}

// The pixels are taken in file order, bottom row first. Two pixels of four bytes already fill an
// aligned row, so no padding is added.
BmpFile Rgb32(uint32_t compression, const std::string& masks, const std::string& pixels_bottom_top) {
  BmpFile file;
  file.bitsPerPixel = 32;
  file.compression = compression;
  file.extra = masks;
  file.data = pixels_bottom_top;
  return file;
}

BmpFile Rgb16(uint32_t header_size, uint32_t compression, const uint32_t masks[3], const uint16_t pixels[4]) {
  BmpFile file;
  file.headerSize = header_size;
  file.bitsPerPixel = 16;
  file.compression = compression;
  // Headers longer than 40 bytes carry the masks inside themselves. With a 40-byte header they
  // follow it as extra bytes, and only for compression 3; plain 16-bit files get none, so the
  // reader has to assume 5-5-5.
  if (header_size > 40) std::copy(masks, masks + 3, file.headerMasks);
  else if (compression == 3) file.extra = Masks(masks[0], masks[1], masks[2]);
  // Callers list the pixels as seen, top row first; the file stores the bottom row first, hence
  // the order 2, 3, 0, 1.
  file.data = U16(pixels[2]) + U16(pixels[3]) + U16(pixels[0]) + U16(pixels[1]);
  return file;
}

BmpFile Indexed(uint16_t bits, const std::string& bottom, const std::string& top, uint32_t compression = 0) {
  BmpFile file;
  file.bitsPerPixel = bits;
  file.compression = compression;
  file.extra = Palette(1 << bits);
  // Run-length data marks its own row ends and takes no padding. It also needs its length in the
  // header, which uncompressed files here leave at 0.
  file.data = compression ? bottom + top : Pad(bottom) + Pad(top);
  file.dataSize = compression ? static_cast<uint32_t>(file.data.size()) : 0;
  return file;
}

constexpr uint32_t kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t kMasks565[3] = {0xF800, 0x07E0, 0x001F};
// White is 0x7FFF here because 5-5-5 leaves the top bit unused; in 5-6-5 it is 0xFFFF.
constexpr uint16_t kPixels555[4] = {0x7C00, 0x03E0, 0x001F, 0x7FFF};
constexpr uint16_t kPixels565[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};

std::vector<LoadCase> LoadCases() {
  BmpFile core = Rgb24();
  core.headerSize = 12;
  // The top row starts with index 0, a zero byte that would end a plain literal, so its length is
  // given. The same holds for the other strings with zeros below.
  BmpFile core_indexed = Indexed(8, "\x02\x03", std::string("\x00\x01", 2));
  core_indexed.headerSize = 12;
  core_indexed.extra = Palette(256, 3);
  // The fourth byte is 0x80 rather than 0, so a reader that let it leak into the colours or kept
  // 32 bits would fail.
  const std::string bgra = Bgr(kBlue) + '\x80' + Bgr(kWhite) + '\x80' + Bgr(kRed) + '\x80' + Bgr(kGreen) + '\x80';
  // Red in the first byte, blue in the third.
  const std::string rgba = std::string("\0\0\xFF\0\xFF\xFF\xFF\0\xFF\0\0\0\0\xFF\0\0", 16);
  // In Rle8, 01 02 01 03 means one pixel of index 2 and one of index 3; 00 00 ends the row and 00
  // 01 the bitmap. An absolute run needs a count of at least 3, as 0 to 2 are commands, so
  // Rle8Absolute gives three indexes for a row two pixels wide, plus a byte to reach an even
  // length. In Rle4 each nibble is an index: 02 23 gives 2, then 3. Direct-colour files are
  // expected at 24 bits whatever their stored depth, indexed ones at their own.
  return {
      {"BottomUp24", Rgb24(), 24},
      {"TopDown24", Rgb24(40, true), 24},
      {"Core24", core, 24},
      {"CoreIndexed8", core_indexed, 8},
      {"V4Header24", Rgb24(108), 24},
      {"V5HeaderTopDown24", Rgb24(124, true), 24},
      {"Plain32DropsFourthByte", Rgb32(0, "", bgra), 24},
      {"BitFields32Standard", Rgb32(3, Masks(0xFF0000, 0xFF00, 0xFF), bgra), 24},
      {"BitFields32Swapped", Rgb32(3, Masks(0xFF, 0xFF00, 0xFF0000), rgba), 24},
      {"Plain16Is555", Rgb16(40, 0, kMasks555, kPixels555), 24},
      {"BitFields565", Rgb16(40, 3, kMasks565, kPixels565), 24},
      {"BitFields555", Rgb16(40, 3, kMasks555, kPixels555), 24},
      {"V4BitFields565", Rgb16(108, 3, kMasks565, kPixels565), 24},
      {"V5BitFields565", Rgb16(124, 3, kMasks565, kPixels565), 24},
      {"Palette4", Indexed(4, "\x23", "\x01"), 4},
      {"Palette8", Indexed(8, std::string("\x02\x03"), std::string("\x00\x01", 2)), 8},
      {"Rle8", Indexed(8, std::string("\x01\x02\x01\x03\x00\x00", 6), std::string("\x01\x00\x01\x01\x00\x01", 6), 1), 8},
      {"Rle8Absolute", Indexed(8, std::string("\x00\x03\x02\x03\x03\x00\x00\x00", 8),
                               std::string("\x00\x03\x00\x01\x01\x00\x00\x01", 8), 1), 8},
      {"Rle4", Indexed(4, std::string("\x02\x23\x00\x00", 4), std::string("\x02\x01\x00\x01", 4), 2), 4},
  };
}

// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// structure.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class BmpLoad : public StartedLibrary, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(BmpLoad, DecodesTheFourColours) {
  const LoadCase& c = GetParam();
  LoadResult result = LoadBmp(c.file.Bytes());
  ASSERT_EQ(result.code, kKbaOk);
  const HIMAGE image = result.context.image;
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMbpp(image), c.depth);
  EXPECT_EQ(KIMWidth(image), 2);
  EXPECT_EQ(KIMHeight(image), 2);
  // The top-down cases store -2, yet the context must report the height as positive.
  EXPECT_EQ(result.context.height, 2);
  EXPECT_EQ(ColourAt(image, 0, 0), kRed);
  EXPECT_EQ(ColourAt(image, 1, 0), kGreen);
  EXPECT_EQ(ColourAt(image, 0, 1), kBlue);
  EXPECT_EQ(ColourAt(image, 1, 1), kWhite);
  EXPECT_EQ(KbaGetLastError(), kKbaOk);
  KIMDeleteImage(image);
}

// The lambda's result becomes part of the test name, so case names must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, BmpLoad, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BmpReader, ScalesFiveAndSixBitChannelsToTheFullRange) {
  const uint16_t pixels[4] = {0x8000, 0x0400, 0x0010, 0x0000};  // 16 of 31 red, 32 of 63 green, 16 of 31 blue
  LoadResult result = LoadBmp(Rgb16(40, 3, kMasks565, pixels).Bytes());
  ASSERT_EQ(result.code, kKbaOk);
  // The fraction is rounded, not cut off: 131.6 gives 132 (0x84) and 129.5 gives 130 (0x82).
  EXPECT_EQ(ColourAt(result.context.image, 0, 0), 0x840000u);  // 16 * 255 / 31 = 131.6
  EXPECT_EQ(ColourAt(result.context.image, 1, 0), 0x008200u);  // 32 * 255 / 63 = 129.5
  KIMDeleteImage(result.context.image);
}

TEST_F(BmpReader, DecodesOneBitRowsMostSignificantBitFirst) {
  // The first string is the bottom row. The top byte 0x80 is binary 10..., so index 1 (green)
  // comes before index 0 (red); 0x40 gives the reverse.
  LoadResult result = LoadBmp(Indexed(1, "\x40", "\x80").Bytes());
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(KIMbpp(result.context.image), 1);
  EXPECT_EQ(ColourAt(result.context.image, 0, 0), kGreen);
  EXPECT_EQ(ColourAt(result.context.image, 1, 0), kRed);
  EXPECT_EQ(ColourAt(result.context.image, 0, 1), kRed);
  EXPECT_EQ(ColourAt(result.context.image, 1, 1), kGreen);
  KIMDeleteImage(result.context.image);
}

TEST_F(BmpReader, KeepsEightBitChannelsByShifting) {
  // With this 8-4-4 layout the narrow channels are shifted into place, not stretched: a full green
  // of 15 is expected as 0xF0, where scaling to the full range would give 0xFF.
  const uint32_t masks[3] = {0xFF00, 0x00F0, 0x000F};
  const uint16_t pixels[4] = {0xAB00, 0x00F0, 0x000F, 0xFFFF};
  LoadResult result = LoadBmp(Rgb16(40, 3, masks, pixels).Bytes());
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(ColourAt(result.context.image, 0, 0), 0xAB0000u);
  EXPECT_EQ(ColourAt(result.context.image, 1, 0), 0x00F000u);
  EXPECT_EQ(ColourAt(result.context.image, 0, 1), 0x0000F0u);
  KIMDeleteImage(result.context.image);
}

TEST_F(BmpReader, ReportsFormatSizeAndResolution) {
  BmpFile file = Rgb24(40, true);
  file.xPelsPerMeter = 2835;
  file.yPelsPerMeter = 3937;
  // No pixels are requested, so no image may appear and the stream must be back at its start.
  LoadResult result = LoadBmp(file.Bytes(), KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT);
  EXPECT_EQ(result.code, kKbaOk);
  EXPECT_EQ(result.context.image, 0u);
  EXPECT_EQ(result.endPosition, 0);
  EXPECT_EQ(result.context.formatId, kKimFormatBMP);
  EXPECT_EQ(result.context.compression, KIM_COMPRESSION_NONE);
  EXPECT_EQ(result.context.colourKind, KIM_COLOUR_RGB);
  EXPECT_EQ(result.context.width, 2);
  EXPECT_EQ(result.context.height, 2);
  EXPECT_EQ(result.context.bitsPerPixel, 24);
  EXPECT_EQ(result.context.frameCount, 1);
  EXPECT_EQ(result.context.resolutionUnit, 1);
  // 2835 pixels per metre times 0.0254 is 72.009, and 3937 gives 99.9998; the exact comparisons
  // need the reader to round to whole dots per inch.
  EXPECT_EQ(result.context.xResolution, 72.0);
  EXPECT_EQ(result.context.yResolution, 100.0);
}

TEST_F(BmpReader, ReportsRunLengthAndIndexedColour) {
  LoadResult result = LoadBmp(Indexed(4, std::string("\x02\x23\x00\x01", 4), "", 2).Bytes(), KIMLOAD_FORMAT_INFO);
  EXPECT_EQ(result.code, kKbaOk);
  EXPECT_EQ(result.context.compression, KIM_COMPRESSION_RUN_LENGTH);
  EXPECT_EQ(result.context.colourKind, KIM_COLOUR_INDEXED);
}

TEST_F(BmpReader, ProbeOfAnotherFormatLeavesTheStreamWhereItWas) {
  MemoryStream stream(std::string("\x89PNG\r\n\x1a\n....................", 28));
  // Starting at 3 tells a return to the starting position apart from a plain rewind to 0.
  stream.set_position(3);
  tagKimLoadContext context{};
  context.flags = KIMLOAD_FORMAT_INFO;
  EXPECT_EQ(KimLoadBMPFromStream(stream.stream(), &context, nullptr, nullptr), kKbaWrongFormat);
  EXPECT_EQ(stream.position(), 3);
  EXPECT_EQ(KbaGetLastError(), kKbaWrongFormat);
}

TEST_F(BmpReader, ReadsAnImageThatStartsInsideTheStream) {
  MemoryStream stream("prefix" + Rgb24().Bytes());
  // The data offset in the file header counts from the "BM", not from the stream's start: offset
  // 54 lies at stream position 60 here.
  stream.set_position(6);
  tagKimLoadContext context{};
  context.flags = KIMLOAD_PIXELS;
  ASSERT_EQ(KimLoadBMPFromStream(stream.stream(), &context, nullptr, nullptr), kKbaOk);
  EXPECT_EQ(ColourAt(context.image, 0, 0), kRed);
  KIMDeleteImage(context.image);
}

// The call for row 0 lets the load go on and the next one stops it, so the load is cancelled with
// the image partly done.
int StopAtSecondRow(int done, int, void*) { return done >= 1 ? -1 : 0; }

TEST_F(BmpReader, StoppedLoadLeavesNoImageAndRewinds) {
  for (const BmpFile& file : {Rgb24(), Rgb16(40, 0, kMasks555, kPixels555)}) {
    LoadResult result = LoadBmp(file.Bytes(), KIMLOAD_PIXELS, &StopAtSecondRow);
    EXPECT_EQ(result.code, kKbaCancelled);
    EXPECT_EQ(result.context.image, 0u);
    EXPECT_EQ(result.endPosition, 0);
  }
}

int RecordProgress(int done, int total, void* user) {
  static_cast<std::vector<std::pair<int, int>>*>(user)->emplace_back(done, total);
  return 0;
}

TEST_F(BmpReader, ReportsEveryRowAgainstTheLastRowIndex) {
  std::vector<std::pair<int, int>> calls;
  LoadResult result = LoadBmp(Rgb24(40, true).Bytes(), KIMLOAD_PIXELS, &RecordProgress, &calls);
  ASSERT_EQ(result.code, kKbaOk);
  // The total is the last row index, 1 for two rows, so the final call reports done equal to
  // total.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
  KIMDeleteImage(result.context.image);
}

// Holds finished bytes instead of a BmpFile, so that a case can also be a file cut short.
struct FailureCase {
  const char* name;
  std::string bytes;
  int32_t code;
};

std::vector<FailureCase> FailureCases() {
  const std::string good = Rgb24().Bytes();
  // Bytes() cuts the header down to 20 bytes, so the file really is as short as its size field
  // says.
  BmpFile short_header = Rgb24(20);
  BmpFile odd_depth = Rgb24();
  odd_depth.bitsPerPixel = 7;
  BmpFile jpeg = Rgb24();
  jpeg.compression = 4;
  BmpFile rle_without_size = Indexed(8, std::string("\x01\x02\x00\x01", 4), "", 1);
  rle_without_size.dataSize = 0;
  BmpFile rle_beyond_file = Indexed(8, std::string("\x01\x02\x00\x01", 4), "", 1);
  rle_beyond_file.dataSize = 400;
  // The absolute run announces five pixels, but only one byte follows.
  BmpFile rle_broken = Indexed(8, std::string("\x00\x05\x01", 3), "", 1);
  BmpFile rle_huge = Indexed(8, std::string("\x00\x01", 2), "", 1);
  // 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32-bit arithmetic, while the run-length data
  // itself is a valid end-of-bitmap command.
  rle_huge.width = 0x10000;
  rle_huge.height = 0x10000;
  // The red mask is 12 bits wide and overlaps the green one in bits 12 to 15.
  BmpFile bad_masks = Rgb32(3, Masks(0x00FFF000, 0xFF00, 0xFF), std::string(16, '\0'));
  BmpFile masks_24 = Rgb24();
  masks_24.compression = 3;
  BmpFile zero_width = Rgb24();
  zero_width.width = 0;
  BmpFile negative_width = Rgb24();
  negative_width.width = -2;
  BmpFile huge = Rgb24();
  // One row alone would need over 6 GB, beyond 32-bit sizes, while the file holds 16 bytes of
  // pixels.
  huge.width = 0x7FFFFFFF;
  huge.height = 0x7FFFFFFF;
  BmpFile short_palette = Indexed(8, "", "");
  // A full palette takes 256 x 4 = 1024 bytes; with 100 left and no pixel data, the file ends
  // inside it.
  short_palette.extra.resize(100);
  short_palette.data.clear();
  // TruncatedRows loses only a padding byte of the last stored row, and even that must count as a
  // read error.
  return {
      {"Empty", "", kKbaReadError},
      {"NotBm", "XY" + good.substr(2), kKbaWrongFormat},
      {"TruncatedFileHeader", good.substr(0, 10), kKbaReadError},
      {"TruncatedInfoHeader", good.substr(0, 30), kKbaReadError},
      {"HeaderSizeBelow40", short_header.Bytes(), kKbaReadError},
      {"TruncatedRows", good.substr(0, good.size() - 1), kKbaReadError},
      {"UnsupportedDepth", odd_depth.Bytes(), kKbaNoImageData},
      {"UnsupportedCompression", jpeg.Bytes(), kKbaUnsupported},
      {"RunLengthWithoutSize", rle_without_size.Bytes(), kKbaNoImageData},
      {"RunLengthBeyondFile", rle_beyond_file.Bytes(), kKbaReadError},
      {"RunLengthBrokenCommand", rle_broken.Bytes(), kKbaNoImageData},
      {"RunLengthFarTooLarge", rle_huge.Bytes(), kKbaNoImageData},
      {"UnsupportedMasks", bad_masks.Bytes(), kKbaUnsupported},
      {"BitFieldsAt24Bits", masks_24.Bytes(), kKbaUnsupported},
      {"ZeroWidth", zero_width.Bytes(), kKbaNoImageData},
      {"NegativeWidth", negative_width.Bytes(), kKbaNoImageData},
      {"PixelsBeyondFile", huge.Bytes(), kKbaReadError},
      {"TruncatedPalette", short_palette.Bytes(), kKbaReadError},
  };
}

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class BmpLoadFailure : public StartedLibrary, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BmpLoadFailure, AnswersTheCodeWithoutImageAndRewinds) {
  const FailureCase& c = GetParam();
  LoadResult result = LoadBmp(c.bytes);
  EXPECT_EQ(result.code, c.code);
  EXPECT_EQ(result.context.image, 0u);
  EXPECT_EQ(result.endPosition, 0);
  EXPECT_EQ(KbaGetLastError(), c.code);
}

INSTANTIATE_TEST_SUITE_P(Files, BmpLoadFailure, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BmpReader, RefusesNullStreamNullContextAndEmptyFlags) {
  MemoryStream stream(Rgb24().Bytes());
  tagKimLoadContext context{};
  EXPECT_EQ(KimLoadBMPFromStream(stream.stream(), &context, nullptr, nullptr), kKbaBadArgument);
  EXPECT_EQ(context.image, 0u);
  // From here on the flags are valid, so the null argument is the only reason left to refuse.
  context.flags = KIMLOAD_PIXELS;
  EXPECT_EQ(KimLoadBMPFromStream(nullptr, &context, nullptr, nullptr), kKbaBadArgument);
  EXPECT_EQ(KimLoadBMPFromStream(stream.stream(), nullptr, nullptr, nullptr), kKbaBadArgument);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
}

}  // namespace
