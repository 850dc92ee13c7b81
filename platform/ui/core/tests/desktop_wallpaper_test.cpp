// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop wallpaper through SystemParametersInfoW, on the desktop's background settings in
// a settings file of the test's own (GSETTINGS_BACKEND=keyfile), read back with gsettings and
// the picture's URI held to Python's file URI of the path; and a desktop without them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/ui/sysmetrics.h"
#include "platform/win/errors.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

// Asks in a separate process, which inherits the environment from SetUp and so reads the same
// settings file. The answer keeps the quotes and the newline that gsettings prints, which is why
// the expected texts contain them.
std::string Setting(const char* key) {
  return RunProgram("/usr/bin/gsettings", {"get", "org.gnome.desktop.background", key}).out;
}

void SetDesktopValue(const wchar_t* name, const wchar_t* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminator: L"0" is stored as two wide characters.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

class DesktopWallpaper : public ::testing::Test {
 protected:
  // These variables steer both the code under test and the gsettings program to a file in the
  // temporary directory, so the settings of whoever runs the test stay untouched.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    unsetenv("GSETTINGS_SCHEMA_DIR");
    if (const char* dirs = getenv("XDG_DATA_DIRS")) dataDirs_ = dirs;
  }
  void TearDown() override {
    // An empty copy means that the variable wasn't set; it is then removed, as an empty value
    // would not restore that state.
    if (dataDirs_.empty()) unsetenv("XDG_DATA_DIRS");
    else setenv("XDG_DATA_DIRS", dataDirs_.c_str(), 1);
    unsetenv("GSETTINGS_SCHEMA_DIR");
  }
  std::string dataDirs_;
  fs::path dir_ = kelvo::test::MakeTempDir("wallpaper");
};

TEST_F(DesktopWallpaper, ThePictureAndItsPlacementReachTheDesktopAndThePathIsKept) {
  // The space, the ü and the # all have to be escaped in a URI; a bare # would start a fragment
  // and cut the path short.
  const fs::path picture = dir_ / "my photo ü#1.bmp";
  const std::string uri =
      RunProgram("/usr/bin/python3", {"-c", "import pathlib,sys; print(pathlib.Path(sys.argv[1]).as_uri())", picture.string()})
          .out;
  struct Case {
    const wchar_t *tile, *style;
    const char* placement;
  };
  const Case cases[] = {{L"0", L"0", "'centered'\n"}, {L"1", L"0", "'wallpaper'\n"}, {L"0", L"2", "'stretched'\n"}};
  const std::wstring path = kp::Utf8ToWide(picture.string());
  for (const Case& c : cases) {
    // The placement isn't an argument of the call. It is taken from these two values, so they must
    // be in the registry first.
    SetDesktopValue(L"TileWallpaper", c.tile);
    SetDesktopValue(L"WallpaperStyle", c.style);
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()),
                                      SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
    EXPECT_EQ(Setting("picture-options"), c.placement);
    // Python's print ends the URI with a newline, which is cut off before the quotes are put
    // around it.
    EXPECT_EQ(Setting("picture-uri"), "'" + uri.substr(0, uri.size() - 1) + "'\n");
    EXPECT_EQ(Setting("picture-uri-dark"), Setting("picture-uri"));
  }
  wchar_t kept[260] = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETDESKWALLPAPER, 260, kept, 0));
  EXPECT_EQ(std::wstring(kept), path);
  // The buffer is given as exactly as long as the path, one short of its terminator, and the call
  // must fail instead of cutting the path.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETDESKWALLPAPER, static_cast<UINT>(path.size()), kept, 0));

  // An empty path removes the picture: the placement becomes 'none', and the kept path is emptied
  // too.
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(L""), SPIF_UPDATEINIFILE));
  EXPECT_EQ(Setting("picture-options"), "'none'\n");
  EXPECT_EQ(Setting("picture-uri"), "''\n");
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETDESKWALLPAPER, 260, kept, 0));
  EXPECT_EQ(std::wstring(kept), L"");
}

TEST_F(DesktopWallpaper, ADesktopWithoutBackgroundSettingsRefusesAndKeepsNothing) {
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(L"/kept.bmp"), SPIF_UPDATEINIFILE));
  fs::create_directories(dir_ / "no-schemas");
  // Both variables have to change: one names an extra schema directory, the other leads to the
  // installed ones. With both on an empty directory the background settings can't be found.
  setenv("GSETTINGS_SCHEMA_DIR", (dir_ / "no-schemas").c_str(), 1);
  setenv("XDG_DATA_DIRS", (dir_ / "no-schemas").c_str(), 1);
  EXPECT_FALSE(SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(L"/other.bmp"), SPIF_UPDATEINIFILE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  wchar_t kept[260] = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETDESKWALLPAPER, 260, kept, 0));
  // The refused path was not stored, so the one from the first call is still answered.
  EXPECT_EQ(std::wstring(kept), L"/kept.bmp");
}

}  // namespace
