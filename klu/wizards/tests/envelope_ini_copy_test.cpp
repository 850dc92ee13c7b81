// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-16 copy of a UTF-8 envelopes.ini: made only for a file with the UTF-8 mark, it holds
// the same text as iconv makes of it, and the profile reader finds the same name in both.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "klu/wizards/envelope_ini_copy.h"
#include "platform/win/file_ops.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring CategoryOf(const fs::path& ini) {
  wchar_t name[260] = {};
  GetPrivateProfileStringW(L"general", L"category", L"", name, 260, ini.wstring().c_str());
  return name;
}

TEST(ConvertEnvelopeIni, MarkedFileBecomesUtf16) {
  const auto dir = kelvo::test::MakeTempDir("envelope_copy");
  const std::string text = "[general]\r\ncategory=Cadres \xC3\xA0 l\xE2\x80\x99or \xF0\x9F\x96\xBC\r\n";
  kelvo::test::WriteFileBytes(dir / "envelopes.ini", "\xEF\xBB\xBF" + text);
  kelvo::test::WriteFileBytes(dir / "plain.txt", text);
  std::wstring copy;
  ASSERT_TRUE(ConvertEnvelopeIni((dir / "envelopes.ini").wstring(), &copy));
  const fs::path copyPath(copy);
  EXPECT_EQ(copyPath.filename().string().rfind("env", 0), 0u) << copy;
  const std::string bytes = kelvo::test::ReadFileBytes(copyPath);
  ASSERT_EQ(bytes.rfind("\xFF\xFE", 0), 0u);
  const auto iconv = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "tail -c +3 '" + copyPath.string() + "' | iconv -f UTF-16LE -t UTF-8"});
  EXPECT_EQ(iconv.out, text);
  EXPECT_EQ(CategoryOf(copyPath), CategoryOf(dir / "envelopes.ini"));
  EXPECT_EQ(CategoryOf(copyPath), kp::Utf8ToWide("Cadres \xC3\xA0 l\xE2\x80\x99or \xF0\x9F\x96\xBC"));
  DeleteFileW(copy.c_str());
}

// Files without the mark, and missing files, give no copy.
TEST(ConvertEnvelopeIni, OtherFilesAreNotCopied) {
  const auto dir = kelvo::test::MakeTempDir("envelope_nocopy");
  kelvo::test::WriteFileBytes(dir / "plain.ini", "[general]\ncategory=x\n");
  kelvo::test::WriteFileBytes(dir / "wide.ini", std::string("\xFF\xFE[\0", 4));
  kelvo::test::WriteFileBytes(dir / "empty.ini", "");
  for (const char* name : {"plain.ini", "wide.ini", "empty.ini", "missing.ini"}) {
    std::wstring copy = L"unchanged";
    EXPECT_FALSE(ConvertEnvelopeIni((dir / name).wstring(), &copy)) << name;
    EXPECT_EQ(copy, L"unchanged") << name;
  }
}

}  // namespace
