// SPDX-License-Identifier: GPL-3.0-or-later
// Where the preview shows its image, fitted or zoomed, the zoom's limits, the part seen, and a
// replacement of another scale keeping the picture's size and place on screen.
#include "kdrk/preview/preview_geometry.h"

#include <gtest/gtest.h>

namespace kdrk {
namespace {

// A rectangle with no width or no height counts as empty, wherever it lies.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Client size first, then image size. The defaults describe a fitted view: zoom 0 means fit, and
// an offset of -1 means none chosen yet.
PreviewView View(int cw, int ch, int w, int h, float zoom = 0, int sx = -1, int sy = -1) {
  PreviewView view;
  view.client = RECT{0, 0, cw, ch};
  view.width = w;
  view.height = h;
  view.zoom = zoom;
  view.scroll_x = sx;
  view.scroll_y = sy;
  return view;
}

TEST(PreviewGeometry, TheImageRectangleFitsCentresOrScrolls) {
  struct Case {
    const char* what;
    PreviewView view;
    RECT rect;
  };
  // The wide image is scaled by 500/600 to a height of 333, and half of the remaining 167 rounds
  // to a top of 84. At zoom 2 it is 1200 wide, so the offset can reach 1200 - 500 = 700 and 900 is
  // cut to that, while 10 is within the vertical limit of 300. At zoom 0.5 the 300 by 200 picture
  // fits, so its offsets of 40 have no effect.
  const Case cases[] = {
      {"wide image fitted: full width, centred height", View(500, 500, 600, 400), {0, 84, 500, 417}},
      {"tall image fitted: full height, centred width", View(500, 500, 400, 600), {84, 0, 417, 500}},
      {"small image at 100 %, centred", View(500, 500, 100, 50), {200, 225, 300, 275}},
      {"zoom 2, centred offsets of a large image start at 0", View(500, 500, 600, 400, 2, -1, -1), {0, 0, 1200, 800}},
      {"zoom 2, an offset past the end is pulled back", View(500, 500, 600, 400, 2, 900, 10), {-700, -10, 500, 790}},
      {"zoom 0.5: centred on both axes", View(500, 500, 600, 400, 0.5f, 40, 40), {100, 150, 400, 350}},
  };
  for (Case c : cases) {
    const RECT got = PreviewImageRect(c.view);
    EXPECT_EQ(got.left, c.rect.left) << c.what;
    EXPECT_EQ(got.top, c.rect.top) << c.what;
    EXPECT_EQ(got.right, c.rect.right) << c.what;
    EXPECT_EQ(got.bottom, c.rect.bottom) << c.what;
  }
}

TEST(PreviewGeometry, ZoomLimitsAndTheEffectiveScale) {
  // Below 0.001 the result is 0, which is the fitted view; from 0.001 on, a value that is too
  // small is raised to the minimum.
  EXPECT_EQ(PreviewZoomTarget(0.0009f), 0);
  EXPECT_EQ(PreviewZoomTarget(0.001f), kMinZoom);
  EXPECT_EQ(PreviewZoomTarget(0.01f), kMinZoom);
  EXPECT_EQ(PreviewZoomTarget(20), kMaxZoom);
  PreviewView fitted = View(500, 500, 1000, 400);
  // The smaller of (500 - 1) / 1000 across and (200 - 1) / 400 down.
  EXPECT_NEAR(PreviewEffectiveZoom(fitted), 0.4975f, 0.0001f);
  float scale = 0;
  // The fit scale is the plain ratio 500 / 1000, without the one pixel taken off for the effective
  // zoom above.
  EXPECT_TRUE(PreviewFitScale(fitted, &scale));
  EXPECT_FLOAT_EQ(scale, 0.5f);
  PreviewView small = View(500, 500, 100, 100);
  // An image that fits at full size gives FALSE, yet the scale is still written, as 1.
  EXPECT_FALSE(PreviewFitScale(small, &scale));
  EXPECT_EQ(scale, 1);
  EXPECT_FALSE(PreviewCanPan(small));
  // 1000 exceeds the client's 500 across while 400 fits down, so overflow on one axis is enough to
  // pan.
  PreviewView zoomed = View(500, 500, 1000, 400, 1);
  EXPECT_TRUE(PreviewCanPan(zoomed));
  EXPECT_EQ(PreviewEffectiveZoom(zoomed), 1);
}

TEST(PreviewGeometry, ZoomingInAndOutWalksTheSteps) {
  struct Case {
    const char* what;
    PreviewView view;
    float in, out;
  };
  // From a fitted view the steps are powers of two: a fit of 0.3 lies between 0.25 and 0.5. A fit
  // of 100 / 10000 = 0.01 is below 1/64, where zooming out answers -1. From a set zoom the nearest
  // step is found first and then one step is taken: 0.8 is closer to 2/3 than to 1, so in gives 1
  // and out gives 1/2.
  const Case cases[] = {
      {"fit, fits at 100 %", View(500, 500, 100, 100), 2, 0.5f},
      {"fit at 0.3: the powers of two around it", View(300, 300, 1000, 1000), 0.5f, 0.25f},
      {"fit at exactly 1/2", View(500, 500, 1000, 1000), 1, 0.5f},
      {"fit at 1/40", View(100, 100, 4000, 4000), 1.0f / 32, 1.0f / 64},
      {"fit below 1/64: in to 100 %, out nowhere", View(100, 100, 10000, 10000), 1, -1},
      {"at 16 and 1/64 the ends hold", View(500, 500, 1000, 1000, 16), 16, 12},
      {"at 1/64", View(500, 500, 1000, 1000, 1.0f / 64), 1.0f / 48, 1.0f / 64},
      {"0.8: nearest step 2/3", View(500, 500, 1000, 1000, 0.8f), 1, 0.5f},
      {"0.9: nearest step 1", View(500, 500, 1000, 1000, 0.9f), 2, 2.0f / 3},
      {"8: up to 12, down to 7", View(500, 500, 1000, 1000, 8), 12, 7},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(PreviewZoomCommand(c.view, TRUE), c.in) << c.what;
    EXPECT_FLOAT_EQ(PreviewZoomCommand(c.view, FALSE), c.out) << c.what;
  }
}

TEST(PreviewGeometry, TheSeenPartIsEmptyWhenAllIsSeen) {
  PreviewView fitted = View(500, 500, 1000, 400);
  EXPECT_TRUE(Empty(PreviewVisibleShownRect(fitted)));
  PreviewView whole = View(1000, 400, 1000, 400, 1, 0, 0);
  EXPECT_TRUE(Empty(PreviewVisibleShownRect(whole)));
  PreviewView most = View(900, 350, 1000, 400, 1, 0, 0);  // 90 % by 87 %: the source's share is the crop's
  // Right and bottom name the last pixel seen, not the one after it: 900 columns from 0 end at
  // 899.
  const RECT part = PreviewVisibleShownRect(most);
  EXPECT_EQ(part.right, 899);
  EXPECT_EQ(part.bottom, 349);
  // Offset 500 is the furthest this view scrolls, 1000 - 500, so columns 500 to 999 are seen.
  PreviewView right_half = View(500, 400, 1000, 400, 1, 500, 0);
  const RECT seen = PreviewVisibleShownRect(right_half);
  EXPECT_EQ(seen.left, 500);
  EXPECT_EQ(seen.right, 999);
  EXPECT_EQ(seen.top, 0);
  EXPECT_EQ(seen.bottom, 399);
}

TEST(PreviewGeometry, AReplacementOfHalfTheSizeDoublesTheZoomAndKeepsTheOffsets) {
  // The view already holds the replacement's 300 by 200, and the call is given the former 600 by
  // 400. Zoom 4 keeps the width on screen: 600 * 2 = 300 * 4 = 1200. Offsets count screen pixels,
  // so they stay.
  PreviewView view = View(500, 500, 300, 200, 2, 40, 30);
  PreviewKeepPlace(view, 600, 400);
  EXPECT_EQ(view.zoom, 4);
  EXPECT_EQ(view.scroll_x, 40);
  EXPECT_EQ(view.scroll_y, 30);
  // With a horizontal offset of 0 the zoom is expected to stay at 2, even though the vertical
  // offset is 30.
  PreviewView at_edge = View(500, 500, 300, 200, 2, 0, 30);
  PreviewKeepPlace(at_edge, 600, 400);
  EXPECT_EQ(at_edge.zoom, 2);
  // Zoom 0 has to stay 0, or the view would stop being fitted.
  PreviewView fitted = View(500, 500, 300, 200, 0);
  PreviewKeepPlace(fitted, 600, 400);
  EXPECT_EQ(fitted.zoom, 0);
}

}  // namespace
}  // namespace kdrk
