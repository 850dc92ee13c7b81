// SPDX-License-Identifier: GPL-3.0-or-later
// Crop mode's overlay drawn on a white picture: the dotted blue frame, the guides of each mode
// at their shares of the frame and only those, and the rotation handle's line along the angle.
#include "kdrk/preview/crop_overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kdrk/preview/pixel_color.h"
#include "platform/gdi/bitmap_dc.h"

namespace kdrk {
namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);

// The overlay of `state` over a white 300 x 200 picture shown whole.
HIMAGE Drawn(const CCropState& state) {
  const HIMAGE picture = KIMCreateImage(300, 200, 24);
  std::memset(KIMGetBits(picture), 0xFF, static_cast<size_t>(KIMGetScanBytes(picture)) * 200);
  const kp::gdi::BitmapDC dc(KIMGetBitmap(picture));
  DrawCropOverlay(dc.Get(), state, RECT{0, 0, 299, 199});
  return picture;
}

int BlueInRow(HIMAGE picture, int y, int from = 1, int to = 298) {
  int count = 0;
  for (int x = from; x <= to; ++x) count += PixelColor(picture, x, y) == kBlue;
  return count;
}

int BlueInColumn(HIMAGE picture, int x, int from = 1, int to = 198) {
  int count = 0;
  for (int y = from; y <= to; ++y) count += PixelColor(picture, x, y) == kBlue;
  return count;
}

TEST(CropOverlay, EachGuideModeDrawsItsLinesAndNoOthers) {
  // Rows of the guides in a frame 0..299 x 0..199: top + 199 x share, rounded.
  const std::vector<int> golden{76, 123}, thirds{66, 133}, quarters{50, 100, 149};
  struct Case {
    int mode;
    std::vector<int> rows;
  };
  const Case cases[] = {{kGuidesNone, {}}, {kGuidesGoldenRatio, golden}, {kGuidesThirds, thirds}, {kGuidesQuarters, quarters}};
  for (const Case& c : cases) {
    CCropState state;
    state.width = 300;
    state.height = 200;
    state.guide_mode = c.mode;
    const HIMAGE picture = Drawn(state);
    EXPECT_GT(BlueInRow(picture, 0), 100) << "the frame's top, mode " << c.mode;
    EXPECT_GT(BlueInColumn(picture, 299), 60) << "the frame's right, mode " << c.mode;
    for (const std::vector<int>* rows : {&golden, &thirds, &quarters}) {
      for (const int y : *rows) {
        const bool wanted = std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
        // A guide stops 5 % short of the frame's sides and is dotted.
        EXPECT_EQ(BlueInRow(picture, y, 16, 283) > 100, wanted) << "row " << y << ", mode " << c.mode;
        EXPECT_EQ(BlueInRow(picture, y, 1, 13), 0) << "row " << y << ", mode " << c.mode;
      }
    }
    KIMDeleteImage(picture);
  }
}

TEST(CropOverlay, TheHandlesLineFollowsTheAngle) {
  CCropState state;
  state.width = 300;
  state.height = 200;
  state.handle_radius = 12;
  const HIMAGE flat = Drawn(state);
  // About the centre (149, 99), 4 radii long.
  EXPECT_GT(BlueInRow(flat, 99, 125, 173), 15);
  EXPECT_EQ(BlueInRow(flat, 99, 1, 120) + BlueInRow(flat, 99, 178, 298), 0);
  EXPECT_LT(BlueInColumn(flat, 149, 70, 130), 6) << "only the circle crosses the column";
  KIMDeleteImage(flat);
  state.SetAngle(90);
  const HIMAGE upright = Drawn(state);
  EXPECT_GT(BlueInColumn(upright, 149, 75, 123), 15);
  EXPECT_LT(BlueInRow(upright, 99, 125, 173), 6);
  KIMDeleteImage(upright);
}

}  // namespace
}  // namespace kdrk
