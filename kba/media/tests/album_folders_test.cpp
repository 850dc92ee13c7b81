// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/album.h"
#include "platform/win/file_ops.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

void MakeAlbum(const fs::path& folder) {
  fs::create_directories(folder);
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(folder.wstring().c_str()));
  kelvo::test::WriteFileBytes(folder / "_@KdaAlbumData.kda", "[Attributes]\r\n");
}

TEST(AlbumRoot, FindsTheNearestMarkedFolderWithAlbumData) {
  const fs::path base = kelvo::test::MakeTempDir("albums");
  MakeAlbum(base / "Photos/Trip");
  fs::create_directories(base / "Photos/Trip/Day1/Morning");
  fs::create_directories(base / "Plain/Deep");
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW((base / "Plain").wstring().c_str()));  // marked, no data
  MakeAlbum(base / "Viewer/KCDViewer");
  ASSERT_TRUE(SetFileAttributesW((base / "Viewer/KCDViewer").wstring().c_str(), FILE_ATTRIBUTE_NORMAL));

  struct Case {
    fs::path start;
    bool found;
    fs::path root;
  };
  const Case cases[] = {
      {base / "Photos/Trip/Day1/Morning", true, base / "Photos/Trip"},
      {base / "Photos/Trip", true, base / "Photos/Trip"},
      {base / "Viewer/KCDViewer/sub", false, base / "Viewer/KCDViewer/sub"},  // a missing folder stops at once
      {base / "Plain/Deep", false, ""},
  };
  for (const Case& c : cases) {
    std::wstring path = c.start.wstring();
    path.resize(path.size() + 1);
    EXPECT_EQ(KdaAlbumIsolateRootW(path.data()) != FALSE, c.found) << c.start;
    EXPECT_EQ(path.c_str(), c.root.wstring()) << c.start;
    EXPECT_EQ(KdaAlbumIsAlbumPathW(c.start.wstring().c_str()) != FALSE, c.found) << c.start;
  }
  fs::create_directories(base / "Viewer/KCDViewer/sub");
  EXPECT_TRUE(KdaAlbumIsAlbumPathW((base / "Viewer/KCDViewer/sub").wstring().c_str()));
}

TEST(AlbumNames, ReservedNamesCompareWithoutCase) {
  struct Case {
    const wchar_t* name;
    BOOL first;
    BOOL second;
  };
  const Case cases[] = {
      {L"DESKTOP.INI", FALSE, FALSE},  {L"_@kdaalbumdata.KDA", FALSE, FALSE}, {L"..", FALSE, FALSE},
      {L"_@KdaSortData.kda", FALSE, TRUE}, {L"photo.jpg", TRUE, TRUE},        {nullptr, TRUE, TRUE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KdaAlbumIsValidNameW(c.name, FALSE), c.first) << (c.name ? c.name : L"null");
    EXPECT_EQ(KdaAlbumIsValidNameW(c.name, TRUE), c.second) << (c.name ? c.name : L"null");
  }
}

TEST(AlbumNewFolder, NumbersTheNameUntilItIsFree) {
  const fs::path parent = kelvo::test::MakeTempDir("parent");
  fs::create_directory(parent / "Holiday");
  kelvo::test::WriteFileBytes(parent / "Holiday (1)", "a file takes the name too");
  wchar_t name[260];
  ASSERT_TRUE(KdaUtilCreateNewFolderW(nullptr, parent.wstring().c_str(), name, L"Holiday", 0));
  EXPECT_STREQ(name, L"Holiday (2)");
  EXPECT_TRUE(fs::is_directory(parent / "Holiday (2)"));

  char narrow[260];
  ASSERT_TRUE(KdaUtilCreateNewFolderA(nullptr, parent.c_str(), narrow, "F\xC3\xA9te", 0));
  EXPECT_STREQ(narrow, "F\xC3\xA9te");
  EXPECT_TRUE(fs::is_directory(parent / "F\xC3\xA9te"));
}

TEST(AlbumNewFolder, RefusesBadArgumentsKindsAndMissingIcons) {
  const fs::path parent = kelvo::test::MakeTempDir("parent");
  wchar_t name[260] = L"";
  EXPECT_FALSE(KdaUtilCreateNewFolderW(nullptr, nullptr, name, L"x", 0));
  EXPECT_FALSE(KdaUtilCreateNewFolderW(nullptr, parent.wstring().c_str(), name, nullptr, 0));
  EXPECT_FALSE(KdaUtilCreateNewFolderW(nullptr, L"/a", name, L"x", 0));
  // Kinds 2 and 4 do not exist; the test program's folder holds no icon files, so the album
  // kinds fail and leave nothing behind.
  for (int kind : {2, 3, 4, 7, 1, 5, 6}) {
    EXPECT_FALSE(KdaUtilCreateNewFolderW(nullptr, parent.wstring().c_str(), name, L"Album", kind)) << kind;
  }
  EXPECT_TRUE(fs::is_empty(parent));
}

}  // namespace
