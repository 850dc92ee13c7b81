// SPDX-License-Identifier: GPL-3.0-or-later
// Black and white points from cumulative histograms: the edge tables, and pixel counts of random
// levels where the points are counted directly from the pixels.
#include "klu/wizards/corrections/histogram_clip_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

using Table = std::array<double, 256>;

Table Cumulative(const std::vector<int>& levels) {
  Table table{};
  for (const int v : levels) {
    for (int k = v; k < 256; ++k) table[k] += 100.0 / static_cast<double>(levels.size());
  }
  return table;
}

struct ClipCase {
  const char* name;
  Table table;
  float low, high;
  int black, white;
};

Table Step(int at) {
  Table table{};
  for (int k = at; k < 256; ++k) table[k] = 100;
  return table;
}

TEST(FindHistogramClipPoints, EdgeTables) {
  const ClipCase cases[] = {
      {"all at 10", Step(10), 0.01f, 0.01f, 10, 10},
      {"all white", Step(255), 0.01f, 0.01f, 255, 255},
      {"all black: the white point never looks at level 0", Step(0), 0.01f, 0.01f, 0, 255},
      {"half and half", Cumulative({20, 200}), 0.5f, 0.5f, 20, 200},
      {"clip a whole half", Cumulative({20, 200}), 50.0f, 50.0f, 200, 20},
  };
  for (const ClipCase& c : cases) {
    int black = -1, white = -1;
    EXPECT_EQ(FindHistogramClipPoints(c.table.data(), c.low, c.high, &black, &white), c.white) << c.name;
    EXPECT_EQ(black, c.black) << c.name;
    EXPECT_EQ(white, c.white) << c.name;
  }
}

// The black point is the first level with more than `low` percent of the pixels at or below it;
// the white point the smallest level with at most `high` percent of the pixels above it.
TEST(FindHistogramClipPoints, AgreesWithCountedPixels) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<int> levels(1000);
    std::normal_distribution<double> spread(128, 10 + 4 * round);
    for (int& v : levels) v = std::clamp(static_cast<int>(spread(random)), 0, 255);
    // Clip values between the multiples of 0.1 percent that 1000 pixels make.
    const float clip = 0.05f + 0.1f * static_cast<float>(round % 7);
    const auto percentAtMost = [&](int level) {
      const auto atMost = std::count_if(levels.begin(), levels.end(), [&](int v) { return v <= level; });
      return 100.0 * static_cast<double>(atMost) / 1000.0;
    };
    int expectedBlack = 0;
    while (expectedBlack < 255 && !(percentAtMost(expectedBlack) > clip)) ++expectedBlack;
    int expectedWhite = 1;
    while (expectedWhite < 255 && 100.0 - percentAtMost(expectedWhite) > clip) ++expectedWhite;
    const Table table = Cumulative(levels);
    int black = -1, white = -1;
    FindHistogramClipPoints(table.data(), clip, clip, &black, &white);
    EXPECT_EQ(black, expectedBlack) << round;
    EXPECT_EQ(white, expectedWhite) << round;
  }
}

}  // namespace
