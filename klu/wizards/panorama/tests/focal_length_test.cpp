// SPDX-License-Identifier: GPL-3.0-or-later
// The focal length decided from the camera facts and the remembered cameras, which live in the
// real settings store under a root of the test's own.
#include "klu/wizards/panorama/focal_length.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cwchar>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "kba/registry.h"

namespace {

// Tests how a focal length is derived from camera data, how the list of recent cameras is ordered
// and cut, and how crop factors are written and read as text. The fixture starts each of its tests
// with an empty store, and Remember and Recent go through the real save and load functions. Crop
// factors are whole numbers in hundredths, so 160 stands for 1.6. A camera built here has maker
// and model flagged as read but no focal length.
sCameraInfo Camera(const wchar_t* maker, const wchar_t* model, int cropFactor) {
  sCameraInfo camera{};
  std::wcscpy(camera.maker, maker);
  std::wcscpy(camera.model, model);
  camera.cropFactor = cropFactor;
  camera.flags = kCameraMakerRead | kCameraModelRead;
  return camera;
}

class FocalLength : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The process id keeps test runs that overlap in time from sharing entries.
    root_ = "Software\\KelvoTests\\FocalLength" + std::to_string(::getpid());
    KbaSetRegRoot(root_.c_str());
    // Follows the choice of root, so that it clears leftovers under the test's root only.
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override {
    // The entries must be deleted while the runtime is still up, before KbaDone.
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  void Remember(const wchar_t* maker, const wchar_t* model, int cropFactor) {
    // Replaces the project's current camera as well, so tests set the camera they examine after
    // their calls to Remember.
    project_.camera = Camera(maker, model, cropFactor);
    SaveRecentCamera(&project_);
  }
  // Gives the list in stored order as model=factor, which lets a single comparison check order,
  // length and factors.
  std::vector<std::wstring> Recent() {
    sCameraInfo entries[kRecentCameraCount];
    const int count = LoadRecentCameras(&project_, entries);
    std::vector<std::wstring> names;
    for (int i = 0; i < count; ++i) names.push_back(std::wstring(entries[i].model) + L"=" + std::to_wstring(entries[i].cropFactor));
    return names;
  }

  std::string root_;
  CPanoramaData project_;
};

TEST_F(FocalLength, ComesFromTheStoredEquivalentElseFromTheRememberedCropFactor) {
  // With these factors, 18 mm gives 18 x 1.6 = 28.8, 2 mm gives 2 x 1.0 = 2 and 600 mm gives 600 x
  // 10 = 6000, before rounding and limits.
  Remember(L"Maker", L"Remembered", 160);
  Remember(L"Maker", L"Tiny", 100);
  Remember(L"Maker", L"Long", 1000);
  constexpr uint32_t kNamed = kCameraMakerRead | kCameraModelRead;
  struct Case {
    const wchar_t* model;
    uint32_t flags;
    float focal, focal35;
    int expected;
  } const cases[] = {
      {L"Remembered", kNamed | kCameraFocalRead | kCameraFocal35Read, 18, 27.5f, 28},  // the stored value wins
      {L"Remembered", kNamed | kCameraFocalRead, 18, 0, 29},                           // 28.8 rounded
      {L"Tiny", kNamed | kCameraFocalRead, 2, 0, 10},                                  // raised to the lower limit
      {L"Long", kNamed | kCameraFocalRead, 600, 0, 5000},                              // cut to the upper limit
      {L"Unknown", kNamed | kCameraFocalRead, 18, 0, 0},                               // no crop factor: searched
      {L"Remembered", kCameraFocalRead | kCameraMakerRead, 18, 0, 0},         // the model was not read
  };
  for (const Case& c : cases) {
    // The camera itself carries a factor of 0, so a result can come only from the remembered list
    // or the stored equivalent.
    project_.camera = Camera(L"Maker", c.model, 0);
    project_.camera.flags = c.flags;
    project_.camera.focalLength = c.focal;
    project_.camera.focalLength35 = c.focal35;
    // Starts from a value no case expects, so an untouched field cannot pass for the 0 that means
    // no focal length was found.
    project_.focal35 = -1;
    DetermineFocalLength(&project_);
    EXPECT_EQ(project_.focal35, c.expected) << c.model << " " << c.focal;
  }
}

TEST_F(FocalLength, RecentCamerasKeepTheNewestFiveFirst) {
  // Saved from A to E, so E, the last one, must come out first.
  for (const wchar_t* model : {L"A", L"B", L"C", L"D", L"E"}) Remember(L"Maker", model, 150);
  EXPECT_EQ(Recent(), (std::vector<std::wstring>{L"E=150", L"D=150", L"C=150", L"B=150", L"A=150"}));
  Remember(L"Maker", L"F", 200);  // a sixth camera drops the fifth
  EXPECT_EQ(Recent(), (std::vector<std::wstring>{L"F=200", L"E=150", L"D=150", L"C=150", L"B=150"}));
  Remember(L"Maker", L"D", 130);  // the third moves to the head with its new factor
  EXPECT_EQ(Recent(), (std::vector<std::wstring>{L"D=130", L"F=200", L"E=150", L"C=150", L"B=150"}));
  Remember(L"Other", L"D", 270);  // another maker's model of the same name is another camera
  EXPECT_EQ(Recent().front(), L"D=270");
  // The new entry leaves the older D in the list and pushes out the last camera, so the length
  // stays at five.
  EXPECT_EQ(Recent().size(), 5u);
}

TEST_F(FocalLength, ListEndsAtTheFirstMissingModelAndAMissingFactorReads160) {
  // Written straight to the store to leave a gap: Recent2 is missing, so Third must not be
  // reached. First has no crop factor, which tests the default.
  KbaSaveRegStringW(L"Cameras\\Recent1", L"CameraModel", L"First", 0);
  KbaSaveRegStringW(L"Cameras\\Recent3", L"CameraModel", L"Third", 0);
  EXPECT_EQ(Recent(), (std::vector<std::wstring>{L"First=160"}));
}

TEST(CropFactorText, FormatsAndParses) {
  struct Case {
    int value;
    const wchar_t* text;
  } const formats[] = {{160, L"1.6"}, {865, L"8.65"}, {1234, L"12.34"}, {200, L"2.0"}, {100, L"1.0"}};
  // One decimal is always written, as in 2.0, and a second only when it is not zero, as in 8.65.
  for (const Case& c : formats) {
    wchar_t text[32];
    FormatCropFactor(c.value, text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
  // 0.125 is 12.5 hundredths and rounds up to 13; text that is not a number gives 0, and a whole
  // number needs no decimal point.
  const Case parses[] = {{155, L"1.55"}, {865, L"8.65"}, {13, L"0.125"}, {0, L"sensor"}, {1000, L"10"}};
  for (const Case& c : parses) EXPECT_EQ(ParseCropFactor(c.text), c.value) << c.text;
}

}  // namespace
