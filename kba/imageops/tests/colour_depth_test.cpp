// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/colour_depth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kba/imageops/kim/header_conversions.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/runtime/last_error.h"
#include "tests/support/picture_files.h"
#include "tests/support/started_library.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

class ColourDepth : public StartedLibrary {};

HIMAGE Grey8(int width, int height, int (*value)(int x, int y)) {
  const HIMAGE image = KIMCreateImage(width, height, 8);
  KimInitAlphaPalette(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Row(image, y)[x] = static_cast<BYTE>(value(x, y));
  }
  return image;
}

void SetPixel24(HIMAGE image, int x, int y, int red, int green, int blue) {
  BYTE* p = Row(image, y) + 3 * x;
  p[0] = static_cast<BYTE>(blue), p[1] = static_cast<BYTE>(green), p[2] = static_cast<BYTE>(red);
}

RGBQUAD Entry(HIMAGE image, int index) {
  KimImageLock object(image, kKimLockRead);
  return KimColorTable(object->header)[index];
}

bool BitAt(HIMAGE image, int x, int y) { return (Row(image, y)[x / 8] >> (7 - x % 8)) & 1; }

double MeanBits(HIMAGE image) {
  int64_t set = 0;
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) set += BitAt(image, x, y);
  }
  return static_cast<double>(set) / (static_cast<double>(KIMWidth(image)) * KIMHeight(image));
}

}  // namespace

// Grey images of one level give all bits set for 255 and none for 0, whatever the method.
TEST_F(ColourDepth, UniformLevelsGiveUniformBits) {
  for (const int level : {0, 255}) {
    const KimImageRef grey(Grey8(21, 5, level ? +[](int, int) { return 255; } : +[](int, int) { return 0; }));
    for (const int method : {0, 2, 3, 4, 5, 6, 7, 8}) {
      const KimImageRef bits(KIMCreateImage(21, 5, 1));
      const tagKimConvertColorsStruct options{2, static_cast<uint32_t>(method), 0, nullptr};
      ASSERT_EQ(KimConvertColors(grey.Get(), bits.Get(), 0, 1, 0, &options, nullptr, 0), 1) << method;
      EXPECT_EQ(MeanBits(bits.Get()), level ? 1.0 : 0.0) << level << " method " << method;
    }
  }
}

// Odd rows are dithered right to left: the same-row share goes to the pixel on the left.
TEST_F(ColourDepth, OddRowsRunRightToLeft) {
  // Memory row 1 (the picture's top row of two) holds 100, 100, 0.
  const KimImageRef grey(Grey8(3, 2, [](int x, int y) { return y == 0 && x < 2 ? 100 : 0; }));
  const KimImageRef bits(KIMCreateImage(3, 2, 1));
  const tagKimConvertColorsStruct options{2, 2, 0, nullptr};
  ASSERT_EQ(KimConvertColors(grey.Get(), bits.Get(), 0, 1, 0, &options, nullptr, 0), 1);
  EXPECT_TRUE(BitAt(bits.Get(), 0, 0));
  EXPECT_FALSE(BitAt(bits.Get(), 1, 0));
  // Random dithering seeds its generator on every call: equal inputs, equal bits.
  const KimImageRef ramp(Grey8(64, 16, [](int x, int) { return x * 4; }));
  const KimImageRef first(KIMCreateImage(64, 16, 1)), second(KIMCreateImage(64, 16, 1));
  const tagKimConvertColorsStruct random{2, 4, 0, nullptr};
  ASSERT_EQ(KimConvertColors(ramp.Get(), first.Get(), 0, 1, 0, &random, nullptr, 0), 1);
  ASSERT_EQ(KimConvertColors(ramp.Get(), second.Get(), 0, 1, 0, &random, nullptr, 0), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(first.Get()), KIMGetBits(second.Get()), KIMSizeImage(first.Get())), 0);
}

// Floyd-Steinberg and the ordered matrix keep the mean level as the reference tool's
// Floyd-Steinberg remap onto black and white and its 8 x 8 ordered dither do.
TEST_F(ColourDepth, DitheringKeepsTheMeanLevelLikeTheReferenceTool) {
  const auto dir = kelvo::test::MakeTempDir("dither");
  const KimImageRef ramp(Grey8(128, 64, [](int x, int y) { return (x * 2 + y) % 256; }));
  WritePicture(ramp.Get(), dir / "ramp.pgm");
  RunTool({"convert", "xc:black", "xc:white", "+append", (dir / "black_white.pgm").string()});
  struct Case {
    int method;
    std::vector<std::string> tool;
  };
  for (const Case& c : {Case{2, {"-dither", "FloydSteinberg", "-remap", (dir / "black_white.pgm").string()}}, Case{5, {"-ordered-dither", "o8x8"}}}) {
    const KimImageRef bits(KIMCreateImage(128, 64, 1));
    const tagKimConvertColorsStruct options{2, static_cast<uint32_t>(c.method), 0, nullptr};
    ASSERT_EQ(KimConvertColors(ramp.Get(), bits.Get(), 0, 1, 0, &options, nullptr, 0), 1);
    std::vector<std::string> arguments = {"convert", (dir / "ramp.pgm").string()};
    arguments.insert(arguments.end(), c.tool.begin(), c.tool.end());
    arguments.insert(arguments.end(), {"-depth", "8", "gray:" + (dir / "out.gray").string()});
    RunTool(arguments);
    const std::string samples = kelvo::test::ReadFileBytes(dir / "out.gray");
    ASSERT_EQ(samples.size(), 128u * 64u);
    double theirs = 0;
    for (const char s : samples) theirs += static_cast<unsigned char>(s) / 255.0;
    theirs /= static_cast<double>(samples.size());
    EXPECT_NEAR(MeanBits(bits.Get()), theirs, 0.01) << c.method;
  }
}

// Grey palette entries become their level, except where the floating sum lands a hair above it.
TEST_F(ColourDepth, PaletteToGreyReproducesTheFloatingSums) {
  const KimImageRef indexed(Grey8(256, 1, [](int x, int) { return x; }));
  {
    KimImageLock object(indexed.Get(), kKimLockWrite);
    object->header->biClrUsed = 256;
  }
  tagKimImageHeader* source = KimCreateImageHeader(indexed.Get());
  const KimImageRef grey(KIMCreateImage(256, 1, 8));
  tagKimImageHeader* target = KimCreateImageHeader(grey.Get());
  ASSERT_TRUE(source && target);
  ASSERT_EQ(KimPaletteToGrey(source, target), 1);
  KimDeleteImageHeader(target);
  KimDeleteImageHeader(source);
  for (int v = 0; v < 256; ++v) {
    const double sum = v * 0.707 + v * 0.222 + v * 0.071;
    EXPECT_EQ(Row(grey.Get(), 0)[v], std::min(255, static_cast<int>(std::ceil(sum)))) << v;
  }
  EXPECT_EQ(Row(grey.Get(), 0)[191], 192);
  EXPECT_EQ(Row(grey.Get(), 0)[100], 100);
}

// 5-5-5 colour in a 16-bit single-channel image unpacks to 24 bits.
TEST_F(ColourDepth, Unpacks555) {
  const KimImageRef words(KIMCreateImage(2, 1, 16));
  auto* w = reinterpret_cast<uint16_t*>(Row(words.Get(), 0));
  w[0] = 0x7FFF, w[1] = 0x0421;
  const KimImageRef colour(KIMCreateImage(2, 1, 24));
  ASSERT_EQ(KimConvertColors(words.Get(), colour.Get(), 0, 24, 2, nullptr, nullptr, 0), 1);
  EXPECT_EQ(Sample(colour.Get(), 0, 0, 0), 255);
  EXPECT_EQ(Sample(colour.Get(), 0, 0, 2), 255);
  EXPECT_EQ(Sample(colour.Get(), 1, 0, 1), 8);
}

// Two colours into an empty palette with room for two: both entries; equal colours: one.
TEST_F(ColourDepth, BilevelColoursEnterThePalette) {
  for (const bool equal : {false, true}) {
    const KimImageRef bits(KIMCreateImage(8, 1, 1));
    KIMSetColorToPalette(bits.Get(), 0, RGB(10, 20, 30));
    KIMSetColorToPalette(bits.Get(), 1, equal ? RGB(10, 20, 30) : RGB(200, 100, 50));
    Row(bits.Get(), 0)[0] = 0xF0;
    const KimImageRef indexed(KIMCreateImage(8, 1, 8));
    tagKimImageHeader* source = KimCreateImageHeader(bits.Get());
    tagKimImageHeader* target = KimCreateImageHeader(indexed.Get());
    target->palette_used = 0;
    ASSERT_EQ(KimBilevelToPalette(source, target, 2), 1);
    EXPECT_EQ(target->palette_used, equal ? 1 : 2);
    EXPECT_EQ(target->palette[3], equal ? 0 : 200);
    EXPECT_EQ(Row(indexed.Get(), 0)[0], equal ? 0 : 1);
    EXPECT_EQ(Row(indexed.Get(), 0)[7], 0);
    KimDeleteImageHeader(target);
    KimDeleteImageHeader(source);
  }
}

// Depth 35 gives the grey ramp and rounded levels; bad options are refused before any work.
TEST_F(ColourDepth, GreyDepthAndRefusals) {
  const KimImageRef colour(KIMCreateImage(3, 1, 24));
  SetPixel24(colour.Get(), 0, 0, 255, 0, 0);
  SetPixel24(colour.Get(), 1, 0, 10, 200, 30);
  const KimImageRef grey(KimConvertColors(colour.Get(), 0, 35, nullptr, 0));
  ASSERT_TRUE(grey);
  EXPECT_EQ(KIMbpp(grey.Get()), 8);
  EXPECT_EQ(Row(grey.Get(), 0)[0], static_cast<int>(std::lround(0.222 * 255)));
  EXPECT_EQ(Row(grey.Get(), 0)[1], static_cast<int>(std::lround(0.222 * 10 + 0.707 * 200 + 0.071 * 30)));
  EXPECT_EQ(Entry(grey.Get(), 77).rgbGreen, 77);
  const KimImageRef indexed(KIMCreateImage(3, 1, 8));
  for (const auto& options : {tagKimConvertColorsStruct{16, 4, 0, nullptr}, tagKimConvertColorsStruct{16, 7, 0, nullptr},
                              tagKimConvertColorsStruct{1, 0, 0, nullptr}, tagKimConvertColorsStruct{257, 0, 0, nullptr}}) {
    KbaSetLastError(0);
    EXPECT_EQ(KimConvertColors(colour.Get(), indexed.Get(), 0, 8, 0, &options, nullptr, 0), 0);
    EXPECT_EQ(KbaGetLastError(), -3);
  }
  EXPECT_EQ(KimConvertColors(colour.Get(), indexed.Get(), 0, 8, 0, nullptr, nullptr, 0), 0);
}

// Fewer colours than entries: one entry per colour, the rest black, entries in use = colours;
// a palette-only call sets the palette and leaves the pixels; a fully fixed palette maps each
// colour to its nearest fixed entry and stays as it was.
TEST_F(ColourDepth, QuantizerPalettes) {
  const KimImageRef colour(KIMCreateImage(5, 2, 24));
  const int colours[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 250, 250}, {7, 7, 7}};
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 2; ++y) SetPixel24(colour.Get(), x, y, colours[x][0], colours[x][1], colours[x][2]);
  }
  const KimImageRef indexed(KIMCreateImage(5, 2, 8));
  const tagKimConvertColorsStruct options{256, 0, 0, nullptr};
  ASSERT_EQ(KimConvertColors(colour.Get(), indexed.Get(), 0, 8, 0, &options, nullptr, 0), 1);
  for (int x = 0; x < 5; ++x) {
    const RGBQUAD e = Entry(indexed.Get(), Row(indexed.Get(), 1)[x]);
    EXPECT_EQ((std::vector<int>{e.rgbRed, e.rgbGreen, e.rgbBlue}),
              (std::vector<int>{colours[x][0], colours[x][1], colours[x][2]})) << x;
  }
  EXPECT_EQ(Entry(indexed.Get(), 200).rgbRed, 0);

  std::memset(KIMGetBits(indexed.Get()), 9, KIMSizeImage(indexed.Get()));
  ASSERT_EQ(KimConvertColors(colour.Get(), indexed.Get(), 0, 8, 1, &options, nullptr, 0), 1);
  EXPECT_EQ(Row(indexed.Get(), 0)[3], 9);

  const BYTE fixed[16] = {0, 0, 0, 0, 255, 255, 255, 0, 200, 0, 0, 0, 0, 0, 200, 0};
  const KimImageRef four(KIMCreateImage(5, 2, 4));
  const tagKimConvertColorsStruct fixed_options{4, 0, 4, fixed};
  ASSERT_EQ(KimConvertColors(colour.Get(), four.Get(), 0, 4, 0, &fixed_options, nullptr, 0), 1);
  EXPECT_EQ(Row(four.Get(), 0)[0] >> 4, 2);        // red to the dark red entry
  EXPECT_EQ(Row(four.Get(), 0)[1] >> 4, 3);        // blue
  EXPECT_EQ(Row(four.Get(), 0)[1] & 15, 1);        // near white
  EXPECT_EQ(Entry(four.Get(), 2).rgbRed, 200);
}

// A colour source with a one-bit mask gets the transparent entry (255, 0, 0) at index F.
TEST_F(ColourDepth, MaskedPixelsTakeTheTransparentEntry) {
  const KimImageRef colour(KIMCreateImage(8, 1, 24));
  for (int x = 0; x < 8; ++x) SetPixel24(colour.Get(), x, 0, x * 30, 100, 50);
  const KimImageRef mask(KIMCreateImage(8, 1, 1));
  Row(mask.Get(), 0)[0] = 0xC0;  // the first two pixels are transparent
  const KimImageRef indexed(KIMCreateImage(8, 1, 8));
  const tagKimConvertColorsStruct options{16, 0, 0, nullptr};
  ASSERT_EQ(KimConvertColors(colour.Get(), indexed.Get(), mask.Get(), 8, 0, &options, nullptr, 0), 1);
  EXPECT_EQ(Row(indexed.Get(), 0)[0], 0);
  EXPECT_EQ(Row(indexed.Get(), 0)[1], 0);
  EXPECT_NE(Row(indexed.Get(), 0)[5], 0);
  const RGBQUAD slot = Entry(indexed.Get(), 0);
  EXPECT_EQ((std::vector<int>{slot.rgbRed, slot.rgbGreen, slot.rgbBlue}), (std::vector<int>{255, 0, 0}));
}

// Quality on a real picture, without dithering, against the two reference tools' reductions
// to 256 colours: at least ImageMagick's, less half a decibel. pngquant refines its palette by
// k-means after the cut, which our median cut does not (its boxes' means are the palette):
// 2.8 dB better on this picture, so ours is held within 3 dB of it.
TEST_F(ColourDepth, QuantizerQualityMatchesTheReferenceTools) {
  KELVO_NEED_CORPORA();
  const auto dir = kelvo::test::MakeTempDir("quantize");
  const KimImageRef picture(CorpusPicture(dir));
  ASSERT_TRUE(picture);
  const auto psnr = [&picture](HIMAGE other) {
    double sum = 0;
    for (int y = 0; y < KIMHeight(other); ++y) {
      for (int x = 0; x < KIMWidth(other); ++x) {
        for (int c = 0; c < 3; ++c) {
          const double e = Sample(picture.Get(), x, y, c) - Sample(other, x, y, c);
          sum += e * e;
        }
      }
    }
    const double mse = sum / (3.0 * KIMWidth(other) * KIMHeight(other));
    return 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
  };
  const KimImageRef indexed(KIMCreateImage(KIMWidth(picture.Get()), KIMHeight(picture.Get()), 8));
  const tagKimConvertColorsStruct options{256, 0, 0, nullptr};
  ASSERT_EQ(KimConvertColors(picture.Get(), indexed.Get(), 0, 8, 0, &options, nullptr, 0), 1);
  const KimImageRef ours(KimConvertColors(indexed.Get(), 0, 24, nullptr, 0));
  const double our_psnr = psnr(ours.Get());
  WritePicture(picture.Get(), dir / "picture.ppm");
  RunTool({"convert", (dir / "picture.ppm").string(), (dir / "picture.png").string()});
  struct Case {
    const char* tool;
    std::vector<std::vector<std::string>> commands;  // from picture.ppm or .png to reduced.ppm
    double below;                                    // decibels ours may lie under the tool's
  };
  const std::string in = (dir / "picture.ppm").string(), png = (dir / "picture.png").string();
  const std::string quant = (dir / "quant.png").string(), out = (dir / "reduced.ppm").string();
  const Case cases[] = {
      {"convert -colors", {{"convert", in, "+dither", "-colors", "256", out}}, 0.5},
      {"pngquant",
       {{"pngquant", "--nofs", "--force", "--output", quant, "256", png},
        {"convert", quant, "-alpha", "off", "-depth", "8", "-type", "TrueColor", out}},
       3.0},
  };
  for (const Case& c : cases) {
    for (const auto& command : c.commands) RunTool(command);
    const KimImageRef theirs(ReadPicture(out));
    ASSERT_TRUE(theirs) << c.tool;
    const double their_psnr = psnr(theirs.Get());
    EXPECT_GE(our_psnr, their_psnr - c.below) << c.tool;
    std::printf("PSNR of 256 colours: ours %.2f dB, %s %.2f dB\n", our_psnr, c.tool, their_psnr);
  }
}

// The palette utilities and the small pixel operations.
TEST_F(ColourDepth, PaletteUtilitiesAndPixelOperations) {
  const KimImageRef two(KIMCreateImage(4, 4, 1)), eight(KIMCreateImage(4, 4, 8));
  KIMSetColorToPalette(two.Get(), 0, RGB(1, 2, 3));
  KIMSetColorToPalette(two.Get(), 1, RGB(200, 201, 202));
  ASSERT_EQ(KIMSetNewColorPaletteFrom(eight.Get(), two.Get()), 1);
  EXPECT_EQ(Entry(eight.Get(), 1).rgbBlue, 202);
  const KimImageRef colour(KIMCreateImage(2, 2, 24));
  EXPECT_EQ(KIMSetNewColorPaletteFrom(colour.Get(), two.Get()), 0);

  int table[256];
  {
    KimImageLock target(eight.Get(), kKimLockRead), source(two.Get(), kKimLockRead);
    ASSERT_EQ(KIMConvertPaletteTable(target->header, source->header, table), 1);
  }
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 1);

  const KimImageRef big(Grey8(6, 4, [](int x, int y) { return y * 10 + x; })), small(Grey8(2, 2, [](int, int) { return 0; }));
  ASSERT_EQ(KimPasteImageAligned(big.Get(), small.Get(), 0, 0, 0), 0);
  EXPECT_EQ(Row(small.Get(), 0)[0], 12);  // the centre: rows 1 and 2, columns 2 and 3
  ASSERT_EQ(KimPasteImageAligned(big.Get(), small.Get(), 5, 0, 0), 0);
  EXPECT_EQ(Row(small.Get(), 1)[1], 11);
  EXPECT_EQ(KimPasteImageAligned(big.Get(), small.Get(), 5, 7, 1), -3);

  const KimImageRef full(Grey8(2, 1, [](int, int) { return 255; }));
  ASSERT_EQ(KimMultiplyGrey8(full.Get(), full.Get()), 0);
  EXPECT_EQ(Row(full.Get(), 0)[0], 254);

  SetPixel24(colour.Get(), 1, 1, 10, 200, 30);
  ASSERT_EQ(KIMRGB2GrayScaleRGB(colour.Get(), colour.Get()), 1);
  EXPECT_EQ(Sample(colour.Get(), 1, 1, 0), static_cast<int>(std::lround(0.222 * 10 + 0.707 * 200 + 0.071 * 30)));
  EXPECT_EQ(Sample(colour.Get(), 1, 1, 2), Sample(colour.Get(), 1, 1, 0));
}
