// SPDX-License-Identifier: GPL-3.0-or-later
// The focused photo as the desktop wallpaper: the sizes of the five placements, and the bitmap
// file, the placement values and the desktop's background settings (gsettings in a settings
// file of the test's own) after real photos ImageMagick makes, read back by identify.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "klu/browser/desktop_wallpaper.h"
#include "klu/utils/window_placement.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

TEST(WallpaperSize, LandscapePhotosTakeTheMonitorsWidthAndPortraitsItsHeight) {
  struct Case {
    SIZE photo;
    int placement;
    SIZE expected;
  };
  const SIZE monitor{1920, 1080};
  const Case cases[] = {
      {{4000, 3000}, kWallpaperReduced, {1920, 1440}},  // the width wins though the height then exceeds
      {{1000, 3000}, kWallpaperFitted, {360, 1080}},
      {{800, 600}, kWallpaperReduced, {800, 600}},
      {{800, 600}, kWallpaperFitted, {1920, 1440}},
      {{800, 2000}, kWallpaperReduced, {432, 1080}},
      {{4000, 3000}, kWallpaperCentred, {4000, 3000}},
      {{4000, 3000}, kWallpaperTiled, {4000, 3000}},
      {{4000, 3000}, kWallpaperStretched, {4000, 3000}},
  };
  for (const Case& c : cases) {
    const SIZE size = WallpaperSize(c.photo, monitor, c.placement);
    EXPECT_EQ(size.cx, c.expected.cx) << c.photo.cx << "x" << c.photo.cy << " placement " << c.placement;
    EXPECT_EQ(size.cy, c.expected.cy) << c.photo.cx << "x" << c.photo.cy << " placement " << c.placement;
  }
}

std::wstring DesktopValue(const wchar_t* name) {
  HKEY key = nullptr;
  wchar_t text[512] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return text;
}

std::string Background(const char* key) {
  return RunProgram("/usr/bin/gsettings", {"get", "org.gnome.desktop.background", key}).out;
}

class DesktopWallpaperPhoto : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
  }
  fs::path dir_ = kelvo::test::MakeTempDir("desktop-wallpaper");
  fs::path bitmap_ = dir_ / "data" / "kelvo" / "KLUWallPaper.bmp";
};

// A palette GIF fitted to the monitor is made true colour and resized; centred it keeps its
// size and its palette; each placement writes its values and reaches the desktop.
TEST_F(DesktopWallpaperPhoto, TheBitmapThePlacementAndTheDesktopFollowEachCommand) {
  const fs::path gif = dir_ / "palette.gif";
  ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "300x200", "plasma:", "-colors", "64", gif.string()}).exit_code, 0);
  RECT monitor{};
  GetMonitorRectByIndex(&monitor, 0, FALSE);
  const SIZE fitted = WallpaperSize({300, 200}, {monitor.right - monitor.left, monitor.bottom - monitor.top}, kWallpaperFitted);
  struct Case {
    int placement;
    std::string geometry, type;
    const wchar_t *tile, *style;
    const char* options;
  };
  const Case cases[] = {
      {kWallpaperFitted, std::to_string(fitted.cx) + "x" + std::to_string(fitted.cy), "TrueColor", L"0", L"0", "'centered'\n"},
      {kWallpaperCentred, "300x200", "Palette", L"0", L"0", "'centered'\n"},
      {kWallpaperTiled, "300x200", "Palette", L"1", L"0", "'wallpaper'\n"},
      {kWallpaperStretched, "300x200", "Palette", L"0", L"2", "'stretched'\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetDesktopWallpaper(kp::Utf8ToWide(gif.string()).c_str(), c.placement)) << c.placement;
    EXPECT_EQ(RunProgram("/usr/bin/identify", {"-format", "%m %wx%h %[type]", bitmap_.string()}).out,
              "BMP3 " + c.geometry + " " + c.type)
        << c.placement;
    EXPECT_EQ(DesktopValue(L"TileWallpaper"), c.tile);
    EXPECT_EQ(DesktopValue(L"WallpaperStyle"), c.style);
    EXPECT_EQ(Background("picture-options"), c.options) << c.placement;
    EXPECT_EQ(Background("picture-uri"), "'file://" + bitmap_.string() + "'\n");
    EXPECT_EQ(CurrentWallpaperPath(), kp::Utf8ToWide(bitmap_.string()));
  }
  EXPECT_FALSE(SetDesktopWallpaper(kp::Utf8ToWide((dir_ / "gone.jpg").string()).c_str(), kWallpaperCentred));
  EXPECT_TRUE(SetDesktopWallpaper(nullptr, kWallpaperCentred));
  EXPECT_EQ(Background("picture-options"), "'none'\n");
  EXPECT_EQ(CurrentWallpaperPath(), L"");
}

}  // namespace
