// SPDX-License-Identifier: GPL-3.0-or-later
// The user's folders from the user folders file, and without it.
#include "platform/shell/special_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/hresult.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// Path asks SHGetFolderPathW for one folder and starts with a filled buffer, so a call that
// answers S_OK without writing shows up as "left over". The tests rewrite user-dirs.dirs under
// XDG_CONFIG_HOME between calls and expect the next call to follow the new content. They share
// that file and the home folder, so each removes the file when it is done with it.
std::wstring Path(int csidl) {
  wchar_t path[MAX_PATH] = L"left over";
  EXPECT_EQ(S_OK, SHGetFolderPathW(nullptr, csidl, nullptr, 0, path));
  return path;
}

TEST(SpecialFolders, UserFoldersFileNamesTheFoldersElseTheHomeFolderHoldsThem) {
  const std::string home = std::getenv("HOME");
  const std::filesystem::path dirs = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs";
  // The defaults below hold only while no file names other folders.
  std::filesystem::remove(dirs);
  EXPECT_EQ(kp::Utf8ToWide(home + "/Documents"), Path(CSIDL_PERSONAL));
  EXPECT_EQ(kp::Utf8ToWide(home + "/Pictures"), Path(CSIDL_MYPICTURES));
  // The first value needs $HOME replaced, the second is absolute and is taken as it stands; the
  // comment line has to be skipped.
  kelvo::test::WriteFileBytes(dirs, "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                    "XDG_PICTURES_DIR=\"/srv/Bilder\"\n");
  EXPECT_EQ(kp::Utf8ToWide(home + "/Dokumente"), Path(CSIDL_PERSONAL));
  EXPECT_EQ(L"/srv/Bilder", Path(CSIDL_MYPICTURES));
  kelvo::test::WriteFileBytes(dirs, "XDG_PICTURES_DIR=\"relative/Bilder\"\n");
  EXPECT_EQ(kp::Utf8ToWide(home + "/Pictures"), Path(CSIDL_MYPICTURES)) << "a value that is no path";
  std::filesystem::remove(dirs);
  wchar_t path[MAX_PATH];
  // An id the function does not serve and a null buffer get the same error.
  EXPECT_EQ(E_INVALIDARG, SHGetFolderPathW(nullptr, 0x001A, nullptr, 0, path));
  EXPECT_EQ(E_INVALIDARG, SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, nullptr));
}

TEST(SpecialFolders, ThePlacesListTheUserFoldersThatExistInOrder) {
  const std::string home = std::getenv("HOME");
  const std::filesystem::path dirs = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs";
  std::filesystem::create_directories(home + "/Bilder");
  // Music has no line in the file below, so it can be listed only through its default place in the
  // home folder.
  std::filesystem::create_directories(home + "/Music");
  kelvo::test::WriteFileBytes(dirs, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n"
                                    "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
  const std::vector<kp::shell::UserFolder> folders = kp::shell::ExistingUserFolders();
  // The list is already taken, and removing the file before the checks keeps a failed ASSERT,
  // which leaves the test at once, from passing the file on to other tests.
  std::filesystem::remove(dirs);
  ASSERT_EQ(folders.size(), 2u) << "the desktop is the home folder itself, the videos folder is missing";
  EXPECT_EQ(folders[0].name, L"Music");
  EXPECT_EQ(folders[0].path, kp::Utf8ToWide(home + "/Music"));
  // The name shown is the fixed one for the kind of folder, not the last part of its path, which
  // is Bilder.
  EXPECT_EQ(folders[1].name, L"Pictures");
  EXPECT_EQ(folders[1].path, kp::Utf8ToWide(home + "/Bilder"));
}

}  // namespace
