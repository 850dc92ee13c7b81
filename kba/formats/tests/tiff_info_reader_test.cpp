// SPDX-License-Identifier: GPL-3.0-or-later
// The quick TIFF information reader against files that ImageMagick and exiftool write: size,
// resolution, directory count and metadata without libtiff, and the failures of cut and
// foreign data.
#include <gtest/gtest.h>

#include <string>

#include "kba/formats/tests/tiff_test_support.h"
#include "kba/kim/load_context.h"
#include "kba/metadata/xmp_packet.h"

namespace {

using namespace tiff_test;  // NOLINT: test-local helpers
using kelvo::test::ReadFileBytes;

int32_t QuickLoad(const std::string& bytes, uint32_t flags, tagKimLoadContext& context) {
  MemoryStream stream(bytes);
  context.flags = flags;
  return KimLoadTIFFInfoFromStream(stream.stream(), &context, nullptr, nullptr);
}

using TiffInfoReader = TiffFileTest;

TEST_F(TiffInfoReader, ReportsSizeResolutionAndDirectories) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int frames;
    double xResolution;
    double yResolution;
    int unit;
  } cases[] = {
      {"plain.tif", {"rose:", "-units", "Undefined"}, 1, 72, 72, 0},
      {"inch.tif", {"rose:", "-units", "PixelsPerInch", "-density", "300x150"}, 1, 300, 150, 1},
      {"cm.tif", {"rose:", "-units", "PixelsPerCentimeter", "-density", "40"}, 1, 40, 40, 2},
      {"pages.tif", {"rose:", "rose:", "rose:"}, 3, 72, 72, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tagKimLoadContext context{};
    ASSERT_EQ(QuickLoad(ReadFileBytes(Make(c.name, c.args)), KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE, context), kKbaOk);
    EXPECT_EQ(context.formatId, kKimFormatTIFF);
    EXPECT_EQ(context.width, 70);
    EXPECT_EQ(context.height, 46);
    EXPECT_EQ(context.bitsPerPixel, 24);
    EXPECT_EQ(context.frameCount, c.frames);
    EXPECT_NEAR(context.xResolution, c.xResolution, 0.01);
    EXPECT_NEAR(context.yResolution, c.yResolution, 0.01);
    EXPECT_EQ(context.resolutionUnit, c.unit);
    KimFreeLoadContextData(&context);
  }
}

TEST_F(TiffInfoReader, TakesTheMetadataBlocksTheFlagsAskFor) {
  const fs::path file = Make("tagged.tif", {"rose:"});
  RunTool("exiftool", {"-q", "-overwrite_original", "-XMP-dc:Title=Rose", "-IPTC:Headline=Flower",
                       "-EXIF:Artist=Gardener", file.string()},
          folder_);
  const std::string bytes = ReadFileBytes(file);
  tagKimLoadContext context{};
  ASSERT_EQ(QuickLoad(bytes, KIMLOAD_SIZE | KIMLOAD_METADATA, context), kKbaOk);
  EXPECT_NE(context.exif, nullptr);
  EXPECT_NE(context.iptc, nullptr);
  ASSERT_NE(context.xmp, nullptr);
  KimFreeLoadContextData(&context);
  tagKimLoadContext bare{};
  ASSERT_EQ(QuickLoad(bytes, KIMLOAD_SIZE, bare), kKbaOk);
  EXPECT_EQ(bare.exif, nullptr);
  EXPECT_EQ(bare.iptc, nullptr);
  EXPECT_EQ(bare.xmp, nullptr);
}

TEST_F(TiffInfoReader, RefusesWhatItCannotRead) {
  const std::string rose = ReadFileBytes(Make("rose.tif", {"rose:"}));
  // A first directory that points past the end, and one whose entries are cut.
  const std::string far_directory = std::string("II*\0\xF0\xFF\0\0", 8) + std::string(16, '\0');
  const struct {
    std::string bytes;
    uint32_t flags;
    int32_t code;
  } cases[] = {
      {rose, 0, kKbaBadArgument},
      {rose, KIMLOAD_FORMAT_INFO, kKbaOk},
      {"GIF89a0123456789", KIMLOAD_FORMAT_INFO, kKbaWrongFormat},
      {"GIF89a0123456789", KIMLOAD_SIZE, kKbaWrongFormat},
      {far_directory, KIMLOAD_SIZE, kKbaReadError},
      {rose.substr(0, 12), KIMLOAD_SIZE, kKbaReadError},
  };
  for (const auto& c : cases) {
    MemoryStream stream(c.bytes);
    tagKimLoadContext context{};
    context.flags = c.flags;
    EXPECT_EQ(KimLoadTIFFInfoFromStream(stream.stream(), &context, nullptr, nullptr), c.code) << c.flags;
    EXPECT_EQ(stream.position(), 0);
    KimFreeLoadContextData(&context);
  }
}

TEST_F(TiffInfoReader, DirectoryLoopsCountOnce) {
  std::string bytes = ReadFileBytes(Make("rose.tif", {"rose:"}));
  // Point the first directory's link back at itself.
  const uint32_t first = static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8 |
                         static_cast<uint8_t>(bytes[6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[7])) << 24;
  const uint32_t entries = static_cast<uint8_t>(bytes[first]) | static_cast<uint8_t>(bytes[first + 1]) << 8;
  std::memcpy(bytes.data() + first + 2 + 12 * entries, bytes.data() + 4, 4);
  tagKimLoadContext context{};
  ASSERT_EQ(QuickLoad(bytes, KIMLOAD_SIZE, context), kKbaOk);
  EXPECT_EQ(context.frameCount, 1);
}

}  // namespace
