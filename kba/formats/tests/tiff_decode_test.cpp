// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF pixel readers against ImageMagick's decoding of files made with ImageMagick and
// tiffcp in every depth, photometric interpretation, compression and layout, and the
// formulas of the converters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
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
      {"rgb8_lzw_predictor", {"-compress", "none"}, {"-c", "lzw:2", "-r", "5"}, 24, 0},
      {"rgb8_deflate_predictor", {"-compress", "none"}, {"-c", "zip:2", "-r", "5"}, 24, 0},
      {"rgb16_deflate_predictor", {"-depth", "16"}, {"-c", "zip:2"}, 24, 0},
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

// The size and sample bits of an open file's directory.
struct LabShape {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 8;
};
LabShape ShapeOf(TIFF* tiff) {
  LabShape shape;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &shape.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &shape.height);
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &shape.bits);
  return shape;
}

// A new CIE Lab file of three samples a pixel, open for writing.
TIFF* StartLabFile(const fs::path& file, const LabShape& shape, uint16_t planar) {
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  EXPECT_NE(tiff, nullptr);
  if (!tiff) return nullptr;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, shape.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, shape.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, shape.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CIELAB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, planar);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
  return tiff;
}

// The Lab values of a CIE Lab file's pixels, top row first, in the calculator's units: 8-bit
// lightness 0 to 255 and signed a and b; 16-bit lightness 0 to 65535 and signed a and b in
// 1/256 units.
std::vector<std::vector<double>> LabValues(const fs::path& file) {
  TIFF* tiff = TIFFOpen(file.string().c_str(), "r");
  std::vector<std::vector<double>> values;
  if (!tiff) return values;
  const LabShape shape = ShapeOf(tiff);
  std::vector<uint8_t> row(TIFFScanlineSize(tiff));
  for (uint32_t y = 0; y < shape.height; ++y) {
    TIFFReadScanline(tiff, row.data(), y);
    for (uint32_t x = 0; x < shape.width; ++x) {
      if (shape.bits == 16) {
        uint16_t lab[3];
        std::memcpy(lab, row.data() + 6 * x, 6);
        values.push_back({lab[0] * 100.0 / 65535.0, static_cast<int16_t>(lab[1]) / 256.0, static_cast<int16_t>(lab[2]) / 256.0});
        continue;
      }
      values.push_back({row[3 * x] * 100.0 / 255.0, static_cast<double>(static_cast<int8_t>(row[3 * x + 1])),
                        static_cast<double>(static_cast<int8_t>(row[3 * x + 2]))});
    }
  }
  TIFFClose(tiff);
  return values;
}

// The calculator's sRGB of a Lab file's values (ICC Lab, D50), at 8 bits.
Reference CalculatorRendering(const fs::path& file, int width, int height) {
  Reference reference{width, height, 255, {}};
  for (const auto& colour : kelvo::test::ReferenceColours("*Lab", "*sRGB", LabValues(file))) {
    for (double value : colour) reference.samples.push_back(static_cast<char>(std::clamp(std::lround(value), 0L, 255L)));
  }
  return reference;
}

// Little CMS's tificc renders the file's Lab (as ICC Lab, D50) to 8-bit sRGB without
// precalculated tables. It would take the file's stated white point and primaries for an RGB
// input profile, so a copy without them is rendered.
Reference TificcRendering(const fs::path& file) {
  const fs::path bare = file.parent_path() / (file.stem().string() + "_bare.tif");
  const fs::path out = file.parent_path() / (file.stem().string() + "_tificc.tif");
  fs::copy_file(file, bare, fs::copy_options::overwrite_existing);
  RunTool("tiffset", {"-u", "318", bare.string()}, file.parent_path());
  RunTool("tiffset", {"-u", "319", bare.string()}, file.parent_path());
  RunTool("tificc", {"-c0", "-i*Lab", "-w8", bare.string(), out.string()}, file.parent_path());
  return Decode(out);
}

// A stripped Lab file, its tiled copy by tiffcp and its separate-plane copy, each layout
// confirmed by tiffinfo.
std::vector<fs::path> LabLayouts(const fs::path& strips, const fs::path& planes) {
  const fs::path folder = strips.parent_path();
  const fs::path tiles = folder / (strips.stem().string() + "_tiled.tif");
  RunTool("tiffcp", {"-t", "-w", "16", "-l", "16", strips.string(), tiles.string()}, folder);
  const std::pair<fs::path, std::string> shown[] = {
      {strips, "Rows/Strip:"}, {tiles, "Tile Width: 16"}, {planes, "Planar Configuration: separate image planes"}};
  for (const auto& [file, layout] : shown) {
    const auto info = kelvo::test::RunProgram(FindTool("tiffinfo"), {file.string()});
    EXPECT_NE(info.out.find("CIE L*a*b*"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(layout), std::string::npos) << info.out;
  }
  return {strips, tiles, planes};
}

// A separate-plane copy of a stripped, interleaved Lab file: tiffcp's for 8-bit samples, and
// one that libtiff writes from the file's rows for 16-bit ones, which tiffcp does not copy.
fs::path SeparatePlanes(const fs::path& strips) {
  const fs::path planes = strips.parent_path() / (strips.stem().string() + "_planes.tif");
  TIFF* in = TIFFOpen(strips.c_str(), "r");
  EXPECT_NE(in, nullptr);
  if (!in) return planes;
  const LabShape shape = ShapeOf(in);
  const uint32_t width = shape.width;
  if (shape.bits == 8) {
    TIFFClose(in);
    RunTool("tiffcp", {"-p", "separate", strips.string(), planes.string()}, strips.parent_path());
    return planes;
  }
  std::vector<std::vector<uint16_t>> rows(shape.height, std::vector<uint16_t>(3 * width));
  for (uint32_t y = 0; y < shape.height; ++y) TIFFReadScanline(in, rows[y].data(), y);
  TIFFClose(in);
  TIFF* out = StartLabFile(planes, shape, PLANARCONFIG_SEPARATE);
  if (!out) return planes;
  std::vector<uint16_t> plane_row(width);
  for (uint16_t plane = 0; plane < 3; ++plane) {
    for (uint32_t y = 0; y < shape.height; ++y) {
      for (uint32_t x = 0; x < width; ++x) plane_row[x] = rows[y][3 * x + plane];
      TIFFWriteScanline(out, plane_row.data(), y, plane);
    }
  }
  TIFFClose(out);
  return planes;
}

// The pixels of an image as bytes.
std::string PixelBytes(HIMAGE image) {
  return std::string(reinterpret_cast<const char*>(KIMGetBits(image)),
                     static_cast<size_t>(KIMGetScanBytes(image)) * KIMHeight(image));
}

// Every layout of 8-bit Lab goes through the colour layer (ICC Lab, D50): strips, tiles and
// separate planes decode alike, within one level of tificc and of the calculator.
TEST_F(TiffDecode, DecodesEightBitLabAlikeInEveryLayoutAsTificc) {
  const fs::path strips = Make("lab.tif", {"rose:", "-colorspace", "Lab"});
  const Reference tificc = TificcRendering(strips);
  std::string first;
  for (const fs::path& file : LabLayouts(strips, SeparatePlanes(strips))) {
    SCOPED_TRACE(file.filename().string());
    LoadResult loaded;
    LoadTiff(loaded, ReadFileBytes(file));
    ASSERT_EQ(loaded.code, kKbaOk);
    ExpectPixels(loaded.image(), tificc, 1);
    ExpectPixels(loaded.image(), CalculatorRendering(strips, tificc.width, tificc.height), 1);
    if (first.empty()) first = PixelBytes(loaded.image());
    EXPECT_TRUE(PixelBytes(loaded.image()) == first) << "differs from the stripped copy";
  }
}

// 16-bit Lab reaches the colour layer whole in every layout: the three copies decode alike, at
// 24 bits within one level of the calculator on the file's values and at 48 bits within a
// quarter of a level. (tificc
// is no reference here: its renderings of 16-bit Lab are not even monotonic in a or lightness.)
TEST_F(TiffDecode, DecodesSixteenBitLabAlikeInEveryLayoutAsTheCalculator) {
  const std::vector<std::string> picture{"rose:", "(", "rose:", "-modulate", "100,300,50", ")", "+append",
                                         "-colorspace", "Lab", "-depth", "16"};
  const fs::path strips = Make("lab16.tif", picture);
  const Reference calculator = CalculatorRendering(strips, 140, 46);
  const auto exact = kelvo::test::ReferenceColours("*Lab", "*sRGB", LabValues(strips));
  ASSERT_EQ(exact.size(), 140u * 46u);
  std::string first;
  for (const fs::path& file : LabLayouts(strips, SeparatePlanes(strips))) {
    SCOPED_TRACE(file.filename().string());
    LoadResult narrow;
    LoadTiff(narrow, ReadFileBytes(file));
    ASSERT_EQ(narrow.code, kKbaOk);
    ASSERT_EQ(KIMbpp(narrow.image()), 24);
    ExpectPixels(narrow.image(), calculator, 1);
    LoadResult wide;
    LoadTiff(wide, ReadFileBytes(file), kPixels | KIMLOAD_16BIT);
    ASSERT_EQ(wide.code, kKbaOk);
    ASSERT_EQ(KIMbpp(wide.image()), 48);
    // At 48 bits the samples keep what 8 bits would lose: a quarter of an 8-bit level.
    double farthest = 0;
    for (int y = 0; y < calculator.height; ++y) {
      for (int x = 0; x < calculator.width; ++x) {
        for (int c = 0; c < 3; ++c) {
          const double theirs = std::clamp(exact[static_cast<size_t>(y * calculator.width + x)][c], 0.0, 255.0);
          farthest = std::max(farthest, std::abs(Sample16At(wide.image(), x, y, c) / 257.0 - theirs));
        }
      }
    }
    EXPECT_LT(farthest, 0.25);
    if (first.empty()) first = PixelBytes(wide.image());
    EXPECT_TRUE(PixelBytes(wide.image()) == first) << "differs from the stripped copy";
  }
}

// scikit-image's lab2rgb (D65) of 8-bit Lab values (lightness byte, a, b), as 8-bit sRGB.
std::vector<std::array<int, 3>> SkimageColours(const std::vector<std::array<int, 3>>& lab) {
  const fs::path folder = MakeTempDir("lab_grid");
  std::string values;
  for (const auto& v : lab) values += std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
  kelvo::test::WriteFileBytes(folder / "lab.txt", values);
  kelvo::test::WriteFileBytes(folder / "lab.py",
                              "import sys, warnings\nimport numpy as np\nfrom skimage.color import lab2rgb\n"
                              "warnings.simplefilter('ignore')\n"
                              "v = np.loadtxt(sys.argv[1]).reshape(-1, 1, 3)\nv[..., 0] /= 2.55\n"
                              "for r, g, b in lab2rgb(v, illuminant='D65')[:, 0]:\n"
                              "    print(*[int(np.floor(c * 255 + 0.5)) for c in (r, g, b)])\n");
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(folder / "lab.py").string(), (folder / "lab.txt").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream out(run.out);
  std::vector<std::array<int, 3>> rgb;
  for (std::array<int, 3> colour{}; out >> colour[0] >> colour[1] >> colour[2];) rgb.push_back(colour);
  return rgb;
}

// The plain formula agrees with scikit-image within one level over a grid of lightness, a and
// b, white is white and greys are neutral. The grid leaves out colours whose Z would be
// negative, which scikit-image clips to 0 before converting.
TEST_F(TiffDecode, LabFormulaAgreesWithScikitImage) {
  std::vector<std::array<int, 3>> grid;
  for (int lightness = 0; lightness <= 255; lightness += 15) {
    for (int a = -80; a <= 80; a += 20) {
      for (int b = -80; b <= 80; b += 20) {
        if (b / 200.0 <= lightness / 2.55 / 116.0) grid.push_back({lightness, a, b});
      }
    }
  }
  const auto theirs = SkimageColours(grid);
  ASSERT_EQ(theirs.size(), grid.size());
  for (size_t i = 0; i < grid.size(); ++i) {
    uint8_t ours[3];
    TiffLabToSRGB(static_cast<uint8_t>(grid[i][0]), static_cast<int8_t>(grid[i][1]), static_cast<int8_t>(grid[i][2]), ours);
    for (int c = 0; c < 3; ++c) {
      ASSERT_NEAR(ours[c], theirs[i][c], 1) << grid[i][0] << " " << grid[i][1] << " " << grid[i][2] << " channel " << c;
    }
  }
  for (int lightness = 0; lightness <= 255; ++lightness) {
    uint8_t grey[3];
    TiffLabToSRGB(static_cast<uint8_t>(lightness), 0, 0, grey);
    ASSERT_TRUE(grey[0] == grey[1] && grey[1] == grey[2]) << lightness << ": " << int(grey[0]) << " " << int(grey[1])
                                                          << " " << int(grey[2]);
    if (lightness == 255) {
      EXPECT_EQ(grey[0], 255);
    }
  }
}

// The Lab values of the files below at (x, y): lightness steps down the rows, a and b spread
// over their range along them.
std::array<int, 3> LabAt(int x, int y) { return {y * 255 / 8, x * 10 - 120, 110 - x * 9}; }

// An 8- or 16-bit Lab file of 24 x 9 pixels written by libtiff, interleaved or in separate
// planes, carrying a Lab profile that has no conversion tables.
fs::path LabFileWithUnusableProfile(const fs::path& file, int bits, uint16_t planar) {
  constexpr uint32_t kWidth = 24, kHeight = 9;
  std::vector<uint8_t> profile(132, 0);
  const auto put = [&](size_t at, const char* text) { std::memcpy(profile.data() + at, text, 4); };
  profile[3] = 132;
  profile[8] = 2;
  put(12, "abst");
  put(16, "Lab ");
  put(20, "Lab ");
  put(36, "acsp");
  TIFF* tiff = StartLabFile(file, LabShape{kWidth, kHeight, static_cast<uint16_t>(bits)}, planar);
  if (!tiff) return file;
  TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()), profile.data());
  const bool separate = planar == PLANARCONFIG_SEPARATE;
  const int bytes = bits / 8;
  std::vector<uint8_t> row(kWidth * 3 * bytes);
  for (int plane = 0; plane < (separate ? 3 : 1); ++plane) {
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        const std::array<int, 3> lab = LabAt(static_cast<int>(x), static_cast<int>(y));
        for (int c = separate ? plane : 0; c < (separate ? plane + 1 : 3); ++c) {
          // 16-bit: lightness 100 at 0xFFFF, a and b 1/256 a unit.
          const auto wide = static_cast<uint16_t>(c == 0 ? lab[0] * 257 : lab[c] * 256);
          uint8_t* at = row.data() + (separate ? x : 3 * x + c) * bytes;
          if (bits == 8) *at = static_cast<uint8_t>(lab[c]);
          else std::memcpy(at, &wide, 2);
        }
      }
      TIFFWriteScanline(tiff, row.data(), y, static_cast<uint16_t>(plane));
    }
  }
  TIFFClose(tiff);
  return file;
}

// Lab that the colour layer cannot convert (the file's Lab profile has no tables) is rendered
// by the formula in every layout, also into 48-bit images, instead of failing over to
// libtiff's rendering.
TEST_F(TiffDecode, RendersLabByTheFormulaWhenItsProfileCannotConvert) {
  for (const int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    const std::string stem = "unusable" + std::to_string(bits);
    const fs::path strips = LabFileWithUnusableProfile(folder_ / (stem + ".tif"), bits, PLANARCONFIG_CONTIG);
    const fs::path planes = LabFileWithUnusableProfile(folder_ / (stem + "_planes.tif"), bits, PLANARCONFIG_SEPARATE);
    for (const fs::path& file : LabLayouts(strips, planes)) {
      SCOPED_TRACE(file.filename().string());
      LoadResult loaded;
      LoadTiff(loaded, ReadFileBytes(file), bits == 16 ? kPixels | KIMLOAD_16BIT : kPixels);
      ASSERT_EQ(loaded.code, kKbaOk);
      ASSERT_EQ(KIMbpp(loaded.image()), bits == 16 ? 48 : 24);
      for (int y = 0; y < KIMHeight(loaded.image()); ++y) {
        for (int x = 0; x < KIMWidth(loaded.image()); ++x) {
          const std::array<int, 3> lab = LabAt(x, y);
          uint8_t rgb[3];
          TiffLabToSRGB(static_cast<uint8_t>(lab[0]), static_cast<int8_t>(lab[1]), static_cast<int8_t>(lab[2]), rgb);
          for (int c = 0; c < 3; ++c) {
            const int ours = bits == 16 ? Sample16At(loaded.image(), x, y, c)
                                        : static_cast<int>(ColourAt(loaded.image(), x, y) >> (16 - 8 * c) & 0xFF);
            ASSERT_EQ(ours, bits == 16 ? rgb[c] * 257 : rgb[c]) << x << "," << y << " channel " << c;
          }
        }
      }
    }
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
