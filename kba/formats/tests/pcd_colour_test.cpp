// SPDX-License-Identifier: GPL-3.0-or-later
// Photo CD colour output: the tone curve at its ends, the display grey, the colour cube and
// the serpentine error diffusion of each pack reader's own ditherer.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kba/formats/pcd_colour.h"

namespace {

TEST(PcdColour, ConvertsYccThroughTheToneCurve) {
  const struct {
    uint8_t y, c1, c2;
    std::array<int, 3> rgb;
  } cases[] = {
      {0, 156, 137, {2, 2, 2}},        // neutral black: the curve's first entry
      {255, 156, 137, {255, 255, 255}},  // sum 346, beyond the curve
      {100, 156, 255, {255, 28, 127}},  // red 136 + 215 = 351; green 136 - 109 = 27; blue 136
  };
  for (const auto& c : cases) {
    const PcdRgb rgb = PcdYccToRgb(c.y, c.c1, c.c2);
    EXPECT_EQ((std::array<int, 3>{rgb.red, rgb.green, rgb.blue}), c.rgb);
  }
  const uint8_t ycc[6] = {0, 156, 137, 255, 156, 137};
  uint8_t bgr[6];
  PcdYccRowToBgr(ycc, bgr, 2);
  EXPECT_EQ(bgr[0], 2);
  EXPECT_EQ(bgr[5], 255);
}

TEST(PcdColour, GreyAndCubeTables) {
  EXPECT_EQ(PcdDisplayGrey(2), 3);
  EXPECT_EQ(PcdDisplayGrey(180), 253);
  EXPECT_EQ(PcdDisplayGrey(181), 255);
  RGBQUAD table[256];
  PcdSetCubeTable(table);
  const int index = 32 * 5 + 4 * 2 + 3;
  EXPECT_EQ(table[index].rgbRed, 180);
  EXPECT_EQ(table[index].rgbGreen, 72);
  EXPECT_EQ(table[index].rgbBlue, 255);
  PcdSetGreyTable(table);
  EXPECT_EQ(table[100].rgbGreen, PcdDisplayGrey(100));
}

// A flat row between cube colours: the first pixel of the first row maps directly, errors
// then push later pixels over, and the mean stays near the flat colour.
TEST(PcdColour, DiffusesErrorsAlongASerpentine) {
  constexpr int kWidth = 16;
  std::vector<uint8_t> row;
  for (int x = 0; x < kWidth; ++x) row.insert(row.end(), {120, 156, 137});
  const PcdRgb flat = PcdYccToRgb(120, 156, 137);
  PcdDitherer first;
  std::vector<uint8_t> indexes(kWidth);
  long sum = 0;
  for (int y = 0; y < 8; ++y) {
    first.DitherRow(row.data(), indexes.data(), kWidth);
    if (y == 0) {
      EXPECT_EQ(indexes[0], (flat.red & 0xE0) | ((flat.green & 0xE0) >> 3) | (flat.blue >> 6));
    }
    for (uint8_t index : indexes) sum += 36 * (index >> 5);
  }
  EXPECT_NEAR(static_cast<double>(sum) / (8 * kWidth), flat.red, 6);

  // After a change of width the rows start again from the left, with no error left over, as
  // those of another reader, whatever the first one did before.
  PcdDitherer fresh;
  std::vector<uint8_t> row0(8), again(8);
  fresh.DitherRow(row.data(), row0.data(), 8);
  first.DitherRow(row.data(), again.data(), 8);
  EXPECT_EQ(again, row0);
}

}  // namespace
