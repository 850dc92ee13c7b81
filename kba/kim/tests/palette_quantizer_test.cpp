// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kba/imageops/transparency.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_depth.h"
#include "tests/support/test_support.h"

namespace {

using kim_test::Object;
using kim_test::PaletteEntry;
using kim_test::SameColor;

// Quantizes small images with KIMFineColorConvert into 8-bit destinations and checks the palette,
// the pixel indices, the transparent slot, progress steps and refusals. Sources are painted by
// Fill24 or by writing indices directly, and results are read back through the destination
// palette. After destination, source and mask, the arguments are the wanted entry count, the
// dither mode, the number of leading entries to keep, a step callback and a flag that skips pixel
// mapping.
struct Rgb {
  int red, green, blue;
};

// The cast widens the offset before the multiplication, so it can't overflow int.
BYTE* Row(HIMAGE image, int y) { return KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image); }

// Pixels are stored blue, green, red. Channels are cut to a byte, so a colour function has to stay
// within 0 to 255; the gradients here peak at 252.
void Fill24(HIMAGE image, const std::function<Rgb(int, int)>& colour) {
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) {
      const Rgb c = colour(x, y);
      BYTE* p = Row(image, y) + 3 * x;
      p[0] = static_cast<BYTE>(c.blue), p[1] = static_cast<BYTE>(c.green), p[2] = static_cast<BYTE>(c.red);
    }
  }
}

Rgb Entry(HIMAGE image, int index) {
  const RGBQUAD& e = PaletteEntry(image, index);
  return {e.rgbRed, e.rgbGreen, e.rgbBlue};
}

// Works for 8-bit images only, since the pixel byte is used as the palette index.
Rgb PixelColour(HIMAGE image, int x, int y) { return Entry(image, Row(image, y)[x]); }

TEST(PaletteQuantizer, OneColourGivesOneBoxAndKeepsOtherEntries) {
  const KimImageRef source(KIMCreateImage(5, 4, 24));
  Fill24(source.Get(), [](int, int) { return Rgb{12, 200, 77}; });
  const KimImageRef destination(KIMCreateImage(5, 4, 8));
  const RGBQUAD before = PaletteEntry(destination.Get(), 1);
  // Fills the pixels with 9 so that the zeros checked below must come from the conversion.
  std::memset(KIMGetBits(destination.Get()), 9, KIMSizeImage(destination.Get()));
  ASSERT_EQ(KIMFineColorConvert(destination.Get(), source.Get(), 0, 256, 0, 0, nullptr, 0), 1);
  EXPECT_TRUE(SameColor(PaletteEntry(destination.Get(), 0), 12, 200, 77));
  EXPECT_EQ(std::memcmp(&PaletteEntry(destination.Get(), 1), &before, sizeof(before)), 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Row(destination.Get(), y)[x], 0);
  }
  // A 24-bit source without a mask gets no transparent key, unlike an indexed source.
  EXPECT_EQ(Object(destination.Get()).color_key_count, 0);
}

TEST(PaletteQuantizer, OneWantedEntryBuildsTwo) {
  const KimImageRef source(KIMCreateImage(4, 2, 24));
  Fill24(source.Get(), [](int x, int) { return x < 2 ? Rgb{0, 0, 0} : Rgb{250, 250, 250}; });
  const KimImageRef destination(KIMCreateImage(4, 2, 8));
  // One entry is asked for, yet black and the 250 grey both survive, in entries 0 and 1 in either
  // order.
  ASSERT_EQ(KIMFineColorConvert(destination.Get(), source.Get(), 0, 1, 0, 0, nullptr, 0), 1);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(PixelColour(destination.Get(), 0, y).red, 0);
    EXPECT_EQ(PixelColour(destination.Get(), 3, y).red, 250);
  }
  EXPECT_NE(Row(destination.Get(), 0)[0], Row(destination.Get(), 0)[3]);
  EXPECT_LE(Row(destination.Get(), 0)[0], 1);
  EXPECT_LE(Row(destination.Get(), 0)[3], 1);
}

TEST(PaletteQuantizer, KeepsAtMostTheWantedEntries) {
  const KimImageRef source(KIMCreateImage(8, 8, 24));
  Fill24(source.Get(), [](int x, int y) { return Rgb{x * 30, y * 30, 100}; });
  const KimImageRef destination(KIMCreateImage(8, 8, 8));
  // RGBQUAD lists blue first, so entry i is red 2, green 1, blue i.
  for (int i = 0; i < 5; ++i) PaletteEntry(destination.Get(), i) = RGBQUAD{static_cast<BYTE>(i), 1, 2, 0};
  // Five entries to keep but three wanted: the limit of three wins, the kept colours fill it, and
  // pixels may use indices 0 to 2 only.
  ASSERT_EQ(KIMFineColorConvert(destination.Get(), source.Get(), 0, 3, 0, 5, nullptr, 0), 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameColor(PaletteEntry(destination.Get(), i), 2, 1, i)) << i;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_LT(Row(destination.Get(), y)[x], 3);
  }
}

TEST(PaletteQuantizer, IndexedSourceReservesRedSlotAt255) {
  const KimImageRef source(KIMCreateImage(16, 16, 8));
  for (int y = 0; y < 16; ++y) {
    // The 256 pixels use indices 0 to 199, so all their colours fit beside the reserved entry 255
    // and must come back exactly.
    for (int x = 0; x < 16; ++x) Row(source.Get(), y)[x] = static_cast<BYTE>((16 * y + x) % 200);
  }
  const KimImageRef destination(KIMCreateImage(16, 16, 8));
  ASSERT_EQ(KIMFineColorConvert(destination.Get(), source.Get(), 0, 256, 0, 0, nullptr, 0), 1);
  EXPECT_TRUE(SameColor(PaletteEntry(destination.Get(), 255), 255, 0, 0));
  ASSERT_EQ(Object(destination.Get()).color_key_count, 1);
  // For a key of kind 1 the palette index is held in the blue field.
  EXPECT_EQ(Object(destination.Get()).color_keys[0].blue, 255);
  EXPECT_EQ(Object(destination.Get()).color_keys[0].kind, 1);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      ASSERT_NE(Row(destination.Get(), y)[x], 255);
      const RGBQUAD& wanted = PaletteEntry(source.Get(), (16 * y + x) % 200);
      EXPECT_TRUE(SameColor(PaletteEntry(destination.Get(), Row(destination.Get(), y)[x]), wanted.rgbRed,
                            wanted.rgbGreen, wanted.rgbBlue)) << x << "," << y;
    }
  }
}

// The slot stays at 255 even when only 16 entries are wanted, so a transparent index can lie well
// outside the built entries.
TEST(PaletteQuantizer, TransparentSourceIndexAndMaskGoToTheSlot) {
  const KimImageRef source(KIMCreateImage(4, 1, 8));
  Row(source.Get(), 0)[1] = 7;
  // Marks source index 7 as transparent, the index just given to pixel 1.
  tagKimTransparentKey key = {0, 0, 7, 0, 1, 0, 0};
  ASSERT_EQ(KIMSetImageTransparent(source.Get(), &key, 1), 1);
  const KimImageRef destination(KIMCreateImage(4, 1, 8));
  ASSERT_EQ(KIMFineColorConvert(destination.Get(), source.Get(), 0, 16, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(Row(destination.Get(), 0)[1], 255);
  EXPECT_EQ(Row(destination.Get(), 0)[0], 0);

  // Nine pixels push the mask into a second byte: 0x7F clears pixel 0 and sets 1 to 7, and pixel 8
  // is the top bit of the next byte.
  const KimImageRef colour(KIMCreateImage(9, 1, 24));
  Fill24(colour.Get(), [](int, int) { return Rgb{5, 6, 7}; });
  const KimImageRef mask(KIMCreateImage(9, 1, 1));
  Row(mask.Get(), 0)[0] = 0x7F;  // pixels 0 and 8 clear, most significant bit first
  const KimImageRef masked(KIMCreateImage(9, 1, 8));
  ASSERT_EQ(KIMFineColorConvert(masked.Get(), colour.Get(), mask.Get(), 16, 2, 0, nullptr, 0), 1);
  EXPECT_EQ(Row(masked.Get(), 0)[0], 255);
  EXPECT_EQ(Row(masked.Get(), 0)[8], 255);
  for (int x = 1; x < 8; ++x) EXPECT_TRUE(SameColor(PaletteEntry(masked.Get(), Row(masked.Get(), 0)[x]), 5, 6, 7));
}

TEST(PaletteQuantizer, RefusesBadInputs) {
  const KimImageRef colour(KIMCreateImage(4, 4, 24));
  const KimImageRef destination(KIMCreateImage(4, 4, 8));
  const KimImageRef small(KIMCreateImage(3, 4, 8));
  const KimImageRef four(KIMCreateImage(4, 4, 4));
  const KimImageRef grey_mask(KIMCreateImage(4, 4, 8));
  const KimImageRef clear_mask(KIMCreateImage(4, 4, 1));
  // With no mask bit set there is no pixel left to take colours from.
  std::memset(KIMGetBits(clear_mask.Get()), 0, KIMSizeImage(clear_mask.Get()));
  struct Case {
    HIMAGE destination, source, mask;
  };
  // In turn: no destination, no source, a 24-bit destination, a 4-bit source, widths 3 and 4, an
  // 8-bit mask and an empty mask.
  for (const Case& c : {Case{0, colour.Get(), 0}, Case{destination.Get(), 0, 0}, Case{colour.Get(), colour.Get(), 0},
                        Case{destination.Get(), four.Get(), 0}, Case{small.Get(), colour.Get(), 0},
                        Case{destination.Get(), colour.Get(), grey_mask.Get()},
                        Case{destination.Get(), colour.Get(), clear_mask.Get()}}) {
    EXPECT_EQ(KIMFineColorConvert(c.destination, c.source, c.mask, 16, 0, 0, nullptr, 0), 0);
  }
}

// Global because the callback is a plain function pointer and can't carry state; the test clears
// it before the run.
std::vector<int> g_steps;
void RecordStep(int step, int total) {
  EXPECT_EQ(total, 20);
  g_steps.push_back(step);
}

TEST(PaletteQuantizer, ReportsStepsOfTwentyAndCanSkipMapping) {
  const KimImageRef source(KIMCreateImage(10, 10, 24));
  Fill24(source.Get(), [](int x, int y) { return Rgb{x * 25, y * 25, 0}; });
  const KimImageRef destination(KIMCreateImage(10, 10, 8));
  std::memset(KIMGetBits(destination.Get()), 77, KIMSizeImage(destination.Get()));
  g_steps.clear();
  // The final 1 skips mapping: steps still run to 20, but the pixels keep the 77 written above.
  ASSERT_EQ(KIMFineColorConvert(destination.Get(), source.Get(), 0, 8, 0, 0, RecordStep, 1), 1);
  ASSERT_FALSE(g_steps.empty());
  EXPECT_EQ(g_steps.front(), 1);
  EXPECT_EQ(g_steps.back(), 20);
  EXPECT_TRUE(std::is_sorted(g_steps.begin(), g_steps.end()));
  EXPECT_EQ(Row(destination.Get(), 5)[5], 77);
}

TEST(PaletteQuantizer, DiffusionKeepsTheMeanBetweenKeptEntries) {
  const KimImageRef source(KIMCreateImage(32, 32, 24));
  Fill24(source.Get(), [](int, int) { return Rgb{128, 128, 128}; });
  for (const int dither : {0, 2, 3}) {
    const KimImageRef destination(KIMCreateImage(32, 32, 8));
    PaletteEntry(destination.Get(), 0) = RGBQUAD{0, 0, 0, 0};
    PaletteEntry(destination.Get(), 1) = RGBQUAD{255, 255, 255, 0};
    // Both entries are kept, so black and white are the only colours available for the grey of
    // 128.
    ASSERT_EQ(KIMFineColorConvert(destination.Get(), source.Get(), 0, 2, dither, 2, nullptr, 0), 1);
    double sum = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) sum += PixelColour(destination.Get(), x, y).green;
    }
    // Without dithering, equal pixels all pick the same entry, giving a sum of 0 or 255 * 1024 =
    // 261120. With it, the mix has to average between 112 and 144.
    if (dither == 0) {
      EXPECT_TRUE(sum == 0 || sum == 255.0 * 32 * 32);
    } else {
      EXPECT_NEAR(sum / (32 * 32), 128, 16) << "dither " << dither;
    }
  }
}

// ImageMagick's own quantizer reduces the same gradient image independently; ours must stay
// within twice its error.
TEST(PaletteQuantizer, ErrorComparableToImageMagick) {
  constexpr int kSide = 64;
  auto colour = [](int x, int y) { return Rgb{x * 4, y * 4, (x + y) * 2}; };
  const auto dir = kelvo::test::MakeTempDir("quantize");
  std::string image = "P6\n64 64\n255\n";
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const Rgb c = colour(x, y);
      image += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue)};
    }
  }
  kelvo::test::WriteFileBytes(dir / "in.ppm", image);
  // Dithering is off on this side too, matching mode 0 below, so neither error includes dither
  // noise.
  const auto run = kelvo::test::RunProgram("/usr/bin/env", {"convert", (dir / "in.ppm").string(), "-dither", "None",
                                                            "-colors", "16", "-depth", "8", (dir / "out.ppm").string()});
  ASSERT_EQ(run.exit_code, 0) << "ImageMagick's convert failed: " << run.err;
  const std::string reduced = kelvo::test::ReadFileBytes(dir / "out.ppm");
  ASSERT_GE(reduced.size(), 64u * 64 * 3);
  // The pixels are the last 64 * 64 * 3 = 12288 bytes, so counting from the end avoids parsing the
  // header.
  const auto* theirs = reinterpret_cast<const BYTE*>(reduced.data() + reduced.size() - 64 * 64 * 3);

  const KimImageRef source(KIMCreateImage(kSide, kSide, 24));
  Fill24(source.Get(), colour);
  const KimImageRef destination(KIMCreateImage(kSide, kSide, 8));
  ASSERT_EQ(KIMFineColorConvert(destination.Get(), source.Get(), 0, 16, 0, 0, nullptr, 0), 1);
  double ours_error = 0, their_error = 0;
  auto square = [](double v) { return v * v; };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const Rgb c = colour(x, y);
      const Rgb o = PixelColour(destination.Get(), x, y);
      // PPM pixels are red, green, blue, the reverse of the image rows.
      const BYTE* t = theirs + 3 * (y * kSide + x);
      ours_error += square(o.red - c.red) + square(o.green - c.green) + square(o.blue - c.blue);
      their_error += square(t[0] - c.red) + square(t[1] - c.green) + square(t[2] - c.blue);
    }
  }
  // Square roots are compared, so twice the error allows four times the sum of squares.
  EXPECT_LT(std::sqrt(ours_error), 2 * std::sqrt(their_error));
}

}  // namespace
