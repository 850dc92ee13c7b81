// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's drags: the handle a point grabs, a corner or an edge dragged (stopping at the
// smallest crop, on the photo's edge where the drag leaves it, keeping a locked ratio) and the
// crop moved and pushed back inside the turned photo, at random angles as well.
#include "kdrk/preview/crop_editing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace kdrk {
namespace {

CCropState Photo(int width, int height, float angle, CropRect crop) {
  CCropState state;
  state.width = width;
  state.height = height;
  state.SetAngle(angle);
  state.crop = crop;
  return state;
}

void ExpectCrop(const CropRect& got, const CropRect& want, const std::string& what, double tolerance = 1e-4) {
  EXPECT_NEAR(got.left, want.left, tolerance) << what;
  EXPECT_NEAR(got.top, want.top, tolerance) << what;
  EXPECT_NEAR(got.right, want.right, tolerance) << what;
  EXPECT_NEAR(got.bottom, want.bottom, tolerance) << what;
}

// How far the crop's corners reach outside the turned photo, in pixels of its box (0 inside).
double Overhang(const CCropState& state, const CropRect& crop) {
  const RotatedOutline outline = RotatedPhotoAtOrigin(state.width, state.height, state.angle);
  const double w = outline.width, h = outline.height;
  double worst = 0;
  for (const CropPoint p : {CropPoint{crop.left * w, crop.top * h}, CropPoint{crop.right * w, crop.top * h},
                            CropPoint{crop.right * w, crop.bottom * h}, CropPoint{crop.left * w, crop.bottom * h}}) {
    for (int k = 0; k < 4; ++k) {
      const CropPoint a = outline.corners[k], b = outline.corners[(k + 1) % 4];
      // The corners run clockwise on screen, so the inside lies to the right of each edge.
      const double cross = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
      worst = std::max(worst, -cross);
    }
  }
  return worst;
}

TEST(CropEditing, APointGrabsTheHandleItIsNear) {
  const RECT crop{100, 100, 300, 200};
  struct Case {
    POINT point;
    int hit;
    const char* what;
  };
  const Case cases[] = {
      {{110, 150}, kHitInside, "10 px inside the left edge moves"},
      {{109, 150}, kHitLeft, "9 px inside is the left edge"},
      {{91, 150}, kHitLeft, "9 px outside too"},
      {{89, 150}, kHitOutside, "beyond the grown rectangle turns"},
      {{105, 104}, kHitTopLeft, "near both edges: the corner"},
      {{295, 104}, kHitTopRight, ""},
      {{295, 196}, kHitBottomRight, ""},
      {{105, 196}, kHitBottomLeft, ""},
      {{200, 95}, kHitTop, ""},
      {{305, 150}, kHitRight, ""},
      {{200, 205}, kHitBottom, ""},
      {{120, 103}, kHitTop, "nearer the top than the left"},
  };
  for (const Case& c : cases) EXPECT_EQ(HitTestCrop(crop, c.point), c.hit) << c.point.x << "," << c.point.y << " " << c.what;
}

TEST(CropEditing, ADraggedCornerStopsAtTheSmallestCropAndOnThePhotosEdge) {
  const CCropState state = Photo(300, 200, 0, {0.2f, 0.2f, 0.8f, 0.8f});
  const float min_x = 16 / 300.0f, min_y = 16 / 200.0f;
  // Where the line from the fixed corner (240, 160) to (-150, 100) leaves the photo: x = 0 at
  // y = 160 - 60 * 240 / 390.
  const float leaves = (160 - 60 * 240 / 390.0f) / 200;
  struct Case {
    int hit;
    double mx, my;
    CropRect want;
    const char* what;
  };
  const Case cases[] = {
      {kHitTopLeft, 0.95, 0.95, {0.8f - min_x, 0.8f - min_y, 0.8f, 0.8f}, "top-left past bottom-right"},
      {kHitTopRight, 0.05, 0.95, {0.2f, 0.8f - min_y, 0.2f + min_x, 0.8f}, "top-right past bottom-left"},
      {kHitBottomRight, 0.05, 0.05, {0.2f, 0.2f, 0.2f + min_x, 0.2f + min_y}, "bottom-right past top-left"},
      {kHitBottomLeft, 0.95, 0.05, {0.8f - min_x, 0.2f, 0.8f, 0.2f + min_y}, "bottom-left past top-right"},
      {kHitTopLeft, -0.5, 0.5, {0, leaves, 0.8f, 0.8f}, "top-left dragged out leftwards"},
      {kHitBottomRight, 1.5, 0.5, {0.2f, 0.2f, 1, 1 - leaves}, "the same mirrored"},
      {kHitTopLeft, 0.1, 0.1, {0.1f, 0.1f, 0.8f, 0.8f}, "inside: to the mouse"},
  };
  for (const Case& c : cases) ExpectCrop(ResizeCrop(state, c.hit, c.mx, c.my, false), c.want, c.what);
}

TEST(CropEditing, AnEdgeWithoutLockMovesAloneUpToThePhotosEdge) {
  const CCropState state = Photo(300, 200, 0, {0.2f, 0.2f, 0.8f, 0.8f});
  struct Case {
    int hit;
    double mx, my;
    CropRect want;
  };
  const Case cases[] = {
      {kHitTop, 0.5, 0.1, {0.2f, 0.1f, 0.8f, 0.8f}},       {kHitTop, 0.5, -0.3, {0.2f, 0, 0.8f, 0.8f}},
      {kHitBottom, 0.5, 1.3, {0.2f, 0.2f, 0.8f, 1}},      {kHitLeft, -0.3, 0.5, {0, 0.2f, 0.8f, 0.8f}},
      {kHitRight, 0.9, 0.5, {0.2f, 0.2f, 0.9f, 0.8f}},    {kHitTop, 0.5, 0.95, {0.2f, 0.8f - 16 / 200.0f, 0.8f, 0.8f}},
  };
  for (const Case& c : cases) ExpectCrop(ResizeCrop(state, c.hit, c.mx, c.my, false), c.want, std::to_string(c.hit));
}

TEST(CropEditing, ALockedRatioIsKeptTheWayTheCropStands) {
  // A crop higher than wide on a 3:2 photo, locked 3:2: corners and edges keep it at 2:3.
  CCropState state = Photo(300, 200, 0, {0.3f, 0.1f, 0.5f, 0.7f});  // 60 x 120 pixels
  state.aspect_lock = 1;
  state.aspect_long = 3;
  state.aspect_short = 2;
  const auto ratio = [&](const CropRect& c) { return (c.right - c.left) * 300.0 / ((c.bottom - c.top) * 200.0); };
  for (const int hit : {kHitTopLeft, kHitTopRight, kHitBottomRight, kHitBottomLeft}) {
    const CropRect got = ResizeCrop(state, hit, hit & (kHitTopRight | kHitBottomRight) ? 0.55 : 0.25,
                                    hit & (kHitBottomLeft | kHitBottomRight) ? 0.8 : 0.05, false);
    EXPECT_NEAR(ratio(got), 2.0 / 3, 1e-3) << hit;
  }
  for (const int hit : {kHitTop, kHitBottom, kHitLeft, kHitRight}) {
    const CropRect got = ResizeCrop(state, hit, hit == kHitLeft ? 0.25 : 0.55, hit == kHitTop ? 0.05 : 0.8, true);
    EXPECT_NEAR(ratio(got), 2.0 / 3, 1e-3) << hit;
    EXPECT_LE(Overhang(state, got), 1e-3) << hit;
  }
  // A landscape crop dragged by its top edge grows about its centre column.
  state.crop = {0.3f, 0.4f, 0.6f, 0.7f};  // 90 x 60
  const CropRect wider = ResizeCrop(state, kHitTop, 0.45, 0.25, false);
  EXPECT_NEAR(ratio(wider), 1.5, 1e-3);
  EXPECT_NEAR((wider.left + wider.right) / 2, 0.45, 1e-5);
  EXPECT_FLOAT_EQ(wider.bottom, 0.7f);
  EXPECT_NEAR(wider.top, 0.25, 1e-5);
}

TEST(CropEditing, AMovedCropKeepsItsSizeAndIsPushedBackInside) {
  const CCropState flat = Photo(300, 200, 0, {0.1f, 0.1f, 0.5f, 0.5f});
  ExpectCrop(MoveCrop(flat, flat.crop, 0.7, 0), {0.6f, 0.1f, 1, 0.5f}, "pushed back to the right edge");
  ExpectCrop(MoveCrop(flat, flat.crop, -0.3, -0.3), {0, 0, 0.4f, 0.4f}, "and to the top-left corner");
  ExpectCrop(MoveCrop(flat, flat.crop, 0.2, 0.1), {0.3f, 0.2f, 0.7f, 0.6f}, "inside: as moved");

  std::mt19937 random(98);
  std::uniform_real_distribution<double> angle(-45, 45), shift(-0.8, 0.8);
  for (int i = 0; i < 500; ++i) {
    const CCropState state = Photo(i % 2 ? 300 : 200, i % 2 ? 200 : 300, static_cast<float>(angle(random)),
                                   {0.45f, 0.45f, 0.55f, 0.55f});
    const CropRect moved = MoveCrop(state, state.crop, shift(random), shift(random));
    EXPECT_NEAR(moved.right - moved.left, 0.1, 1e-5);
    EXPECT_NEAR(moved.bottom - moved.top, 0.1, 1e-5);
    // The turned corners lie on the half-pixel grid and the box has a whole-pixel size, so the
    // outline is the turned rectangle only within a pixel.
    ASSERT_LE(Overhang(state, moved), 1.0) << "angle " << state.angle;
  }
}

TEST(CropEditing, AResizedCropStaysInsideTheTurnedPhoto) {
  std::mt19937 random(1998);
  std::uniform_real_distribution<double> angle(-40, 40), mouse(-0.5, 1.5);
  const int hits[] = {kHitTopLeft, kHitTopRight, kHitBottomRight, kHitBottomLeft, kHitTop, kHitRight, kHitBottom, kHitLeft};
  for (int i = 0; i < 800; ++i) {
    CCropState state = Photo(i / 8 % 2 ? 300 : 200, i / 8 % 2 ? 200 : 300, static_cast<float>(angle(random)), {0, 0, 1, 1});
    state.FitCropIntoRotatedImage();
    const int hit = hits[i % 8];
    const double mx = mouse(random), my = mouse(random);
    const CropRect got = ResizeCrop(state, hit, mx, my, false);
    ASSERT_LE(Overhang(state, got), 0.5) << "hit " << hit << " angle " << state.angle << " mouse " << mx << "," << my;
    EXPECT_LT(got.left, got.right);
    EXPECT_LT(got.top, got.bottom);
  }
}

}  // namespace
}  // namespace kdrk
