// SPDX-License-Identifier: GPL-3.0-or-later
// The crop and straighten geometry: rotated corners, points mapped back to source pixels, a
// locked crop kept inside the turned photo, quarter turns, the rotation handle, and a crop
// that follows the photo when the angle changes.
#include "kdrk/preview/crop_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace kdrk {
namespace {

// Builds crop states by hand, runs one geometry operation on each, and compares the result with
// worked numbers or with a property that must hold at any angle. A crop is held as fractions of
// the turned photo's bounding box, so the helpers first multiply by the box size from
// RotatedPhotoAtOrigin and then measure overhang or ratio in pixels. Photo writes the fields
// directly: the angle does not pass through SetAngle and no ratio is locked until a test calls
// SetAspectRatio. The randomised tests use fixed seeds and a fresh state each round, so no test
// depends on another.
CCropState Photo(int width, int height, float angle = 0, CropRect crop = {0, 0, 1, 1}) {
  CCropState state;
  state.width = width;
  state.height = height;
  state.angle = angle;
  state.crop = crop;
  return state;
}

// How far the point lies outside the outline (0 when inside); the corners run clockwise on
// screen, y downwards.
double Outside(const RotatedOutline& outline, CropPoint p) {
  double worst = 0;
  for (int k = 0; k < 4; ++k) {
    const CropPoint a = outline.corners[k], b = outline.corners[(k + 1) % 4];
    const double ex = b.x - a.x, ey = b.y - a.y;
    // The cross product over the edge length is the signed distance from the edge's line, positive
    // on the inner side. For the edge (0,0) to (400,0), the point (10,5) gives +5 and (10,-3)
    // gives -3. Corners in the other order would flip the sign, and two equal corners would divide
    // by zero.
    const double distance = (ex * (p.y - a.y) - ey * (p.x - a.x)) / std::hypot(ex, ey);
    // Only the largest single-edge distance is kept. Past a corner that is less than the
    // straight-line distance: (-3,-4) off a corner at the origin of an unturned photo counts as 4,
    // not 5.
    worst = std::max(worst, -distance);
  }
  return worst;
}

// How far the crop's corners lie outside the turned photo, in pixels of its bounding box.
double CropOutside(const CCropState& state) {
  const RotatedOutline outline = RotatedPhotoAtOrigin(state.width, state.height, state.angle);
  const double w = outline.width, h = outline.height;
  const CropRect& c = state.crop;
  double worst = 0;
  // Testing the four corners is enough: the turned photo is convex, so a rectangle whose corners
  // lie inside it lies inside as a whole.
  for (CropPoint p : {CropPoint{c.left * w, c.top * h}, CropPoint{c.right * w, c.top * h},
                      CropPoint{c.right * w, c.bottom * h}, CropPoint{c.left * w, c.bottom * h}})
    worst = std::max(worst, Outside(outline, p));
  return worst;
}

// The crop's long side over its short side, in pixels of the turned photo's bounding box.
double CropRatio(const CCropState& state) {
  const RotatedOutline outline = RotatedPhotoAtOrigin(state.width, state.height, state.angle);
  const double w = outline.width * (state.crop.right - state.crop.left);
  const double h = outline.height * (state.crop.bottom - state.crop.top);
  // Dividing the longer side by the shorter gives a portrait and a landscape crop the same value,
  // so this cannot tell whether a crop has changed orientation.
  return std::max(w, h) / std::min(w, h);
}

// A tolerance of 0 asks for exact equality, which the last check of the angle-change test uses to
// show that nothing moved.
void ExpectCrop(const CropRect& got, const CropRect& want, const char* what, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.left, want.left, tolerance) << what;
  EXPECT_NEAR(got.top, want.top, tolerance) << what;
  EXPECT_NEAR(got.right, want.right, tolerance) << what;
  EXPECT_NEAR(got.bottom, want.bottom, tolerance) << what;
}

TEST(CropState, RotatedCornersTurnClockwiseOnWholePixels) {
  struct Case {
    float degrees;
    CropPoint corners[4];
    int width, height;
  };
  // Negative coordinates are made whole toward zero, so a quarter turn's box loses a pixel at
  // its top: -50 becomes -49.
  const Case cases[] = {
      {0, {{0, 0}, {400, 0}, {400, 300}, {0, 300}}, 400, 300},
      {90, {{350, -49}, {350, 350}, {50, 350}, {50, -49}}, 300, 398},
      {180, {{400, 300}, {0, 300}, {0, 0}, {400, 0}}, 400, 300},
  };
  for (const Case& c : cases) {
    // The turn is about the photo's centre. At 90 degrees the corner (0,0) lies (-200,-150) from
    // the centre (200,150), turns to (150,-200) and lands on (350,-50), which becomes (350,-49).
    const RotatedOutline outline = RotatedPhoto(400, 300, c.degrees);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(outline.corners[k].x, c.corners[k].x) << c.degrees << " corner " << k;
      EXPECT_EQ(outline.corners[k].y, c.corners[k].y) << c.degrees << " corner " << k;
    }
    EXPECT_EQ(outline.width, c.width) << c.degrees;
    // The height is a value of its own, not the span of the corners: at 90 degrees the corners run
    // from -49 to 350, which is 399, while the box height is 398.
    EXPECT_EQ(outline.height, c.height) << c.degrees;
  }
}

TEST(CropState, LinesCrossOnceUnlessParallel) {
  CropPoint hit;
  ASSERT_TRUE(IntersectLines({0, 0}, {10, 10}, {0, 10}, {10, 0}, &hit));
  EXPECT_DOUBLE_EQ(hit.x, 5);
  EXPECT_DOUBLE_EQ(hit.y, 5);
  // The crossing (7,2) lies beyond both pairs of points, so the pairs define endless lines and not
  // segments.
  ASSERT_TRUE(IntersectLines({0, 2}, {1, 2}, {7, 0}, {7, 1}, &hit));
  EXPECT_DOUBLE_EQ(hit.x, 7);
  EXPECT_DOUBLE_EQ(hit.y, 2);
  EXPECT_FALSE(IntersectLines({0, 0}, {1, 1}, {0, 1}, {1, 2}, &hit));
  // The cross product of these two short spans is 1e-4 * 1e-4 = 1e-8, and a value that small has
  // to count as no crossing.
  EXPECT_FALSE(IntersectLines({0, 0}, {1e-4, 0}, {0, 1}, {1e-4, 1 + 1e-4}, &hit)) << "nearly parallel";
}

TEST(CropState, AnglesAreKeptWithinHalfATurn) {
  // Both ends of the range stay as they are: -180 does not become 180, nor the reverse. 725 needs
  // two full turns taken off to reach 5.
  const float cases[][2] = {{190, -170}, {-180, -180}, {180, 180}, {-190, 170}, {725, 5}, {45, 45}};
  for (const auto& c : cases) {
    CCropState state;
    EXPECT_EQ(state.SetAngle(c[0]), c[1]) << c[0];
    EXPECT_EQ(state.angle, c[1]) << c[0];
  }
}

TEST(CropState, QuarterTurnsOfTheCropComeBackAround) {
  CropRect crop{0.1f, 0.2f, 0.5f, 0.9f};
  // Code 3 turns right, taking (left, top, right, bottom) to (1 - bottom, left, 1 - top, right): 1
  // - 0.9 = 0.1 becomes the new left and 1 - 0.2 = 0.8 the new right. Code 5 is the inverse.
  ASSERT_TRUE(RotateCropQuarter(crop, 3));
  ExpectCrop(crop, {0.1f, 0.1f, 0.8f, 0.5f}, "right: the top-left crop moves to the top right");
  ASSERT_TRUE(RotateCropQuarter(crop, 5));
  ExpectCrop(crop, {0.1f, 0.2f, 0.5f, 0.9f}, "left undoes right");
  CropRect reversed{0.5f, 0.9f, 0.1f, 0.2f};
  ASSERT_TRUE(RotateCropQuarter(reversed, 5));
  ExpectCrop(reversed, {0.2f, 0.5f, 0.9f, 0.9f}, "a reversed rectangle comes out in order");
  EXPECT_FALSE(RotateCropQuarter(crop, 4));
  ExpectCrop(crop, {0.1f, 0.2f, 0.5f, 0.9f}, "another code changes nothing");

  std::mt19937 random(7);
  std::uniform_real_distribution<float> fraction(0, 1);
  for (int round = 0; round < 50; ++round) {
    // Left and top fall in the lower half and right and bottom in the upper half, so the rectangle
    // starts in order. A reversed one would come back sorted and not match itself after four
    // turns.
    const CropRect first{fraction(random) * 0.5f, fraction(random) * 0.5f, 0.5f + fraction(random) * 0.5f,
                         0.5f + fraction(random) * 0.5f};
    for (int code : {3, 5}) {
      CropRect turned = first;
      for (int k = 0; k < 4; ++k) RotateCropQuarter(turned, code);
      ExpectCrop(turned, first, code == 3 ? "four right turns" : "four left turns", 1e-6f);
    }
  }
}

TEST(CropState, UnturnedPointsScaleAndAreClamped) {
  const CCropState state = Photo(400, 300, 0, {0.5f, 0.5f, 1, 1});
  struct Case {
    double x, y;
    bool within_crop;
    POINT pixel;
  };
  // Outside the crop, (1,1) scales to (400,300) and is clamped to the last pixel. Within the crop,
  // 0.5 becomes 0.5 + 0.5 * 0.5 = 0.75 of the photo, hence (300,225). The last case shows rounding
  // to the nearest pixel: 0.00124 * 400 = 0.496 gives 0, and 0.00167 * 300 = 0.501 gives 1.
  const Case cases[] = {
      {0.25, 0.5, false, {100, 150}}, {0, 0, false, {0, 0}},       {1, 1, false, {399, 299}},
      {0.5, 0.5, true, {300, 225}},   {-0.5, 2, false, {0, 299}},  {0.00124, 0.00167, false, {0, 1}},
  };
  for (const Case& c : cases) {
    const POINT got = state.PreviewToImage(c.x, c.y, c.within_crop, 0);
    EXPECT_EQ(got.x, c.pixel.x) << c.x << "," << c.y << " crop " << c.within_crop;
    EXPECT_EQ(got.y, c.pixel.y) << c.x << "," << c.y << " crop " << c.within_crop;
  }
}

TEST(CropState, TurnedCornersMapBackToTheSourceCorners) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> degrees(-179, 179);
  const POINT source[4] = {{0, 0}, {5999, 0}, {5999, 3999}, {0, 3999}};
  for (int round = 0; round < 200; ++round) {
    const CCropState state = Photo(6000, 4000, degrees(random));
    const RotatedOutline outline = RotatedPhoto(6000, 4000, state.angle);
    for (int k = 0; k < 4; ++k) {
      // RotatedPhoto's box need not start at zero, so its minimum is subtracted before dividing to
      // get the fraction that PreviewToImage takes.
      const double x = (outline.corners[k].x - outline.min_x) / outline.width;
      const double y = (outline.corners[k].y - outline.min_y) / outline.height;
      const POINT got = state.PreviewToImage(x, y, false, state.angle);
      EXPECT_NEAR(got.x, source[k].x, 3) << state.angle << " corner " << k;
      EXPECT_NEAR(got.y, source[k].y, 3) << state.angle << " corner " << k;
    }
  }
}

TEST(CropState, TheRotationHandleIsTheCircleAndItsLine) {
  CCropState state = Photo(400, 300);
  const RECT image{0, 0, 200, 100};  // centre 100, 50
  EXPECT_FALSE(state.HitRotationHandle({100, 50}, image)) << "no handle without a radius";
  state.handle_radius = 20;  // the line runs from 60 to 140 on y = 50
  struct Case {
    POINT point;
    BOOL hit;
  };
  // The line reaches two radii either side of the centre. A point 9 pixels off it hits and one 10
  // off misses, yet 10 pixels past its end, at x = 150, still hits. (110,60) is about 14 from the
  // centre and so hits the circle of radius 20.
  const Case cases[] = {
      {{100, 50}, TRUE},  {{110, 60}, TRUE},  {{130, 59}, TRUE},  {{130, 60}, FALSE},
      {{70, 41}, TRUE},   {{70, 40}, FALSE},  {{150, 50}, TRUE},  {{151, 50}, FALSE},
      {{100, 75}, FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(state.HitRotationHandle(c.point, image), c.hit) << c.point.x << "," << c.point.y;
  state.angle = 90;  // the line now runs upright through the centre
  // This point is 35 from the centre, outside the circle, so only the turned line, now from y = 10
  // to 90, can be hit.
  EXPECT_TRUE(state.HitRotationHandle({100, 85}, image));
  EXPECT_FALSE(state.HitRotationHandle({130, 50}, image));
}

TEST(CropState, TheCropIsPlacedOnTheShownImage) {
  const CCropState state = Photo(400, 300, 0, {0.1f, 0.25f, 0.55f, 1});
  // The fractions scale by the image's size and are then offset by its corner: the left is 10 +
  // 0.1 * 200 = 30 and the top 20 + 0.25 * 100 = 45.
  const RECT got = state.GetCropRectInView(RECT{10, 20, 210, 120});
  EXPECT_EQ(got.left, 30);
  EXPECT_EQ(got.top, 45);
  EXPECT_EQ(got.right, 120);
  EXPECT_EQ(got.bottom, 120);
}

TEST(CropState, ALockedCropTakesTheRatioAboutItsCentre) {
  struct Case {
    const char* what;
    CropRect crop;
    CropRect want;
  };
  // The full width of 4000 pixels asks for a height of 2666.7, which is 8/9 of 3000, hence 4/9
  // either side of the centre. The second crop is 2665.8 high, under a pixel off. The third may be
  // only 600 high, so its width shrinks to 900, or 0.225. The fourth is taller than wide, so 3:2
  // is applied upright: 2700 high gives 1800 wide, or 0.45.
  const Case cases[] = {
      {"3:2 of a 4:3 photo: full width, centred band", {0, 0, 1, 1}, {0, 0.5f - 4.0f / 9, 1, 0.5f + 4.0f / 9}},
      {"within a pixel of 3:2: kept", {0, 0.05f, 1, 0.938589f}, {0, 0.05f, 1, 0.938589f}},
      {"centred at v = 0.1: at most 0.2 of the height", {0, 0, 1, 0.2f}, {0.3875f, 0, 0.6125f, 0.2f}},
      {"portrait crop: the width follows the height", {0.4f, 0, 0.6f, 0.9f}, {0.275f, 0, 0.725f, 0.9f}},
  };
  for (const Case& c : cases) {
    CCropState state = Photo(4000, 3000, 0, c.crop);
    state.SetAspectRatio(3, 2, false);
    state.FitCropToAspect();
    ExpectCrop(state.crop, c.want, c.what, 2e-5f);
  }
  CCropState free = Photo(3000, 2000, 0, {0, 0, 1, 0.5f});
  free.FitCropToAspect();
  ExpectCrop(free.crop, {0, 0, 1, 0.5f}, "an unlocked crop is not reshaped");
}

TEST(CropState, ALockedCropAlwaysLiesInsideTheTurnedPhoto) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> degrees(-179, 179), centre(0.35f, 0.65f), size(0.05f, 0.6f);
  for (const AspectRatio& ratio : kAspectRatios) {
    for (int round = 0; round < 40; ++round) {
      const float u = centre(random), v = centre(random), hw = size(random), hh = size(random);
      CCropState state = Photo(round % 2 ? 4000 : 3000, round % 2 ? 3000 : 4500, degrees(random),
                               {u - hw, v - hh, u + hw, v + hh});
      // Centre plus half size can run past the photo's box, for example 0.35 - 0.6 = -0.25.
      // Clipping brings the edges back to 0 to 1 and may shift the crop's centre.
      state.crop = {std::max(state.crop.left, 0.0f), std::max(state.crop.top, 0.0f), std::min(state.crop.right, 1.0f),
                    std::min(state.crop.bottom, 1.0f)};
      state.SetAspectRatio(ratio.long_side, ratio.short_side, false);
      state.FitCropToAspect();
      EXPECT_LE(CropOutside(state), 2.0) << ratio.long_side << ":" << ratio.short_side << " at " << state.angle;
      // A crop centred in the photo is never clamped, so it keeps the ratio.
      CCropState centred = state;
      // The whole bounding box is the hardest start at a slanted angle, since its corners lie
      // outside the turned photo and the fit has to pull them in.
      centred.crop = {0, 0, 1, 1};
      centred.FitCropToAspect();
      EXPECT_LE(CropOutside(centred), 2.0) << ratio.long_side << ":" << ratio.short_side << " at " << state.angle;
      EXPECT_NEAR(CropRatio(centred), static_cast<double>(ratio.long_side) / ratio.short_side, 0.01)
          << ratio.long_side << ":" << ratio.short_side << " at " << state.angle;
    }
  }
}

TEST(CropState, FittingIntoTheTurnedPhotoShrinksAboutTheCentre) {
  CCropState plain = Photo(3000, 2000);
  plain.FitCropIntoRotatedImage();
  ExpectCrop(plain.crop, {0, 0, 1, 1}, "unturned and free: the whole photo");
  plain.SetAspectRatio(16, 9, false);
  plain.FitCropIntoRotatedImage();
  ExpectCrop(plain.crop, {0, 0.5f - 0.421875f, 1, 0.5f + 0.421875f}, "16:9 of 3:2: full width, centred band");

  std::mt19937 random(3);
  std::uniform_real_distribution<float> degrees(-179, 179);
  for (const AspectRatio& ratio : kAspectRatios) {
    for (int round = 0; round < 20; ++round) {
      CCropState state = Photo(4000, 3000, degrees(random));
      // Even rounds pass 0:0, which leaves the crop free, and odd rounds lock the ratio, so both
      // ways of fitting meet random angles.
      state.SetAspectRatio(round % 2 ? ratio.long_side : 0, round % 2 ? ratio.short_side : 0, false);
      state.FitCropIntoRotatedImage();
      EXPECT_LE(CropOutside(state), 2.0) << ratio.long_side << ":" << ratio.short_side << " at " << state.angle;
      EXPECT_NEAR((state.crop.left + state.crop.right) / 2, 0.5f, 1e-3f) << state.angle;
      EXPECT_NEAR((state.crop.top + state.crop.bottom) / 2, 0.5f, 1e-3f) << state.angle;
    }
  }
}

TEST(CropState, LockingACentredCropFitsTheLargestOfTheRatio) {
  CCropState state = Photo(3000, 2000, 10, {0.4f, 0.4f, 0.6f, 0.6f});
  // With true the call reshapes the crop itself, whereas the tests that pass false call a fitting
  // function afterwards.
  state.SetAspectRatio(1, 1, true);
  EXPECT_LE(CropOutside(state), 2.0);
  EXPECT_NEAR(CropRatio(state), 1, 0.01);
  const RotatedOutline outline = RotatedPhotoAtOrigin(3000, 2000, 10);
  // The box is about 2491 pixels high at 10 degrees, so the starting crop was only about 498 high.
  // The largest centred square is about 1727.
  EXPECT_GT((state.crop.bottom - state.crop.top) * outline.height, 1500) << "widened beyond the small crop";
  state.SetAspectRatio(0, 0, true);
  EXPECT_EQ(state.aspect_lock, 0);
  EXPECT_EQ(state.aspect_long, 0);
  EXPECT_EQ(state.aspect_short, 0);
}

TEST(CropState, ACropFollowsThePhotoWhenTheAngleChanges) {
  CCropState centred = Photo(4000, 3000, 0, {0.25f, 0.25f, 0.75f, 0.75f});
  centred.RecentreAfterRotation(0, 20, centred.crop);
  ExpectCrop(centred.crop, {0.25f, 0.25f, 0.75f, 0.75f}, "a centred crop stays");

  std::mt19937 random(9);
  std::uniform_real_distribution<float> degrees(-40, 40), centre(0.3f, 0.7f);
  for (int round = 0; round < 200; ++round) {
    const float u = centre(random), v = centre(random), before = degrees(random), after = degrees(random);
    CCropState state = Photo(4000, 3000, before, {u - 0.05f, v - 0.05f, u + 0.05f, v + 0.05f});
    // The source pixel under the crop's centre is noted before the change, because the same pixel
    // has to be under the centre afterwards.
    const POINT pixel = state.PreviewToImage(u, v, false, before);
    state.RecentreAfterRotation(before, after, state.crop);
    const CropRect& c = state.crop;
    // A crop touching an edge may have been clamped there, which can change its size or centre, so
    // neither is checked for it.
    if (c.left == 0 || c.top == 0 || c.right == 1 || c.bottom == 1) continue;
    // The size is kept as a fraction of the box, not in pixels: the box of this photo is 4000 wide
    // unturned and about 4785 at 20 degrees, so 0.1 of it grows from 400 to about 478.
    EXPECT_NEAR(c.right - c.left, 0.1f, 1e-5f) << "the size is kept";
    const POINT moved = state.PreviewToImage((c.left + c.right) / 2, (c.top + c.bottom) / 2, false, after);
    EXPECT_NEAR(moved.x, pixel.x, 3) << before << " -> " << after;
    EXPECT_NEAR(moved.y, pixel.y, 3) << before << " -> " << after;
  }
  CCropState still = Photo(4000, 3000, 5, {0.1f, 0.1f, 0.3f, 0.3f});
  still.RecentreAfterRotation(5, 5.00005f, still.crop);
  ExpectCrop(still.crop, {0.1f, 0.1f, 0.3f, 0.3f}, "a change below 0.0001 degrees moves nothing", 0);
}

TEST(CropState, TheSeenPartMapsBackThroughCropAndAngle) {
  struct Case {
    const char* what;
    float angle;
    CropRect crop;
    RECT shown;
    bool within_crop;
    RECT want;
  };
  // The shown image is 1000 x 500 pixels of a 4000 x 3000 source.
  const Case cases[] = {
      {"the right half of the crop", 0, {0.5f, 0.5f, 1, 1}, {500, 0, 999, 499}, true, {3000, 1500, 3998, 2997}},
      {"uncropped, a quarter", 0, {0.5f, 0.5f, 1, 1}, {0, 0, 499, 249}, false, {0, 0, 1996, 1494}},
      {"nearly all of the source", 0, {0, 0, 1, 1}, {50, 0, 950, 499}, false, {0, 0, 0, 0}},
      {"85 % on one axis only is kept", 0, {0, 0, 1, 1}, {0, 0, 999, 400}, false, {0, 0, 3996, 2400}},
  };
  for (const Case& c : cases) {
    const CCropState state = Photo(4000, 3000, c.angle, c.crop);
    const RECT got = state.VisibleSourceRect(c.shown, 1000, 500, c.within_crop);
    EXPECT_EQ(got.left, c.want.left) << c.what;
    EXPECT_EQ(got.top, c.want.top) << c.what;
    EXPECT_EQ(got.right, c.want.right) << c.what;
    EXPECT_EQ(got.bottom, c.want.bottom) << c.what;
  }
  // A half turn swaps the corners' roles, so the mapped points must be put back in order. The
  // view's bottom, 249 of 500, is 1494 source rows from the top and becomes the source's top at
  // 3000 - 1494 = 1506.
  const RECT upside_down = Photo(4000, 3000, 180).VisibleSourceRect({500, 0, 999, 249}, 1000, 500, false);
  EXPECT_LE(upside_down.left, 10) << "half turned: the right of the view is the left of the source";
  EXPECT_NEAR(upside_down.right, 2000, 2);
  EXPECT_NEAR(upside_down.top, 1506, 2) << "and its top the bottom";
  EXPECT_GE(upside_down.bottom, 2990);
}

}  // namespace
}  // namespace kdrk
