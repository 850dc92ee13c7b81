// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/system_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/errors.h"
#include "platform/win/file_ops.h"
#include "tests/support/test_support.h"

namespace {

// Checks that PathMakeSystemFolderW marks a folder through its read-only attribute, and that it
// refuses files, missing paths and empty or null text with a fitting last error.
TEST(SystemFolder, MarksTheFolderWhichStaysWritable) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("system_folder");
  // Hidden is set first to show that marking adds to the attributes already there and does not
  // replace them.
  ASSERT_TRUE(SetFileAttributesW(folder.wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(PathMakeSystemFolderW(folder.wstring().c_str()));
  EXPECT_EQ(GetFileAttributesW(folder.wstring().c_str()),
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  // The read-only attribute on a folder is just a mark here, so files can still be made inside.
  kelvo::test::WriteFileBytes(folder / "desktop.ini", "[.ShellClassInfo]\r\n");
  EXPECT_TRUE(std::filesystem::exists(folder / "desktop.ini"));
}

TEST(SystemFolder, RefusesFilesAndMissingPaths) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("system_folder");
  kelvo::test::WriteFileBytes(folder / "file.txt", "x");
  struct Case {
    std::wstring path;
    DWORD error;
  };
  const Case cases[] = {
      {(folder / "file.txt").wstring(), ERROR_INVALID_PARAMETER},
      {(folder / "missing").wstring(), ERROR_FILE_NOT_FOUND},
      {L"", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Clearing the code ties the one read below to this call.
    SetLastError(0);
    EXPECT_FALSE(PathMakeSystemFolderW(c.path.c_str()));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Null stands outside the table because a std::wstring cannot be built from it.
  EXPECT_FALSE(PathMakeSystemFolderW(nullptr));
  // The refused file must not have picked up the read-only mark.
  EXPECT_EQ(GetFileAttributesW((folder / "file.txt").wstring().c_str()), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
