// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS import dialog on the headless host over real photos and a real track file: each photo
// matched by its own shooting time and written in one run, read back by exiftool under two time
// zones; a shift taken away from the camera's time; a position pasted, copied and written into
// the one photo; a photo that cannot be written named in an error; the settings kept as last used.
#include "klu/gps/gps_import_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "klu/gps/tests/clipboard_text.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/gps/position_text.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/datetime_picker.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Dlg = CImportGPSDlg;
using kelvo::test::RunProgram;

constexpr wchar_t kLastUsedKey[] = L"Dialogs\\Filters\\GPS\\LastUsed";

struct Fix {
  double latitude, longitude, altitude;
  bool hasAltitude;
};

// What exiftool reads of the photo's position; no altitude when it has none.
Fix ReadFix(const fs::path& photo) {
  const std::string out = RunProgram("/usr/bin/exiftool", {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", "-GPSAltitude",
                                                           photo.string()})
                              .out;
  std::istringstream values(out);
  Fix fix{0, 0, 0, false};
  values >> fix.latitude >> fix.longitude;
  fix.hasAltitude = static_cast<bool>(values >> fix.altitude);
  return fix;
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

class GpsImportDialogTest : public OwnedDialogTest {
 protected:
  GpsImportDialogTest() : OwnedDialogTest("Software\\KelvoGpsImportDialogTest", L"GpsImportOwner", {300, 200}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    ASSERT_EQ(KdaInit(), 1);
    KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
    // Six fixes, three minutes apart from 15:20:00 UTC, climbing 10 m each.
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    for (int i = 0; i < 6; ++i) {
      char point[200];
      std::snprintf(point, sizeof point,
                    "<trkpt lat=\"%.4f\" lon=\"%.4f\"><ele>%d</ele><time>2009-04-04T15:%02d:00Z</time></trkpt>\n",
                    -34.9 + i * 0.0125, 138.6 - i * 0.0175, 100 + 10 * i, 20 + 3 * i);
      gpx += point;
    }
    track_ = folder_ / "track.gpx";
    kelvo::test::WriteFileBytes(track_, gpx + "</trkseg></trk></gpx>\n");
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
    KdaDone();
    OwnedDialogTest::TearDown();
  }

  // A photo taken at the UTC moment, its shooting time written as the zone's local time.
  fs::path Photo(const std::string& name, const std::string& utc) {
    const fs::path photo = folder_ / name;
    EXPECT_EQ(RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:gray", photo.string()}).exit_code, 0);
    std::tm parts{};
    strptime(("2009-04-04 " + utc).c_str(), "%Y-%m-%d %H:%M:%S", &parts);
    const std::time_t moment = timegm(&parts);
    std::tm local{};
    localtime_r(&moment, &local);
    char taken[32];
    std::strftime(taken, sizeof taken, "%Y:%m:%d %H:%M:%S", &local);
    EXPECT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", std::string("-DateTimeOriginal=") + taken,
                                               photo.string()})
                  .exit_code,
              0);
    return photo;
  }

  // Runs the dialog on the photos with the steps on its window in turn; its result.
  INT_PTR Run(Dlg& dialog, const std::vector<fs::path>& photos, std::vector<std::function<void()>> steps) {
    std::vector<std::wstring> paths;
    for (const fs::path& photo : photos) paths.push_back(photo.wstring());
    std::vector<const wchar_t*> list;
    for (const std::wstring& path : paths) list.push_back(path.c_str());
    dialog.SetItems(nullptr, list.data(), static_cast<int>(list.size()));
    Steps(std::move(steps));
    return dialog.DoModal();
  }

  const fs::path folder_ = kelvo::test::MakeTempDir("gps_import");
  fs::path track_;
};

TEST_F(GpsImportDialogTest, EveryPhotoGetsThePositionOfItsOwnTime) {
  for (const char* zone : {"UTC", "Australia/Adelaide"}) {
    setenv("TZ", zone, 1);
    tzset();
    // 15:24:30 falls after the fix of 15:23, 15:30:10 after that of 15:29.
    const fs::path first = Photo("first.jpg", "15:24:30"), second = Photo("second.jpg", "15:30:10");
    Dlg dialog(&ownerWnd_);
    std::wstring points, firstCaption;
    bool allShown = false, altitudeTicked = false;
    const INT_PTR result = Run(dialog, {first, second}, {[&] {
                                 const HWND d = GetActiveWindow();
                                 firstCaption = ActiveCaption();
                                 allShown = IsWindowVisible(GetDlgItem(d, CImportGPSDlgBase::kApplyToAllId));
                                 dialog.LoadTrackFiles({track_.wstring()});
                                 points = ItemText(d, Dlg::kPointCountId);
                                 altitudeTicked = IsDlgButtonChecked(d, Dlg::kAltitudeKnownId) == BST_CHECKED;
                                 ClickInActive(CImportGPSDlgBase::kApplyToAllId);
                               }});
    EXPECT_EQ(result, IDOK) << zone << ": the dialog ends once every photo is written";
    EXPECT_EQ(points, L"6");
    EXPECT_TRUE(allShown);
    EXPECT_NE(firstCaption.find(L" - first.jpg"), std::wstring::npos) << kp::WideToUtf8(firstCaption);
    EXPECT_TRUE(altitudeTicked) << "a track with heights makes the altitude known";
    const struct {
      fs::path photo;
      Fix expected;
    } cases[] = {{first, {-34.8875, 138.5825, 110, true}}, {second, {-34.8625, 138.5475, 130, true}}};
    for (const auto& c : cases) {
      const Fix fix = ReadFix(c.photo);
      EXPECT_NEAR(fix.latitude, c.expected.latitude, 1e-5) << zone << " " << c.photo;
      EXPECT_NEAR(fix.longitude, c.expected.longitude, 1e-5) << zone << " " << c.photo;
      EXPECT_TRUE(fix.hasAltitude) << c.photo;
      EXPECT_NEAR(fix.altitude, c.expected.altitude, 1e-3) << zone << " " << c.photo;
    }
    wchar_t* stored = KbaLoadRegStringW(kLastUsedKey, L"GPSLog", L"", 0);
    EXPECT_EQ(std::wstring(stored), track_.wstring()) << "the settings used are kept";
    KbaFreeLoadedStringW(stored);
  }
}

TEST_F(GpsImportDialogTest, AShiftTakenAwayFromTheCameraTimeFindsTheTrackTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  // The camera ran an hour, two minutes and three seconds ahead: 16:26:33 is 15:24:30.
  const fs::path photo = Photo("ahead.jpg", "16:26:33");
  Dlg dialog(&ownerWnd_);
  const INT_PTR result = Run(dialog, {photo}, {[&] {
                               const HWND d = GetActiveWindow();
                               dialog.LoadTrackFiles({track_.wstring()});
                               SYSTEMTIME shift{2000, 1, 6, 1, 1, 2, 3, 0};
                               SendDlgItemMessageW(d, Dlg::kTimeShiftId, DTM_SETSYSTEMTIME, GDT_VALID,
                                                   reinterpret_cast<LPARAM>(&shift));
                               SendDlgItemMessageW(d, Dlg::kSubtractShiftId, BM_CLICK, 0, 0);
                               ClickInActive(Dlg::kApplyId);
                             }});
  EXPECT_EQ(result, IDOK);
  const Fix fix = ReadFix(photo);
  EXPECT_NEAR(fix.latitude, -34.8875, 1e-5);
  EXPECT_NEAR(fix.longitude, 138.5825, 1e-5);
  EXPECT_EQ(KbaLoadRegIntW(kLastUsedKey, L"Shift", 0, 0, INT_MAX, 0), 66051) << "1 x 65536 + 2 x 256 + 3";
  EXPECT_TRUE(KbaLoadRegBOOLW(kLastUsedKey, L"TSB", 0, 0));
}

TEST_F(GpsImportDialogTest, APastedPositionIsCopiedBackAndWrittenIntoTheOnePhoto) {
  const fs::path photo = Photo("one.jpg", "12:00:00");
  PutClipboardText("-33.75 151.25");
  Dlg dialog(&ownerWnd_);
  std::wstring degrees, minutes, longitude;
  int south = -1;
  bool allHidden = false;
  std::string copied;
  const INT_PTR result = Run(dialog, {photo}, {[&] {
                               const HWND d = GetActiveWindow();
                               allHidden = !IsWindowVisible(GetDlgItem(d, CImportGPSDlgBase::kApplyToAllId));
                               SendDlgItemMessageW(d, Dlg::kPasteId, BM_CLICK, 0, 0);
                               degrees = ItemText(d, Dlg::kLatitudeDegreesId);
                               minutes = ItemText(d, Dlg::kLatitudeMinutesId);
                               longitude = ItemText(d, Dlg::kLongitudeDegreesId);
                               south = static_cast<int>(SendDlgItemMessageW(d, Dlg::kLatitudeHemisphereId, CB_GETCURSEL, 0, 0));
                               PutClipboardText("");
                               SendDlgItemMessageW(d, Dlg::kCopyId, BM_CLICK, 0, 0);
                               copied = ClipboardText();
                               ClickInActive(Dlg::kApplyId);
                             }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(allHidden) << "one photo has no strip and no write-all";
  EXPECT_EQ(degrees.rfind(L"33.00000", 0), 0u) << kp::WideToUtf8(degrees);
  EXPECT_EQ(minutes.rfind(L"45.000", 0), 0u) << kp::WideToUtf8(minutes);
  EXPECT_EQ(longitude.rfind(L"151.00000", 0), 0u) << kp::WideToUtf8(longitude);
  EXPECT_EQ(south, 1);
  TrackPosition back{};
  ParsePositionText(copied.c_str(), back);
  EXPECT_EQ(back.latitude_degrees, 33) << copied;
  EXPECT_NEAR(back.latitude_minutes + back.latitude_seconds / 60, 45, 1e-3) << copied;
  EXPECT_EQ(back.latitude_hemisphere, 1) << copied;
  EXPECT_EQ(back.longitude_degrees, 151) << copied;
  EXPECT_NEAR(back.longitude_minutes + back.longitude_seconds / 60, 15, 1e-3) << copied;
  const Fix fix = ReadFix(photo);
  EXPECT_NEAR(fix.latitude, -33.75, 1e-6);
  EXPECT_NEAR(fix.longitude, 151.25, 1e-6);
  EXPECT_FALSE(fix.hasAltitude) << "an unknown altitude is not written";
}

TEST_F(GpsImportDialogTest, APhotoThatCannotBeWrittenIsNamedAndStays) {
  const fs::path broken = folder_ / "broken.jpg";
  kelvo::test::WriteFileBytes(broken, "not a picture at all");
  Dlg dialog(&ownerWnd_);
  std::wstring said;
  const INT_PTR result = Run(dialog, {broken}, {[] { ClickInActive(Dlg::kApplyId); },
                                                [&] {
                                                  said = ActiveMessage();
                                                  ClickInActive(IDOK);
                                                },
                                                [] { ClickInActive(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL) << "the dialog stays open after the failure";
  EXPECT_NE(said.find(broken.wstring()), std::wstring::npos) << kp::WideToUtf8(said);
  EXPECT_EQ(kelvo::test::ReadFileBytes(broken), "not a picture at all");
}

}  // namespace

namespace {

// A photo that already holds a position: 48 deg 30' N, 16 deg 15' E.
void PlacePhoto(const fs::path& photo) {
  ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-GPSLatitude=48.5", "-GPSLatitudeRef=N",
                                             "-GPSLongitude=16.25", "-GPSLongitudeRef=E", photo.string()})
                .exit_code,
            0);
}

}  // namespace

TEST_F(GpsImportDialogTest, ItOpensOnTheDefaultsAndTheLastUsedSettingsAreOneChoiceAway) {
  setenv("TZ", "UTC", 1);
  tzset();
  const fs::path photo = Photo("placed.jpg", "15:24:30");
  PlacePhoto(photo);
  KbaSaveRegIntW(kLastUsedKey, L"Shift", 66051, 0);
  KbaSaveRegStringW(kLastUsedKey, L"GPSLog", track_.wstring().c_str(), 0);
  KbaSaveRegIntW(kLastUsedKey, L"Interpolate", 1, 0);
  struct Shown {
    std::wstring points, latitude, longitude, shift;
    int interpolate;
  };
  const auto shown = [](HWND d) {
    SYSTEMTIME shift{};
    SendDlgItemMessageW(d, Dlg::kTimeShiftId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shift));
    wchar_t clock[16];
    std::swprintf(clock, 16, L"%02d:%02d:%02d", shift.wHour, shift.wMinute, shift.wSecond);
    return Shown{ItemText(d, Dlg::kPointCountId), ItemText(d, Dlg::kLatitudeDegreesId),
                 ItemText(d, Dlg::kLongitudeDegreesId), clock,
                 static_cast<int>(SendDlgItemMessageW(d, Dlg::kInterpolateId, CB_GETCURSEL, 0, 0))};
  };
  Shown opened{}, lastUsed{};
  Dlg dialog(&ownerWnd_);
  Run(dialog, {photo}, {[&] {
        const HWND d = GetActiveWindow();
        opened = shown(d);
        // The first entry of the preset list is the last used settings.
        SendDlgItemMessageW(d, CImportGPSDlgBase::kPresetComboId, CB_SETCURSEL, 0, 0);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(CImportGPSDlgBase::kPresetComboId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(d, CImportGPSDlgBase::kPresetComboId)));
        lastUsed = shown(d);
        ClickInActive(IDCANCEL);
      }});
  EXPECT_EQ(opened.points, L"-") << "no track at first";
  EXPECT_EQ(opened.latitude.rfind(L"48.00000", 0), 0u) << "the photo's own position: " << kp::WideToUtf8(opened.latitude);
  EXPECT_EQ(opened.longitude.rfind(L"16.00000", 0), 0u) << kp::WideToUtf8(opened.longitude);
  EXPECT_EQ(opened.shift, L"00:00:00");
  EXPECT_EQ(opened.interpolate, 0);
  EXPECT_EQ(lastUsed.points, L"6") << "the last used track file is read";
  EXPECT_EQ(lastUsed.shift, L"01:02:03") << "66051 is 1 x 65536 + 2 x 256 + 3";
  EXPECT_EQ(lastUsed.interpolate, 1);
  EXPECT_EQ(lastUsed.latitude.rfind(L"34.00000", 0), 0u) << "the track places the shifted photo time: "
                                                          << kp::WideToUtf8(lastUsed.latitude);
}
