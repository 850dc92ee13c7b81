// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF stream reader: the signature test, what it reports without decoding, the alpha
// mask and its preference, directory selection and pages, and the failures of files that are
// not TIFF, are cut short or declare more than they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/formats/tests/tiff_test_support.h"
#include "kba/kim_settings.h"
#include "kba/metadata/iptc_record.h"
#include "kba/registry.h"

namespace {

using namespace tiff_test;  // NOLINT: test-local helpers
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;

// The braces build the string from two characters rather than from C text, so a zero byte is kept.
// The low byte comes first: 42 gives '*' and then '\0'. The casts drop the higher bits.
std::string Little16(uint16_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
// The low half goes first, so 5000 (0x1388) becomes the bytes 88 13 00 00.
std::string Little32(uint32_t value) { return Little16(static_cast<uint16_t>(value)) + Little16(static_cast<uint16_t>(value >> 16)); }

// A little-endian file with one directory of SHORT and LONG entries (values inline) right
// after the header, followed by `data`.
struct Entry {
  // HandMadeTiff writes entries in the order given, and TIFF wants them sorted by ascending tag,
  // so a new entry belongs at its sorted place in the list.
  uint16_t tag;
  uint16_t type;  // 3 SHORT, 4 LONG
  uint32_t value;
};
// The layout is an 8-byte header, a 2-byte entry count, 12 bytes an entry and a 4-byte link to the
// next directory. `data` therefore starts at 8 + 2 + 12 * n + 4, and a caller that stores a strip
// offset has to work that out itself: nine entries put it at 122.
std::string HandMadeTiff(const std::vector<Entry>& entries, const std::string& data = {}) {
  std::string file = "II" + Little16(42) + Little32(8) + Little16(static_cast<uint16_t>(entries.size()));
  for (const Entry& e : entries) {
    file += Little16(e.tag) + Little16(e.type) + Little32(1);
    // The value field is four bytes wide whatever the type. A SHORT sits in its first two bytes
    // and the rest is padding; without it the following entries would be shifted by two bytes.
    file += e.type == 3 ? Little16(static_cast<uint16_t>(e.value)) + Little16(0) : Little32(e.value);
  }
  // A next-directory offset of zero ends the chain, so the file has exactly one page.
  return file + Little32(0) + data;
}

// An 8-bit grey directory of the given size whose one strip lies at `offset` with `bytes`.
std::string GreyTiff(uint32_t width, uint32_t height, uint32_t offset, uint32_t bytes, const std::string& data) {
  // Nine entries in tag order: width, height, bits per sample, compression (1, none), photometric
  // (1, black is zero), strip offset, samples per pixel, rows per strip and strip byte count. Rows
  // per strip equals the height, which is what makes a single strip enough. Adding an entry moves
  // the data by 12 bytes, and the offsets that callers pass must follow.
  return HandMadeTiff({{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, offset},
                       {277, 3, 1}, {278, 4, height}, {279, 4, bytes}},
                      data);
}

using TiffReader = TiffFileTest;

// Signatures with a zero byte are built with an explicit length, since the plain constructor would
// stop at the zero. The filler 'x' bytes could not serve as a directory offset in a ten-byte file,
// so the two accepted cases show that nothing after the signature is looked at. "MM*\0" has the
// right mark with the 42 in the wrong byte order.
TEST_F(TiffReader, FormatInfoAloneTestsOnlyTheSignature) {
  const struct {
    std::string bytes;
    int32_t code;
  } cases[] = {
      {std::string("II*\0", 4) + std::string(6, 'x'), kKbaOk},
      {std::string("MM\0*", 4) + std::string(6, 'x'), kKbaOk},
      {std::string("MM*\0", 4) + std::string(6, 'x'), kKbaWrongFormat},
      {std::string("II+\0", 4) + std::string(6, 'x'), kKbaWrongFormat},
      {"GIF89a....", kKbaWrongFormat},
      {"I", kKbaWrongFormat},
  };
  for (const auto& c : cases) {
    LoadResult loaded;
    LoadTiff(loaded, c.bytes, KIMLOAD_FORMAT_INFO);
    EXPECT_EQ(loaded.code, c.code) << c.bytes;
    // A refused file leaves the format at 0, and the end position stays 0 in both outcomes.
    EXPECT_EQ(loaded.context.formatId, c.code == kKbaOk ? kKimFormatTIFF : 0);
    EXPECT_EQ(loaded.endPosition, 0);
  }
}

TEST_F(TiffReader, FailsSilentlyOnBrokenFiles) {
  const std::string strip(64, '\x7F');
  // The strip offset is 8 + 2 + 9 * 12 + 4 = 122, right behind the directory, and 64 bytes are
  // just the 8 x 8 grey pixels. The damaged variants below are cut from this file or differ from
  // it in a number or two.
  const std::string good = GreyTiff(8, 8, 8 + 2 + 9 * 12 + 4, 64, strip);
  const struct {
    const char* name;
    std::string bytes;
    int32_t code;
  } cases[] = {
      {"no TIFF", std::string(200, 'z'), kKbaWrongFormat},
      {"header only", good.substr(0, 8), kKbaWrongFormat},
      {"directory cut", good.substr(0, 40), kKbaWrongFormat},
      {"strip outside the file", GreyTiff(8, 8, 5000, 64, ""), kKbaUnsupported},
      {"huge size, tiny file", GreyTiff(30000, 30000, 8 + 2 + 9 * 12 + 4, 64, strip), kKbaNoImageData},
      {"no flags", good, kKbaBadArgument},
  };
  // Cutting at 40 bytes leaves 30 bytes of entries, two and a half of the nine. The huge file
  // declares 900 million pixels but holds 64 bytes. Each kind of damage has its own code: an
  // unreadable directory is a wrong format, a strip beyond the end is unsupported, and missing
  // pixels are no image data.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture starts before the load and ends with GetCapturedStderr, so a message that
    // libtiff prints while reading the damaged bytes would fail the case that caused it.
    testing::internal::CaptureStderr();
    LoadResult loaded;
    // The last case is picked out by its name: its bytes are good and only the flags are 0.
    // Renaming it in the table would make it load normally.
    LoadTiff(loaded, c.bytes, std::string(c.name) == "no flags" ? 0 : kPixels);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loaded.code, c.code);
    EXPECT_EQ(loaded.image(), 0);
    EXPECT_EQ(loaded.endPosition, 0);
  }
  // The counterpart to the failures: the same good bytes load once flags are passed. The bottom
  // right pixel is checked because it is the last byte of the strip.
  LoadResult loaded;
  LoadTiff(loaded, good);
  ASSERT_EQ(loaded.code, kKbaOk);
  EXPECT_EQ(ColourAt(loaded.image(), 7, 7), 0x7F7F7Fu);
}

// The built-in picture rose: is 70 x 46, which is where the fixed sizes below come from. Grey with
// alpha counts 8 bits a pixel, without the alpha, while RGB with alpha counts 32. Among these
// cases only 16-bit grey sets infoBits.
TEST_F(TiffReader, ReportsTheDirectoryWithoutDecoding) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int bitsPerPixel;
    uint32_t compression;
    int32_t colourKind;
    uint32_t infoBits;
  } cases[] = {
      {"rgb.tif", {"rose:", "-compress", "lzw"}, 24, KIM_COMPRESSION_LZW, KIM_COLOUR_RGB, 0},
      {"rgba.tif", {"rose:", "-alpha", "set"}, 32, KIM_COMPRESSION_NONE, KIM_COLOUR_RGB, 0},
      {"cmyk.tif", {"rose:", "-colorspace", "cmyk", "-compress", "zip"}, 32, KIM_COMPRESSION_DEFLATE, KIM_COLOUR_CMYK, 0},
      {"grey_alpha.tif", {"rose:", "-colorspace", "gray", "-alpha", "set"}, 8, KIM_COMPRESSION_NONE,
       KIM_COLOUR_GREY_BLACK_ZERO, 0},
      {"grey16.tif", {"rose:", "-colorspace", "gray", "-depth", "16"}, 16, KIM_COMPRESSION_NONE,
       KIM_COLOUR_GREY_BLACK_ZERO, 8},
      {"g4.tif", {"rose:", "-monochrome", "-compress", "group4"}, 1, KIM_COMPRESSION_CCITT_G4,
       KIM_COLOUR_GREY_WHITE_ZERO, 0},
      {"palette.tif", {"rose:", "-colors", "50", "-type", "palette", "-compress", "rle"}, 8, KIM_COMPRESSION_PACKBITS,
       KIM_COLOUR_INDEXED, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadResult loaded;
    // No pixels are asked for, so the load has to succeed and still leave the image at 0.
    LoadTiff(loaded, ReadFileBytes(Make(c.name, c.args)), KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT);
    ASSERT_EQ(loaded.code, kKbaOk);
    EXPECT_EQ(loaded.image(), 0);
    EXPECT_EQ(loaded.context.formatId, kKimFormatTIFF);
    EXPECT_EQ(loaded.context.width, 70);
    EXPECT_EQ(loaded.context.height, 46);
    EXPECT_EQ(loaded.context.frameCount, 1);
    EXPECT_EQ(loaded.context.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(loaded.context.compression, c.compression);
    EXPECT_EQ(loaded.context.colourKind, c.colourKind);
    EXPECT_EQ(loaded.context.infoBits, c.infoBits);
  }
}

// Without pixels the resolution is reported as stored, 300 by 150. The same densities come back as
// 300 by 300 in the stretching test below, where a picture is really loaded.
TEST_F(TiffReader, ReportsResolutionAndJpegQuality) {
  const fs::path file = Make("res.tif", {"rose:", "-compress", "jpeg", "-units", "PixelsPerInch", "-density", "300x150"});
  LoadResult loaded;
  LoadTiff(loaded, ReadFileBytes(file), KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE);
  ASSERT_EQ(loaded.code, kKbaOk);
  EXPECT_EQ(loaded.context.xResolution, 300.0);
  EXPECT_EQ(loaded.context.yResolution, 150.0);
  EXPECT_EQ(loaded.context.resolutionUnit, 1);
  EXPECT_EQ(loaded.context.compression, KIM_COMPRESSION_JPEG);
  EXPECT_EQ(loaded.context.quality, 75.0);
  const fs::path plain = Make("plain.tif", {"rose:", "-units", "Undefined", "-density", "1"});
  // Tag 296 is ResolutionUnit and 1 means no unit. It is set with tiffset after the file is made,
  // so the result does not depend on how the converter writes an undefined unit. Such a file
  // reports 72 and unit 0, not the density of 1 requested above.
  RunTool("tiffset", {"-s", "296", "1", plain.string()}, folder_);
  LoadResult unitless;
  LoadTiff(unitless, ReadFileBytes(plain), KIMLOAD_SIZE);
  EXPECT_EQ(unitless.context.xResolution, 72.0);
  EXPECT_EQ(unitless.context.resolutionUnit, 0);
}

// At 300 x 150 a stored pixel is twice as tall as it is wide, so 46 rows become 46 * 300 / 150 =
// 92 and the reported vertical resolution rises to 300. Both pages are stretched, not just the
// first.
TEST_F(TiffReader, StretchesPagesToSquarePixels) {
  const fs::path file = Make("tall.tif", {"rose:", "(", "rose:", "-colorspace", "gray", ")", "-units", "PixelsPerInch",
                                          "-density", "300x150"});
  LoadResult loaded;
  LoadTiff(loaded, ReadFileBytes(file), kPixels | KIMLOAD_ALL_FRAMES);
  ASSERT_EQ(loaded.code, kKbaOk);
  EXPECT_EQ(loaded.context.yResolution, 300.0);
  EXPECT_EQ(loaded.context.height, 92);
  ASSERT_EQ(KimGetPageCount(loaded.image()), 2);
  for (const int page : {1, 2}) {
    const HIMAGE image = KimGetPage(loaded.image(), page);
    EXPECT_EQ(KIMWidth(image), 70);
    EXPECT_EQ(KIMHeight(image), 92);
    EXPECT_EQ(KIMbpp(image), 24);  // the first directory is in colour, so the grey page is too
  }
  const Reference reference = Decode(file);
  // Row 3 of the result lies a quarter of the way from stored row 1 to row 2.
  const uint32_t row_three = ColourAt(loaded.image(), 10, 3);
  // With pixel centres aligned, result row 3 maps to (3 + 0.5) / 2 - 0.5 = 1.25 in the stored
  // rows, hence the weight of 0.25. The reference is unstretched, with rows of 70 pixels of three
  // samples; a and b point at column 10 in rows 1 and 2. The tolerance of 1 leaves room for
  // rounding.
  const auto* a = reinterpret_cast<const uint8_t*>(reference.samples.data() + 3 * (1 * 70 + 10));
  const auto* b = reinterpret_cast<const uint8_t*>(reference.samples.data() + 3 * (2 * 70 + 10));
  EXPECT_NEAR(static_cast<int>(row_three >> 16), a[0] + (b[0] - a[0]) * 0.25, 1.0);
  // The setting is not tied to a load, so it is put back to 1 right after this one; otherwise
  // later tests that expect stretched pages would get stored heights.
  KimSetResizeOnAsymmetricResolution(0);
  LoadResult kept;
  LoadTiff(kept, ReadFileBytes(file));
  KimSetResizeOnAsymmetricResolution(1);
  EXPECT_EQ(KIMHeight(kept.image()), 46);
  EXPECT_EQ(kept.context.yResolution, 150.0);
}

// A fax page made by ImageMagick (204 x 98 pixels an inch, Group 4) is no file of the suite's:
// it still gets square pixels.
TEST_F(TiffReader, StretchesAFaxPageOfImageMagickToSquarePixels) {
  // The expected height is 32 * 204 / 98 = 66.6, rounded to 67. The width stays at 64, since the
  // axis with the lower resolution is the one that grows.
  const fs::path file = Make("fax.tif", {"-size", "64x32", "pattern:checkerboard", "-monochrome", "-units",
                                         "PixelsPerInch", "-density", "204x98", "-compress", "Group4"});
  // Checks the premise first: if the converter stored another resolution or compression, the sizes
  // below would prove nothing about fax pages.
  const auto info = kelvo::test::RunProgram(FindTool("tiffinfo"), {file.string()});
  EXPECT_NE(info.out.find("Resolution: 204, 98 pixels/inch"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("CCITT Group 4"), std::string::npos) << info.out;
  LoadResult loaded;
  LoadTiff(loaded, ReadFileBytes(file));
  ASSERT_EQ(loaded.code, kKbaOk);
  EXPECT_EQ(KIMWidth(loaded.image()), 64);
  EXPECT_EQ(KIMHeight(loaded.image()), 67);
  EXPECT_EQ(loaded.context.yResolution, 204.0);
}

// A blank bilevel file that libtiff writes with fax compression, so that even a large page
// takes a few hundred bytes.
std::string BlankFaxTiff(const fs::path& file, uint32_t width, uint32_t height, float x_resolution,
                         float y_resolution) {
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded with
  // EXPECT and an empty string goes back to the caller.
  EXPECT_NE(tiff, nullptr);
  if (!tiff) return {};
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // The whole page is one strip, so even 4096 rows need only one strip offset and one byte count
  // in the directory.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, x_resolution);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, y_resolution);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // Rows are rounded up to whole bytes: 64 pixels take 8. With white as zero, a zeroed row is
  // blank. The const_cast is there because TIFFWriteScanline takes a non-const pointer.
  const std::vector<uint8_t> row((width + 7) / 8, 0);
  for (uint32_t y = 0; y < height; ++y) TIFFWriteScanline(tiff, const_cast<uint8_t*>(row.data()), y, 0);
  // Closing writes the directory, so the file must not be read back before this.
  TIFFClose(tiff);
  return ReadFileBytes(file);
}

// Stretching is bounded by the readers' size limit for the file's bytes, its size is checked
// before it becomes an integer, and a page is judged at its own depth: a bilevel page that is
// small at one bit a pixel loads although it would be large at 32.
TEST_F(TiffReader, StretchesOnlyWithinTheSizeLimitAndJudgesPagesAtTheirDepth) {
  // Each case gives the stored size and densities, then the size and vertical resolution expected
  // after loading. In the fourth, stretching would turn 8 rows into 8 * 5000 = 40000 rows of 2000
  // pixels. In the second and third, one side would reach 32 thousand million pixels.
  struct Case {
    uint32_t width, height;
    float x, y;
    int loaded_width, loaded_height;
    double y_resolution;
  };
  const Case cases[] = {
      {64, 32, 204, 98, 64, 67, 204},              // a fax page: stretched to square pixels
      {8, 8, 4e9f, 1, 8, 8, 1},                    // beyond any integer: left as it is
      {8, 8, 1, 4e9f, 8, 8, 4e9f},                 // the same along the width
      {2000, 8, 5000, 1, 2000, 8, 1},              // 80 MB of pixels from a tiny file: left
      {8192, 4096, 200, 200, 8192, 4096, 200},     // 4 MB at one bit, 128 MB at 32: loads
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.x) + "/" +
                 std::to_string(c.y));
    LoadResult loaded;
    LoadTiff(loaded, BlankFaxTiff(folder_ / "fax.tif", c.width, c.height, c.x, c.y));
    // A stretch that is refused is not an error: the page must still load, at its stored size and
    // with its stored resolution.
    ASSERT_EQ(loaded.code, kKbaOk);
    ASSERT_NE(loaded.image(), 0);
    EXPECT_EQ(KIMWidth(loaded.image()), c.loaded_width);
    EXPECT_EQ(KIMHeight(loaded.image()), c.loaded_height);
    EXPECT_EQ(loaded.context.height, c.loaded_height);
    EXPECT_FLOAT_EQ(static_cast<float>(loaded.context.yResolution), static_cast<float>(c.y_resolution));
  }
}

TEST_F(TiffReader, KeepsAlphaAsMaskAndInvertsUnspecifiedAlphaByPreference) {
  // The -fx expression sets alpha to column / width, so it rises from 0 at the left edge through
  // one half at column 35. A ramp differs from its own inverse almost everywhere, which lets the
  // mask check tell the two apart.
  const std::vector<std::string> half{"rose:", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"};
  // Both files get the same pixels and alpha and differ just in the kind of extra sample they
  // declare, so a difference between their masks comes from how the reader treats that
  // declaration.
  auto with = [&](const std::string& name, const std::string& kind) {
    std::vector<std::string> args = half;
    args.insert(args.end(), {"-define", "tiff:alpha=" + kind});
    return Make(name, args);
  };
  const fs::path unspecified = with("unspecified.tif", "unspecified");
  const fs::path unassociated = with("unassociated.tif", "unassociated");
  const fs::path alpha_file = folder_ / "alpha.gray";
  // The expected alpha is extracted once, from the unassociated file, and serves both. The gray:
  // output has no header, one byte a pixel, so pixel (x, y) lies at y * 70 + x.
  RunTool("convert", {unassociated.string(), "-alpha", "extract", "-depth", "8", "gray:" + alpha_file.string()}, folder_);
  const std::string alpha = ReadFileBytes(alpha_file);
  KbaSetRegRoot("Software\\Kelvo\\TiffTest");
  for (const bool invert : {false, true}) {
    // The preference is saved before the loads of this round. Going through both values for both
    // files shows that it affects the unspecified alpha and leaves the unassociated one alone.
    KbaSaveRegBOOLW(L"Preferences", L"InvertUnspecifiedAlpha", invert, 0);
    for (const fs::path& file : {unspecified, unassociated}) {
      SCOPED_TRACE(file.filename().string() + (invert ? " inverted" : ""));
      LoadResult loaded;
      LoadTiff(loaded, ReadFileBytes(file), kPixels | KIMLOAD_KEEP_ALPHA);
      ASSERT_EQ(loaded.code, kKbaOk);
      const HIMAGE mask = KIMGetImageTransparentImageEx(loaded.image());
      ASSERT_NE(mask, 0);
      const bool inverted = invert && file == unspecified;
      for (int y = 0; y < 46; ++y) {
        for (int x = 0; x < 70; ++x) {
          const int expected = static_cast<uint8_t>(alpha[y * 70 + x]);
          // With inversion an alpha of 0 must appear in the mask as 255; without it the mask
          // equals the extracted alpha exactly.
          ASSERT_EQ(RowFromTop(mask, y)[x], inverted ? 255 - expected : expected) << x << "," << y;
        }
      }
    }
  }
  KbaSetRegRoot(nullptr);
  // This load does not pass KIMLOAD_KEEP_ALPHA: no mask is attached, and the pixel with alpha 0
  // comes out white instead of in its stored colour.
  LoadResult flat;
  LoadTiff(flat, ReadFileBytes(unassociated));
  ASSERT_EQ(flat.code, kKbaOk);
  EXPECT_EQ(KIMGetImageTransparentImageEx(flat.image()), 0);
  EXPECT_EQ(ColourAt(flat.image(), 0, 0), 0xFFFFFFu);  // alpha 0 at the left edge
}

TEST_F(TiffReader, SelectsTheRequestedDirectory) {
  // The second picture is negated and the third flipped, so loading the wrong directory would show
  // up in the pixel comparison.
  const fs::path file = Make("three.tif", {"rose:", "(", "rose:", "-negate", ")", "(", "rose:", "-flip", ")"});
  for (const int index : {1, 2}) {
    LoadResult loaded;
    // The index travels in the context and has to be set before the load; KIMLOAD_ENTRY_INDEX is
    // the flag that goes with it.
    loaded.context.entryIndex = index;
    LoadTiff(loaded, ReadFileBytes(file), kPixels | KIMLOAD_ENTRY_INDEX);
    ASSERT_EQ(loaded.code, kKbaOk);
    EXPECT_EQ(loaded.context.entryIndex, index);
    ExpectPixels(loaded.image(), Decode(file, index), 0);
  }
}

TEST_F(TiffReader, LeavesOutTheThumbnailDirectoryOfTheNamedWriter) {
  for (const bool named : {false, true}) {
    const fs::path file = Make(named ? "named.tif" : "other.tif", {"rose:", "(", "rose:", "-resize", "160x120!", ")"});
    // Tag 305 is Software, written into the first directory, and the second directory is the 160 x
    // 120 picture. Both rounds use files of the same shape, so the name alone decides between one
    // page and two. Here the name is in lower case.
    RunTool("tiffset", {"-d", "0", "-s", "305", named ? "digital photo professional" : "another program", file.string()},
            folder_);
    LoadResult loaded;
    LoadTiff(loaded, ReadFileBytes(file), kPixels | KIMLOAD_ALL_FRAMES);
    ASSERT_EQ(loaded.code, kKbaOk);
    EXPECT_EQ(loaded.context.frameCount, named ? 1 : 2);
    EXPECT_EQ(KimGetPageCount(loaded.image()), named ? 1 : 2);
  }
}

// Image resources store their numbers high byte first, whatever the byte order of the TIFF around
// them.
std::string Big32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
}

// An image resource: signature, id, an empty name padded to two bytes, size and data padded to even.
std::string Resource(uint16_t id, const std::string& data) {
  // The two zero bytes are the empty name: a length of 0 and its padding. The size field counts
  // the data without the pad byte, so five bytes of data are announced as 5 and take up 6.
  std::string resource = "8BIM" + std::string{static_cast<char>(id >> 8), static_cast<char>(id)} + std::string(2, '\0') +
                         Big32(static_cast<uint32_t>(data.size())) + data;
  return data.size() % 2 ? resource + '\0' : resource;
}

TEST_F(TiffReader, TakesAPhotoshopThumbnailLargeEnoughForThePreview) {
  const fs::path jpeg = Make("thumb.jpg", {"rose:", "-resize", "256x171!"});
  // The thumbnail header is 28 bytes: format 1 for JPEG, the width, the height and 16 more bytes
  // that this test leaves at zero.
  const std::string header = Big32(1) + Big32(256) + Big32(171) + std::string(16, '\0');
  // Another resource comes first, so the loader has to step over it by its size to reach 1036.
  const std::string block = Resource(1005, "resolution") + Resource(1036, header + ReadFileBytes(jpeg));
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
  const auto size = static_cast<uint32_t>(block.size());
  // The last two arguments are the smallest size wanted. 256 x 171 covers 160 x 160 but not 300 x
  // 300, which gives 0 below. The test deletes the image it gets back.
  const HIMAGE thumbnail = TiffLoadPhotoshopThumbnail(bytes, size, 160, 160);
  ASSERT_NE(thumbnail, 0);
  EXPECT_EQ(KIMWidth(thumbnail), 256);
  EXPECT_EQ(KIMHeight(thumbnail), 171);
  KIMDeleteImage(thumbnail);
  EXPECT_EQ(TiffLoadPhotoshopThumbnail(bytes, size, 300, 300), 0);
  EXPECT_EQ(TiffLoadPhotoshopThumbnail(bytes, size - 40, 160, 160), 0);  // data cut short
  // Only the signature is replaced and the wanted size is 0 x 0, so the refusal cannot come from
  // the thumbnail being too small.
  const std::string other = "XXXX" + block.substr(4);
  EXPECT_EQ(TiffLoadPhotoshopThumbnail(reinterpret_cast<const uint8_t*>(other.data()), size, 0, 0), 0);
}

TEST_F(TiffReader, StopsWhenProgressSaysSo) {
  // Four rows a strip cut the 46 rows into twelve strips, so there is more than one step at which
  // a load can be stopped.
  const fs::path file = Make("stop.tif", {"rose:", "-colorspace", "gray", "-define", "tiff:rows-per-strip=4"});
  LoadResult loaded;
  int calls = 0;
  LoadTiff(loaded, ReadFileBytes(file), kPixels,
           [](int, int, void* user) { return ++*static_cast<int*>(user) > 3 ? -1 : 0; }, &calls);
  EXPECT_EQ(loaded.code, kKbaCancelled);
  EXPECT_EQ(loaded.image(), 0);
  EXPECT_EQ(loaded.endPosition, 0);
}

// The IPTC block is stored as LONGs; in a big-endian file its bytes must come out in order.
TEST_F(TiffReader, ReadsTheIptcBlockOfABigEndianFile) {
  KELVO_NEED_CORPORA();
  const fs::path file = kelvo::test::CorporaDir() / "exiftool-images" / "ExifTool.tif";
  ASSERT_TRUE(fs::exists(file));
  LoadResult loaded;
  // Swapping the LONGs as numbers would reverse the text in groups of four, "abcd" to "dcba", so
  // comparing whole strings catches it.
  LoadTiff(loaded, ReadFileBytes(file), KIMLOAD_IPTC);
  ASSERT_EQ(loaded.code, kKbaOk);
  ASSERT_NE(loaded.context.iptc, nullptr);
  std::wstring text;
  EXPECT_TRUE(loaded.context.iptc->GetText(kIptcByline, text));
  EXPECT_EQ(text, L"I'm the author");
  EXPECT_TRUE(loaded.context.iptc->GetText(kIptcCaption, text));
  EXPECT_EQ(text, L"The picture caption");
}

TEST_F(TiffReader, ReadsTheSamplesOfTheCorpora) {
  KELVO_NEED_CORPORA();
  const fs::path corpora = kelvo::test::CorporaDir();
  int loaded_files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpora)) {
    const std::string extension = entry.path().extension().string();
    // file_size is tested last because it can throw for anything but a regular file. The
    // extensions are compared as written, so ".TIF" is passed over, and files above 8 MiB are left
    // out.
    if (!entry.is_regular_file() || (extension != ".tif" && extension != ".tiff") || entry.file_size() > (8 << 20)) continue;
    SCOPED_TRACE(entry.path().string());
    LoadResult loaded;
    LoadTiff(loaded, ReadFileBytes(entry.path()), kPixels | KIMLOAD_ALL_FRAMES);
    ASSERT_EQ(loaded.code, kKbaOk);
    ++loaded_files;
    EXPECT_GT(KIMWidth(loaded.image()), 0);
    EXPECT_EQ(KimGetPageCount(loaded.image()), loaded.context.frameCount);
  }
  // Puts the number of loaded files into the test report.
  RecordProperty("loaded", loaded_files);
}

}  // namespace
