// SPDX-License-Identifier: GPL-3.0-or-later
// Icons read from icon files that ImageMagick writes (an .ico of three sizes, a PNG picture) at
// the large and small system sizes, and a folder's icon written to and read from its desktop.ini.
#include "platform/shell/folder_icons.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/hresult.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/sysmetrics.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks icon extraction and a folder's custom icon against real files in temporary folders. The
// first test runs a table of files through ExtractIconExW and measures the handles with IconWidth,
// which gives 0 for a null handle, so the same checks serve files without icons. The second takes
// one desktop.ini through writing, reading and removal, each step relying on what the previous one
// left in the file.
int IconWidth(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  // GetIconInfo makes both bitmaps for the caller, who has to delete them.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

TEST(FolderIcons, EachIconFileHoldsOneIconTakenAtTheNearestSizeOfItsImages) {
  const fs::path folder = kelvo::test::MakeTempDir("folder_icons");
  const std::string ico = (folder / "three.ico").string(), png = (folder / "wide.png").string();
  // The test needs ImageMagick's convert command; the single quotes keep the path in one piece for
  // the shell.
  ASSERT_EQ(std::system(("convert -size 64x64 xc:teal -define icon:auto-resize=48,32,16 '" + ico + "'").c_str()), 0);
  ASSERT_EQ(std::system(("convert -size 40x40 xc:orange '" + png + "'").c_str()), 0);
  kelvo::test::WriteFileBytes(folder / "notes.txt", "no icons");
  struct Case {
    fs::path file;
    UINT count;
    int large, small;  // widths of the icons extracted
  };
  // The .ico holds widths 48, 32 and 16, so system sizes of 32 and 16 are met exactly. The PNG has
  // one image, so both requests get its 40 pixels unscaled.
  const Case cases[] = {
      {folder / "three.ico", 1, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON)},
      {folder / "wide.png", 1, 40, 40},
      {folder / "notes.txt", 0, 0, 0},
      {folder / "missing.ico", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    const std::wstring name = c.file.wstring();
    // Index -1 with no arrays asks only for the number of icons.
    EXPECT_EQ(ExtractIconExW(name.c_str(), -1, nullptr, nullptr, 0), c.count);
    HICON large = nullptr, small = nullptr;
    // The result counts icons, not handles: the large and small forms of one icon make 1.
    EXPECT_EQ(ExtractIconExW(name.c_str(), 0, &large, &small, 1), c.count);
    EXPECT_EQ(IconWidth(large), c.large);
    EXPECT_EQ(IconWidth(small), c.small);
    if (large) DestroyIcon(large);
    if (small) DestroyIcon(small);
    EXPECT_EQ(ExtractIconExW(name.c_str(), 1, &large, nullptr, 1), 0u) << "there is no second icon";
  }
}

TEST(FolderIcons, AFolderIconIsWrittenReadBackAndRemovedKeepingTheOtherKeys) {
  const fs::path folder = kelvo::test::MakeTempDir("folder_icons");
  // InfoTip stands for a key the icon calls do not own and have to leave in place.
  kelvo::test::WriteFileBytes(folder / "desktop.ini", "[.ShellClassInfo]\r\nInfoTip=Harbour\r\n");
  wchar_t icon[] = L"%HOME%/icons/boat.ico";
  SHFOLDERCUSTOMSETTINGS settings{};
  settings.dwSize = sizeof settings;
  settings.dwMask = FCSM_ICONFILE;
  settings.pszIconFile = icon;
  settings.iIconIndex = 3;
  ASSERT_EQ(SHGetSetFolderCustomSettings(&settings, folder.wstring().c_str(), FCS_FORCEWRITE), S_OK);
  // Comparing whole bytes also pins the CRLF line ends, the place of the new keys and that %HOME%
  // is stored unexpanded.
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder / "desktop.ini"),
            "[.ShellClassInfo]\r\nInfoTip=Harbour\r\nIconFile=%HOME%/icons/boat.ico\r\nIconIndex=3\r\n");

  wchar_t read[MAX_PATH] = {};
  SHFOLDERCUSTOMSETTINGS back{};
  back.dwSize = sizeof back;
  back.dwMask = FCSM_ICONFILE;
  back.pszIconFile = read;
  back.cchIconFile = MAX_PATH;
  EXPECT_EQ(SHGetSetFolderCustomSettings(&back, folder.wstring().c_str(), FCS_READ), S_OK);
  EXPECT_STREQ(read, icon);
  EXPECT_EQ(back.iIconIndex, 3);

  // A null icon file under the same mask removes both icon keys, which brings back the starting
  // bytes.
  settings.pszIconFile = nullptr;
  EXPECT_EQ(SHGetSetFolderCustomSettings(&settings, folder.wstring().c_str(), FCS_FORCEWRITE), S_OK);
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder / "desktop.ini"), "[.ShellClassInfo]\r\nInfoTip=Harbour\r\n");
  // With no icon set, reading answers S_FALSE, a success code, so a check with FAILED would not
  // notice it.
  EXPECT_EQ(SHGetSetFolderCustomSettings(&back, folder.wstring().c_str(), FCS_READ), S_FALSE);
  // The path given here is a file, not a folder.
  EXPECT_EQ(SHGetSetFolderCustomSettings(&settings, (folder / "desktop.ini").wstring().c_str(), FCS_FORCEWRITE),
            E_INVALIDARG);
}

}  // namespace
