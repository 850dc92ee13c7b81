// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram control as a holder of its eight tables and as the source of a status line.
#include "klu/controls/histogram_ctrl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A w x 1 24-bit image whose pixel x is grey level `levels[x]`.
HIMAGE GreyRow(const std::vector<int>& levels) {
  const HIMAGE image = KIMCreateImage(static_cast<int>(levels.size()), 1, 24);
  BYTE* bits = KIMGetBits(image);
  for (size_t x = 0; x < levels.size(); ++x) std::memset(bits + x * 3, levels[x], 3);
  return image;
}

TEST(HistogramCtrl, TablesCumulativePercentagesAndRanges) {
  CHistogramCtrl control;
  const HIMAGE image = GreyRow({180, 190, 200, 200});
  control.SetImage(image, 0);
  control.SetChannel(0);
  ASSERT_TRUE(control.HasImage());
  EXPECT_EQ(control.GetChannelTable(0)[200], 2);
  EXPECT_EQ(control.GetChannelTable(0x14)[199], 50) << "blue, cumulative";
  EXPECT_EQ(control.GetChannelTable(3), nullptr);
  double mean = 0;
  unsigned median = 0, pixels = 0, levels = 0;
  control.GetStatistics(&mean, nullptr, &median, &pixels, &levels);
  EXPECT_EQ(mean, 192.5);
  EXPECT_EQ(pixels, 4u);
  EXPECT_EQ(levels, 3u);
  int level = 0, level_end = 0;
  unsigned count = 0;
  double percent = 0;
  control.GetLevelInfo(&level, &level_end, &count, &percent);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(level_end, -1);
  EXPECT_EQ(count, 0u);
  // A 32-bit image and a 24-bit mask: no image, and the whole image counted.
  const HIMAGE deep = KIMCreateImage(2, 2, 32);
  control.SetImage(deep, 0);
  EXPECT_FALSE(control.HasImage());
  EXPECT_EQ(control.GetChannelTable(0)[0], 0);
  const HIMAGE mask = KIMCreateImage(4, 1, 24);
  control.SetImage(image, mask);
  EXPECT_EQ(control.GetChannelTable(0)[180] + control.GetChannelTable(0)[190] + control.GetChannelTable(0)[200], 4);
  KIMDeleteImage(mask);
  KIMDeleteImage(deep);
  KIMDeleteImage(image);
}

}  // namespace
