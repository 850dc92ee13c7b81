// SPDX-License-Identifier: GPL-3.0-or-later
// The preview scale the main window asks for in each situation and zoom, what a settled view
// asks again, and the share of the image on screen that decides how soon full scale follows.
#include "kdrk/app/preview_schedule.h"

#include <gtest/gtest.h>

namespace kdrk {
namespace {

// Quality is the divisor of the preview's scale: 1 is full, 2 half, 4 quarter. The rows sit on
// both sides of each switch, so a settled view gets 2 at 0.3 but 4 at 0.29, while a changed
// parameter goes from 1 straight to 4.
TEST(PreviewSchedule, TheScaleFollowsTheZoomBySituation) {
  using S = PreviewSituation;
  struct Case {
    S situation;
    float zoom;
    int quality;
  };
  const Case cases[] = {
      {S::kViewSettled, 1.0f, 1},      {S::kViewSettled, 0.66f, 1},     {S::kViewSettled, 0.5f, 2},
      {S::kViewSettled, 0.3f, 2},      {S::kViewSettled, 0.29f, 4},     {S::kParamChanged, 0.7f, 1},
      {S::kParamChanged, 0.6f, 4},     {S::kParamChanged, 0.3f, 4},     {S::kRedevelopForZoom, 0.66f, 1},
      {S::kRedevelopForZoom, 0.5f, 4}, {S::kJustOpened, 1.0f, 1},       {S::kJustOpened, 0.99f, 2},
      {S::kJustOpened, 0.5f, 2},       {S::kJustOpened, 0.49f, 4},      {S::kJustOpened, 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QualityFor(c.situation, c.zoom), c.quality) << static_cast<int>(c.situation) << " at " << c.zoom;
  }
  // 0.65 is compared in double precision: the float nearest to 0.65 lies below it.
  EXPECT_EQ(QualityFor(S::kParamChanged, 0.65f), 4);
  // The same zoom gives 2 here because a settled view has a half-scale step.
  EXPECT_EQ(QualityFor(S::kViewSettled, 0.65f), 2);
}

TEST(PreviewSchedule, ASettledViewAsksAgainOnlyWhenWhatWasAskedDoesNotServe) {
  struct Case {
    const char* what;
    // What is shown, as quality and region, then what was last asked; an empty region means the
    // whole image.
    PreviewState state;
    float zoom;
    RECT visible;
    // 0 means that no new request is needed.
    int asked;
  };
  const RECT inside{10, 10, 100, 100};
  // In the second row zoom 0.5 alone would need only 2, but 1 is expected because full scale is
  // already shown.
  const Case cases[] = {
      {"zoom 0.7 over a quarter-scale whole image", {4, {}, 4, {}}, 0.7f, {}, 1},
      {"zoom 0.5, full shown, looking outside the last region", {1, {0, 0, 50, 50}, 1, {0, 0, 50, 50}}, 0.5f,
       {200, 200, 300, 300}, 1},
      {"zoom 0.4, half shown, looking outside the last region", {2, {0, 0, 50, 50}, 2, {0, 0, 50, 50}}, 0.4f,
       {200, 200, 300, 300}, 2},
      {"the region asked covers what is seen", {1, {0, 0, 200, 200}, 1, {0, 0, 200, 200}}, 0.7f, inside, 0},
      {"the whole image was asked", {1, {}, 1, {}}, 0.7f, inside, 0},
      {"nothing asked, a coarser one shown than needed", {4, {}, 0, {}}, 1.0f, {}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(QualityWhenSettled(c.state, c.zoom, c.visible), c.asked) << c.what;
}

TEST(PreviewSchedule, TheShareOnScreenAndTheRegionOfARequest) {
  // An empty rectangle counts as the whole image, hence 100 percent.
  EXPECT_EQ(CoveredShare({}, 1000, 1000), 100);
  EXPECT_EQ(CoveredShare({0, 0, 400, 1000}, 1000, 1000), 40);
  EXPECT_EQ(CoveredShare({0, 0, 600, 1000}, 1000, 1000), 60);
  // A zero image width must give 0, not a division by zero.
  EXPECT_EQ(CoveredShare({0, 0, 600, 1000}, 0, 1000), 0);
  float region[4] = {9, 9, 9, 9};
  // The results are edges, not sizes: right is 500 / 1000 = 0.5, whereas the width would give
  // 0.25.
  NormalisedRegion({250, 100, 500, 400}, 1000, 400, region);
  EXPECT_FLOAT_EQ(region[0], 0.25f);
  EXPECT_FLOAT_EQ(region[1], 0.25f);
  EXPECT_FLOAT_EQ(region[2], 0.5f);
  EXPECT_FLOAT_EQ(region[3], 1.0f);
  // The array still holds 0.5 at index 2, so the 0 below shows that an empty rectangle overwrites
  // it.
  NormalisedRegion({}, 1000, 400, region);
  EXPECT_EQ(region[2], 0.0f);
}

}  // namespace
}  // namespace kdrk
