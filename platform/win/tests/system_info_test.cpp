// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/system_info.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// What the uname program says, without its line end.
std::string Uname(const char* option) {
  const auto run = kelvo::test::RunProgram("/bin/uname", {option});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out.substr(0, run.out.find('\n'));
}

TEST(SystemInfo, DescribesTheRunningKernel) {
  const kp::OperatingSystemInfo info = kp::GetOperatingSystemInfo();
  EXPECT_EQ(kp::WideToUtf8(info.name), Uname("-s"));
  const std::string release = Uname("-r");
  EXPECT_EQ(kp::WideToUtf8(info.release), release);
  const std::string numbers =
      std::to_string(info.major) + "." + std::to_string(info.minor) + "." + std::to_string(info.build);
  EXPECT_EQ(release.substr(0, numbers.size()), numbers);
}

TEST(SystemInfo, SystemFolderIsTheRoot) {
  wchar_t wide[MAX_PATH] = {};
  EXPECT_EQ(GetWindowsDirectoryW(wide, MAX_PATH), 1u);
  EXPECT_EQ(std::wstring(wide), L"/");
  char narrow[2] = {};
  EXPECT_EQ(GetWindowsDirectoryA(narrow, 2), 1u);
  EXPECT_EQ(std::string(narrow), "/");
  // Too small a buffer gets nothing and learns the size needed, terminator included.
  EXPECT_EQ(GetWindowsDirectoryW(wide, 1), 2u);
  EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), 2u);
}

}  // namespace
