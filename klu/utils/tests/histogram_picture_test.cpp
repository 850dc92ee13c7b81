// SPDX-License-Identifier: GPL-3.0-or-later
// Histogram pictures: background, chosen channels and their colours, the logarithmic scale's
// ends and the overexposure sign.
#include "klu/utils/histogram_picture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The colour of picture pixel (x, y), y counted from the top row as shown.
COLORREF Pixel(HIMAGE picture, int x, int y) {
  const QIMAGE view = HIMAGE2QIMAGE(picture);
  const BYTE* p = view.bits + static_cast<ptrdiff_t>(view.height - 1 - y) * view.stride + x * 3;
  return RGB(p[2], p[1], p[0]);
}

class Picture : public testing::Test {
 protected:
  void SetUp() override { std::memset(&data_, 0, sizeof data_); }
  void TearDown() override { KIMDeleteImage(picture_); }
  // Every pixel in level `level` of every table.
  void Spike(int level, int count) {
    data_.pixelCount = count;
    for (double* table : {data_.luminance, data_.red, data_.green, data_.blue}) table[level] = count;
  }

  SHistogramData data_;
  HIMAGE picture_ = KIMCreateImage(256, 100, 24);
};

TEST_F(Picture, AnEmptyRecordOrNoChosenTableLeavesTheBackground) {
  ASSERT_TRUE(DrawHistogramPicture(data_, picture_, 1, RGB(10, 20, 30), TRUE));
  EXPECT_EQ(Pixel(picture_, 0, 99), RGB(10, 20, 30));
  EXPECT_EQ(Pixel(picture_, 255, 0), RGB(10, 20, 30));
  Spike(128, 1000);
  ASSERT_TRUE(DrawHistogramPicture(data_, picture_, 9, RGB(10, 20, 30), TRUE));
  EXPECT_EQ(Pixel(picture_, 128, 50), RGB(10, 20, 30));
}

struct SpikeCase {
  int displayType;
  COLORREF background;
  bool grey;
  COLORREF outline;  // the colour at the spike's top
};

TEST_F(Picture, ASpikeReachesTheTopInItsChannelsColour) {
  const SpikeCase cases[] = {
      {0, RGB(0, 0, 0), false, RGB(255, 255, 255)},        // luminance on dark: white
      {0, RGB(0xF0, 0xF0, 0xF0), false, RGB(63, 63, 63)},  // luminance on light: dark grey
      {3, RGB(0, 0, 0), false, RGB(255, 63, 63)},          // red alone
      {5, RGB(0, 0, 0), false, RGB(95, 95, 255)},          // blue alone
      {3, RGB(0, 0, 0), true, RGB(255, 255, 255)},         // a grey record draws luminance
  };
  for (const SpikeCase& c : cases) {
    Spike(100, 500);
    data_.isGray = c.grey;
    ASSERT_TRUE(DrawHistogramPicture(data_, picture_, c.displayType, c.background, FALSE));
    // Level 100 lies at x = 100.5; its top is half a pixel under the top edge.
    EXPECT_EQ(Pixel(picture_, 100, 1), c.outline) << c.displayType;
    EXPECT_EQ(Pixel(picture_, 30, 50), c.background) << "an empty level stays flat";
  }
}

TEST_F(Picture, TheWarningSignShowsOverexposureWhenAsked) {
  Spike(255, 100);
  ASSERT_TRUE(DrawHistogramPicture(data_, picture_, 5, RGB(0, 0, 0), TRUE));
  // The sign's yellow body beside its exclamation mark, 2.5 pixels inside the top right.
  EXPECT_EQ(Pixel(picture_, 243, 13), RGB(255, 255, 0));
  ASSERT_TRUE(DrawHistogramPicture(data_, picture_, 5, RGB(0, 0, 0), FALSE));
  EXPECT_NE(Pixel(picture_, 243, 13), RGB(255, 255, 0));
  // A null image drawn through the counter gives the background only.
  ASSERT_TRUE(DrawImageHistogram(0, 0, picture_, 1, RGB(1, 2, 3)));
  EXPECT_EQ(Pixel(picture_, 128, 50), RGB(1, 2, 3));
}

}  // namespace
