// SPDX-License-Identifier: GPL-3.0-or-later
// The layered-document reader: documents of every mode ImageMagick writes, compared with its
// decoding; hand-built documents for the modes and rules it does not write (CMYK arithmetic,
// float samples, multichannel, Lab, thumbnails, profiles); damaged and hostile documents.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "kba/formats/psd_codec.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_loading.h"
#include "kba/metadata/xmp_packet.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;

class PsdReader : public StartedLibrary {};

std::string Be16(uint32_t value) { return {char(value >> 8), char(value)}; }
std::string Be32(uint32_t value) { return Be16(value >> 16) + Be16(value & 0xFFFF); }

// A document laid out section by section; `layers` is the layer section's length field and
// data together when set, else an empty section.
struct PsdDocument {
  uint16_t version = 1;
  uint16_t channels = 3;
  uint32_t height = 1;
  uint32_t width = 1;
  uint16_t depth = 8;
  uint16_t mode = 3;
  std::string colourData;
  std::string resources;
  std::string layers;
  uint16_t compression = 0;
  std::string data;
};

std::string Build(const PsdDocument& s) {
  std::string layers = s.layers;
  if (layers.empty()) layers = s.version == 2 ? Be32(0) + Be32(0) : Be32(0);
  return "8BPS" + Be16(s.version) + std::string(6, '\0') + Be16(s.channels) + Be32(s.height) + Be32(s.width) +
         Be16(s.depth) + Be16(s.mode) + Be32(static_cast<uint32_t>(s.colourData.size())) + s.colourData +
         Be32(static_cast<uint32_t>(s.resources.size())) + s.resources + layers + Be16(s.compression) + s.data;
}

std::string Resource(uint16_t id, const std::string& data) {
  std::string block = "8BIM" + Be16(id) + std::string(2, '\0') + Be32(static_cast<uint32_t>(data.size())) + data;
  if (data.size() % 2) block += '\0';
  return block;
}

void Read(const std::string& bytes, ReaderResult& result, uint32_t flags = kDecodeFlags) {
  ReadWith(&KimLoadPSDFromStream, bytes, result, flags);
}

std::array<int, 3> Rgb8(HIMAGE image, int x, int y) {
  const std::array<int, 3> wide = PixelRgb16(image, x, y);
  return {wide[0] / 257, wide[1] / 257, wide[2] / 257};
}

// ImageMagick reads the merged image as the first of a document's images.
fs::path MergedImage(const fs::path& folder, const std::string& file) {
  RunShell(folder, "convert '" + file + "[0]' '" + file + ".png'");
  return folder / (file + ".png");
}

struct ToolCase {
  const char* file;
  const char* command;  // makes `file` from src.png
  uint32_t extraFlags;
  int bitsPerPixel;     // channels x depth
  int imageDepth;
  int tolerance;        // in 16-bit steps
  const char* reference = nullptr;  // the file whose pixels are expected; else ImageMagick's reading
};

TEST_F(PsdReader, ReadsImageMagickDocumentsToItsPixels) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 16 src.png");
  const ToolCase cases[] = {
      {"rgb.psd", "convert src.png -depth 8 -compress none rgb.psd", 0, 24, 24, 0},
      {"rgb_rle.psd", "convert src.png -depth 8 -compress RLE rgb_rle.psd", 0, 24, 24, 0},
      {"rgb16.psd", "convert src.png -depth 16 -compress none rgb16.psd", KIMLOAD_16BIT, 48, 48, 0},
      {"rgb16_as_24.psd", "cp rgb16.psd rgb16_as_24.psd", 0, 48, 24, 255},
      {"grey.psd", "convert src.png -colorspace gray -depth 8 grey.psd", 0, 8, 8, 0},
      {"grey16.psd", "convert src.png -colorspace gray -depth 16 -compress none grey16.psd", KIMLOAD_16BIT, 16, 16,
       0},
      {"grey16_as_8.psd", "cp grey16.psd grey16_as_8.psd", 0, 16, 8, 255},
      {"indexed.psd",
       "convert src.png -depth 8 -colors 16 -type palette indexed.png && convert indexed.png indexed.psd", 0, 8, 8,
       0, "indexed.png"},
      {"bitmap.psd", "convert src.png -monochrome -depth 1 bitmap.psd", 0, 1, 1, 0},
      {"large.psb", "convert src.png -depth 8 large.psb", 0, 24, 24, 0},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.file);
    RunShell(folder, c.command);
    ReaderResult result;
    Read(ReadFileBytes(folder / c.file), result, kDecodeFlags | c.extraFlags);
    ASSERT_EQ(result.code, kKbaOk);
    EXPECT_EQ(result.context.formatId, kKimFormatPSD);
    EXPECT_EQ(result.context.bitsPerPixel, c.bitsPerPixel);
    ASSERT_EQ(KIMbpp(result.image()), c.imageDepth);
    EXPECT_EQ(KIMWidth(result.image()), 37);
    EXPECT_EQ(KIMHeight(result.image()), 23);
    const fs::path reference = c.reference ? folder / c.reference : MergedImage(folder, c.file);
    ExpectPixelsLikeImageMagick(result.image(), reference, c.tolerance);
  }
}

TEST_F(PsdReader, ReadsTheMergedImageOfALayeredDocument) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 8 src.png && "
                   "convert src.png \\( src.png -negate \\) \\( src.png -flip \\) -depth 8 layered.psd");
  ReaderResult result;
  Read(ReadFileBytes(folder / "layered.psd"), result);
  ASSERT_EQ(result.code, kKbaOk);
  ExpectPixelsLikeImageMagick(result.image(), folder / "src.png", 0);
}

// ImageMagick writes even a single image as the merged image plus one layer of it; its odd
// width gives padded run-length rows.
TEST_F(PsdReader, ImageMagicksMergedImageAndLayerOpenAtTheHeadersSize) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 157x101 -seed 3 plasma: -depth 8 src.ppm && "
                   "convert src.ppm -compress none raw.psd && convert src.ppm -compress RLE rle.psd && "
                   "test \"$(identify raw.psd | wc -l)\" = 2");
  for (const char* file : {"raw.psd", "rle.psd"}) {
    SCOPED_TRACE(file);
    const KimImageRef image = OpenThroughCore(folder / file, kKimFormatPSD, 157, 101, 24);
    ASSERT_TRUE(image);
    ASSERT_EQ(KIMWidth(image.Get()), 157);
    ASSERT_EQ(KIMHeight(image.Get()), 101);
    ExpectPixelsLikeImageMagick(image.Get(), MergedImage(folder, file), 0);
    ExpectPixelsLikeImageMagick(image.Get(), folder / "src.ppm", 0);
  }
}

TEST_F(PsdReader, OpensThroughTheBitmapCoreAndReportsItsInformation) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 9x5 gradient:red-blue -depth 8 -compress RLE image.psd && cp image.psd image.cs1");
  const KimImageRef image = OpenThroughCore(folder / "image.psd", kKimFormatPSD, 9, 5, 24);
  ASSERT_TRUE(image);
  ExpectPixelsLikeImageMagick(image.Get(), MergedImage(folder, "image.psd"), 0);
  const KimImageRef same = OpenThroughCore(folder / "image.cs1", kKimFormatCS1, 9, 5, 24);
  ASSERT_TRUE(same);
  ExpectPixelsLikeImageMagick(same.Get(), folder / "image.psd.png", 0);

  tagKimFileRecord record{};
  ASSERT_EQ(KimGetInfoPSD(&record, (folder / "image.psd").wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(record.palette[200].red, 200);
  EXPECT_EQ(record.dataSize, 0);
  EXPECT_EQ(KimGetInfoPSD(&record, (folder / "missing.psd").wstring().c_str(), 0), KIM_OLD_CANNOT_OPEN);
}

struct PixelCase {
  const char* name;
  PsdDocument spec;
  uint32_t extraFlags;
  int imageDepth;
  std::array<int, 3> rgb16;  // the first pixel
};

std::string Float(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Be32(bits);
}

TEST_F(PsdReader, HandBuiltModesGiveTheirPixels) {
  const PixelCase cases[] = {
      {"CMYK without ink is white", {1, 4, 1, 1, 8, 4, "", "", "", 0, "\xFF\xFF\xFF\xFF"}, 0, 24,
       {255 * 257, 255 * 257, 255 * 257}},
      {"CMYK with full black", {1, 4, 1, 1, 8, 4, "", "", "", 0, std::string("\xFF\xFF\xFF\x00", 4)}, 0, 24,
       {64 * 257, 64 * 257, 64 * 257}},
      {"32-bit RGB to 16 bits", {1, 3, 1, 1, 32, 3, "", "", "", 0, Float(1.0f) + Float(-0.5f) + Float(2.0f)},
       KIMLOAD_16BIT, 48, {65535, 0, 65535}},
      {"32-bit RGB to 8 bits", {1, 3, 1, 1, 32, 3, "", "", "", 0, Float(0.5f) + Float(0.0f) + Float(1.0f)}, 0, 24,
       {128 * 257, 0, 255 * 257}},
      {"two-channel multichannel is grey", {1, 2, 1, 1, 8, 7, "", "", "", 0, "\x40\x90"}, KIMLOAD_16BIT, 8,
       {0x40 * 257, 0x40 * 257, 0x40 * 257}},
      {"RGB with an alpha channel", {1, 4, 1, 1, 8, 3, "", "", "", 0, "\x10\x20\x30\x40"}, 0, 24,
       {0x10 * 257, 0x20 * 257, 0x30 * 257}},
      {"three-channel multichannel is RGB", {1, 3, 1, 1, 8, 7, "", "", "", 0, "\x10\x20\x30"}, 0, 24,
       {0x10 * 257, 0x20 * 257, 0x30 * 257}},
      {"bitmap 0 is white", {1, 1, 1, 2, 1, 0, "", "", "", 0, "\x40"}, 0, 1, {65535, 65535, 65535}},
      {"two-channel 16-bit grey stays 8 bits", {1, 2, 1, 1, 16, 1, "", "", "", 0, "\x12\x34\x56\x78"},
       KIMLOAD_16BIT, 8, {0x12 * 257, 0x12 * 257, 0x12 * 257}},
      {"Lab white",
       {1, 3, 1, 1, 8, 9, "", "", "", 1, Be16(2) + Be16(2) + Be16(2) + std::string("\x00\xFF\x00\x80\x00\x80", 6)},
       0, 24, {255 * 257, 255 * 257, 255 * 257}},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderResult result;
    Read(Build(c.spec), result, kDecodeFlags | c.extraFlags);
    ASSERT_EQ(result.code, kKbaOk);
    ASSERT_EQ(KIMbpp(result.image()), c.imageDepth);
    const std::array<int, 3> pixel = PixelRgb16(result.image(), 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], c.rgb16[i], 257) << i;
  }
}

TEST_F(PsdReader, BitmapOneIsBlackAndIndexedTakesThePlanarPalette) {
  ReaderResult bitmap;
  Read(Build({1, 1, 1, 2, 1, 0, "", "", "", 0, "\x40"}), bitmap);
  ASSERT_EQ(bitmap.code, kKbaOk);
  EXPECT_EQ(Rgb8(bitmap.image(), 1, 0), (std::array<int, 3>{0, 0, 0}));

  std::string palette(768, '\0');
  palette[5] = '\x11';
  palette[256 + 5] = '\x22';
  palette[512 + 5] = '\x33';
  ReaderResult indexed;
  Read(Build({1, 1, 1, 1, 8, 2, palette, "", "", 0, "\x05"}), indexed);
  ASSERT_EQ(indexed.code, kKbaOk);
  EXPECT_EQ(Rgb8(indexed.image(), 0, 0), (std::array<int, 3>{0x11, 0x22, 0x33}));
}

// Run-length rows: the table gives each row's packed length, channel after channel.
TEST_F(PsdReader, RunLengthPlanesLandInTheirChannels) {
  // 3 x 2 RGB: red rows "run of 3 x 0x10" and "literal 1 2 3"; green and blue all 0x80.
  const std::string table = Be16(2) + Be16(4) + Be16(2) + Be16(2) + Be16(2) + Be16(2);
  const std::string red = std::string("\xFE\x10", 2) + std::string("\x02\x01\x02\x03", 4);
  const std::string rest = std::string("\xFE\x80\xFE\x80", 4);
  ReaderResult result;
  Read(Build({1, 3, 2, 3, 8, 3, "", "", "", 1, table + red + rest + rest}), result);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(Rgb8(result.image(), 2, 0), (std::array<int, 3>{0x10, 0x80, 0x80}));
  EXPECT_EQ(Rgb8(result.image(), 1, 1), (std::array<int, 3>{0x02, 0x80, 0x80}));
}

TEST_F(PsdReader, LargeDocumentsUseWideLengths) {
  const std::string table = Be32(2);
  PsdDocument spec{2, 1, 1, 3, 8, 1, "", "", Be32(0) + Be32(4) + "abcd", 1, table + std::string("\xFE\x42", 2)};
  ReaderResult result;
  Read(Build(spec), result);
  ASSERT_EQ(result.code, kKbaOk);
  EXPECT_EQ(Rgb8(result.image(), 2, 0), (std::array<int, 3>{0x42, 0x42, 0x42}));
  // A layer length beyond 32 bits is not cut to its low half (which would be 4 here).
  spec.layers = Be32(1) + Be32(4) + "abcd";
  ReaderResult cut;
  Read(Build(spec), cut);
  EXPECT_EQ(cut.code, kKbaReadError);
}

TEST_F(PsdReader, InformationRequestsReadNoResourceAndPutTheStreamBack) {
  const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  const std::string bytes = Build({1, 4, 480, 640, 8, 3, "", Resource(0x0424, xmp), "", 1, ""});
  ReaderResult info;
  Read(bytes, info, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_XMP);
  ASSERT_EQ(info.code, kKbaOk);
  EXPECT_EQ(info.context.width, 640);
  EXPECT_EQ(info.context.height, 480);
  EXPECT_EQ(info.context.bitsPerPixel, 32);
  EXPECT_EQ(info.context.compression, KIM_COMPRESSION_RUN_LENGTH);
  EXPECT_EQ(info.context.colourKind, KIM_COLOUR_RGB);
  EXPECT_EQ(info.context.xmp, nullptr);
  EXPECT_EQ(info.endPosition, 0);
}

TEST_F(PsdReader, TakesMetadataAndOnlyWholeProfiles) {
  int size = 0;
  const std::unique_ptr<BYTE[]> srgb(KimICMGetBuiltInSRGBProfileData(size));
  ASSERT_TRUE(srgb);
  const std::string profile(reinterpret_cast<const char*>(srgb.get()), static_cast<size_t>(size));
  const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  const std::string pixel = "\x10\x20\x30";
  const uint32_t flags = kDecodeFlags | KIMLOAD_METADATA;

  ReaderResult whole;
  Read(Build({1, 3, 1, 1, 8, 3, "", Resource(0x040F, profile) + Resource(0x0424, xmp), "", 0, pixel}), whole,
       flags);
  ASSERT_EQ(whole.code, kKbaOk);
  EXPECT_EQ(whole.context.iccState, 3);
  EXPECT_NE(whole.context.iccProfileName, nullptr);
  EXPECT_NE(whole.context.xmp, nullptr);

  ReaderResult cut;
  Read(Build({1, 3, 1, 1, 8, 3, "", Resource(0x040F, profile.substr(0, profile.size() - 1)), "", 0, pixel}), cut,
       flags);
  ASSERT_EQ(cut.code, kKbaOk);
  EXPECT_EQ(cut.context.iccState, 0);
  EXPECT_EQ(cut.context.iccProfileName, nullptr);
  delete[] whole.context.iccProfileName;
  delete whole.context.xmp;
}

// The thumbnail resources hold a 28-byte header and a JPEG; the older one (1033) keeps its
// pixels with red and blue exchanged.
TEST_F(PsdReader, PreviewsComeFromTheThumbnail) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 16x8 xc:'rgb(200,40,10)' -quality 100 thumb.jpg");
  const std::string jpeg = ReadFileBytes(folder / "thumb.jpg");
  const std::string head = Be32(1) + Be32(16) + Be32(8) + std::string(16, '\0');
  const struct {
    uint16_t id;
    int red;
  } cases[] = {{0x040C, 200}, {0x0409, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string bytes = Build({1, 3, 100, 100, 8, 3, "", Resource(c.id, head + jpeg), "", 0, ""});
    MemoryStream stream(bytes);
    tagKimLoadContext context{};
    context.flags = KIMLOAD_PIXELS | KIMLOAD_PREVIEW;
    context.width = 16;
    context.height = 16;
    ASSERT_EQ(KimLoadPSDFromStream(stream.stream(), &context, nullptr, nullptr), kKbaOk);
    const KimImageRef image(context.image);
    ASSERT_TRUE(image);
    EXPECT_EQ(KIMWidth(image.Get()), 16);
    EXPECT_NEAR(Rgb8(image.Get(), 3, 3)[0], c.red, 3);
  }
}

TEST_F(PsdReader, RefusesWhatItCannotDecodeAndPutsTheStreamBack) {
  const std::string rgb = "\x01\x02\x03";
  std::string foreign = Build({});
  foreign[0] = 'X';
  std::string version3 = Build({});
  version3[5] = 3;
  ExpectRefusals(&KimLoadPSDFromStream, {
      {"foreign signature", foreign, kKbaWrongFormat},
      {"version 3", version3, kKbaWrongFormat},
      {"depth 7", Build({1, 3, 1, 1, 7, 3, "", "", "", 0, rgb}), kKbaNoImageData},
      {"mode 5", Build({1, 3, 1, 1, 8, 5, "", "", "", 0, rgb}), kKbaUnsupported},
      {"RGB with two channels", Build({1, 2, 1, 1, 8, 3, "", "", "", 0, rgb}), kKbaUnsupported},
      {"no channels", Build({1, 0, 1, 1, 8, 1, "", "", "", 0, rgb}), kKbaUnsupported},
      {"width 0", Build({1, 3, 1, 0, 8, 3, "", "", "", 0, rgb}), kKbaNoImageData},
      {"compression 2", Build({1, 3, 1, 1, 8, 3, "", "", "", 2, rgb}), kKbaUnsupported},
      {"run-length 16-bit", Build({1, 1, 1, 1, 16, 1, "", "", "", 1, Be16(2) + std::string(2, '\0')}), kKbaUnsupported},
      {"raw 8-bit Lab", Build({1, 3, 1, 1, 8, 9, "", "", "", 0, rgb}), kKbaUnsupported},
      {"24-bit samples", Build({1, 3, 1, 1, 24, 3, "", "", "", 0, std::string(9, '\0')}), kKbaUnsupported},
      {"short pixels", Build({1, 3, 2, 2, 8, 3, "", "", "", 0, rgb}), kKbaReadError},
      {"short header", Build({}).substr(0, 20), kKbaReadError},
      {"row longer than its scratch",
       Build({1, 1, 1, 1, 8, 1, "", "", "", 1, Be16(3) + std::string("\x00\x01\x02", 3)}), kKbaFailed},
      {"row table beyond the file", Build({1, 3, 3000, 3000, 8, 3, "", "", "", 1, ""}), kKbaReadError},
      {"huge image from a few bytes", Build({2, 3, 20000, 20000, 8, 3, "", "", "", 0, rgb}), kKbaNoImageData},
      {"resource section beyond the file", Build({1, 3, 1, 1, 8, 3, "", "", "", 0, rgb}).substr(0, 30) + Be32(999),
       kKbaReadError},
  });
  ReaderResult no_flags;
  Read(Build({1, 3, 1, 1, 8, 3, "", "", "", 0, rgb}), no_flags, 0);
  EXPECT_EQ(no_flags.code, kKbaBadArgument);
  // Unknown compression is refused even when only the format is asked.
  ReaderResult probe;
  Read(Build({1, 3, 1, 1, 8, 3, "", "", "", 3, rgb}), probe, KIMLOAD_FORMAT_INFO);
  EXPECT_EQ(probe.code, kKbaUnsupported);
}

TEST(PsdUnpackBits, ExpandsRowsWithinBothBuffers) {
  const struct {
    const char* name;
    std::string packed;
    int64_t count;
    std::string expected;
  } cases[] = {
      {"literal and run", std::string("\x01\x0A\x0B\xFD\x0C", 5), 6, "\x0A\x0B\x0C\x0C\x0C\x0C"},
      {"-128 is a no-op", std::string("\x80\x00\x05", 3), 1, "\x05"},
      {"run cut at the row's end", std::string("\x81\x07", 2), 3, "\x07\x07\x07"},
      {"literal cut at the packed end", std::string("\x05\x01\x02", 3), 6, "\x01\x02"},
      {"run without its byte", std::string("\xFE", 1), 4, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out(static_cast<size_t>(c.count), '\0');
    const int64_t done = PsdUnpackBitsRow(reinterpret_cast<const uint8_t*>(c.packed.data()),
                                          static_cast<int64_t>(c.packed.size()), reinterpret_cast<uint8_t*>(out.data()),
                                          c.count, 1);
    EXPECT_EQ(out.substr(0, static_cast<size_t>(done)), c.expected);
  }
  // A step puts each sample in its own byte of a pixel.
  uint8_t pixels[6] = {};
  const uint8_t packed[] = {0xFF, 0x09};
  EXPECT_EQ(PsdUnpackBitsRow(packed, 2, pixels + 1, 2, 3), 2);
  EXPECT_EQ(pixels[1], 0x09);
  EXPECT_EQ(pixels[4], 0x09);
  EXPECT_EQ(pixels[0], 0);
}

}  // namespace
