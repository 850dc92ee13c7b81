// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar's GPS panel in a browser window on the headless host: positions taken from
// coordinate records, from the focused photo and from image files (written by exiftool), the
// GPS conditions of a browsed query in the panel or, when it cannot show them, left alone, the
// radius clamped as typed, the clear button and the position dialog without a map.
#include "klu/browser/bars/filter_bar_gps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_info_support.h"
#include "klu/browser/bars/tests/filter_panel_test.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/host_null.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Gps = CKluBrowserFilterBar_GPS;

GPSCoordinate Coordinate(uint32_t degrees, uint32_t minutes, uint32_t minutesOver, uint32_t reference) {
  return {degrees, 1, minutes, minutesOver, 0, 0, reference};
}

class FilterBarGpsTest : public FilterPanelTest {
 protected:
  FilterBarGpsTest() : FilterPanelTest("Software\\KelvoTest\\FilterBarGps", L"FilterBarGpsMain", "filter-bar-gps") {}
  Gps& Panel() { return Bar().GpsPanel(); }
  HWND Item(int id) { return ::GetDlgItem(Panel().GetSafeHwnd(), id); }
  bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
  std::vector<bool> ControlsEnabled() {
    std::vector<bool> enabled;
    for (const int id : {Gps::kCaptionId, Gps::kPositionId, Gps::kRadiusCaptionId, Gps::kRadiusId, Gps::kFocusedPhotoId,
                         Gps::kImageFileId, Gps::kMapId, Gps::kClearId}) {
      enabled.push_back(Enabled(id));
    }
    return enabled;
  }
  std::wstring Shown() {
    wchar_t text[300] = {};
    ::GetWindowTextW(Item(Gps::kPositionId), text, 300);
    return text;
  }
  void Click(int id) { Command(Panel(), id, BN_CLICKED); }
  void BrowseDisk() {
    kp::ComPtr<IKluPath> disk;
    ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(root_.string()).c_str(), disk.Put()), S_OK);
    browser_.BrowseToFolder(disk.Get());
  }
  void Browse(const wchar_t* text) {
    kp::ComPtr<IKluPath> query;
    ASSERT_EQ(KluCreateIndexQueryPath(text, query.Put()), S_OK);
    browser_.BrowseToFolder(query.Get());
  }
  // The panel's position in signed decimal degrees.
  std::pair<double, double> Degrees() {
    const Gps::Angle& lat = Panel().Latitude();
    const Gps::Angle& lon = Panel().Longitude();
    return {GPSCoordinateToDegree(lat.degrees, lat.minutes, lat.seconds, Panel().South() ? 1 : 0),
            GPSCoordinateToDegree(lon.degrees, lon.minutes, lon.seconds, Panel().West() ? 1 : 0)};
  }
  // A small grey photo; with a position, exiftool writes it with its references.
  fs::path Photo(const char* name, const std::vector<std::string>& position) {
    const fs::path photo = root_ / name;
    EXPECT_EQ(
        kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", "32x24", "xc:gray", photo.string()}).exit_code, 0);
    if (!position.empty()) {
      std::vector<std::string> args{"exiftool", "-q", "-overwrite_original"};
      args.insert(args.end(), position.begin(), position.end());
      args.push_back(photo.string());
      EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/env", args).exit_code, 0);
    }
    return photo;
  }
  // The signed latitude and longitude that exiftool reads back from the photo.
  static std::pair<double, double> ExiftoolPosition(const fs::path& photo) {
    const auto result = kelvo::test::RunProgram(
        "/usr/bin/env", {"exiftool", "-n", "-s3", "-GPSLatitude", "-GPSLongitude", photo.string()});
    EXPECT_EQ(result.exit_code, 0);
    char* rest = nullptr;
    const double latitude = std::strtod(result.out.c_str(), &rest);
    return {latitude, std::strtod(rest, nullptr)};
  }
};

TEST_F(FilterBarGpsTest, CoordinateRecordsGiveThePositionItsHemispheresAndItsText) {
  const std::wstring caption = LoadText(Gps::kPositionText);
  const struct {
    GPSCoordinate latitude, longitude;
    bool south, west;
    const wchar_t* shown;
    const char* written;
  } rows[] = {
      // A part over a zero denominator counts as 0.
      {Coordinate(37, 30, 1, 'N'), Coordinate(122, 15, 1, 'E'), false, false,
       L" 37\u00b0 30' 00\" N, 122\u00b0 15' 00\" E", "index://gps:37-30-0.00-N,122-15-0.00-E,1000m"},
      {Coordinate(37, 30, 1, 0), Coordinate(122, 15, 1, 0), false, false, L" 37\u00b0 30' 00\" N, 122\u00b0 15' 00\" E",
       "index://gps:37-30-0.00-N,122-15-0.00-E,1000m"},
      {Coordinate(33, 52, 1, 'S'), Coordinate(70, 30, 1, 'W'), true, true, L" 33\u00b0 52' 00\" S, 70\u00b0 30' 00\" W",
       "index://gps:33-52-0.00-S,70-30-0.00-W,1000m"},
      {Coordinate(1, 3, 2, 'S'), Coordinate(0, 0, 0, 'E'), true, false, L" 1\u00b0 02' 00\" S, 0\u00b0 00' 00\" E",
       "index://gps:1-1-30.00-S,0-0-0.00-E,1000m"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.shown));
    Panel().Reset();
    Panel().TakePosition(row.latitude, row.longitude);
    EXPECT_TRUE(Panel().HasPosition());
    EXPECT_EQ(Panel().South(), row.south);
    EXPECT_EQ(Panel().West(), row.west);
    EXPECT_EQ(Shown(), caption + row.shown);
    Bar().MainPanel().TogglePanel(&Panel());
    EXPECT_EQ(Pass(L"index://gps: any", FALSE), row.written);
    Bar().MainPanel().CloseAllPanels();
  }
}

TEST_F(FilterBarGpsTest, QueryConditionsComeIntoThePanelOrLeaveItDisabledAndUntouched) {
  const std::vector<bool> none(8, false), all(8, true);
  const struct {
    const wchar_t* query;
    bool shown, position;
    std::vector<bool> enabled;
    double radius;
    const char* refiltered;
  } rows[] = {
      {L"index://gps:50-5-15.00-N,14-25-16.68-E,2km", true, true, all, 2,
       "index://gps:50-5-15.00-N,14-25-16.68-E,2000m"},
      {L"index://gps:33-52-0.00-S,70-30-0.00-W,500m", true, true, all, 0.5,
       "index://gps:33-52-0.00-S,70-30-0.00-W,500m"},
      {L"index://gps: any", true, false, none, 1, "index://gps: any"},
      {L"index://gps: none;rating: >=3", true, false, none, 1, "index://rating: >=3;gps: none"},
      {L"index://gps:1-0-0.00-N,2-0-0.00-E,1km;gps:3-0-0.00-N,4-0-0.00-E,1km", true, false, none, 1,
       "index://gps:1-0-0.00-N,2-0-0.00-E,1000m;gps:3-0-0.00-N,4-0-0.00-E,1000m"},
      // Without a GPS condition the panel clears itself and stays hidden.
      {L"index://rating: >=3", false, false, all, 1, "index://rating: >=3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.query));
    Bar().MainPanel().CloseAllPanels();
    Panel().Reset();
    Pass(row.query, TRUE);
    EXPECT_EQ(CKluBrowserFilterBar::IsPanelShown(&Panel()), row.shown);
    EXPECT_EQ(Panel().HasPosition(), row.position);
    EXPECT_EQ(ControlsEnabled(), row.enabled);
    EXPECT_DOUBLE_EQ(Panel().RadiusKm(), row.radius);
    EXPECT_EQ(Pass(row.query, FALSE), row.refiltered);
  }
}

TEST_F(FilterBarGpsTest, AnEarlierQuerysPositionIsNotWrittenOverConditionsThePanelCannotShow) {
  const std::wstring unset = LoadText(Gps::kPositionText) + L" \u2014";
  const struct {
    const wchar_t* query;
    const char* refiltered;
  } rows[] = {
      {L"index://gps: any", "index://gps: any"},
      {L"index://gps: none", "index://gps: none"},
      {L"index://gps:1-0-0.00-N,2-0-0.00-E,1km;gps:3-0-0.00-N,4-0-0.00-E,1km",
       "index://gps:1-0-0.00-N,2-0-0.00-E,1000m;gps:3-0-0.00-N,4-0-0.00-E,1000m"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.query));
    Panel().Reset();
    Pass(L"index://gps:50-5-15.00-N,14-25-16.68-E,2km", TRUE);
    ASSERT_TRUE(Panel().HasPosition());
    Pass(row.query, TRUE);
    EXPECT_FALSE(Panel().HasPosition());
    EXPECT_EQ(Shown(), unset);
    EXPECT_EQ(Pass(row.query, FALSE), row.refiltered);
  }
}

TEST_F(FilterBarGpsTest, TheSouthernAndWesternHalvesComeBackFromTheQuerySigned) {
  Pass(L"index://gps:33-52-30.00-S,70-15-0.00-W,12.5km", TRUE);
  const Gps::Angle& lat = Panel().Latitude();
  EXPECT_EQ((std::vector<double>{lat.degrees, lat.minutes, lat.seconds}), (std::vector<double>{33, 52, 30}));
  EXPECT_TRUE(Panel().South());
  EXPECT_TRUE(Panel().West());
  EXPECT_NEAR(Degrees().first, -(33 + 52.5 / 60), 1e-9);
  EXPECT_NEAR(Degrees().second, -70.25, 1e-9);
  EXPECT_DOUBLE_EQ(Panel().RadiusKm(), 12.5);
}

TEST_F(FilterBarGpsTest, TypedRadiiAreClampedAndRefilterAfterTheDelay) {
  const struct {
    const wchar_t* typed;
    double radius;
    const char* written;
  } rows[] = {
      {L"2000", 1000, "index://gps:50-0-0.00-N,14-0-0.00-E,1000.000km"},
      {L"0", 0.1f, "index://gps:50-0-0.00-N,14-0-0.00-E,100m"},
      {L"2,5", 2.5, "index://gps:50-0-0.00-N,14-0-0.00-E,2500m"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.typed));
    Browse(L"index://gps:50-0-0.00-N,14-0-0.00-E,1km");
    ASSERT_TRUE(CKluBrowserFilterBar::IsPanelShown(&Panel()));
    ::SetWindowTextW(Panel().RadiusSpin().GetEditWindow(), row.typed);
    EXPECT_NEAR(Panel().RadiusKm(), row.radius, 1e-6);
    EXPECT_TRUE(Bar().IsRefilterPending());
    null_host::AdvanceClock(Gps::kRadiusDelayMs - 1);
    EXPECT_EQ(OpenQuery(), "index://gps:50-0-0.00-N,14-0-0.00-E,1000m");
    null_host::AdvanceClock(1);
    EXPECT_EQ(OpenQuery(), row.written);
    BrowseDisk();
  }
}

TEST_F(FilterBarGpsTest, ClearingShowsTheDashAndTheNextRefilterDropsTheArea) {
  Browse(L"index://gps:50-0-0.00-N,14-0-0.00-E,1km;rating: >=3");
  ASSERT_TRUE(Panel().HasPosition());
  Click(Gps::kClearId);
  EXPECT_FALSE(Panel().HasPosition());
  EXPECT_DOUBLE_EQ(Panel().RadiusKm(), Gps::kInitialRadiusKm);
  EXPECT_EQ(Shown(), LoadText(Gps::kPositionText) + L" \u2014");
  EXPECT_FALSE(Bar().IsRefilterPending()) << "the clear button refilters at once";
  EXPECT_EQ(OpenQuery(), "index://rating: >=3");
}

TEST_F(FilterBarGpsTest, TogglingThePanelOnWithoutAPositionRefiltersAfterTheDelayAndAddsNothing) {
  Browse(L"index://rating: >=3");
  ASSERT_FALSE(CKluBrowserFilterBar::IsPanelShown(&Panel()));
  Bar().MainPanel().TogglePanel(&Panel());
  EXPECT_TRUE(CKluBrowserFilterBar::IsPanelShown(&Panel()));
  EXPECT_EQ(Shown(), LoadText(Gps::kPositionText) + L" \u2014");
  EXPECT_TRUE(Bar().IsRefilterPending());
  null_host::AdvanceClock(CKluBrowserFilterBar_Main::kRefilterDelayMs);
  EXPECT_FALSE(Bar().IsRefilterPending());
  EXPECT_EQ(OpenQuery(), "index://rating: >=3");
}

TEST_F(FilterBarGpsTest, TheFocusedPhotoGivesThePositionExiftoolReadsBack) {
  const fs::path placed =
      Photo("placed.jpg", {"-GPSLatitude=48.1375", "-GPSLatitudeRef=N", "-GPSLongitude=11.575", "-GPSLongitudeRef=W"});
  const fs::path plain = Photo("plain.jpg", {});
  BrowseDisk();
  ASSERT_TRUE(browser_.Folder().FocusItemByName(L"placed.jpg"));
  EXPECT_TRUE(Enabled(Gps::kFocusedPhotoId));
  Click(Gps::kFocusedPhotoId);
  ASSERT_TRUE(Panel().HasPosition());
  const auto [latitude, longitude] = ExiftoolPosition(placed);
  EXPECT_NEAR(Degrees().first, latitude, 1e-4);
  EXPECT_NEAR(Degrees().second, longitude, 1e-4);
  EXPECT_TRUE(Panel().West());

  // A photo without a position disables the button, whose command then changes nothing.
  ASSERT_TRUE(browser_.Folder().FocusItemByName(plain.filename().wstring().c_str()));
  EXPECT_FALSE(Enabled(Gps::kFocusedPhotoId));
  Click(Gps::kFocusedPhotoId);
  EXPECT_NEAR(Degrees().first, latitude, 1e-4);
  Browse(L"index://rating: >=3");
  EXPECT_FALSE(Enabled(Gps::kFocusedPhotoId)) << "no focused photo";
}

TEST_F(FilterBarGpsTest, AnImageFileGivesItsPositionAndOneWithoutLeavesThePosition) {
  const fs::path placed =
      Photo("placed.jpg", {"-GPSLatitude=33.5", "-GPSLatitudeRef=S", "-GPSLongitude=151.2", "-GPSLongitudeRef=E"});
  const fs::path plain = Photo("plain.jpg", {});
  const auto [latitude, longitude] = ExiftoolPosition(placed);
  const struct {
    fs::path file;
    BOOL taken;
  } rows[] = {{placed, TRUE}, {plain, FALSE}, {root_ / "missing.jpg", FALSE}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file.string());
    EXPECT_EQ(Panel().TakePositionFromFile(row.file.wstring().c_str()), row.taken);
    ASSERT_TRUE(Panel().HasPosition());
    EXPECT_NEAR(Degrees().first, latitude, 1e-4);
    EXPECT_NEAR(Degrees().second, longitude, 1e-4);
  }
}

TEST_F(FilterBarGpsTest, ThePositionDialogWithoutAMapAndACancelledFileChoiceChangeNothing) {
  Browse(L"index://gps:50-5-15.00-N,14-25-16.68-E,2km");
  ASSERT_TRUE(Panel().HasPosition());
  const std::wstring shown = Shown();
  const auto before = Degrees();
  for (const int button : {Gps::kMapId, Gps::kImageFileId}) {
    SCOPED_TRACE(button);
    null_host::WhenIdle([] {
      if (const HWND dialog = ::GetActiveWindow()) ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Click(button);
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(Degrees(), before);
    EXPECT_FALSE(Bar().IsRefilterPending());
    EXPECT_EQ(OpenQuery(), "index://gps:50-5-15.00-N,14-25-16.68-E,2000m");
  }
}

}  // namespace
