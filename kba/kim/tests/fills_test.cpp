// SPDX-License-Identifier: GPL-3.0-or-later
// Fills through masks, inversion, the average colour of a rectangle, the adaptive threshold,
// colour separation and resized copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/imageops/ipl/resize.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_depth.h"
#include "kba/kim_fills.h"

namespace {

using kim_test::PaletteEntry;

// Applies the image functions to small bitmaps and compares the resulting bytes with values worked
// out by hand. Tests write pixels through Row, which starts at the bottom row and steps by whole
// scan lines, and hold images in KimImageRef. Word reads one 16-bit sample, Pixels copies a
// complete buffer for comparison, and Progress records callback calls and can ask for a stop.
// Colour bytes lie in memory as blue, green, red, the reverse of COLORREF, whose lowest byte is
// red.
BYTE* Row(HIMAGE image, int y_from_bottom) { return KIMGetBits(image) + y_from_bottom * KIMGetScanBytes(image); }

uint16_t Word(const BYTE* at) {
  uint16_t value = 0;
  // Copying the bytes avoids reading a 16-bit value through a BYTE pointer that may not be aligned
  // for it.
  std::memcpy(&value, at, 2);
  return value;
}

// A 1-bit mask of width x 1 selecting the pixels whose bit in `selected` is set.
HIMAGE NewMask1(int width, BYTE selected) {
  const HIMAGE mask = KIMCreateImage(width, 1, 1);
  // One byte is written, so it can select at most the first 8 pixels. The highest bit is the
  // leftmost pixel: 0xA0 is 1010 0000 and selects pixels 0 and 2.
  Row(mask, 0)[0] = selected;
  return mask;
}

TEST(Fills, EachDepthTakesTheColourItsWay) {
  KimImageRef mask(NewMask1(4, 0xA0));  // pixels 0 and 2
  KimImageRef indexed(KIMCreateImage(4, 1, 8));
  // For 8-bit images the colour is stored as the palette index itself.
  ASSERT_EQ(KIMImageFillByColor(indexed.Get(), mask.Get(), 5), 1);
  EXPECT_EQ(std::vector<BYTE>(Row(indexed.Get(), 0), Row(indexed.Get(), 0) + 4), (std::vector<BYTE>{5, 0, 5, 0}));

  KimImageRef grey16(KimCreateImageEx(4, 1, 16, 1, 1));
  // The 8-bit level is repeated in both bytes, 0x80 to 0x8080, which maps 0xFF to the full 0xFFFF.
  ASSERT_EQ(KIMImageFillByColor(grey16.Get(), mask.Get(), 0x80), 1);
  EXPECT_EQ(Word(Row(grey16.Get(), 0)), 0x8080);
  EXPECT_EQ(Word(Row(grey16.Get(), 0) + 2), 0);

  KimImageRef colour32(KIMCreateImage(4, 1, 32));
  // Gives alpha a value other than 0, so that a fill that touched it would show.
  std::memset(Row(colour32.Get(), 0), 0x11, 16);
  ASSERT_EQ(KIMImageFillByColor(colour32.Get(), mask.Get(), 0x00332211), 1);
  EXPECT_EQ(std::vector<BYTE>(Row(colour32.Get(), 0), Row(colour32.Get(), 0) + 8),
            (std::vector<BYTE>{0x33, 0x22, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}))
      << "blue, green and red are filled, alpha stays";

  KimImageRef deep(KimCreateImageEx(4, 1, 48, 1, 1));
  // Blue is 3, green 2 and red 1, each repeated in both bytes: the first word is 0x0303 and the
  // third 0x0101.
  ASSERT_EQ(KIMImageFillByColor(deep.Get(), mask.Get(), 0x00030201), 1);
  EXPECT_EQ(Word(Row(deep.Get(), 0)), 0x0303);
  EXPECT_EQ(Word(Row(deep.Get(), 0) + 4), 0x0101);

  KimImageRef bilevel(KIMCreateImage(8, 1, 1));
  KimImageRef bits_mask(NewMask1(8, 0x0F));
  ASSERT_EQ(KIMImageFillByColor(bilevel.Get(), bits_mask.Get(), 1), 1);
  EXPECT_EQ(Row(bilevel.Get(), 0)[0], 0x0F);
  // In a 1-bit image, 1 sets the selected pixels, while 0 and 2 both clear them. The mask 0x0F
  // turns 0xFF into 0xF0.
  for (COLORREF clear : {0u, 2u}) {
    Row(bilevel.Get(), 0)[0] = 0xFF;
    ASSERT_EQ(KIMImageFillByColor(bilevel.Get(), bits_mask.Get(), clear), 1);
    EXPECT_EQ(Row(bilevel.Get(), 0)[0], 0xF0);
  }
}

TEST(Fills, MasksThatDoNotFitDoNothing) {
  KimImageRef nibbles(KIMCreateImage(4, 1, 4));
  KimImageRef byte_mask(KIMCreateImage(4, 1, 8));
  // The size fits, so this refusal is about the mask's depth.
  EXPECT_EQ(KIMImageFillByColor(nibbles.Get(), byte_mask.Get(), 3), 0);
  // One pixel wider than the image; the mask must match its size.
  KimImageRef wider(NewMask1(5, 0xFF));
  EXPECT_EQ(KIMImageFillByColor(nibbles.Get(), wider.Get(), 3), 0);
  KimImageRef colour_mask(KIMCreateImage(4, 1, 24));
  EXPECT_EQ(KIMImageFillByColor(nibbles.Get(), colour_mask.Get(), 3), 0);
  EXPECT_EQ(KIMImageFillByColor(0, byte_mask.Get(), 3), 0);
  KimImageRef mask(NewMask1(4, 0x40));
  // Mask 0x40 selects pixel 1, and the high nibble, pixel 0, stays 0.
  ASSERT_EQ(KIMImageFillByColor(nibbles.Get(), mask.Get(), 7), 1);
  EXPECT_EQ(Row(nibbles.Get(), 0)[0], 0x07) << "the second pixel is the low nibble";
}

TEST(Invert, PalettesOrPixels) {
  KimImageRef colour_source(KIMCreateImage(2, 1, 24));
  KimImageRef grey(KIMColorConvert(colour_source.Get(), 8, 0, 0, 1, nullptr, nullptr));
  ASSERT_NE(grey.Get(), 0u);
  Row(grey.Get(), 0)[0] = 7;
  // A palette image is inverted through its palette: entry 0 turns from black to white and the
  // stored index 7 stays.
  ASSERT_EQ(KIMInvert(grey.Get()), 1);
  EXPECT_EQ(PaletteEntry(grey.Get(), 0).rgbRed, 255);
  EXPECT_EQ(PaletteEntry(grey.Get(), 255).rgbBlue, 0);
  EXPECT_EQ(Row(grey.Get(), 0)[0], 7) << "pixels stay";

  KimImageRef bilevel(KIMCreateImage(8, 1, 1));
  Row(bilevel.Get(), 0)[0] = 0x0F;
  const RGBQUAD first = PaletteEntry(bilevel.Get(), 0);
  ASSERT_EQ(KIMInvert(bilevel.Get()), 1);
  // For 1-bit images the bits flip and the palette stays; changing both would cancel out.
  EXPECT_EQ(Row(bilevel.Get(), 0)[0], 0xF0);
  EXPECT_EQ(PaletteEntry(bilevel.Get(), 0).rgbRed, first.rgbRed);

  KimImageRef colour(KIMCreateImage(1, 1, 24));
  Row(colour.Get(), 0)[0] = 0x10;
  ASSERT_EQ(KIMInvert(colour.Get()), 1);
  EXPECT_EQ(Row(colour.Get(), 0)[0], 0xEF);
  EXPECT_EQ(KIMInvert(0), 0);
}

TEST(SuckColor, AveragesTheClippedRectangle) {
  KimImageRef image(KIMCreateImage(10, 10, 24));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Row counts from the bottom, so 9 - y puts y = 0 at the top, which is how the rectangles
      // below count.
      BYTE* pixel = Row(image.Get(), 9 - y) + 3 * x;  // counted from the top
      pixel[2] = static_cast<BYTE>(10 * x);
      pixel[1] = static_cast<BYTE>(10 * y);
      pixel[0] = 40;
    }
  }
  // The corners are swapped, and the call writes them back in order. Both ends are included:
  // columns 2 to 5 hold 20, 30, 40 and 50, average 35, and the rows give the same for green.
  RECT reversed{5, 5, 2, 2};
  EXPECT_EQ(KIMSuckColor(image.Get(), &reversed), static_cast<COLORREF>(35 | 35 << 8 | 40 << 16));
  EXPECT_EQ(reversed.left, 2);
  EXPECT_EQ(reversed.bottom, 5);
  // This rectangle begins outside the image at the top left and gets 0xFFFFFFFF, which no colour
  // uses because the top byte of a result is 0.
  RECT around{-1, -1, 10, 10};
  EXPECT_EQ(KIMSuckColor(image.Get(), &around), 0xFFFFFFFFu);
  // Overrunning on the right and below is clipped to 9: columns 8 and 9 hold 80 and 90, average
  // 85.
  RECT edge{8, 8, 20, 20};
  EXPECT_EQ(KIMSuckColor(image.Get(), &edge), static_cast<COLORREF>(85 | 85 << 8 | 40 << 16));
  EXPECT_EQ(edge.right, 9);

  KimImageRef grey16(KimCreateImageEx(2, 2, 16, 1, 1));
  for (int y = 0; y < 2; ++y) std::memset(Row(grey16.Get(), y), 0x7F, 4);
  RECT all{0, 0, 1, 1};
  // A 16-bit grey of 0x7F7F comes back as its 8-bit level in all three channels.
  EXPECT_EQ(KIMSuckColor(grey16.Get(), &all), 0x007F7F7Fu);
}

struct Progress {
  std::vector<std::vector<int>> calls;
  // Number of the call, counted from 1, that answers -1 to stop the work; the default matches no
  // call count.
  int stop_at = -1;
  // Static, so that it can be passed as a plain function pointer; the object itself travels in
  // user.
  static int Record(void* user, int code, int position, int range) {
    auto* self = static_cast<Progress*>(user);
    self->calls.push_back({code, position, range});
    return static_cast<int>(self->calls.size()) == self->stop_at ? -1 : 0;
  }
};

std::vector<BYTE> Pixels(HIMAGE image) {
  return std::vector<BYTE>(KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image));
}

TEST(Threshold, WhiteWhereThePixelStandsAboveItsNeighbourhood) {
  KimImageRef source(KIMCreateImage(9, 150, 24)), target(KIMCreateImage(9, 150, 24));
  for (int y = 0; y < 150; ++y) {
    // Along each row, one pixel in three is bright, shifted by one from row to row, so bright
    // pixels have dark neighbours.
    for (int x = 0; x < 9; ++x) std::memset(Row(source.Get(), y) + 3 * x, (x + y) % 3 == 0 ? 200 : 50, 3);
  }
  Progress progress;
  ASSERT_EQ(KIMThreshold(source.Get(), target.Get(), 0, 1, &Progress::Record, &progress), 1);
  // Code 1 marks the start and the end, and two calls with code 0 come between them for these 150
  // rows.
  EXPECT_EQ(progress.calls, (std::vector<std::vector<int>>{{1, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(Row(target.Get(), 0)[0], 255) << "a bright pixel among darker ones";
  EXPECT_EQ(Row(target.Get(), 0)[3], 0);

  // Pixels differ by 150 at most, so none exceeds its surroundings by 250. With radius 0 a pixel
  // is compared with itself and cannot stand above. Both give an all-black target.
  for (const auto& [offset, radius] : {std::pair{250u, 1u}, std::pair{0u, 0u}}) {
    ASSERT_EQ(KIMThreshold(source.Get(), target.Get(), offset, radius, nullptr, nullptr), 1);
    EXPECT_EQ(Pixels(target.Get()), std::vector<BYTE>(KIMSizeImage(target.Get()), 0)) << offset << " " << radius;
  }
  // A window far wider than the image stays inside it.
  ASSERT_EQ(KIMThreshold(source.Get(), target.Get(), 0, 1000, nullptr, nullptr), 1);
  EXPECT_EQ(Row(target.Get(), 0)[0], 255);

  Progress stopping;
  // The first call is the start, so the second is the first one made during the work.
  stopping.stop_at = 2;
  // A filler that thresholding does not produce, so untouched rows can be recognised.
  std::memset(KIMGetBits(target.Get()), 0x42, KIMSizeImage(target.Get()));
  // A stop requested by the callback still answers 1, so the answer does not tell whether all rows
  // were done.
  ASSERT_EQ(KIMThreshold(source.Get(), target.Get(), 0, 1, &Progress::Record, &stopping), 1);
  EXPECT_EQ(stopping.calls.size(), 2u) << "no end call after a stop";
  EXPECT_EQ(Row(target.Get(), 1)[0], 0x42) << "rows after the stop stay";

  // One row fewer than the source: both images must have the same size.
  KimImageRef other(KIMCreateImage(9, 149, 24));
  EXPECT_EQ(KIMThreshold(source.Get(), other.Get(), 0, 1, nullptr, nullptr), 0);
}

TEST(Separation, PlatesOfPureRed) {
  KimImageRef red(KIMCreateImage(1, 1, 24));
  Row(red.Get(), 0)[2] = 255;
  // Each entry holds the plate number, then the value with last argument 1 and with 0; the two add
  // up to 255.
  const std::pair<int, std::pair<int, int>> plates[] = {
      {2, {0, 255}}, {3, {255, 0}}, {4, {255, 0}}, {5, {0, 255}}, {9, {0, 255}}};
  for (const auto& [plate, values] : plates) {
    KimImageRef positive(KIMCreateImageSeparateColor(red.Get(), plate, 1));
    KimImageRef negative(KIMCreateImageSeparateColor(red.Get(), plate, 0));
    ASSERT_NE(positive.Get(), 0u);
    EXPECT_EQ(KIMbpp(positive.Get()), 8);
    EXPECT_EQ(Row(positive.Get(), 0)[0], values.first) << plate;
    EXPECT_EQ(Row(negative.Get(), 0)[0], values.second) << plate;
    // The plate gets a grey palette in which each index stands for its own level, checked at 200.
    EXPECT_EQ(PaletteEntry(positive.Get(), 200).rgbGreen, 200);
  }
  KimImageRef indexed(KIMCreateImage(2, 1, 8));
  // RGBQUAD lists blue, green, red, so this entry is pure red. Pixel 1 refers to it, and the plate
  // must be computed from that colour and not from the index 3.
  PaletteEntry(indexed.Get(), 3) = RGBQUAD{0, 0, 255, 0};
  Row(indexed.Get(), 0)[1] = 3;
  KimImageRef plate(KIMCreateImageSeparateColor(indexed.Get(), 3, 1));
  EXPECT_EQ(Row(plate.Get(), 0)[1], 255) << "magenta of a red palette entry";
}

TEST(Resize, CopiesStretchesAndResamples) {
  KimImageRef source(KIMCreateImage(2, 2, 24));
  for (int y = 0; y < 2; ++y) {
    // The grey levels are 60 and 120 in the bottom row, 180 and 240 in the one above.
    for (int x = 0; x < 2; ++x) std::memset(Row(source.Get(), y) + 3 * x, 60 * (1 + x + 2 * y), 3);
  }
  KimImageRef same(KIMNewSizeImageEx(source.Get(), 2, 2, 1, nullptr));
  ASSERT_NE(same.Get(), 0u);
  // An unchanged size still yields a separate image, so the caller owns the result in either case.
  EXPECT_NE(same.Get(), source.Get());
  EXPECT_EQ(Pixels(same.Get()), Pixels(source.Get()));

  // Doubling repeats each pixel: 0 and 1 of the bottom row are both 60, and the last pixel of the
  // top row, at byte 9, is 240.
  KimImageRef plain(KIMNewSizeImage(source.Get(), 4, 4, nullptr));
  ASSERT_NE(plain.Get(), 0u);
  EXPECT_EQ(Row(plain.Get(), 0)[0], 60);
  EXPECT_EQ(Row(plain.Get(), 0)[3], 60);
  EXPECT_EQ(Row(plain.Get(), 3)[9], 240);

  KimImageRef grown(KIMNewSizeImageEx(source.Get(), 5, 3, 3, nullptr));
  KimImageRef cubic(KIMCreateImage(5, 3, 24));
  // The reference is made by calling the cubic resampler directly at the same size.
  ASSERT_EQ(IPLResize(source.Get(), cubic.Get(), 5, 3, 2, 0), 1);
  EXPECT_EQ(Pixels(grown.Get()), Pixels(cubic.Get())) << "shrink-only resampling grows as cubic";

  KimImageRef deep(KimCreateImageEx(2, 2, 48, 1, 1));
  KimImageRef deep_plain(KIMNewSizeImage(deep.Get(), 3, 3, nullptr));
  EXPECT_EQ(KIMbpp(deep_plain.Get()), 48) << "images without a DIB section stretch too";

  KimImageRef indexed(KIMCreateImage(4, 4, 8));
  // Resampling mixes neighbouring values, which has no meaning for palette indices, so the 8-bit
  // image is refused. The plain stretch below copies indices and accepts it.
  EXPECT_EQ(KIMNewSizeImageEx(indexed.Get(), 8, 8, 1, nullptr), 0u);
  EXPECT_EQ(KIMNewSizeImageEx(source.Get(), 1, 8, 0, nullptr), 0u);
  KimImageRef indexed_plain(KIMNewSizeImage(indexed.Get(), 8, 8, nullptr));
  EXPECT_EQ(KIMbpp(indexed_plain.Get()), 8);
}

}  // namespace
