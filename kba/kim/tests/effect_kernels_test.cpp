// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_effects.h"

namespace {

// Runs the colour adjustments, the 5x5 kernel and the mosaic on small inputs and compares them
// with fixed tables or with a plain calculation done in the test. The image functions work in
// place, so a test keeps the original bytes or a second image to compare with. CountTick is handed
// over as the progress callback and adds to the shared g_ticks, which has to be set to 0 before a
// counted call. Images are bare handles that each test deletes itself.
struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& color, std::ostream* out) {
  *out << "(" << color.red << ", " << color.green << ", " << color.blue << ")";
}

// Pixels addressed in memory order (row 0 is the bottom scan line).
BYTE* PixelAt(HIMAGE image, int x, int memory_row) {
  // Rows are stepped by the scan size the library reports, not by 3 * width, so padding at the end
  // of a row does not shift the next one.
  return KIMGetBits(image) + memory_row * KIMGetScanBytes(image) + 3 * x;
}

Rgb ColorAt(HIMAGE image, int x, int memory_row) {
  const BYTE* pixel = PixelAt(image, x, memory_row);
  // The bytes of a pixel lie in the order blue, green, red, so they are read backwards here.
  return Rgb{pixel[2], pixel[1], pixel[0]};
}

// A 24-bit image whose pixels differ from one another.
HIMAGE PatternImage(int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = PixelAt(image, x, y);
      // Pixel (1, 0) gets the bytes 37, 90, 143 and pixel (0, 1) gets 91, 144, 197, so a mixed-up
      // column, row or channel changes the result.
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<BYTE>((x * 37 + y * 91 + c * 53) % 256);
    }
  }
  return image;
}

// The adjustment changes three separate bytes through pointers, so the colour is unpacked and
// packed again. Contrast comes before brightness in the arguments, and the channels must lie in 0
// to 255 to survive the cast.
Rgb AdjustBrightnessContrast(Rgb color, int contrast, int brightness) {
  BYTE r = static_cast<BYTE>(color.red), g = static_cast<BYTE>(color.green), b = static_cast<BYTE>(color.blue);
  KimAdjustBrightnessContrast(&r, &g, &b, contrast, brightness);
  return Rgb{r, g, b};
}

Rgb AdjustHueSaturation(Rgb color, int hue, int saturation, int brightness) {
  BYTE r = static_cast<BYTE>(color.red), g = static_cast<BYTE>(color.green), b = static_cast<BYTE>(color.blue);
  KimAdjustHueSaturation(&r, &g, &b, hue, saturation, brightness);
  return Rgb{r, g, b};
}

// The callback takes no arguments, so the count has to live outside the test that reads it.
int g_ticks = 0;
void CountTick() { ++g_ticks; }

KimEffectKernel CentreKernel() {
  KimEffectKernel kernel{};
  // Weights are stored row by row, so index 12 is row 2, column 2, the centre. The braces above
  // leave the other weights, the offsets and the grey flag at zero.
  kernel.weights[12] = 1;
  kernel.divisor = 1;
  return kernel;
}

// The convolution written out plainly: every weight, rows and columns clamped to the image.
Rgb ReferenceConvolution(HIMAGE source, const KimEffectKernel& kernel, int x, int y) {
  const int width = KIMWidth(source);
  const int height = KIMHeight(source);
  int sums[3] = {0, 0, 0};
  for (int j = 0; j < 5; ++j) {
    for (int k = 0; k < 5; ++k) {
      // At x = 0 the columns -2 and -1 become 0, so an edge pixel is counted several times. In a 1
      // x 1 image all 25 weights fall on the same pixel.
      const BYTE* pixel = PixelAt(source, std::clamp(x + k - 2, 0, width - 1), std::clamp(y + j - 2, 0, height - 1));
      for (int c = 0; c < 3; ++c) sums[c] += kernel.weights[j * 5 + k] * pixel[c];
    }
  }
  // Grey averages the three sums before the division and the offsets, so different offsets still
  // tint the result.
  if (kernel.grey) std::fill(sums, sums + 3, (sums[0] + sums[1] + sums[2]) / 3);
  // The division truncates toward zero before the offset is added, and the clamp comes last: a sum
  // of -4 with divisor 3 and offset 40 gives -1 + 40 = 39.
  const auto channel = [&](int sum, int offset) { return std::clamp(sum / kernel.divisor + offset, 0, 255); };
  return Rgb{channel(sums[2], kernel.red_offset), channel(sums[1], kernel.green_offset),
             channel(sums[0], kernel.blue_offset)};
}

// The cases fit 128 + (v - 128) * (128 + contrast) / 128 + brightness, clipped to 0 to 255. For v
// = 100 and contrast 128 that is 128 - 56 = 72.
TEST(BrightnessContrastTest, FollowsTheLinearRuleWithClipping) {
  struct Case {
    Rgb in;
    int contrast, brightness;
    Rgb out;
  } cases[] = {
      {{0, 128, 255}, 0, 0, {0, 128, 255}},
      {{0, 77, 255}, -128, 0, {128, 128, 128}},
      {{0, 77, 255}, -128, -28, {100, 100, 100}},
      {{100, 128, 160}, 128, 0, {72, 128, 192}},    // contrast doubles the distance from 128
      {{27, 128, 255}, 0, 10, {37, 138, 255}},      // clipped at the top
      {{20, 128, 200}, 0, -30, {0, 98, 170}},       // clipped at the bottom
      {{127, 129, 128}, -64, 0, {128, 128, 128}},   // (-1 x 64) / 128 truncates toward zero
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustBrightnessContrast(c.in, c.contrast, c.brightness), c.out);
}

// A turn of 120 degrees gives each channel the value of the next one, and 240 equals -120.
// Saturation scales the distance from the mean, here (10 + 200 + 30) / 3 = 80: doubled, 30 becomes
// 80 - 100 = -20 and clips to 0.
TEST(HueSaturationTest, RotatesHueAndScalesSaturation) {
  struct Case {
    Rgb in;
    int hue, saturation, brightness;
    Rgb out;
  } cases[] = {
      {{10, 200, 30}, 0, 0, 0, {10, 200, 30}},
      {{10, 200, 30}, 120, 0, 0, {200, 30, 10}},
      {{10, 200, 30}, -120, 0, 0, {30, 10, 200}},
      {{10, 200, 30}, 240, 0, 0, {30, 10, 200}},
      {{10, 200, 30}, 360, 0, 0, {10, 200, 30}},
      {{10, 200, 30}, -360, 0, 0, {10, 200, 30}},
      {{10, 200, 30}, 0, -127, 0, {80, 80, 80}},
      {{10, 200, 30}, 0, 0, 20, {30, 220, 50}},
      {{10, 200, 30}, 0, 64, 0, {0, 255, 0}},       // doubled deviations clip
      {{100, 110, 120}, 0, -64, 0, {105, 110, 115}},  // deviations -4.92 and 4.92 round to -5 and 5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdjustHueSaturation(c.in, c.hue, c.saturation, c.brightness), c.out) << "hue " << c.hue;
  }
}

TEST(HueSaturationTest, HalfStepMixesNeighbouringChannels) {
  // At 60 degrees each channel takes half of itself and half of the next one.
  EXPECT_EQ(AdjustHueSaturation({10, 200, 30}, 60, 0, 0), (Rgb{105, 115, 20}));
}

// The centre weight with divisor 1 must reproduce each byte. The call also shows that the callback
// may be null.
TEST(KernelTest, CentreWeightLeavesTheImageUnchanged) {
  const HIMAGE image = PatternImage(7, 5);
  const std::vector<BYTE> before = kim_test::PixelBytes(image);
  const KimEffectKernel kernel = CentreKernel();
  KimApplyKernel5x5(image, &kernel, nullptr);
  EXPECT_EQ(kim_test::PixelBytes(image), before);
  KIMDeleteImage(image);
}

TEST(KernelTest, MatchesAPlainConvolutionAtEveryPixel) {
  KimEffectKernel blur{};
  std::fill(std::begin(blur.weights), std::end(blur.weights), 1);
  blur.divisor = 25;
  KimEffectKernel edges{};
  // The weights have no symmetry, so a kernel applied mirrored or with rows and columns swapped
  // would not match. Negative weights exercise the truncation and the lower clamp.
  const int16_t weights[25] = {0, 0, -1, 0, 0, 0, -2, 0, 1, 0, 3, 0, 5, 0, -4, 0, 2, 0, 0, 0, 0, 0, 0, 0, 7};
  std::copy(weights, weights + 25, edges.weights);
  edges.divisor = 3;
  // Three different offsets reveal channels that were exchanged.
  edges.red_offset = 40;
  edges.green_offset = 7;
  edges.blue_offset = 200;
  KimEffectKernel grey = edges;
  grey.grey = 1;
  for (const KimEffectKernel& kernel : {blur, edges, grey}) {
    // The 9 x 6 image has inner pixels whose whole neighbourhood exists, while in the two smaller
    // ones the kernel reaches past an edge at every pixel.
    for (const auto& [width, height] : {std::pair{9, 6}, std::pair{1, 1}, std::pair{3, 2}}) {
      const HIMAGE source = PatternImage(width, height);
      // The reference must read pixels that are not yet filtered, so the kernel runs on a second
      // image and the source stays as it was.
      const HIMAGE image = KIMCreateImageFrom(source, 0);
      g_ticks = 0;
      KimApplyKernel5x5(image, &kernel, CountTick);
      EXPECT_EQ(g_ticks, height);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          ASSERT_EQ(ColorAt(image, x, y), ReferenceConvolution(source, kernel, x, y))
              << width << "x" << height << " at " << x << ", " << y << " divisor " << int{kernel.divisor};
        }
      }
      KIMDeleteImage(image);
      KIMDeleteImage(source);
    }
  }
}

TEST(KernelTest, KernelRowZeroReadsTheRowBelowInMemory) {
  KimEffectKernel kernel{};
  kernel.weights[2] = 1;  // row 0, centre column: memory row y - 2
  kernel.divisor = 1;
  const HIMAGE source = PatternImage(3, 6);
  const HIMAGE image = KIMCreateImageFrom(source, 0);
  KimApplyKernel5x5(image, &kernel, nullptr);
  // Memory row 5 takes its value from row 3. Row 0 would need row -2, which clamps back to row 0.
  EXPECT_EQ(ColorAt(image, 1, 5), ColorAt(source, 1, 3));
  EXPECT_EQ(ColorAt(image, 1, 0), ColorAt(source, 1, 0));
  KIMDeleteImage(image);
  KIMDeleteImage(source);
}

TEST(KernelTest, LeavesOtherDepthsAndMissingKernelsAlone) {
  const HIMAGE image = KIMCreateImage(4, 4, 8);
  kim_test::FillPattern(image);
  const std::vector<BYTE> before = kim_test::PixelBytes(image);
  KimEffectKernel kernel = CentreKernel();
  // A plain centre kernel would leave the pixels alone even if it ran; the red offset makes an
  // unwanted run on the 8-bit image visible.
  kernel.red_offset = 50;
  g_ticks = 0;
  KimApplyKernel5x5(image, &kernel, CountTick);
  KimApplyKernel5x5(0, &kernel, CountTick);
  KimEffectKernel no_divisor = CentreKernel();
  no_divisor.divisor = 0;
  const HIMAGE colour = PatternImage(4, 4);
  const std::vector<BYTE> colour_before = kim_test::PixelBytes(colour);
  KimApplyKernel5x5(colour, &no_divisor, CountTick);
  KimApplyKernel5x5(colour, nullptr, CountTick);
  EXPECT_EQ(kim_test::PixelBytes(image), before);
  EXPECT_EQ(kim_test::PixelBytes(colour), colour_before);
  // None of the four calls may report progress: wrong depth, no image, zero divisor and null
  // kernel all return before the first row.
  EXPECT_EQ(g_ticks, 0);
  KIMDeleteImage(colour);
  KIMDeleteImage(image);
}

// The block of each pixel of the top-down grid, as index (block column, block row).
TEST(MosaicTest, AveragesBlocksAlignedToTheTopLeft) {
  const HIMAGE source = PatternImage(10, 10);
  const HIMAGE image = KIMCreateImageFrom(source, 0);
  g_ticks = 0;
  KimMosaic(image, 4, CountTick);
  // The mosaic reports one tick more than the image has rows.
  EXPECT_EQ(g_ticks, 1 + 10);
  // Block size 4 on 10 pixels gives blocks of 4, 4 and 2, so the last column and row of blocks are
  // cut short.
  const int edges[] = {0, 4, 8, 10};
  for (int bx = 0; bx < 3; ++bx) {
    for (int by = 0; by < 3; ++by) {
      // Rows from the top: memory row = 9 - top row.
      int sums[3] = {0, 0, 0};
      for (int top = edges[by]; top < edges[by + 1]; ++top) {
        for (int x = edges[bx]; x < edges[bx + 1]; ++x) {
          const Rgb color = ColorAt(source, x, 9 - top);
          sums[0] += color.red;
          sums[1] += color.green;
          sums[2] += color.blue;
        }
      }
      // A cut block divides by its real size: the bottom right one has 2 * 2 = 4 pixels, not 16.
      // The mean is truncated for each channel.
      const int count = (edges[bx + 1] - edges[bx]) * (edges[by + 1] - edges[by]);
      const Rgb mean{sums[0] / count, sums[1] / count, sums[2] / count};
      for (int top = edges[by]; top < edges[by + 1]; ++top) {
        for (int x = edges[bx]; x < edges[bx + 1]; ++x) ASSERT_EQ(ColorAt(image, x, 9 - top), mean) << x << ", " << top;
      }
    }
  }
  KIMDeleteImage(image);
  KIMDeleteImage(source);
}

TEST(MosaicTest, BlockTallerThanTheImageIsCutToItsHeight) {
  const HIMAGE image = PatternImage(6, 2);
  g_ticks = 0;
  KimMosaic(image, 5, CountTick);
  EXPECT_EQ(g_ticks, 1 + 2);
  // Blocks of 2 x 2 pixels: columns 0-1, 2-3, 4-5.
  EXPECT_EQ(ColorAt(image, 0, 0), ColorAt(image, 1, 1));
  EXPECT_EQ(ColorAt(image, 2, 0), ColorAt(image, 3, 1));
  // With the size left at 5, columns 0 to 4 would share one colour, so a difference between
  // columns 1 and 2 proves that the width was cut as well.
  EXPECT_NE(ColorAt(image, 1, 0), ColorAt(image, 2, 0));
  KIMDeleteImage(image);
}

TEST(MosaicTest, BlockSizeBelowTwoDoesNothing) {
  const HIMAGE image = PatternImage(5, 5);
  const std::vector<BYTE> before = kim_test::PixelBytes(image);
  g_ticks = 0;
  // Size 1 would give the same pixels even if the work were done, so the tick count is what shows
  // that the call returns at once.
  for (const int n : {1, 0, -3}) KimMosaic(image, n, CountTick);
  EXPECT_EQ(kim_test::PixelBytes(image), before);
  EXPECT_EQ(g_ticks, 0);
  KIMDeleteImage(image);
}

}  // namespace
