// SPDX-License-Identifier: GPL-3.0-or-later
// The working image and the picture's place in it for wide, near and tall pictures, the crop
// at either end of the free axis, and the motions' begin and end rectangles.
#include "kmo/engine/pan_zoom_rect_factory.h"

#include <gtest/gtest.h>

#include "platform/win/random.h"

namespace {

// Compares the four edges exactly, which suits pixel rectangles; the relative ones go through
// ExpectNear instead.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Relative edges are quotients such as 85 / 1536 that a double cannot hold exactly, so they are
// compared within 1e-9, far less than one pixel of the images used here.
void ExpectNear(const RelativeRect& actual, const RelativeRect& expected, const char* what) {
  EXPECT_NEAR(actual.left, expected.left, 1e-9) << what;
  EXPECT_NEAR(actual.top, expected.top, 1e-9) << what;
  EXPECT_NEAR(actual.right, expected.right, 1e-9) << what;
  EXPECT_NEAR(actual.bottom, expected.bottom, 1e-9) << what;
}

// The working image takes the frame's 4:3 shape and the picture is centred in it. Corners are
// inclusive here, so a width of 1536 ends at 1535.
TEST(PanAndZoomRectFactory, FitsPicturesIntoFrameShapedWorkingImages) {
  struct Case {
    int width, height;
    int working_width, working_height;
    RECT picture, crop;
  };
  // First row: 3000 x 2000 shrinks to 1536 x 1024, leaving (1152 - 1024) / 2 = 64 rows above it,
  // so it spans 64 to 1087. The largest 4:3 crop of it is 1024 * 4 / 3 = 1365 wide, 0 to 1364. In
  // the second row (1500 - 1333) / 2 = 83.5 is cut to 83. The crop is held with its corner at 0,
  // 0, not at its place in the picture.
  const Case cases[] = {
      {3000, 2000, 1536, 1152, {0, 64, 1535, 1087}, {0, 0, 1364, 1023}},  // wide, larger than the maximum
      {2000, 1333, 2000, 1500, {0, 83, 1999, 1415}, {0, 0, 1776, 1332}},  // wide, keeps its width
      {1000, 1500, 2000, 1500, {500, 0, 1499, 1499}, {0, 0, 999, 749}},   // tall, keeps its height
  };
  for (const Case& c : cases) {
    CSlideshowPanAndZoomRectFactory factory;
    ASSERT_EQ(factory.Fit(c.width, c.height, 768, 576, FALSE, 1, 2, 3), S_OK);
    EXPECT_EQ(factory.m_nWorkingWidth, c.working_width) << c.width;
    EXPECT_EQ(factory.m_nWorkingHeight, c.working_height) << c.width;
    EXPECT_TRUE(factory.m_rcPicture == c.picture) << c.width << ": " << factory.m_rcPicture.left << ","
                                                  << factory.m_rcPicture.top << "," << factory.m_rcPicture.right
                                                  << "," << factory.m_rcPicture.bottom;
    EXPECT_TRUE(factory.m_rcCrop == c.crop) << c.width << ": " << factory.m_rcCrop.right << ","
                                            << factory.m_rcCrop.bottom;
    EXPECT_TRUE(factory.m_rcSource == (RECT{0, 0, c.width - 1, c.height - 1}));
  }
  // With 1, 1, 1 the working image is the frame itself, whether the picture is larger, smaller,
  // tall or of another shape.
  for (auto [w, h] : {std::pair{3000, 2000}, {700, 500}, {400, 1200}, {768, 576}}) {
    CSlideshowPanAndZoomRectFactory factory;
    factory.Fit(w, h, 720, 576, FALSE, 1, 1, 1);
    EXPECT_EQ(factory.m_nWorkingWidth, 720) << w;
    EXPECT_EQ(factory.m_nWorkingHeight, 576) << w;
  }
}

// The same picture is fitted with inclusive and with exclusive corners; the relative results must
// not differ.
TEST(PanAndZoomRectFactory, RelativeRectanglesCoverTheWholeInEitherCornerConvention) {
  for (BOOL exclusive : {FALSE, TRUE}) {
    CSlideshowPanAndZoomRectFactory factory;
    factory.Fit(1536, 1152, 768, 576, exclusive, 1, 2, 3);
    // The last pixel's corner is 1535 when inclusive and 1536 when exclusive; both must come out
    // as 1.
    const int k = exclusive ? 0 : 1;
    ExpectNear(factory.RectToRelative({0, 0, 1536 - k, 1152 - k}), {0, 0, 1, 1}, "whole");
    ExpectNear(factory.GetPreset(4), {0, 0, 1, 1}, "a picture of the frame's shape fills it");
    // The way back gives the same numbers in both conventions: 0.25 * 1536 = 384 and 0.5 * 1152 =
    // 576.
    const RelativeRect pixels = factory.RelativeToPixels({0.25, 0.5, 0.75, 1});
    ExpectNear(pixels, {384, 576, 1152, 1152}, "to pixels");
  }
}

TEST(PanAndZoomRectFactory, CropMovesAlongTheAxisThePictureFills) {
  CSlideshowPanAndZoomRectFactory factory;
  factory.Fit(3000, 2000, 768, 576, FALSE, 1, 2, 3);
  // The picture fills the width: the 1365-wide crop slides over 171 pixels, centred in height.
  ExpectNear(factory.GetCropRect(-1), {0, 64 / 1152.0, 1365 / 1536.0, 1088 / 1152.0}, "start");
  // Half of the 171 spare pixels is 85.5, cut to 85, so the crop runs from 85 to 85 + 1365 = 1450.
  ExpectNear(factory.GetCropRect(0), {85 / 1536.0, 64 / 1152.0, 1450 / 1536.0, 1088 / 1152.0}, "centre");
  ExpectNear(factory.GetCropRect(1), {171 / 1536.0, 64 / 1152.0, 1536 / 1536.0, 1088 / 1152.0}, "end");
  ExpectNear(factory.GetPreset(11), factory.GetCropRect(0), "fill preset");
  ExpectNear(factory.GetPreset(4), {0, 64 / 1152.0, 1, 1088 / 1152.0}, "picture preset");
  ExpectNear(factory.GetPreset(1), {0, 0, 1, 1}, "whole preset");

  CSlideshowPanAndZoomRectFactory tall;
  tall.Fit(1000, 1500, 768, 576, FALSE, 1, 2, 3);
  // A tall picture fills the height, so the 750-high crop slides over the other 750 rows while its
  // sides stay at 500 and 1500 of 2000.
  ExpectNear(tall.GetCropRect(-1), {500 / 2000.0, 0, 1500 / 2000.0, 750 / 1500.0}, "tall start");
  ExpectNear(tall.GetCropRect(1), {500 / 2000.0, 750 / 1500.0, 1500 / 2000.0, 1}, "tall end");
}

TEST(PanAndZoomRectFactory, MotionsStartAndEndWhereTheirCodesSay) {
  CSlideshowPanAndZoomRectFactory factory;
  factory.Fit(3000, 2000, 768, 576, FALSE, 1, 2, 3);
  const RelativeRect crop = factory.GetCropRect(0);
  const double w = crop.right - crop.left, h = crop.bottom - crop.top;
  // Moves each edge inwards by the fraction f of the crop's side: 0.05 leaves 90 percent of the
  // width and height around the same centre.
  auto shrunk = [&](double f) {
    return RelativeRect{crop.left + f * w, crop.top + f * h, crop.right - f * w, crop.bottom - f * h};
  };
  struct Case {
    int motion;
    RelativeRect begin, end;
  };
  // Codes 4 and 5 are 2 and 3 run backwards, and 7 is 6 run backwards. Code 0 stays on the centred
  // crop, and 8 shows the whole working image throughout although the fill preset is asked for.
  const Case cases[] = {
      {0, crop, crop},
      {2, crop, shrunk(0.025)},
      {3, crop, shrunk(0.05)},
      {4, shrunk(0.025), crop},
      {5, shrunk(0.05), crop},
      {6, factory.GetCropRect(-1), factory.GetCropRect(1)},
      {7, factory.GetCropRect(1), factory.GetCropRect(-1)},
      {8, {0, 0, 1, 1}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const PanAndZoomMotion motion = factory.GetMotion(11, c.motion);
    ExpectNear(motion.begin, c.begin, "begin");
    ExpectNear(motion.end, c.end, "end");
  }
  // Motion 1 picks at random for the other presets tested, but with preset 4 it begins and ends on
  // the whole image.
  const PanAndZoomMotion still_picture = factory.GetMotion(4, 1);
  ExpectNear(still_picture.begin, {0, 0, 1, 1}, "random of a stretched picture");
  ExpectNear(still_picture.end, {0, 0, 1, 1}, "random of a stretched picture");
}

TEST(PanAndZoomRectFactory, RandomMotionsFollowTheRuntimeSequence) {
  CSlideshowPanAndZoomRectFactory factory;
  factory.Fit(3000, 2000, 768, 576, FALSE, 1, 2, 3);
  SeedRandom15(7);
  // The draws are recorded first and the generator is then seeded again with the same value, so
  // the factory meets the same numbers.
  std::vector<int> draws;
  for (int i = 0; i < 6; ++i) draws.push_back(Random15());
  SeedRandom15(7);
  // Each pass uses two draws, the even index for the fill motion and the odd one for the whole
  // motion. A GetMotion call that took no draw or two, or a change in the order of the calls,
  // would shift the later pairs.
  for (int i = 0; i < 3; ++i) {
    // An odd draw pans from the start of the free axis to its end, an even one goes back.
    const bool odd = draws[2 * i] & 1;
    const PanAndZoomMotion fill = factory.GetMotion(11, 1);
    ExpectNear(fill.begin, factory.GetCropRect(odd ? -1 : 1), "fill begin");
    ExpectNear(fill.end, factory.GetCropRect(odd ? 1 : -1), "fill end");
    // An odd draw closes in from the whole image to the centred crop, an even one opens up from
    // it.
    const bool odd_whole = draws[2 * i + 1] & 1;
    const PanAndZoomMotion whole = factory.GetMotion(1, 1);
    ExpectNear(whole.begin, odd_whole ? RelativeRect{0, 0, 1, 1} : factory.GetCropRect(0), "whole begin");
    ExpectNear(whole.end, odd_whole ? factory.GetCropRect(0) : RelativeRect{0, 0, 1, 1}, "whole end");
  }
}

}  // namespace
