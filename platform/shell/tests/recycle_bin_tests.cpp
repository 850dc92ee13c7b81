// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/recycle_bin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/com/hresult.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Builds a Trash folder by hand under XDG_DATA_HOME and checks what SHQueryRecycleBinW counts in
// it, then what it answers to bad arguments; the steps share one info struct and one folder, so
// they depend on their order.
TEST(RecycleBin, TheUsersTrashCountsWhatLiesInIt) {
  const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
  const fs::path photos = kelvo::test::MakeTempDir("bin");
  // The call wants the struct's own size in the first field. The two -1 values make sure that the
  // zeros checked below were written by the call.
  SHQUERYRBINFO info{sizeof info, -1, -1};
  // Nothing trashed yet: the trash can still be made.
  fs::remove_all(trash);
  ASSERT_EQ(SHQueryRecycleBinW(kp::Utf8ToWide(photos.string()).c_str(), &info), S_OK);
  EXPECT_EQ(info.i64NumItems, 0);
  EXPECT_EQ(info.i64Size, 0);
  fs::create_directories(trash / "files" / "album");
  kelvo::test::WriteFileBytes(trash / "files" / "a.jpg", "12345");
  kelvo::test::WriteFileBytes(trash / "files" / "album" / "b.jpg", "123");
  ASSERT_EQ(SHQueryRecycleBinW(kp::Utf8ToWide(photos.string()).c_str(), &info), S_OK);
  // Files are counted at any depth shown here, folders are not: a.jpg and album/b.jpg make 2
  // items, and 5 + 3 bytes make 8.
  EXPECT_EQ(info.i64NumItems, 2);
  EXPECT_EQ(info.i64Size, 8);
  ASSERT_EQ(SHQueryRecycleBinW(nullptr, &info), S_OK);
  EXPECT_EQ(info.i64NumItems, 2);

  EXPECT_EQ(SHQueryRecycleBinW(kp::Utf8ToWide((photos / "missing").string()).c_str(), &info), E_FAIL);
  // A size field of 0 is refused even though the pointer is good.
  SHQUERYRBINFO wrong{0, 0, 0};
  EXPECT_EQ(SHQueryRecycleBinW(nullptr, &wrong), E_INVALIDARG);
  EXPECT_EQ(SHQueryRecycleBinW(nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
