// SPDX-License-Identifier: GPL-3.0-or-later
// Pasting along cut lines: the first photo without fading, the fading band beside a seam in both
// directions, uncovered pixels on either side, the marker kept out of content, corrections
// interpolated along a line at 48 bits, and photos that miss the panorama.
#include "klu/wizards/panorama/seam_paste.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kba/kim_image_ref.h"
#include "platform/win/mul_div.h"

namespace {

template <typename Sample = uint8_t>
Sample* PixelOf(HIMAGE image, int x, int y) {
  BYTE* row = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  return reinterpret_cast<Sample*>(row) + 3 * x;
}

template <typename Sample = uint8_t>
HIMAGE Filled(int w, int h, int value) {
  const HIMAGE image = KIMCreateImage(w, h, 24 * sizeof(Sample));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) PixelOf<Sample>(image, x, y)[c] = static_cast<Sample>(value);
  return image;
}

// A straight cut line from the first to the last row (or column) at `seam`.
std::vector<SeamPoint> Straight(int seam, int length, bool stacked, int correction = 0) {
  const auto c = static_cast<int16_t>(correction);
  const auto s = static_cast<int16_t>(seam), end = static_cast<int16_t>(length - 1);
  if (stacked) return {{0, s, c, c, c, 0}, {end, s, c, c, c, 0}};
  return {{s, 0, c, c, c, 0}, {s, end, c, c, c, 0}};
}

TEST(SeamPaste, TheFirstPhotoIsPastedWholeWithTheNextLinesCorrectionRampingIn) {
  KimImageRef panorama(Filled(40, 10, 30));
  KimImageRef photo(Filled(20, 10, 100));
  const std::vector<SeamPoint> right = Straight(15, 10, false, 10);
  EXPECT_EQ(PasteAlongSeamH(panorama.Get(), photo.Get(), 0, 0, 0, nullptr, 0, right.data(), 2, 0, 20), 1);
  for (int x = 0; x < 20; ++x) {
    const int expected = x >= 15 ? 110 : 100 + 10 * x / 15;
    EXPECT_EQ(PixelOf(panorama.Get(), x, 4)[2], expected) << "column " << x;
  }
  EXPECT_EQ(PixelOf(panorama.Get(), 20, 4)[2], 30);
}

// Over the band the photo fades in from what the panorama held: column (row) j of the band gets
// (Fw - 1 - j)/Fw of the old value and (j + 1)/Fw of the new one.
TEST(SeamPaste, FadesAcrossTheBandBesideTheSeam) {
  struct Case {
    bool stacked;
    int feather, seam, bandStart, bandWidth;
  };
  const Case cases[] = {
      {false, 20, 4, 0, 14},  // a seam near the edge narrows the band
      {false, 7, 10, 7, 7},
      {true, 7, 10, 6, 8},  // stacked photos fade over an even number of rows
      {true, 20, 15, 5, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.stacked ? "stacked" : "side by side") << " feather " << c.feather << " seam "
                                    << c.seam);
    KimImageRef panorama(Filled(30, 30, 10));
    KimImageRef photo(Filled(30, 30, 210));
    const std::vector<SeamPoint> line = Straight(c.seam, 30, c.stacked);
    const auto paste = c.stacked ? PasteAlongSeamV : PasteAlongSeamH;
    paste(panorama.Get(), photo.Get(), 0, 0, 1, line.data(), 2, nullptr, 0, 0, c.feather);
    for (int i = 0; i < 30; ++i) {
      const BYTE value = c.stacked ? PixelOf(panorama.Get(), 12, i)[0] : PixelOf(panorama.Get(), i, 12)[0];
      const int j = i - c.bandStart;
      int expected = 210;
      if (j < 0)
        expected = 10;
      else if (j < c.bandWidth)
        expected = MulDiv(10, c.bandWidth - 1 - j, c.bandWidth) + MulDiv(210, j + 1, c.bandWidth);
      EXPECT_EQ(value, expected) << "at " << i;
    }
  }
}

// With the seam at column 4 and a feather width of 10 the band is 9 columns wide from column 0.
TEST(SeamPaste, UncoveredPixelsNeitherOverwriteNorFade) {
  KimImageRef panorama(Filled(20, 4, 10));
  KimImageRef photo(Filled(20, 4, 210));
  for (int c = 0; c < 3; ++c) PixelOf(photo.Get(), 6, 1)[c] = 254;     // uncovered in the photo
  for (int c = 0; c < 3; ++c) PixelOf(panorama.Get(), 3, 2)[c] = 254;  // uncovered in the panorama
  const std::vector<SeamPoint> line = Straight(4, 4, false);
  PasteAlongSeamH(panorama.Get(), photo.Get(), 0, 0, 1, line.data(), 2, nullptr, 0, 0, 10);
  EXPECT_EQ(PixelOf(panorama.Get(), 6, 1)[0], 10);
  EXPECT_EQ(PixelOf(panorama.Get(), 6, 0)[0], MulDiv(10, 9 - 1 - 6, 9) + MulDiv(210, 7, 9));
  EXPECT_EQ(PixelOf(panorama.Get(), 3, 2)[0], 210);
  EXPECT_EQ(PixelOf(panorama.Get(), 3, 1)[0], MulDiv(10, 9 - 1 - 3, 9) + MulDiv(210, 4, 9));
}

TEST(SeamPaste, ACorrectedPixelNeverBecomesTheMarker) {
  KimImageRef panorama(Filled(8, 2, 0));
  KimImageRef photo(Filled(8, 2, 250));
  PasteAlongSeamH(panorama.Get(), photo.Get(), 0, 0, 0, nullptr, 0, nullptr, 0, 4, 0);
  const BYTE* p = PixelOf(panorama.Get(), 3, 1);
  EXPECT_EQ(p[0], 254);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 254);
}

// Corrections of 2 and 4 (8-bit units) ten rows apart: five rows below the first, 3 x 256.
TEST(SeamPaste, CorrectionsAreInterpolatedAlongTheLineAndScaledAt48Bits) {
  KimImageRef panorama(Filled<uint16_t>(6, 12, 0));
  KimImageRef photo(Filled<uint16_t>(6, 12, 1000));
  const std::vector<SeamPoint> left = {{0, 0, 2, 2, 2, 0}, {0, 10, 4, 4, 4, 0}};
  PasteAlongSeamH(panorama.Get(), photo.Get(), 0, 0, 0, left.data(), 2, nullptr, 0, 0, 0);
  EXPECT_EQ(PixelOf<uint16_t>(panorama.Get(), 0, 5)[1], 1000 + 768);
  EXPECT_EQ(PixelOf<uint16_t>(panorama.Get(), 0, 0)[1], 1000 + 512);
  EXPECT_EQ(PixelOf<uint16_t>(panorama.Get(), 0, 10)[1], 1000 + 1024);
}

TEST(SeamPaste, PhotosOutsideThePanoramaOrOfAnotherDepthLeaveItUnchanged) {
  KimImageRef panorama(Filled(10, 10, 5));
  KimImageRef photo(Filled(10, 10, 200));
  KimImageRef deep(Filled<uint16_t>(10, 10, 200));
  EXPECT_EQ(PasteAlongSeamH(panorama.Get(), photo.Get(), 10, 0, 0, nullptr, 0, nullptr, 0, 0, 0), 1);
  EXPECT_EQ(PasteAlongSeamV(panorama.Get(), photo.Get(), 0, -11, 0, nullptr, 0, nullptr, 0, 0, 0), 1);
  EXPECT_EQ(PasteAlongSeamH(panorama.Get(), deep.Get(), 0, 0, 0, nullptr, 0, nullptr, 0, 0, 0), 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(PixelOf(panorama.Get(), x, y)[0], 5) << x << "," << y;
  // Partly outside: only the rows and columns inside are pasted.
  PasteAlongSeamH(panorama.Get(), photo.Get(), 7, -3, 0, nullptr, 0, nullptr, 0, 0, 0);
  EXPECT_EQ(PixelOf(panorama.Get(), 9, 0)[0], 200);
  EXPECT_EQ(PixelOf(panorama.Get(), 6, 0)[0], 5);
  EXPECT_EQ(PixelOf(panorama.Get(), 9, 7)[0], 5);
}

}  // namespace
