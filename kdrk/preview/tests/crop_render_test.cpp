// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's shown result: turned, cut by the develop settings' rule, made from the
// reduced copy while dragging, and nothing without a picture.
#include "kdrk/preview/crop_render.h"

#include <gtest/gtest.h>

#include "kba/kim_image_ref.h"

namespace kdrk {
namespace {

KimImageRef Picture(int width, int height) { return KimImageRef(KIMCreateImage(width, height, 24)); }

CCropState State(float angle, CropRect crop) {
  CCropState state;
  state.width = 600;
  state.height = 400;
  state.angle = angle;
  state.crop = crop;
  return state;
}

TEST(CropRender, TheResultIsTurnedAndCutByTheDevelopRule) {
  const KimImageRef source = Picture(600, 400), reduced = Picture(300, 200);
  struct Case {
    const char* what;
    float angle;
    CropRect crop;
    bool cut, fast;
    int width, height;
  };
  const Case cases[] = {
      {"uncut at angle 0: the whole picture", 0, {0.5f, 0, 1, 1}, false, false, 600, 400},
      {"the right half", 0, {0.5f, 0, 1, 1}, true, false, 300, 400},
      {"a quarter turn holds the turned picture", 90, {0, 0, 1, 1}, false, false, 400, 600},
      {"while dragging, the reduced copy", 0, {0, 0, 0.5f, 0.5f}, true, true, 150, 100},
  };
  for (const Case& c : cases) {
    CCropState state = State(c.angle, c.crop);
    CropReport report{};
    const KimImageRef result(RenderCropResult(source.Get(), reduced.Get(), state, c.cut, c.fast, &report));
    ASSERT_TRUE(result) << c.what;
    if (c.cut) {
      const RECT rule = CropRectToPixelsRotated(c.crop, c.fast ? 300 : 600, c.fast ? 200 : 400, c.angle);
      EXPECT_EQ(KIMWidth(result.Get()), rule.right - rule.left + 1) << c.what;
      EXPECT_EQ(KIMHeight(result.Get()), rule.bottom - rule.top + 1) << c.what;
    }
    EXPECT_NEAR(KIMWidth(result.Get()), c.width, 2) << c.what;
    EXPECT_NEAR(KIMHeight(result.Get()), c.height, 2) << c.what;
    EXPECT_EQ(report.angle, c.angle) << c.what;
    EXPECT_EQ(report.right, c.crop.right) << c.what;
    EXPECT_EQ(report.cropped, c.cut ? 1 : 0) << c.what;
    EXPECT_EQ(report.fast, c.fast ? 1 : 0) << c.what;
  }
}

TEST(CropRender, AReversedCropIsPutInOrderAndNoPictureGivesNothing) {
  const KimImageRef source = Picture(600, 400);
  CCropState state = State(0, {1, 1, 0.5f, 0});
  const KimImageRef result(RenderCropResult(source.Get(), 0, state, true, true, nullptr));
  ASSERT_TRUE(result) << "fast without a reduced copy uses the source";
  EXPECT_EQ(state.crop.left, 0.5f);
  EXPECT_EQ(state.crop.right, 1);
  EXPECT_EQ(state.crop.top, 0);
  EXPECT_EQ(state.crop.bottom, 1);
  EXPECT_NEAR(KIMWidth(result.Get()), 300, 1);

  CropReport report{1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(RenderCropResult(0, 0, state, true, false, &report), 0u);
  EXPECT_EQ(report.angle, 0);
  EXPECT_EQ(report.cropped, 0);
  EXPECT_EQ(report.right, 0) << "the report is zeroed";
}

TEST(CropRender, TheReducedCopyFitsInto1200Pixels) {
  struct Case {
    int width, height, bits;
    int reduced_width, reduced_height;
  };
  const Case cases[] = {{3000, 2000, 24, 1200, 800}, {1000, 2400, 48, 500, 1200}, {1200, 900, 24, 0, 0}};
  for (const Case& c : cases) {
    const KimImageRef source(KIMCreateImage(c.width, c.height, c.bits));
    const KimImageRef reduced(MakeReducedSource(source.Get()));
    EXPECT_EQ(KIMWidth(reduced.Get()), c.reduced_width) << c.width << "x" << c.height;
    EXPECT_EQ(KIMHeight(reduced.Get()), c.reduced_height) << c.width << "x" << c.height;
    if (reduced) EXPECT_EQ(KIMbpp(reduced.Get()), c.bits) << "the source's depth";
  }
  EXPECT_EQ(MakeReducedSource(0), 0u);
}

}  // namespace
}  // namespace kdrk
