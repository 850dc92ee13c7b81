// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kba/imageops/transparency.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim/planar_header.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_planar.h"

namespace {

using kim_test::FillPattern;
using kim_test::PaletteEntry;
using kim_test::PixelBytes;

// Checks the planar view that KimCreateImageHeader gives of an image, then the channel table and
// the tests on quadrilateral corners. The view points into the image's pixels or, at 4 bits, at an
// unpacked copy, and carries its own copy of any palette. KimDeleteImageHeader writes the copies
// back to the image, so HeaderView calls it on scope exit, while tests that inspect the written
// result call it by hand.
struct HeaderDelete {
  void operator()(tagKimImageHeader* header) const { KimDeleteImageHeader(header); }
};
using HeaderView = std::unique_ptr<tagKimImageHeader, HeaderDelete>;

HIMAGE NewImage(int width, int height, int bits) {
  const HIMAGE image = bits == 16 || bits == 48 ? KimCreateImageEx(width, height, bits, 1, 1)
                                                : KIMCreateImage(width, height, bits);
  FillPattern(image);
  return image;
}

// Depths 24 and 48 give one plane per channel within the same interleaved pixels; the others give
// a single plane. The 4-bit image is shown at 8 bits per sample.
TEST(PlanarHeader, DescribesEachDepthAsItsPlanes) {
  struct Case {
    int bits;
    int channels;
    uint32_t bits_per_channel;
    uint32_t step;
    std::vector<uint32_t> codes;
    int palette;
    uint32_t flags;
  } const cases[] = {
      {48, 3, 16, 6, {3, 2, 1}, 0, kKimHeaderImagePixels},
      {24, 3, 8, 3, {3, 2, 1}, 0, kKimHeaderImagePixels},
      {16, 1, 16, 2, {4}, 0, kKimHeaderImagePixels},
      {8, 1, 8, 1, {6}, 256, kKimHeaderImagePixels | kKimHeaderPaletteCopy},
      {4, 1, 8, 1, {6}, 16, kKimHeaderUnpackedPixels | kKimHeaderPaletteCopy},
      {1, 1, 1, 1, {6}, 2, kKimHeaderImagePixels | kKimHeaderPaletteCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    KimImageRef image(NewImage(5, 3, c.bits));
    // Declared after the image, so it is destroyed first and its deletion still finds a live image
    // to write to.
    HeaderView header(KimCreateImageHeader(image.Get()));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->flags, kKimHeaderMarker | c.flags);
    EXPECT_EQ(header->width, 5);
    EXPECT_EQ(header->height, 3);
    EXPECT_EQ(header->channels, c.channels);
    EXPECT_EQ(header->bits_per_channel, c.bits_per_channel);
    EXPECT_EQ(header->palette_entries, c.palette);
    EXPECT_EQ(header->indexed, c.palette ? 1 : 0);
    EXPECT_EQ(header->palette != nullptr, c.palette != 0);
    EXPECT_EQ(header->transparent_index, -1);
    EXPECT_EQ(header->reserved_all_ones, 0xFFFFFFFFu);
    EXPECT_EQ(header->reserved_zero, 0u);
    EXPECT_EQ(header->mask, nullptr);
    EXPECT_EQ(header->image, image.Get());
    // The palette copy takes three bytes per entry: 768 at 8 bits, 48 at 4, 6 at 1. The unpacked
    // 4-bit samples aren't counted.
    EXPECT_EQ(header->size, sizeof(tagKimImageHeader) + c.channels * sizeof(tagKimPlaneDescriptor) + 3 * c.palette);
    const int stride_bits = c.bits == 4 ? 8 : c.bits;
    for (int i = 0; i < c.channels; ++i) {
      EXPECT_EQ(header->planes[i].channel, c.codes[i]);
      EXPECT_EQ(header->planes[i].step, c.step);
      // Rows round up to whole 32-bit words: five 24-bit pixels are 120 bits, (120 + 31) / 32 = 4
      // words, 16 bytes.
      EXPECT_EQ(header->planes[i].stride, static_cast<uint32_t>((stride_bits * 5 + 31) / 32 * 4));
      // Unpacked samples live outside the image, so there is no image address to compare with.
      if (c.bits != 4) {
        // Planes start one sample apart: offsets 0, 2, 4 at 48 bits and 0, 1, 2 at 24.
        EXPECT_EQ(header->planes[i].first, KIMGetBits(image.Get()) + i * c.step / c.channels);
      }
    }
    EXPECT_EQ(header->pixels, c.bits == 4 ? nullptr : KIMGetBits(image.Get()));
  }
}

// A 32-bit image has no planar view, though KimGetChannelLayout does answer for depth 32.
TEST(PlanarHeader, RefusesImagesWithoutLayout) {
  KimImageRef image(KIMCreateImage(2, 2, 32));
  EXPECT_EQ(KimCreateImageHeader(image.Get()), nullptr);
  EXPECT_EQ(KimCreateImageHeader(0), nullptr);
  KimDeleteImageHeader(nullptr);
}

TEST(PlanarHeader, UnpacksFourBitRowsAndPacksThemBack) {
  KimImageRef image(KIMCreateImage(3, 2, 4));
  BYTE* bits = KIMGetBits(image.Get());
  const int stride = KIMGetScanBytes(image.Get());
  // The high nibble is the left pixel: 0x12, 0x30 holds 1, 2, 3 and an unused nibble.
  bits[0] = 0x12;
  bits[1] = 0x30;
  bits[stride] = 0xAB;
  bits[stride + 1] = 0xC0;
  const std::vector<BYTE> before = PixelBytes(image.Get());
  tagKimImageHeader* header = KimCreateImageHeader(image.Get());
  ASSERT_NE(header, nullptr);
  const BYTE* samples = header->planes[0].first;
  const uint32_t row = header->planes[0].stride;
  EXPECT_EQ(std::vector<BYTE>(samples, samples + 3), (std::vector<BYTE>{1, 2, 3}));
  EXPECT_EQ(std::vector<BYTE>(samples + row, samples + row + 3), (std::vector<BYTE>{10, 11, 12}));
  KimDeleteImageHeader(header);
  EXPECT_EQ(PixelBytes(image.Get()), before);

  header = KimCreateImageHeader(image.Get());
  // The third sample returns to the high nibble of byte 1, giving 0x70.
  header->planes[0].first[2] = 7;
  KimDeleteImageHeader(header);
  EXPECT_EQ(KIMGetBits(image.Get())[1], 0x70);
}

TEST(PlanarHeader, PaletteChangesReachTheImageOnDeletion) {
  KimImageRef image(NewImage(4, 4, 8));
  PaletteEntry(image.Get(), 5) = RGBQUAD{30, 20, 10, 0};
  tagKimImageHeader* header = KimCreateImageHeader(image.Get());
  ASSERT_NE(header, nullptr);
  // The copy is red, green, blue, the reverse of RGBQUAD, so entry 5 starts at 5 * 3 = 15.
  EXPECT_EQ(header->palette[15], 10);
  EXPECT_EQ(header->palette[16], 20);
  EXPECT_EQ(header->palette[17], 30);
  header->palette[15] = 200;
  header->palette[16] = 100;
  header->palette[17] = 50;
  EXPECT_TRUE(kim_test::SameColor(PaletteEntry(image.Get(), 5), 10, 20, 30)) << "not before deletion";
  KimDeleteImageHeader(header);
  EXPECT_TRUE(kim_test::SameColor(PaletteEntry(image.Get(), 5), 200, 100, 50));
  EXPECT_TRUE(kim_test::SameColor(kim_test::SectionColors(image.Get(), 256)[5], 200, 100, 50));
}

// A 4-bit view has both samples and a palette to write back; with the image deleted first, both
// writes must be skipped.
TEST(PlanarHeader, DeletingAfterTheImageIsGoneOnlyFreesTheView) {
  HIMAGE image = NewImage(3, 3, 4);
  tagKimImageHeader* header = KimCreateImageHeader(image);
  ASSERT_NE(header, nullptr);
  KIMDeleteImage(image);
  KimDeleteImageHeader(header);
}

TEST(PlanarHeader, LinksTheMaskAndTheFirstKeyIndex) {
  KimImageRef image(NewImage(4, 4, 8));
  tagKimTransparentKey key{};
  key.kind = 1;
  key.blue = 9;
  ASSERT_EQ(KIMSetImageTransparent(image.Get(), &key, 1), 1);
  const HIMAGE mask = KIMCreateImage(4, 4, 1);
  // The mask is handed to the image, and the test does not delete it afterwards.
  ASSERT_EQ(KIMSetImageTransparentEx(image.Get(), mask), 1);
  HeaderView header(KimCreateImageHeader(image.Get()));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->transparent_index, 9);
  EXPECT_EQ(header->flags & kKimHeaderOwnsMask, kKimHeaderOwnsMask);
  ASSERT_NE(header->mask, nullptr);
  EXPECT_EQ(header->mask->image, mask);
  EXPECT_EQ(header->mask->planes[0].channel, kKimChannelMask);
}

// Depth 2 shares the 3 x 8 answer of 24 and 32. Depth 4 is refused, and the outputs keep their -1.
TEST(ChannelLayout, AnswersChannelsAndBitsPerDepth) {
  struct Case {
    int depth;
    int channels;
    int bits;
  } const cases[] = {{1, 1, 1}, {8, 1, 8}, {16, 1, 16}, {48, 3, 16}, {24, 3, 8}, {32, 3, 8}, {2, 3, 8}};
  for (const Case& c : cases) {
    int channels = 0;
    int bits = 0;
    EXPECT_EQ(KimGetChannelLayout(c.depth, &channels, &bits), 1);
    EXPECT_EQ(channels, c.channels) << c.depth;
    EXPECT_EQ(bits, c.bits) << c.depth;
  }
  int channels = -1;
  int bits = -1;
  EXPECT_EQ(KimGetChannelLayout(4, &channels, &bits), 0);
  EXPECT_EQ(channels, -1);
  EXPECT_EQ(bits, -1);
}

// Convexity and collinearity are separate answers: a shape with three corners in line still counts
// as convex, so a caller that needs four real corners must ask both.
TEST(QuadCorners, TestConvexityAndCollinearCorners) {
  struct Case {
    const char* name;
    KimDoublePoint corners[4];
    int convex;
    int no_collinear;
  } const cases[] = {
      {"clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, 1},
      {"anticlockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 1, 1},
      {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0, 1},
      {"fractions truncated", {{0.9, 0.9}, {10.5, 0}, {10, 10.7}, {0, 10}}, 1, 1},
      {"first three on a vertical line", {{5, 0}, {5, 4}, {5, 9}, {0, 10}}, 1, 0},
      {"first three on a slope", {{0, 0}, {1, 1}, {3, 3}, {0, 10}}, 1, 0},
      {"last three on a vertical line", {{0, 0}, {10, 0}, {10, 5}, {10, 10}}, 1, 0},
  };
  // Cutting the fractional case to whole numbers turns (0.9, 0.9), (10.5, 0), (10, 10.7), (0, 10)
  // into the clockwise square. In the bow tie the turns change direction, so it is not convex.
  for (const Case& c : cases) {
    EXPECT_EQ(KimIsQuadConvex(c.corners), c.convex) << c.name;
    EXPECT_EQ(KimQuadHasNoCollinearCorners(c.corners), c.no_collinear) << c.name;
  }
}

}  // namespace
