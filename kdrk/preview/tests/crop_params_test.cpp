// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool following the photo's develop settings: the geometry group gates the angle
// and the crop, a new angle refits the crop and is written back, an unchanged crop asks for
// no new result.
#include "kdrk/preview/crop_params.h"

#include <gtest/gtest.h>

namespace kdrk {
namespace {

// Checks how the crop state takes its angle and crop from the develop settings, on a 3000 x 2000
// photo. Settings builds a parameter set and LoadCropFromParams or FollowCropParamChange applies
// it to the state. The steps within a test build on each other, because the state and the settings
// carry over from one check to the next.
CCropState Photo() {
  CCropState state;
  state.width = 3000;
  state.height = 2000;
  return state;
}

// The angle and the crop are enabled whatever `group` is, so a group of 0 alone must be what hides
// them.
CParamLib Settings(float group, float angle, CropRect crop) {
  CParamLib params;
  params.SetFloat(kParamGroupTransform, group, 0);
  params.EnableParam(kParamRotate, TRUE);
  params.EnableParam(kParamCropRect, TRUE);
  params.SetFloat(kParamRotate, angle, 0);
  params.SetBlock(kParamCropRect, &crop, 0);
  return params;
}

void ExpectCrop(const CropRect& got, const CropRect& want, const char* what) {
  EXPECT_FLOAT_EQ(got.left, want.left) << what;
  EXPECT_FLOAT_EQ(got.top, want.top) << what;
  EXPECT_FLOAT_EQ(got.right, want.right) << what;
  EXPECT_FLOAT_EQ(got.bottom, want.bottom) << what;
}

TEST(CropParams, TheGeometryGroupGatesAngleAndCrop) {
  const CropRect stored{0.1f, 0.2f, 0.6f, 0.7f};
  CParamLib on = Settings(1, 190, stored);
  CCropState state = Photo();
  LoadCropFromParams(state, &on);
  // 190 degrees is brought into the half-turn range: 190 - 360 = -170.
  EXPECT_FLOAT_EQ(state.angle, -170);
  ExpectCrop(state.crop, stored, "group on");

  CParamLib off = Settings(0, 190, stored);
  // The state still holds -170 and the stored crop, so this also shows that loading resets old
  // values.
  LoadCropFromParams(state, &off);
  EXPECT_EQ(state.angle, 0);
  ExpectCrop(state.crop, {0, 0, 1, 1}, "group off");

  // The group stays on here; only the crop's own switch is off.
  on.EnableParam(kParamCropRect, FALSE);
  LoadCropFromParams(state, &on);
  ExpectCrop(state.crop, {0, 0, 1, 1}, "crop disabled");
  LoadCropFromParams(state, nullptr);
  EXPECT_EQ(state.angle, 0);
  ExpectCrop(state.crop, {0, 0, 1, 1}, "no settings");
}

TEST(CropParams, ANewAngleRefitsTheCropAndWritesBoth) {
  CParamLib params = Settings(1, 10, {0, 0, 1, 1});
  CCropState state = Photo();
  ASSERT_TRUE(FollowCropParamChange(state, &params, kParamRotate));
  EXPECT_FLOAT_EQ(state.angle, 10);
  // At 10 degrees the turned photo's box is about 3302 pixels wide, and a crop filling it would
  // take in the empty corners.
  EXPECT_LT(state.crop.right - state.crop.left, 0.9f) << "shrunk into the turned photo";
  EXPECT_NEAR((state.crop.left + state.crop.right) / 2, 0.5f, 1e-3f);
  ExpectCrop(*static_cast<const CropRect*>(params.GetBlock(kParamCropRect)), state.crop, "written back");
  EXPECT_FALSE(FollowCropParamChange(state, &params, kParamRotate)) << "the same angle again";

  // Switching the group off turns the photo back; the centred crop grows to the whole photo.
  params.SetFloat(kParamGroupTransform, 0, 0);
  ASSERT_TRUE(FollowCropParamChange(state, &params, kParamRotate));
  EXPECT_EQ(state.angle, 0);
  ExpectCrop(state.crop, {0, 0, 1, 1}, "refitted at angle 0");
  // The settings' own angle is now 0 too, not just hidden by the group.
  EXPECT_EQ(params.GetValue(kParamRotate), 0);
}

TEST(CropParams, OnlyADifferentCropAsksForANewResult) {
  const CropRect stored{0.1f, 0.2f, 0.6f, 0.7f};
  CParamLib params = Settings(1, 0, stored);
  CCropState state = Photo();
  EXPECT_TRUE(FollowCropParamChange(state, &params, kParamCropRect));
  ExpectCrop(state.crop, stored, "taken");
  EXPECT_FALSE(FollowCropParamChange(state, &params, kParamCropRect)) << "the same block again";
  // Even the message that everything changed is answered by comparing values.
  EXPECT_FALSE(FollowCropParamChange(state, &params, kParamAllChanged)) << "nothing changed at all";
  params.EnableParam(kParamCropRect, FALSE);
  // The answer is FALSE although the crop goes from the stored one to the whole photo, so callers
  // can't read it as "state.crop is unchanged".
  EXPECT_FALSE(FollowCropParamChange(state, &params, kParamCropRect));
  ExpectCrop(state.crop, {0, 0, 1, 1}, "a disabled crop is the whole photo");
  EXPECT_FALSE(FollowCropParamChange(state, &params, kParamMeasuredX)) << "another setting";
}

}  // namespace
}  // namespace kdrk
