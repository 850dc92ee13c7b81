// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/param_lib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "kdrk/settings/temp_files.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

// Exercises a record of develop parameters addressed by numeric id, together with helpers that
// build settings paths and turn crop fractions into pixels. The record tests write through a typed
// setter and read back through GetValue, StoredValue, GetString or GetBlock, because a write may
// be rounded, refused, combined with the old value or change other parameters. The setters' last
// argument decides whether the notify window hears of the change: 1 sends a message, 0 stays
// silent. The path test reads XDG_DATA_HOME, so that variable must be set before it runs.
TEST(DevelopRecord, TemperatureFollowsTheCameraValueInAsShotMode) {
  CParamLib record;
  record.SetFloat(kParamCamTemperature, 5123.6f, 0);
  EXPECT_EQ(record.GetValue(kParamTemperature), 5124);
  EXPECT_EQ(record.StoredValue(kParamTemperature), 5124);

  // Without a camera temperature there is nothing to follow, so the written 4800 stays in force.
  CParamLib unknown_camera;
  unknown_camera.SetInt(kParamTemperature, 4800, 0);
  EXPECT_EQ(unknown_camera.GetValue(kParamTemperature), 4800);

  // White balance 9 takes its temperature from the white point and ignores the camera's 5123.6.
  // Until both coordinates are set, the stored 4800 is returned.
  CParamLib custom;
  custom.SetInt(kParamWhiteBalance, 9, 0);
  custom.SetInt(kParamTemperature, 4800, 0);
  custom.SetFloat(kParamCamTemperature, 5123.6f, 0);
  EXPECT_EQ(custom.GetValue(kParamTemperature), 4800) << "no custom white point yet";
  custom.SetFloat(kParamWbX, 0.3457f, 0);
  custom.SetFloat(kParamWbY, 0.3585f, 0);
  EXPECT_NEAR(custom.GetValue(kParamTemperature), 5000, 60) << "D50's white point";
}

TEST(DevelopRecord, FloatsReachIntegerParametersOnlyWhenWhole) {
  CParamLib record;
  // SetFloat on this integer parameter tolerates a tiny error, so 40.00005 is stored as 40, but it
  // refuses 60.5 and keeps the old value. SetValueIfEnabled rounds instead, giving 61.
  EXPECT_TRUE(record.SetFloat(kParamUsmStrength, 40.00005f, 0));
  EXPECT_EQ(record.GetValue(kParamUsmStrength), 40);
  EXPECT_FALSE(record.SetFloat(kParamUsmStrength, 60.5f, 0));
  EXPECT_EQ(record.GetValue(kParamUsmStrength), 40);
  EXPECT_TRUE(record.SetValueIfEnabled(kParamUsmStrength, 60.5f));
  EXPECT_EQ(record.GetValue(kParamUsmStrength), 61);

  record.EnableParam(kParamUsmStrength, FALSE);
  EXPECT_FALSE(record.SetValueIfEnabled(kParamUsmStrength, 10));
  // Tint does accept a fraction through SetFloat. Halves round away from zero, so -2.5 becomes -3;
  // adding 0.5 and taking the floor would give -2.
  EXPECT_TRUE(record.SetFloat(kParamTint, -2.5f, 0));
  EXPECT_EQ(record.StoredValue(kParamTint), -3);
}

TEST(DevelopRecord, UnknownIdsAreRejected) {
  CParamLib record;
  // No parameter has id 84, so the setters return false and the getters fall back to 0 or a null
  // pointer.
  EXPECT_FALSE(record.SetInt(84, 1, 0));
  EXPECT_FALSE(record.SetFloat(84, 1, 0));
  EXPECT_FALSE(record.SetString(84, L"x", 0));
  EXPECT_FALSE(record.SetBlock(84, nullptr, 0));
  EXPECT_EQ(record.GetValue(84), 0);
  EXPECT_EQ(record.GetString(84), nullptr);
  EXPECT_FALSE(record.SetInt(kParamExpComp, 1, 0)) << "a float id takes no integer";
  // Id 70 takes the write and reports success but keeps no value, so the 5 reads back as 0.
  EXPECT_TRUE(record.SetInt(70, 5, 0)) << "actions are accepted";
  EXPECT_EQ(record.GetValue(70), 0);
}

TEST(DevelopRecord, TransformCombinesWithTheFlagAndForgetsThePickedPoint) {
  CParamLib record;
  record.SetInt(kParamPickX, 10, 0);
  record.SetInt(kParamPickY, 20, 0);
  // Writing a transform sets both picked coordinates to -1, the value for no point.
  record.SetInt(kParamTransform, 3, 0);
  EXPECT_EQ(record.GetValue(kParamPickX), -1);
  EXPECT_EQ(record.GetValue(kParamPickY), -1);
  // With 0x40000000 set, the new turn is added to the current one instead of replacing it: 3 on
  // top of 3 gives 4, and 4 on top of 4 comes back to 0.
  record.SetInt(kParamTransform, 0x40000000 | 3, 0);
  EXPECT_EQ(record.GetValue(kParamTransform), 4) << "two quarter turns are a half turn";
  record.SetInt(kParamTransform, 0x40000000 | 4, 0);
  EXPECT_EQ(record.GetValue(kParamTransform), 0);
}

TEST(DevelopRecord, ResetOfAGroupLeavesTheOthersAndTheCameraValues) {
  CParamLib record;
  record.SetFloat(kParamExpComp, 1.5f, 0);
  // Id 8 is what the settings file calls saturation. Its built-in value is 100, so 130 shows
  // whether a reset touched it.
  record.SetInt(8, 130, 0);
  record.SetFloat(kParamCamTemperature, 5000, 0);
  record.SetInt(kParamAlreadyApplied, 1, 0);
  record.SetString(kParamSrcPath, L"/p/a.dng", 0);
  const ToneCurveBlock curve{sizeof(ToneCurveBlock), 2, {{0, 0}, {255, 200}}};
  record.SetBlock(kParamToneCurve, &curve, 0);

  // Exposure and the tone curve return to their defaults and the already-applied mark falls to 0,
  // while id 8, the camera temperature and the source path survive.
  record.ResetGroups(kGroupExposure | kGroupToneCurve);
  EXPECT_EQ(record.GetValue(kParamExpComp), 0);
  EXPECT_EQ(static_cast<const ToneCurveBlock*>(record.GetBlock(kParamToneCurve))->count, 0u);
  EXPECT_EQ(record.GetValue(8), 130);
  EXPECT_EQ(record.StoredValue(kParamCamTemperature), 5000);
  EXPECT_EQ(record.GetValue(kParamAlreadyApplied), 0);
  EXPECT_STREQ(record.GetString(kParamSrcPath), L"/p/a.dng");
  // A mask of 0 means a full reset, not an empty one: the source path is emptied as well and id 8
  // returns to 100.
  record.ResetGroups(0);
  EXPECT_STREQ(record.GetString(kParamSrcPath), L"");
  EXPECT_EQ(record.GetValue(8), 100);
  EXPECT_TRUE(record.IsDefault());
}

TEST(DevelopRecord, BlocksWithAWrongSizeWordOrTooManyPointsStayInsideTheirRoom) {
  CParamLib record;
  // The block has room for 32 points, so a count of 1000 is cut to 32. Readers can then loop up to
  // count without leaving the array.
  ToneCurveBlock curve{sizeof(ToneCurveBlock), 1000, {{1, 2}}};
  record.SetBlock(kParamToneCurve, &curve, 0);
  EXPECT_EQ(static_cast<const ToneCurveBlock*>(record.GetBlock(kParamToneCurve))->count, 32u);
  // A size word other than the structure's own makes the whole block unusable. The record then
  // holds an empty curve with the right size, 264 bytes: two 4-byte words and 32 points of 8
  // bytes.
  curve.size = 12;
  record.SetBlock(kParamToneCurve, &curve, 0);
  EXPECT_EQ(static_cast<const ToneCurveBlock*>(record.GetBlock(kParamToneCurve))->count, 0u);
  EXPECT_EQ(static_cast<const ToneCurveBlock*>(record.GetBlock(kParamToneCurve))->size, 264u);
}

TEST(DevelopRecord, EqualityIgnoresSourceAndOutputUnlessAsked) {
  CParamLib a, b;
  b.SetString(kParamSrcPath, L"/x.dng", 0);
  // The source path and id 16 count only when the second argument of IsEqual is 1.
  b.SetInt(16, 2, 0);
  EXPECT_TRUE(a.IsEqual(b, 0));
  EXPECT_FALSE(a.IsEqual(b, 1));
  b.SetInt(kParamWhiteBalance, 1, 0);
  b.SetFloat(kParamMeasuredX, 0.31f, 0);
  EXPECT_FALSE(a.IsEqual(b, 0));
  // After the copy even the strict comparison holds, so the source path and id 16 are copied along
  // with the rest.
  a.CopyFrom(b);
  EXPECT_TRUE(a.IsEqual(b, 1));
  EXPECT_STREQ(a.GetString(kParamSrcPath), L"/x.dng");
}

// A notified change reaches the window synchronously with its id, kind and value.
TEST(DevelopRecord, NotifiedChangesAreSentToTheWindow) {
  kp::ui::null_host::MessageLog log(L"KdrkParamWindow");
  std::vector<ParamChange> seen;
  log.SetHandler([&](HWND, UINT message, WPARAM id, LPARAM change) -> std::optional<LRESULT> {
    if (message != kParamChangedMessage) return std::nullopt;
    const auto* record = reinterpret_cast<const ParamChange*>(change);
    EXPECT_EQ(record->id, id);
    // The change is copied because the pointer belongs to the sender and need not outlive the
    // message.
    seen.push_back(*record);
    return 0;
  });
  const HWND window = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  CParamLib record;
  record.SetNotifyWindow(window);
  // Five writes ask for a message, and seen must hold them in this order. The null block and the
  // action with id 70 are announced too, although the action stores nothing.
  record.SetInt(8, 120, 1);
  record.SetFloat(kParamExpComp, 0.5f, 1);
  record.SetString(kParamProfile, L"x", 1);
  record.SetBlock(kParamCropRect, nullptr, 1);
  record.SetInt(70, 0, 1);
  record.SetInt(8, 130, 0);  // a follow-up write: no message
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].kind, kChangeInt);
  EXPECT_EQ(seen[0].value, 120u);
  EXPECT_EQ(seen[1].kind, kChangeFloat);
  // A float travels as its bit pattern, not as a converted number: 0x3F000000 is 0.5 in IEEE 754
  // single precision.
  EXPECT_EQ(seen[1].value, 0x3F000000u);
  EXPECT_EQ(seen[2].kind, kChangeString);
  EXPECT_EQ(seen[3].kind, kChangeBlock);
  EXPECT_EQ(seen[4].id, 70u);
  DestroyWindow(window);
}

TEST(DevelopPaths, PerPhotoSettingsFiles) {
  // The photo's full file name, extension included, is kept and .kdv is appended. A null or empty
  // folder puts the file beside the photo.
  EXPECT_EQ(GetSettingsFilePath(L"/q/", L"/Raw/IMG_0001.CR2"), L"/q/IMG_0001.CR2.kdv");
  EXPECT_EQ(GetSettingsFilePath(nullptr, L"/Raw/IMG_0001.CR2"), L"/Raw/IMG_0001.CR2.kdv");
  EXPECT_EQ(GetSettingsFilePath(L"", L"/Raw/IMG_0001.CR2"), L"/Raw/IMG_0001.CR2.kdv");

  const std::filesystem::path folder = GetSettingsFolder();
  // Path comparison treats a trailing slash as a further, empty element, so this also requires the
  // returned folder to end in one.
  EXPECT_EQ(folder, std::filesystem::path(getenv("XDG_DATA_HOME")) / "kelvo/Kdrk/");
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // A data folder that cannot be made leaves the settings in the process's own folder.
  const std::string data_home = getenv("XDG_DATA_HOME");
  // A plain file stands where the data folder should be, so no directory can be created beneath
  // it.
  const std::filesystem::path blocked = kelvo::test::MakeTempDir("blocked") / "file";
  kelvo::test::WriteFileBytes(blocked, "");
  // data_home is a string copy because setenv may invalidate the pointer that getenv returned. It
  // is put back below, since other code finds its folders through the same variable.
  setenv("XDG_DATA_HOME", blocked.c_str(), 1);
  const std::wstring fallback = GetSettingsFolder();
  setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  EXPECT_EQ(fallback, PrivateTempFolder());
  EXPECT_FALSE(fallback.empty());
}

TEST(DevelopCrop, PixelRectangles) {
  struct Case {
    CropRect crop;
    float angle;
    RECT expected;
  };
  const CropRect full{0, 0, 1, 1};
  // Right and bottom name the last pixel inside, so a full 4000 by 3000 crop ends at 3999 and
  // 2999. At 90 degrees the result is unchanged, but at 2 degrees the edges move inwards: a left
  // edge of 0.1 is pixel 400 and becomes 401. A crop without width gives an all-zero rectangle.
  const Case cases[] = {
      {full, 0, {0, 0, 3999, 2999}},
      {full, 90, {0, 0, 3999, 2999}},
      {full, 2, {1, 1, 3997, 2998}},
      {{0.1f, 0.1f, 0.9f, 0.9f}, 2, {401, 301, 3597, 2698}},
      {{0.5f, 0.5f, 0.5f, 0.9f}, 2, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const RECT got = CropRectToPixelsRotated(c.crop, 4000, 3000, c.angle);
    EXPECT_EQ(got.left, c.expected.left) << c.angle;
    EXPECT_EQ(got.top, c.expected.top) << c.angle;
    EXPECT_EQ(got.right, c.expected.right) << c.angle;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.angle;
  }
  const RECT plain = CropRectToPixels(full, 4000, 3000);
  EXPECT_EQ(plain.right, 3999);
  EXPECT_EQ(plain.bottom, 2999);
  // The small excess in 0.10001 must not push the left edge on to pixel 11.
  const RECT part = CropRectToPixels({0.10001f, 0.2f, 0.25f, 0.4f}, 100, 100);
  EXPECT_EQ(part.left, 10);
  EXPECT_EQ(part.right, 25);
}

}  // namespace
}  // namespace kdrk
