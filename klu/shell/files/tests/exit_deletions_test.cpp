// SPDX-License-Identifier: GPL-3.0-or-later
// The files deleted at exit: numbering, what goes, what stays for a later exit.
#include "klu/shell/files/exit_deletions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "klu/shell/files/clipboard_files.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

std::wstring Entry(int number) {
  wchar_t* text = KbaLoadRegStringW(kDeleteAtExitKey, std::to_wstring(number).c_str(), L"(none)", 0);
  const std::wstring entry = text;
  KbaFreeLoadedStringW(text);
  return entry;
}

class ExitDeletionsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaSetRegRoot("Software\\KelvoExitDeletionsTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    folder_ = kelvo::test::MakeTempDir("exit");
  }
  fs::path File(const std::string& name) {
    kelvo::test::WriteFileBytes(folder_ / name, "temporary");
    return folder_ / name;
  }

  kp::ui::null_host::Scope host_;
  fs::path folder_;
};

TEST_F(ExitDeletionsTest, ListedFilesGoAtExitAndTheListEmpties) {
  DeleteFilesListedForExit();  // nothing listed yet
  const fs::path files[] = {File("a.jpg"), File("b.jpg"), File("c.jpg")};
  for (const fs::path& file : files) ASSERT_TRUE(AddFileToDeleteAtExit(Wide(file).c_str()));
  EXPECT_EQ(Entry(2), Wide(files[2]));
  fs::remove(files[1]);  // someone else was quicker
  fs::create_directories(folder_ / "empty");
  fs::create_directories(folder_ / "full");
  File("full/kept.jpg");
  ASSERT_TRUE(AddFileToDeleteAtExit(Wide(folder_ / "empty").c_str()));
  ASSERT_TRUE(AddFileToDeleteAtExit(Wide(folder_ / "full").c_str()));
  DeleteFilesListedForExit();
  for (const fs::path& file : files) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(folder_ / "empty"));
  EXPECT_TRUE(fs::exists(folder_ / "full" / "kept.jpg"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Entry(i), L"(none)") << i;
  EXPECT_EQ(Entry(4), Wide(folder_ / "full"));
  // The next entry takes the smallest free number.
  ASSERT_TRUE(AddFileToDeleteAtExit(L"/tmp/next"));
  EXPECT_EQ(Entry(0), L"/tmp/next");
}

TEST_F(ExitDeletionsTest, AFileStillOnTheClipboardWaitsForALaterExit) {
  const fs::path pasted = File("pasted.png");
  ASSERT_TRUE(AddFileToDeleteAtExit(Wide(pasted).c_str()));
  ASSERT_TRUE(PutFilesOnClipboard((Wide(pasted) + L'\0').c_str()));
  DeleteFilesListedForExit();
  EXPECT_TRUE(fs::exists(pasted));
  EXPECT_EQ(Entry(0), Wide(pasted));
  ASSERT_TRUE(PutFilesOnClipboard((Wide(folder_ / "other.png") + L'\0').c_str()));
  DeleteFilesListedForExit();
  EXPECT_FALSE(fs::exists(pasted));
  EXPECT_EQ(Entry(0), L"(none)");
}

}  // namespace
