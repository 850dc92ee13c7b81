// SPDX-License-Identifier: GPL-3.0-or-later
// The wipe masks: every wipe number the transitions use has a mask at the frame size that the
// wipe uncovers evenly over its time, each starts where its name says, mirrored numbers are
// their mask flipped, and numbers without a pattern have no mask.
#include "kmo/engine/wipe_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kmo/engine/tests/engine_pictures.h"
#include "tests/support/started_library.h"

namespace {

using kmo_test::Image;

// Top-down grey levels of an 8-bit image.
std::vector<uint8_t> LevelsOf(HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image), stride = KIMGetScanBytes(image);
  std::vector<uint8_t> levels(static_cast<size_t>(width) * height);
  const BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    // KIM images store their rows from the bottom up, so the top row is the last one in memory: at
    // height 72, y = 0 reads stored row 71. Rows lie a stride apart, of which the first width
    // bytes are pixels.
    const BYTE* row = bits + static_cast<size_t>(height - 1 - y) * stride;
    std::copy(row, row + width, levels.begin() + static_cast<size_t>(y) * width);
  }
  return levels;
}

int LevelAt(HIMAGE image, double u, double v) {
  // Both places are fractions of the frame and must stay below 1, since 1.0 would index one past
  // the edge. At width 160, u = 0.98 gives 156.8, cut to column 156.
  const int x = static_cast<int>(u * KIMWidth(image)), y = static_cast<int>(v * KIMHeight(image));
  return LevelsOf(image)[static_cast<size_t>(y) * KIMWidth(image) + x];
}

// The wipe numbers of the transitions, as runs.
const std::pair<int, int> kWipeRuns[] = {
    {1, 8},     {21, 26},   {41, 48},   {61, 68},   {71, 74},   {101, 114}, {119, 125},
    {127, 131}, {201, 207}, {211, 214}, {221, 228}, {231, 236}, {241, 246}, {251, 254},
    {261, 264}, {301, 306}, {310, 317}, {320, 329}, {340, 345}, {350, 353},
};

using WipeMasks = StartedLibrary;

TEST_F(WipeMasks, EveryWipeOfTheTransitionsUncoversTheFrameEvenly) {
  constexpr int kWidth = 96, kHeight = 72;
  int wipes = 0;
  for (const auto& [first, last] : kWipeRuns) {
    // Both counters advance together, so the total checked at the end catches a run dropped from
    // or mistyped in the table.
    for (int wipe = first; wipe <= last; ++wipe, ++wipes) {
      SCOPED_TRACE("wipe " + std::to_string(wipe));
      const Image mask(LoadWipeMaskImage(wipe, kWidth, kHeight));
      // A failed mask ends the whole test here, because the level checks below cannot work on a
      // zero handle.
      ASSERT_NE(mask.handle, 0u);
      EXPECT_EQ(KIMbpp(mask.handle), 8);
      const std::vector<uint8_t> levels = LevelsOf(mask.handle);
      for (const int level : {64, 128, 192}) {
        // The threshold at the level gives the new picture every pixel below it.
        const double covered = static_cast<double>(std::count_if(levels.begin(), levels.end(),
                                                                 [&](uint8_t grey) { return grey < level; })) /
                               static_cast<double>(levels.size());
        // Pixels reached at the same moment share a level, so coverage grows in jumps and needs a
        // tolerance. At level 64 a share from 0.17 to 0.33 passes. Wipe 1 hits it exactly: its
        // columns have shares (x + 0.5) / 96, and the 24 columns below 0.25 cover a quarter.
        EXPECT_NEAR(covered, level / 256.0, 0.08) << "at level " << level;
      }
    }
  }
  EXPECT_EQ(wipes, 133);
  // A second size with other proportions shows that the mask follows the requested frame.
  const Image frame(LoadWipeMaskImage(23, 720, 576));
  EXPECT_EQ(KIMWidth(frame.handle), 720);
  EXPECT_EQ(KIMHeight(frame.handle), 576);
}

TEST_F(WipeMasks, TheNewPictureComesFirstWhereTheMaskIsDarkest) {
  // Each point is {u, v}, as fractions across and down from the top left. The clock wipes need
  // points close to either side of their starting line: 201 starts straight up and turns
  // clockwise, so u = 0.53 is reached at once and u = 0.47 last.
  const struct {
    int wipe;
    double early[2], late[2];
  } cases[] = {
      {1, {0.02, 0.5}, {0.98, 0.5}},    {2, {0.5, 0.02}, {0.5, 0.98}},    {3, {0.02, 0.02}, {0.98, 0.98}},
      {4, {0.98, 0.02}, {0.02, 0.98}},  {5, {0.98, 0.98}, {0.02, 0.02}},  {6, {0.02, 0.98}, {0.98, 0.02}},
      {21, {0.5, 0.5}, {0.02, 0.5}},    {23, {0.5, 0.02}, {0.02, 0.98}},  {25, {0.5, 0.98}, {0.02, 0.02}},
      {41, {0.02, 0.02}, {0.98, 0.98}}, {42, {0.98, 0.02}, {0.02, 0.98}}, {101, {0.5, 0.5}, {0.02, 0.02}},
      {119, {0.5, 0.5}, {0.02, 0.98}},  {201, {0.53, 0.1}, {0.47, 0.1}},  {203, {0.47, 0.9}, {0.53, 0.9}},
      {204, {0.1, 0.47}, {0.1, 0.53}},  {221, {0.9, 0.05}, {0.1, 0.05}},  {223, {0.1, 0.95}, {0.9, 0.95}},
      {241, {0.95, 0.05}, {0.05, 0.95}}, {242, {0.95, 0.95}, {0.05, 0.05}}, {243, {0.05, 0.95}, {0.95, 0.05}},
      {244, {0.05, 0.05}, {0.95, 0.95}}, {301, {0.02, 0.02}, {0.02, 0.98}}, {310, {0.02, 0.02}, {0.5, 0.5}},
      {315, {0.98, 0.02}, {0.5, 0.5}},  {350, {0.02, 0.02}, {0.98, 0.98}}, {351, {0.98, 0.02}, {0.02, 0.98}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("wipe " + std::to_string(c.wipe));
    const Image mask(LoadWipeMaskImage(c.wipe, 160, 120));
    ASSERT_NE(mask.handle, 0u);
    // Levels are ranks within the frame, so below 40 means roughly the first sixth uncovered and
    // above 215 the last sixth. For wipe 1, column 3 of 160 gets level 5 and column 156 gets level
    // 250.
    EXPECT_LT(LevelAt(mask.handle, c.early[0], c.early[1]), 40);
    EXPECT_GT(LevelAt(mask.handle, c.late[0], c.late[1]), 215);
  }
}

TEST_F(WipeMasks, MirroredWipesAreTheirMaskFlipped) {
  constexpr int kWidth = 64, kHeight = 48;
  const struct {
    int wipe, mask;
    bool across, down;
  } cases[] = {{4, 3, true, false}, {6, 3, false, true}, {5, 3, true, true}, {314, 311, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("wipe " + std::to_string(c.wipe));
    const Image mirrored(LoadWipeMaskImage(c.wipe, kWidth, kHeight));
    // MakeWipeMask does not look up mirrored numbers, so this is the unflipped pattern to compare
    // with.
    const Image own(MakeWipeMask(c.mask, kWidth, kHeight));
    ASSERT_NE(mirrored.handle, 0u);
    ASSERT_NE(own.handle, 0u);
    const std::vector<uint8_t> flipped = LevelsOf(mirrored.handle), plain = LevelsOf(own.handle);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int fx = c.across ? kWidth - 1 - x : x, fy = c.down ? kHeight - 1 - y : y;
        // Levels must match exactly, since a flip moves pixels without recomputing them. For wipe
        // 4, x = 0 is compared with x = 63 of mask 3.
        ASSERT_EQ(flipped[static_cast<size_t>(y) * kWidth + x], plain[static_cast<size_t>(fy) * kWidth + fx])
            << x << "," << y;
      }
    }
  }
}

TEST_F(WipeMasks, NumbersWithoutAPatternHaveNoMask) {
  // 9, 20 and 354 lie just outside runs of valid numbers. Such a number passes through the mirror
  // lookup unchanged and then finds no pattern.
  for (const int wipe : {0, 9, 20, 354, 1000, -1}) {
    EXPECT_EQ(LoadWipeMaskImage(wipe, 64, 48), 0u) << wipe;
  }
  EXPECT_EQ(MakeWipeMask(4, 64, 48), 0u) << "a mirrored number has no pattern of its own";
  EXPECT_NE(Image(MakeWipeMask(3, 64, 48)).handle, 0u);
  // An empty frame is refused before an image is created, even for a number that has a pattern.
  EXPECT_EQ(MakeWipeMask(3, 0, 48), 0u);
}

}  // namespace
