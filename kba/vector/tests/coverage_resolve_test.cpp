// SPDX-License-Identifier: GPL-3.0-or-later
// Coverage resolve: counts of 4 x 4 sample blocks as tables of target pixels (solid colour and
// colour image, toward brighter and darker channels, truncation toward zero), every read sample
// cleared, clip masks, 1-bit targets, rectangles in either corner order, and inputs that do not
// fit, which draw nothing.
#include "kba/vector/render/coverage_resolve.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "kba/kim_image_ref.h"

namespace {

// Sample (x, y) counted from the top left of a 1-bit bottom-up image.
void SetBit(HIMAGE image, int x, int y) {
  BYTE* row = KIMGetBits(image) + (KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  row[x >> 3] |= 0x80 >> (x & 7);
}

bool GetBit(HIMAGE image, int x, int y) {
  const BYTE* row = KIMGetBits(image) + (KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  return row[x >> 3] & (0x80 >> (x & 7));
}

// Sets the first `count` samples, row by row, of the block of target pixel (x, y) of the band.
void SetSamples(HIMAGE coverage, int x, int y, int count) {
  for (int s = 0; s < count; ++s) SetBit(coverage, 4 * x + s % 4, 4 * y + s / 4);
}

BYTE* Pixel(HIMAGE image, int x, int y) {
  return KIMGetBits(image) + (KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + 3 * x;
}

void Fill(HIMAGE image, std::array<BYTE, 3> bgr) {
  for (int y = 0; y < KIMHeight(image); ++y)
    for (int x = 0; x < KIMWidth(image); ++x) std::memcpy(Pixel(image, x, y), bgr.data(), 3);
}

std::array<BYTE, 3> Bgr(HIMAGE image, int x, int y) {
  const BYTE* p = Pixel(image, x, y);
  return {p[0], p[1], p[2]};
}

bool AllZero(HIMAGE image) {
  const BYTE* bits = KIMGetBits(image);
  const size_t size = static_cast<size_t>(KIMGetScanBytes(image)) * KIMHeight(image);
  for (size_t i = 0; i < size; ++i)
    if (bits[i]) return false;
  return true;
}

std::vector<BYTE> Bytes(HIMAGE image) {
  const BYTE* bits = KIMGetBits(image);
  return {bits, bits + static_cast<size_t>(KIMGetScanBytes(image)) * KIMHeight(image)};
}

constexpr COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }

// One row of target pixels, each with its own count, over a target of one colour.
struct CountCase {
  int count;
  std::array<BYTE, 3> target;  // blue, green, red before
  std::array<BYTE, 3> want;    // after
};

TEST(CoverageResolve, BlendsEachPixelByItsCountOfSixteen) {
  // Colour red 255, green 0, blue 40 (COLORREF 0x2800FF).
  const COLORREF color = Rgb(255, 0, 40);
  const CountCase cases[] = {
      {16, {1, 2, 3}, {40, 0, 255}},        // all samples: exactly the colour
      {0, {1, 2, 3}, {1, 2, 3}},            // none: left as it was
      {8, {0, 0, 0}, {20, 0, 127}},         // half over black
      {1, {200, 100, 0}, {190, 94, 15}},    // one sample, darker and brighter channels
      {15, {200, 100, 0}, {50, 7, 239}},    // (40-200)*15/16 = -150, (0-100)*15/16 = -93
      {1, {50, 10, 250}, {50, 10, 250}},    // (40-50)/16 and (0-10)/16 truncate to 0 toward zero
      {3, {50, 10, 250}, {49, 9, 250}},     // -30/16 = -1, -30/16 = -1, 15/16 = 0
      {12, {255, 255, 255}, {94, 64, 255}}, // (40-255)*12/16 = -161, -255*12/16 = -191
  };
  const int n = static_cast<int>(std::size(cases));
  KimImageRef coverage(KIMCreateImage(4 * n, 4, 1));
  KimImageRef target(KIMCreateImage(n, 1, 24));
  for (int i = 0; i < n; ++i) {
    SetSamples(coverage.Get(), i, 0, cases[i].count);
    std::memcpy(Pixel(target.Get(), i, 0), cases[i].target.data(), 3);
  }
  ResolveCoverageColor(4, color, coverage.Get(), target.Get(), 0, RECT{0, 0, n - 1, 0}, 0, 0);
  for (int i = 0; i < n; ++i) EXPECT_EQ(Bgr(target.Get(), i, 0), cases[i].want) << "case " << i;
  EXPECT_TRUE(AllZero(coverage.Get()));
}

// Each pixel's 16 samples are counted wherever they lie in its block (both nibbles of a byte,
// all four rows), over a rectangle wider than one counting pass, placed off the origin and given
// bottom-right corner first; pixels outside it are left alone.
TEST(CoverageResolve, CountsSamplesOfTheirOwnBlockOnly) {
  const int width = 1100, height = 3, left = 5, top = 2;
  KimImageRef coverage(KIMCreateImage(4 * width + 9, 4 * height, 1));
  KimImageRef target(KIMCreateImage(left + width + 2, top + height + 2, 24));
  Fill(target.Get(), {0, 0, 0});
  // Pixel (x, y) of the rectangle gets (x + y) % 17 samples, spread over its block.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int count = (x + y) % 17;
      for (int s = 0; s < count; ++s) {
        const int sample = (s * 7) % 16;  // every position of the block, not in order
        SetBit(coverage.Get(), 4 * x + sample % 4, 4 * y + sample / 4);
      }
    }
  ResolveCoverageColor(4, Rgb(255, 255, 255), coverage.Get(), target.Get(), 0,
                       RECT{left + width - 1, top + height - 1, left, top}, 0, 0);
  for (int y = 0; y < KIMHeight(target.Get()); ++y)
    for (int x = 0; x < KIMWidth(target.Get()); ++x) {
      const bool inside = x >= left && x < left + width && y >= top && y < top + height;
      const BYTE want = inside ? static_cast<BYTE>(255 * ((x - left + y - top) % 17) / 16) : 0;
      ASSERT_EQ(Bgr(target.Get(), x, y), (std::array<BYTE, 3>{want, want, want})) << x << "," << y;
    }
  EXPECT_TRUE(AllZero(coverage.Get()));
}

TEST(CoverageResolve, AClipMaskOfTheTargetsWidthKeepsMaskedPixels) {
  const int width = 12;
  struct MaskCase {
    int mask_width;
    bool applies;
  };
  for (const MaskCase& mc : {MaskCase{width, true}, MaskCase{width + 1, false}}) {
    KimImageRef coverage(KIMCreateImage(4 * width, 4, 1));
    KimImageRef target(KIMCreateImage(width, 1, 24));
    KimImageRef mask(KIMCreateImage(mc.mask_width, 1, 1));
    Fill(target.Get(), {9, 9, 9});
    for (int x = 0; x < width; ++x) {
      SetSamples(coverage.Get(), x, 0, 16);
      if (x % 3 == 0) SetBit(mask.Get(), x, 0);
    }
    ResolveCoverageColor(4, Rgb(0, 200, 0), coverage.Get(), target.Get(), mask.Get(), RECT{0, 0, width - 1, 0}, 0,
                         0);
    for (int x = 0; x < width; ++x) {
      const bool drawn = !mc.applies || x % 3 == 0;
      EXPECT_EQ(Bgr(target.Get(), x, 0), drawn ? (std::array<BYTE, 3>{0, 200, 0}) : (std::array<BYTE, 3>{9, 9, 9}))
          << "mask width " << mc.mask_width << ", pixel " << x;
    }
    EXPECT_TRUE(AllZero(coverage.Get()));
  }
}

// A 1-bit target: any sample sets the pixel in a colour that is not black and clears it in black.
TEST(CoverageResolve, OneBitTargetsTakeBlackOrNotBlack) {
  const int width = 10;
  for (const COLORREF color : {Rgb(0, 0, 1), Rgb(0, 0, 0)}) {
    const bool white = color != 0;
    KimImageRef coverage(KIMCreateImage(4 * width, 4, 1));
    KimImageRef target(KIMCreateImage(width, 1, 1));
    for (int x = 0; x < width; ++x) {
      if (!white) SetBit(target.Get(), x, 0);
      SetSamples(coverage.Get(), x, 0, x % 3);  // 0, 1, 2, 0, ...
    }
    ResolveCoverageColor(4, color, coverage.Get(), target.Get(), 0, RECT{0, 0, width - 1, 0}, 0, 0);
    for (int x = 0; x < width; ++x) {
      const bool touched = x % 3 != 0;
      EXPECT_EQ(GetBit(target.Get(), x, 0), touched == white) << "colour " << color << ", pixel " << x;
    }
    EXPECT_TRUE(AllZero(coverage.Get()));
  }
}

// The colour image's top row and first column lie under the rectangle's top left corner.
TEST(CoverageResolve, BlendsAColourImageFromTheRectanglesCorner) {
  const int width = 4, height = 2;
  KimImageRef coverage(KIMCreateImage(4 * width, 4 * height, 1));
  KimImageRef target(KIMCreateImage(width + 3, height + 1, 24));
  KimImageRef colors(KIMCreateImage(width, height, 24));
  Fill(target.Get(), {100, 100, 100});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const BYTE v = static_cast<BYTE>(30 * (x + 1) + 100 * y);
      std::memcpy(Pixel(colors.Get(), x, y), std::array<BYTE, 3>{v, static_cast<BYTE>(255 - v), 0}.data(), 3);
      SetSamples(coverage.Get(), x, y, x == 1 ? 4 : 16);
    }
  ResolveCoverageImage(4, colors.Get(), coverage.Get(), target.Get(), 0, RECT{2, 1, 2 + width - 1, 1 + height - 1},
                       0, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = 30 * (x + 1) + 100 * y;
      const int c = x == 1 ? 4 : 16;
      const std::array<BYTE, 3> want = {static_cast<BYTE>(100 + (v - 100) * c / 16),
                                        static_cast<BYTE>(100 + (155 - v) * c / 16),
                                        static_cast<BYTE>(100 - 100 * c / 16)};
      EXPECT_EQ(Bgr(target.Get(), x + 2, y + 1), want) << x << "," << y;
    }
  EXPECT_EQ(Bgr(target.Get(), 0, 0), (std::array<BYTE, 3>{100, 100, 100}));
  EXPECT_TRUE(AllZero(coverage.Get()));
}

// What cannot be resolved leaves target and coverage as they were: a colour image on a 1-bit
// target, a rectangle beyond the target, a band taller than the coverage, coverage rows too
// narrow for the rectangle, and a colour image smaller than the rectangle.
TEST(CoverageResolve, InputsThatDoNotFitDrawNothing) {
  struct FitCase {
    const char* name;
    int target_bpp;
    int coverage_width, coverage_height;
    RECT rect;
    int colors_width;  // 0 for the solid colour
  };
  const FitCase cases[] = {
      {"colour image on a 1-bit target", 1, 32, 8, {0, 0, 7, 1}, 8},
      {"rectangle right of the target", 24, 64, 8, {0, 0, 8, 1}, 0},
      {"rectangle above the target", 24, 32, 8, {0, -1, 7, 0}, 0},
      {"band taller than the coverage", 24, 32, 7, {0, 0, 7, 1}, 0},
      {"coverage rows too narrow", 24, 24, 8, {0, 0, 7, 1}, 0},
      {"colour image narrower than the rectangle", 24, 32, 8, {0, 0, 7, 1}, 7},
  };
  for (const FitCase& fc : cases) {
    KimImageRef coverage(KIMCreateImage(fc.coverage_width, fc.coverage_height, 1));
    KimImageRef target(KIMCreateImage(8, 2, fc.target_bpp));
    for (int y = 0; y < fc.coverage_height; ++y)
      for (int x = 0; x < fc.coverage_width; ++x) SetBit(coverage.Get(), x, y);
    const std::vector<BYTE> coverage_before = Bytes(coverage.Get());
    const std::vector<BYTE> target_before = Bytes(target.Get());
    if (fc.colors_width) {
      KimImageRef colors(KIMCreateImage(fc.colors_width, 2, 24));
      Fill(colors.Get(), {255, 255, 255});
      ResolveCoverageImage(4, colors.Get(), coverage.Get(), target.Get(), 0, fc.rect, 0, 0);
    } else {
      ResolveCoverageColor(4, Rgb(255, 255, 255), coverage.Get(), target.Get(), 0, fc.rect, 0, 0);
    }
    EXPECT_EQ(Bytes(coverage.Get()), coverage_before) << fc.name;
    EXPECT_EQ(Bytes(target.Get()), target_before) << fc.name;
  }
}

TEST(CoverageResolve, GlyphCoverageBlendsBySixtyFourthsAndIsCleared) {
  // Coverage and the blue, green, red a pixel (10, 250, 100) takes in the colour (r 0, g 50, b 200).
  struct GlyphCase {
    BYTE coverage;
    std::array<BYTE, 3> want;
  };
  const GlyphCase cases[] = {
      {64, {200, 50, 0}},   {0, {10, 250, 100}}, {32, {105, 150, 50}},
      {1, {12, 247, 99}},   // 190/64 = 2, -200/64 = -3, -100/64 = -1
      {200, {200, 50, 0}},  // beyond 64 counts as full
  };
  const int n = static_cast<int>(std::size(cases));
  std::vector<BYTE> coverage, row;
  for (const GlyphCase& gc : cases) {
    coverage.push_back(gc.coverage);
    row.insert(row.end(), {10, 250, 100});
  }
  BlendGlyphCoverage(Rgb(0, 50, 200), coverage.data(), row.data(), n);
  for (int i = 0; i < n; ++i)
    EXPECT_EQ((std::array<BYTE, 3>{row[3 * i], row[3 * i + 1], row[3 * i + 2]}), cases[i].want) << "case " << i;
  EXPECT_EQ(coverage, std::vector<BYTE>(n, 0));
}

}  // namespace
