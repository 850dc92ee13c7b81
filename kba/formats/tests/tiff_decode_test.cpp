// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF pixel readers against ImageMagick's decoding of files made with ImageMagick and
// tiffcp in every depth, photometric interpretation, compression and layout, and the
// formulas of the converters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kba/formats/tests/tiff_test_support.h"
#include "tests/support/colour_reference.h"

#include <tiffio.h>

namespace {

using namespace tiff_test;  // NOLINT: test-local helpers
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;

// A file made from the built-in sample picture by ImageMagick, optionally passed through
// tiffcp, and the image depth the reader must produce.
struct ReferenceCase {
  std::string name;
  std::vector<std::string> convertArgs;   // between the source and the output
  std::vector<std::string> tiffcpArgs;    // empty: no tiffcp pass
  int depth;
  int tolerance;
  std::vector<std::string> tiffsetArgs = {};  // fields changed afterwards
  int levels = 0;  // grey levels whose indexes are compared (the palette ramps differ from ImageMagick's scaling)
};

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReferenceCase> ReferenceCases() {
  return {
      {"rgb8_none", {"-compress", "none"}, {}, 24, 0},
      {"rgb8_lzw", {"-compress", "lzw"}, {}, 24, 0},
      {"rgb8_deflate", {"-compress", "zip"}, {}, 24, 0},
      {"rgb8_packbits", {"-compress", "rle"}, {}, 24, 0},
      {"rgb8_jpeg", {"-compress", "jpeg"}, {}, 24, 2},
      {"rgb16", {"-depth", "16"}, {}, 24, 0},
      {"rgb8_planes", {"-interlace", "plane"}, {}, 24, 0},
      {"rgb16_planes", {"-depth", "16", "-interlace", "plane"}, {}, 24, 0},
      {"rgb8_tiled", {"-compress", "none"}, {"-t", "-w", "16", "-l", "16"}, 24, 0},
      {"rgb16_tiled", {"-depth", "16"}, {"-t", "-w", "32", "-l", "16", "-c", "zip"}, 24, 0},
      {"rgb8_jpeg_tiled", {"-compress", "none"}, {"-t", "-w", "16", "-l", "16", "-c", "jpeg"}, 24, 2},
      {"rgb8_jpeg_ycbcr", {"-compress", "none"}, {"-c", "jpeg", "-r", "16"}, 24, 2},
      {"grey8", {"-colorspace", "gray"}, {}, 8, 0},
      {"grey8_white_zero", {"-colorspace", "gray"}, {}, 8, 0, {"-s", "262", "0"}},
      {"grey4", {"-colorspace", "gray", "-depth", "4"}, {}, 8, 0, {}, 16},
      {"grey2", {"-colorspace", "gray", "-depth", "2"}, {}, 8, 0, {}, 4},
      {"grey16", {"-colorspace", "gray", "-depth", "16"}, {}, 8, 1},
      {"grey8_tiled", {"-colorspace", "gray"}, {"-t", "-w", "48", "-l", "32"}, 8, 0},
      {"grey4_tiled", {"-colorspace", "gray", "-depth", "4"}, {"-t", "-w", "32", "-l", "16"}, 8, 0, {}, 16},
      {"bilevel", {"-monochrome", "-depth", "1"}, {}, 1, 0},
      {"bilevel_white_zero", {"-monochrome", "-depth", "1"}, {}, 1, 0, {"-s", "262", "0"}},
      {"bilevel_g3", {"-monochrome", "-compress", "fax"}, {}, 1, 0},
      {"bilevel_g4", {"-monochrome", "-compress", "group4"}, {}, 1, 0},
      {"bilevel_tiled", {"-monochrome", "-depth", "1"}, {"-t", "-w", "32", "-l", "32"}, 1, 0},
      {"palette8", {"-colors", "200", "-type", "palette"}, {}, 8, 0},
      {"palette4", {"-colors", "16", "-type", "palette", "-depth", "4"}, {}, 8, 0},
      {"palette8_lzw_tiled", {"-colors", "64", "-type", "palette"}, {"-t", "-w", "16", "-l", "16", "-c", "lzw"}, 8, 0},
      {"rgba8_unassociated", {"-alpha", "set", "-channel", "A", "-evaluate", "set", "100%", "+channel"}, {}, 24, 0},
  };
}

class TiffReference : public StartedLibrary, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(TiffReference, DecodesPixelsAsImageMagickDoes) {
  const ReferenceCase& c = GetParam();
  const fs::path folder = MakeTempDir("tiff_reference");
  const fs::path made = folder / (c.name + "_made.tif");
  std::vector<std::string> args{"rose:"};
  args.insert(args.end(), c.convertArgs.begin(), c.convertArgs.end());
  args.push_back(made.string());
  RunTool("convert", args, folder);
  fs::path file = made;
  if (!c.tiffcpArgs.empty()) {
    file = folder / (c.name + ".tif");
    std::vector<std::string> copy = c.tiffcpArgs;
    copy.push_back(made.string());
    copy.push_back(file.string());
    RunTool("tiffcp", copy, folder);
  }
  if (!c.tiffsetArgs.empty()) {
    std::vector<std::string> set = c.tiffsetArgs;
    set.push_back(file.string());
    RunTool("tiffset", set, folder);
  }
  LoadResult loaded;
  LoadTiff(loaded, ReadFileBytes(file));
  ASSERT_EQ(loaded.code, kKbaOk);
  EXPECT_EQ(KIMbpp(loaded.image()), c.depth);
  const Reference reference = Decode(file);
  if (c.levels == 0) {
    ExpectPixels(loaded.image(), reference, c.tolerance);
    return;
  }
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      const int scaled = RowFromTop(loaded.image(), y)[x] * 255 / (c.levels - 1);
      ASSERT_EQ(scaled, static_cast<uint8_t>(reference.samples[3 * (y * reference.width + x)])) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TiffReference, ::testing::ValuesIn(ReferenceCases()),
                         [](const auto& info) { return info.param.name; });

using TiffDecode = TiffFileTest;

TEST_F(TiffDecode, KeepsSixteenBitSamplesWhenAsked) {
  const fs::path rgb = Make("rgb16.tif", {"rose:", "-depth", "16", "-evaluate", "multiply", "0.9"});
  const fs::path grey = Make("grey16.tif", {"rose:", "-colorspace", "gray", "-depth", "16"});
  for (const fs::path& file : {rgb, grey}) {
    SCOPED_TRACE(file.filename().string());
    LoadResult loaded;
    LoadTiff(loaded, ReadFileBytes(file), kPixels | KIMLOAD_16BIT);
    ASSERT_EQ(loaded.code, kKbaOk);
    const bool is_grey = file == grey;
    ASSERT_EQ(KIMbpp(loaded.image()), is_grey ? 16 : 48);
    const Reference reference = Decode(file, 0, 16);
    for (int y = 0; y < reference.height; y += 7) {
      for (int x = 0; x < reference.width; x += 5) {
        for (int channel = 0; channel < (is_grey ? 1 : 3); ++channel) {
          const auto* sample = reinterpret_cast<const uint8_t*>(reference.samples.data() + 6 * (y * reference.width + x) + 2 * channel);
          ASSERT_EQ(Sample16At(loaded.image(), x, y, channel), sample[0] << 8 | sample[1]) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(TiffDecode, ConvertsCmykWithoutProfileByTheSubtractiveFormula) {
  const fs::path file = Make("cmyk.tif", {"rose:", "-colorspace", "cmyk"});
  const fs::path planes = Make("cmyk_planes.tif", {"rose:", "-colorspace", "cmyk", "-interlace", "plane"});
  const fs::path tiles = folder_ / "cmyk_tiled.tif";
  RunTool("tiffcp", {"-t", "-w", "16", "-l", "16", file.string(), tiles.string()}, folder_);
  const fs::path raw = folder_ / "cmyk.raw";
  RunTool("convert", {file.string(), "-depth", "8", "cmyk:" + raw.string()}, folder_);
  const std::string cmyk = ReadFileBytes(raw);
  for (const fs::path& path : {file, planes, tiles}) {
    LoadResult loaded;
    LoadTiff(loaded, ReadFileBytes(path));
    ASSERT_EQ(loaded.code, kKbaOk);
    EXPECT_EQ(loaded.context.bitsPerPixel, 32);
    EXPECT_EQ(loaded.context.colourKind, KIM_COLOUR_CMYK);
    const int width = KIMWidth(loaded.image());
    for (int y = 0; y < KIMHeight(loaded.image()); ++y) {
      for (int x = 0; x < width; ++x) {
        const auto* p = reinterpret_cast<const uint8_t*>(cmyk.data() + 4 * (y * width + x));
        const auto channel = [&](int c) { return static_cast<uint32_t>(std::max(0, 255 - p[3] - p[c])); };
        ASSERT_EQ(ColourAt(loaded.image(), x, y), channel(0) << 16 | channel(1) << 8 | channel(2)) << x << "," << y;
      }
    }
  }
}

// The Lab values of an 8-bit CIE Lab file's pixels, top row first, as the calculator reads them.
std::vector<std::vector<double>> LabValues(const fs::path& file) {
  TIFF* tiff = TIFFOpen(file.string().c_str(), "r");
  std::vector<std::vector<double>> values;
  if (!tiff) return values;
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  std::vector<uint8_t> row(TIFFScanlineSize(tiff));
  for (uint32_t y = 0; y < height; ++y) {
    TIFFReadScanline(tiff, row.data(), y);
    for (uint32_t x = 0; x < width; ++x) {
      values.push_back({row[3 * x] * 100.0 / 255.0, static_cast<double>(static_cast<int8_t>(row[3 * x + 1])),
                        static_cast<double>(static_cast<int8_t>(row[3 * x + 2]))});
    }
  }
  TIFFClose(tiff);
  return values;
}

// Strips and tiles go through the colour layer (ICC Lab, D50): both agree with the reference
// calculator.
TEST_F(TiffDecode, ConvertsLabStripsAndTilesAsTheCalculator) {
  const fs::path strips = Make("lab.tif", {"rose:", "-colorspace", "Lab"});
  const fs::path tiles = folder_ / "lab_tiled.tif";
  RunTool("tiffcp", {"-t", "-w", "16", "-l", "16", strips.string(), tiles.string()}, folder_);
  const auto lab = LabValues(strips);
  const auto rgb = kelvo::test::ReferenceColours("*Lab", "*sRGB", lab);
  ASSERT_EQ(rgb.size(), lab.size());
  for (const fs::path& file : {strips, tiles}) {
    SCOPED_TRACE(file.filename().string());
    LoadResult loaded;
    LoadTiff(loaded, ReadFileBytes(file));
    ASSERT_EQ(loaded.code, kKbaOk);
    Reference reference{KIMWidth(loaded.image()), KIMHeight(loaded.image()), 255, {}};
    for (const auto& colour : rgb) {
      for (double value : colour) reference.samples.push_back(static_cast<char>(std::clamp(std::lround(value), 0L, 255L)));
    }
    ExpectPixels(loaded.image(), reference, 1);
  }
}

TEST_F(TiffDecode, KeepsEveryPageInOrder) {
  const fs::path file = Make("pages.tif", {"rose:", "(", "rose:", "-negate", ")", "(", "rose:", "-colorspace", "gray",
                                           "-monochrome", ")", "(", "rose:", "-resize", "50%", "-compress", "lzw", ")"});
  LoadResult loaded;
  LoadTiff(loaded, ReadFileBytes(file), kPixels | KIMLOAD_ALL_FRAMES);
  ASSERT_EQ(loaded.code, kKbaOk);
  EXPECT_EQ(loaded.context.frameCount, 4);
  ASSERT_EQ(KimGetPageCount(loaded.image()), 4);
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    ExpectPixels(KimGetPage(loaded.image(), page + 1), Decode(file, page), 0);
  }
  LoadResult first_only;
  LoadTiff(first_only, ReadFileBytes(file));
  EXPECT_EQ(first_only.context.frameCount, 4);
  EXPECT_EQ(KimGetPageCount(first_only.image()), 1);
}

TEST_F(TiffDecode, FloatSamplesRoundToNearestEven) {
  const float values[] = {1.5f, -0.25f, 0.5f};
  std::string row(reinterpret_cast<const char*>(values), sizeof values);
  uint8_t bgr[3] = {};
  const TiffRow converted{reinterpret_cast<const uint8_t*>(row.data()), bgr, nullptr, 1, 12, 32, 12, 3};
  TiffRowFloatToBGR8(converted);
  EXPECT_EQ(bgr[2], 255);  // red 1.5
  EXPECT_EQ(bgr[1], 0);    // green -0.25
  EXPECT_EQ(bgr[0], 128);  // blue 0.5 × 255 = 127.5
}

TEST_F(TiffDecode, UnpacksFieldsAcrossByteBoundaries) {
  const uint8_t packed[] = {0b10110011, 0b01011100};
  uint8_t threes[5] = {};
  TiffUnpackSamples(packed, threes, 5, 3, 1);
  EXPECT_EQ(std::vector<int>(threes, threes + 5), (std::vector<int>{5, 4, 6, 5, 6}));
}

TEST_F(TiffDecode, SetsUpGreyRampsByPhotometric) {
  const fs::path black_zero = Make("g4b.tif", {"rose:", "-colorspace", "gray", "-depth", "4"});
  const fs::path white_zero = Make("g4w.tif", {"rose:", "-colorspace", "gray", "-depth", "4"});
  RunTool("tiffset", {"-s", "262", "0", white_zero.string()}, folder_);
  for (const fs::path& file : {black_zero, white_zero}) {
    LoadResult loaded;
    LoadTiff(loaded, ReadFileBytes(file));
    ASSERT_EQ(loaded.code, kKbaOk);
    const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(loaded.image()));
    const bool white = file == white_zero;
    EXPECT_EQ(table[1].rgbRed, white ? 239 : 16);
    EXPECT_EQ(table[15].rgbRed, white ? 15 : 240);
    for (int y = 0; y < KIMHeight(loaded.image()); ++y) {
      const BYTE* row = RowFromTop(loaded.image(), y);
      for (int x = 0; x < KIMWidth(loaded.image()); ++x) ASSERT_LT(row[x], 16);
    }
  }
}

}  // namespace
