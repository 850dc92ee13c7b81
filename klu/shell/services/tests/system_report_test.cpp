// SPDX-License-Identifier: GPL-3.0-or-later
// The system information report: its sections in order and its lines checked against what
// the system's own tools say (os-release through the shell, getconf, free, zlib's CRC-32 in
// Python), and its file read back by iconv as UTF-16 with a byte-order mark and CRLF line ends.
#include "klu/shell/services/system_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string Shell(const std::string& script) {
  return Trimmed(kelvo::test::RunProgram("/bin/sh", {"-c", script}).out);
}

std::string Crc32Of(const fs::path& file) {
  return Shell("python3 -c \"import sys, zlib; print('%08X' % zlib.crc32(open(sys.argv[1], 'rb').read()))\" '" +
               file.string() + "'");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The value after the label on the line that starts with it; "<none>" without such a line.
std::string ValueOf(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& line : lines) {
    if (line.compare(0, label.size(), label) == 0) return line.substr(label.size());
  }
  return "<none>";
}

TEST(SystemReportTest, SectionsAndValuesAgreeWithTheSystemsOwnTools) {
  const fs::path programFolder = kelvo::test::MakeTempDir("program");
  kelvo::test::WriteFileBytes(programFolder / "klu", "the program");
  kelvo::test::WriteFileBytes(programFolder / "KLURes.res", "texts");
  fs::create_directory(programFolder / "plugins");
  SystemReportSources sources;
  sources.programCaption = L"Kelvo Lumiva 13 x64";
  sources.programPath = (programFolder / "klu").wstring();
  sources.openGlEnabled = TRUE;
  const std::string report = kp::WideToUtf8(BuildSystemReport(sources));
  const std::vector<std::string> lines = Lines(report);

  // Sections in order, an empty line before all but the first, every entry behind a tab.
  std::vector<std::string> sections;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    if (lines[i][0] == '[') {
      sections.push_back(lines[i]);
      EXPECT_TRUE(i == 0 ? sections.size() == 1 : lines[i - 1].empty()) << lines[i];
    } else {
      EXPECT_EQ(lines[i][0], '\t') << lines[i];
    }
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"[General]", "[Operating system]", "[CPU]", "[Memory]", "[Graphics]",
                                                "[Drives]", "[Directories]", "[Modules]", "[Files]"}));

  wchar_t self[1024] = {};
  GetModuleFileNameW(nullptr, self, 1024);
  const std::string selfPath = kp::WideToUtf8(self);
  const std::string osName = Shell(". /etc/os-release 2>/dev/null || . /usr/lib/os-release; printf %s \"$PRETTY_NAME\"");
  const std::string memory = Shell("free -m | awk '/^Mem:/ {print $2}'");
  const struct {
    const char* label;
    std::string expected;
  } values[] = {
      {"\tModule File Name: ", "\"" + selfPath + "\""},
      {"\tProgram Caption: ", "Kelvo Lumiva 13 x64"},
      {"\tProgram Version: ", "x64"},
      {"\tOpenGL Support Enabled: ", "1"},
      {"\tOpenGL 10 bit Color Support Enabled: ", "0"},
      {"\tOS Name: ", osName.empty() ? "<none>" : osName},
      {"\t64bit OS: ", "1"},
      {"\tCSDVersion: ", Shell("uname -sr")},
      {"\tCores Total: ", Shell("getconf _NPROCESSORS_ONLN")},
      {"\tTotal Physical Memory: ", memory + " MB"},
      {"\tPrimary Monitor ICM Profile: ", "default sRGB"},
      {"\tCurrent Directory: ", fs::current_path().string()},
  };
  for (const auto& value : values) EXPECT_EQ(ValueOf(lines, value.label), value.expected) << value.label;
  EXPECT_NE(ValueOf(lines, "\tCommand Line: ").find(selfPath), std::string::npos);
  EXPECT_EQ(ValueOf(lines, "\tDPI: ").find("LARGE FONTS"), std::string::npos);

  // The test program among the modules, and the program folder's files but not its folder,
  // each with the CRC-32 of its bytes.
  const std::string selfCrc = "\t\tCRC: " + Crc32Of(selfPath);
  EXPECT_NE(report.find("\t" + selfPath + "\n" + selfCrc), std::string::npos);
  const std::string files = report.substr(report.find("[Files]"));
  EXPECT_NE(files.find("\tklu\n\t\tCRC: " + Crc32Of(programFolder / "klu") + ", Attr:0x"), std::string::npos);
  EXPECT_NE(files.find("\tKLURes.res\n\t\tCRC: " + Crc32Of(programFolder / "KLURes.res")), std::string::npos);
  EXPECT_EQ(files.find("plugins"), std::string::npos);
}

TEST(SystemReportTest, TheFileIsUtf16WithAByteOrderMarkAndCrlfLineEnds) {
  const fs::path file = kelvo::test::MakeTempDir("file") / "KLU1.tmp";
  const std::wstring text = L"[General]\n\tCamera: \U0001F4F7 \u00e9t\u00e9\n";
  ASSERT_TRUE(WriteReportFile(file.wstring().c_str(), text));
  const std::string bytes = kelvo::test::ReadFileBytes(file);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Shell("iconv -f UTF-16 -t UTF-8 '" + file.string() + "' | od -An -c | tr -s ' ' | tr -d '\\n'"),
            Shell("printf '[General]\\r\\n\\tCamera: \\360\\237\\223\\267 \\303\\251t\\303\\251\\r\\n' | od -An -c | "
                  "tr -s ' ' | tr -d '\\n'"));
  EXPECT_FALSE(WriteReportFile(L"/no/such/folder/KLU2.tmp", text));
}

}  // namespace
