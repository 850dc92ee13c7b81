// SPDX-License-Identifier: GPL-3.0-or-later
// The burn project file: the six-line data example byte for byte, the video form, escaping
// and characters XML cannot hold, checked through iconv and xmllint; a failed write; the
// burning program's command line and a missing program leaving no file behind.
#include "klu/utils/burn_project.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

#include "klu/utils/path_helpers.h"
#include "klu/utils/process.h"
#include "platform/win/errors.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

BurnFileEntry Entry(const wchar_t* path, const wchar_t* name) {
  BurnFileEntry entry{};
  std::wcsncpy(entry.szSourcePath, path, MAX_PATH - 1);
  std::wcsncpy(entry.szName, name, MAX_PATH - 1);
  return entry;
}

// The file written for the text, converted to UTF-8 by iconv and checked by xmllint (a file
// without a byte-order mark or declaration has to be named UTF-16LE to a reader).
std::string WrittenAsUtf8(const std::wstring& text) {
  const fs::path folder = kelvo::test::MakeTempDir("burn");
  const fs::path file = folder / "project.xml";
  EXPECT_TRUE(WriteBurnProjectFile(file.wstring(), text));
  const std::string bytes = kelvo::test::ReadFileBytes(file);
  EXPECT_EQ(std::string("<\0k\0", 4), bytes.substr(0, 4)) << "no byte-order mark, no declaration";
  const auto converted = kelvo::test::RunProgram("/usr/bin/iconv", {"-f", "UTF-16LE", "-t", "UTF-8", file.string()});
  EXPECT_EQ(0, converted.exit_code) << converted.err;
  kelvo::test::WriteFileBytes(folder / "project-utf8.xml", converted.out);
  const auto lint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", (folder / "project-utf8.xml").string()});
  EXPECT_EQ(0, lint.exit_code) << lint.err;
  return converted.out;
}

TEST(BurnProject, TheDataExampleIsExactlySixLines) {
  BurnDataJob job;
  job.strVolumeLabel = L"Holiday";
  job.entries.push_back(Entry(L"C:\\Photos\\a&b.jpg", L"a&b.jpg"));
  EXPECT_EQ(
      "<kdisc mode=\"data\">\n"
      "  <params save_iso=\"0\" volume_label=\"Holiday\"/>\n"
      "  <files count=\"1\">\n"
      "    <file path=\"C:\\Photos\\a&amp;b.jpg\" name=\"a&amp;b.jpg\"/>\n"
      "  </files>\n"
      "</kdisc>\n",
      WrittenAsUtf8(BuildBurnProjectXml(&job, BurnVideoJob{})));
}

TEST(BurnProject, AnEmptyListAndTheVideoFormAreWritten) {
  BurnDataJob empty;
  empty.bSaveImage = TRUE;
  EXPECT_EQ(
      "<kdisc mode=\"data\">\n"
      "  <params save_iso=\"1\" volume_label=\"\"/>\n"
      "  <files count=\"0\">\n"
      "  </files>\n"
      "</kdisc>\n",
      WrittenAsUtf8(BuildBurnProjectXml(&empty, BurnVideoJob{})));
  const BurnVideoJob video{TRUE, L"Trip", L"/home/me/disc"};
  EXPECT_EQ(
      "<kdisc mode=\"dvd\">\n"
      "  <params save_iso=\"1\" volume_label=\"Trip\" source_path=\"/home/me/disc\"/>\n"
      "</kdisc>\n",
      WrittenAsUtf8(BuildBurnProjectXml(nullptr, video)));
}

TEST(BurnProject, TextsAreEscapedOnceAndCharactersXmlCannotHoldAreReplaced) {
  struct Case {
    const wchar_t* text;
    const wchar_t* escaped;
  } cases[] = {
      {L"\"Tom's\" <best>\nof & more\r", L"&quot;Tom&apos;s&quot; &lt;best&gt;&#10;of &amp; more&#13;"},
      {L"&amp;", L"&amp;amp;"},
      {L"tab\tstays", L"tab\tstays"},
      {L"bell\a form\f nul\x1F", L"bell\xFFFD form\xFFFD nul\xFFFD"},
      {L"\xFFFE\xFFFF\xD800 \x1F600", L"\xFFFD\xFFFD\xFFFD \x1F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.escaped, XmlEscape(c.text));
  BurnDataJob job;
  job.strVolumeLabel = L"bell\a\x01\x0B";
  job.entries.push_back(Entry(L"/photos/\x1Fodd\"name'.jpg", L"\x02name\n.jpg"));
  const std::string text = WrittenAsUtf8(BuildBurnProjectXml(&job, BurnVideoJob{}));
  EXPECT_NE(std::string::npos, text.find("volume_label=\"bell\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""));
  EXPECT_NE(std::string::npos, text.find("name=\"\xEF\xBF\xBDname&#10;.jpg\""));
}

TEST(BurnProject, AFailedWriteIsReported) {
  EXPECT_FALSE(WriteBurnProjectFile(L"/dev/full", L"<kdisc mode=\"data\">\n</kdisc>\n"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_DISK_FULL), GetLastError());
  EXPECT_FALSE(WriteBurnProjectFile(L"/no/such/folder/project.xml", L"<kdisc/>"));
}

TEST(BurnProject, TheBurningProgramGetsTheQuotedProjectFile) {
  CProcess process;
  SetUpBurnProcess(process, L"/tmp/KRE1A2B.tmp");
  wchar_t helpers[MAX_PATH] = {};
  GetProgramFolder(helpers);
  EXPECT_EQ(L"\"" + std::wstring(helpers) + L"/kdisc\" filelist:\"/tmp/KRE1A2B.tmp\"", process.CommandLine());
}

TEST(BurnProject, AMissingBurningProgramLeavesNoProjectFile) {
  const fs::path temp = fs::temp_directory_path();
  auto projects = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(temp)) count += entry.path().filename().string().rfind("KRE", 0) == 0;
    return count;
  };
  const int before = projects();
  BurnDataJob job;
  job.entries.push_back(Entry(L"/photos/a.jpg", L"a.jpg"));
  EXPECT_FALSE(WriteBurnProjectXml(nullptr, &job, BurnVideoJob{}));
  EXPECT_EQ(before, projects());
}

}  // namespace
