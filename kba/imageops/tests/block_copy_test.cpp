// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/block_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Sample;

// Copies, inverts and fills small pictures and checks the results pixel by pixel. The copy tests
// start from a destination filled with 9, so a pixel still at 9 was not written, and ExpectPlaced
// compares the whole destination with the shifted source. The inversion test keeps a second
// picture from the same seed as its reference, and the fill test reads back single bytes and
// samples. The rectangles here include their right and bottom edges.
HIMAGE Filled(int width, int height, int bits, BYTE value) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  std::memset(KIMGetBits(image), value, KIMSizeImage(image));
  return image;
}

// Destination pixel (x, y) holds source pixel (x - dx, y - dy) inside the copied box and 9
// elsewhere.
void ExpectPlaced(HIMAGE source, HIMAGE destination, int dx, int dy, RECT box, const char* name) {
  for (int y = 0; y < KIMHeight(destination); ++y) {
    for (int x = 0; x < KIMWidth(destination); ++x) {
      // Both edges count as inside, so a box with left above right, such as {1, 1, 0, 0}, holds no
      // pixel and states that nothing was written.
      const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
      for (int c = 0; c < 3; ++c) {
        // The source is sampled only inside the box, so x - dx and y - dy stay within it as long
        // as the box is right. A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(Sample(destination, x, y, c), inside ? Sample(source, x - dx, y - dy, c) : 9)
            << name << " at " << x << "," << y;
      }
    }
  }
}

TEST(IplBlt, PlacesTheWholeSource) {
  struct Case {
    int x, y, result;
    RECT box;  // the destination pixels written
  };
  // Column offsets clip at the right edge and negative row offsets at the top: at (10, -5) the 16
  // x 12 source would span columns 10 to 25 and rows -5 to 6, which leaves 10 to 15 and 0 to 6.
  // The cases with a negative x or a positive y answer 0 and write nothing, even where the
  // pictures would overlap.
  for (const Case& c : {Case{0, 0, 1, {0, 0, 15, 11}}, Case{10, -5, 1, {10, 0, 15, 6}}, Case{3, -2, 1, {3, 0, 15, 9}}, Case{3, 2, 0, {1, 1, 0, 0}},
                        Case{-1, 0, 0, {1, 1, 0, 0}}, Case{0, 5, 0, {1, 1, 0, 0}}}) {
    const KimImageRef source(RandomPicture(16, 12, 24, 1)), destination(Filled(16, 12, 24, 9));
    EXPECT_EQ(IPLBlt(source.Get(), destination.Get(), c.x, c.y), c.result) << c.x << "," << c.y;
    ExpectPlaced(source.Get(), destination.Get(), c.x, c.y, c.box, "IPLBlt");
  }
  // Equal sizes but different depths are refused, with no conversion from 8 to 24 bits.
  const KimImageRef grey(Filled(4, 4, 8, 1)), colour(Filled(4, 4, 24, 1));
  EXPECT_EQ(IPLBlt(grey.Get(), colour.Get(), 0, 0), 0);
}

TEST(IplBlt2, CopiesRectanglesClippedToTheDestination) {
  const KimImageRef source(RandomPicture(20, 15, 24, 2));
  {
    const KimImageRef destination(Filled(10, 8, 24, 9));
    // Hanging three columns over the left edge: source columns from 5 + 3 on.
    EXPECT_EQ(IPLBlt2(source.Get(), destination.Get(), RECT{5, 2, 9, 6}, RECT{-3, 1, 1, 5}), 1);
    // The offset is destination left minus source left, -3 - 5 = -8, and 1 - 2 = -1 for the rows,
    // so pixel (0, 1) shows source pixel (8, 2).
    ExpectPlaced(source.Get(), destination.Get(), -8, -1, RECT{0, 1, 1, 5}, "left overhang");
  }
  {
    const KimImageRef destination(Filled(10, 8, 24, 9));
    // Reversed edges are put in order; of different sizes the smaller width and height go,
    // from each rectangle's bottom-left corner.
    EXPECT_EQ(IPLBlt2(source.Get(), destination.Get(), RECT{4, 6, 0, 0}, RECT{2, 1, 4, 3}), 1);
    // The source rectangle in order is {0, 0, 4, 6}, 5 x 7 against 3 x 3. Matching the bottoms
    // puts source row 6 on row 3, hence dy = -3, and source rows 4 to 6 are the ones copied.
    ExpectPlaced(source.Get(), destination.Get(), 2, -3, RECT{2, 1, 4, 3}, "sizes");
  }
  {
    const KimImageRef destination(Filled(10, 8, 24, 9));
    // The source has rows 0 to 14, so a bottom of 15 lies outside it and is an error, whereas a
    // destination rectangle wholly past the edge is clipped to nothing and still answers 1.
    EXPECT_EQ(IPLBlt2(source.Get(), destination.Get(), RECT{0, 10, 4, 15}, RECT{0, 0, 4, 5}), 0);
    EXPECT_EQ(IPLBlt2(source.Get(), destination.Get(), RECT{0, 0, 4, 4}, RECT{10, 0, 14, 4}), 1);
    ExpectPlaced(source.Get(), destination.Get(), 0, 0, RECT{1, 1, 0, 0}, "outside");
  }
}

TEST(IplNot2, InvertsARectangleInPlace) {
  const KimImageRef picture(RandomPicture(9, 7, 24, 3)), original(RandomPicture(9, 7, 24, 3));
  const RECT rect{2, 1, 5, 4};
  ASSERT_EQ(IPLNot2(picture.Get(), picture.Get(), rect, rect), 1);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool inside = x >= 2 && x <= 5 && y >= 1 && y <= 4;
      const int before = Sample(original.Get(), x, y, 1);
      EXPECT_EQ(Sample(picture.Get(), x, y, 1), inside ? 255 - before : before) << x << "," << y;
    }
  }
}

TEST(IplImageFillByColor, FillsByDepth) {
  const KimImageRef grey(Filled(5, 3, 8, 0));
  EXPECT_EQ(IPLImageFillByColor(grey.Get(), 0, 0x00123456), 1);
  EXPECT_EQ(KIMGetBits(grey.Get())[7], 0x56);
  // A 4-bit image answers 1 as well, yet its bytes stay as they were.
  const KimImageRef nibbles(Filled(5, 3, 4, 0x11));
  EXPECT_EQ(IPLImageFillByColor(nibbles.Get(), 0, 0x00FFFFFF), 1);
  EXPECT_EQ(KIMGetBits(nibbles.Get())[0], 0x11);
  const KimImageRef colour(Filled(5, 3, 24, 0));
  EXPECT_EQ(IPLImageFillByColor(colour.Get(), 0, 0x00332211), 1);
  // The lowest byte of the colour goes to channel 0 and the third byte to channel 2.
  EXPECT_EQ(Sample(colour.Get(), 4, 2, 0), 0x11);
  EXPECT_EQ(Sample(colour.Get(), 4, 2, 2), 0x33);
  const KimImageRef mask(Filled(5, 3, 8, 0));
  // Only pixel (2, 1) is set in the mask; its neighbour (1, 1) must keep 0x11 from the fill
  // before.
  imageops_test::Row(mask.Get(), 1)[2] = 255;
  EXPECT_EQ(IPLImageFillByColor(colour.Get(), mask.Get(), 0x00010203), 1);
  EXPECT_EQ(Sample(colour.Get(), 2, 1, 0), 3);
  EXPECT_EQ(Sample(colour.Get(), 1, 1, 0), 0x11);
  // A null image counts as success here, unlike the refusals of the copy calls.
  EXPECT_EQ(IPLImageFillByColor(0, 0, 1), 1);
}

}  // namespace
