// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar descriptor file: written into the user's private runtime folder and nowhere in
// the shared temporary folder, as UTF-16 text after its byte-order mark that iconv decodes,
// xmllint accepts and the descriptor reader reads back, and replaced whole by the next write.
#include "klu/publish/publisher/calendar_descriptor_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "klu/publish/publisher/publisher_settings.h"
#include "klu/publish/publisher/template_descriptor.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Writes calendar descriptors through WriteCalendarDescriptorFile and judges the bytes on disk
// with outside tools as well as with ReadTemplateDescriptor. A test starts from Defaults, changes
// flag bits where it needs another case, and writes. Bytes then gives the raw file, and Decoded
// turns it into the UTF-8 text that the reader takes after widening. XDG_RUNTIME_DIR and TMPDIR
// must be set, since their values go straight into paths.
class CalendarDescriptorFileTest : public StartedLibrary {
 protected:
  // The date is passed in, so the settings do not follow the day of the run.
  static PublishCalendarSettings Defaults() {
    CalendarSettings settings;
    LoadCalendarSettings(settings, L"", TRUE, CalendarDate{2027, 3, 10});
    return settings.record;
  }
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The file's text after its byte-order mark, decoded by iconv.
  std::string Decoded(const fs::path& file) {
    const fs::path body = kelvo::test::MakeTempDir("descriptor") / "body.txt";
    // The two bytes of the mark are dropped because iconv, told UTF-16LE by name, would keep them
    // as a character. The unnamed stream closes at the end of this statement, so the body is on
    // disk before iconv reads it.
    std::ofstream(body, std::ios::binary) << Bytes(file).substr(2);
    const auto ran = kelvo::test::RunProgram("/usr/bin/iconv", {"-f", "UTF-16LE", "-t", "UTF-8", body.string()});
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    return ran.out;
  }
};

TEST_F(CalendarDescriptorFileTest, GoesIntoThePrivateRuntimeFolderAsUtf16AfterItsMark) {
  const fs::path runtime = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "kelvo";
  const std::wstring written = WriteCalendarDescriptorFile(Defaults());
  ASSERT_EQ(kp::WideToUtf8(written), (runtime / "calendar.txt").string());
  struct stat folder {};
  ASSERT_EQ(stat(runtime.c_str(), &folder), 0);
  // The mask leaves out the file type bits that st_mode also carries.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(fs::path(std::getenv("TMPDIR")) / "calendar.txt"));

  const std::string bytes = Bytes(runtime / "calendar.txt");
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The length is given because a plain "\0\0" would make an empty string.
  EXPECT_NE(bytes.substr(bytes.size() - 2), std::string("\0\0", 2)) << "no terminating zero";
  const std::string text = Decoded(runtime / "calendar.txt");
  const fs::path xml = kelvo::test::MakeTempDir("descriptor") / "calendar.xml";
  std::ofstream(xml) << text;
  const auto lint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", xml.string()});
  EXPECT_EQ(lint.exit_code, 0) << lint.err;
  TemplateInspection read;
  ASSERT_EQ(ReadTemplateDescriptor(kp::Utf8ToWide(text), read), 1);
  ASSERT_EQ(read.presets.presets.size(), 1u);
  EXPECT_EQ(read.presets.presets[0].first, L"Preset");
  // Only the low twenty bits are compared.
  EXPECT_EQ(read.presets.presets[0].second.flags & 0xFFFFF, Defaults().flags & 0xFFFFF);
}

TEST_F(CalendarDescriptorFileTest, TheNextWriteReplacesTheFileWhole) {
  PublishCalendarSettings settings = Defaults();
  ASSERT_FALSE(WriteCalendarDescriptorFile(settings).empty());
  // The four bits are cleared first, as a 6 already there would combine with 5 into 7.
  settings.flags = (settings.flags & ~0xF0000u) | 0x50000u;  // the month heading with its year
  const fs::path file = kp::WideToUtf8(WriteCalendarDescriptorFile(settings));
  TemplateInspection read;
  ASSERT_EQ(ReadTemplateDescriptor(kp::Utf8ToWide(Decoded(file)), read), 1);
  ASSERT_EQ(read.presets.presets.size(), 1u);
  EXPECT_EQ(read.presets.presets[0].second.flags & 0xF0000u, 0x50000u);
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    // Unrelated files may share the folder, but a leftover such as calendar.txt.tmp fails.
    EXPECT_TRUE(name == "calendar.txt" || name.find("calendar") == std::string::npos) << "left behind: " << name;
  }
}

TEST_F(CalendarDescriptorFileTest, SettingsWithoutADescriptorWriteNoFile) {
  const fs::path file = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "kelvo" / "calendar.txt";
  // Clears away any earlier file, so the last check speaks for this call alone; a missing file is
  // no error here.
  fs::remove(file);
  PublishCalendarSettings settings = Defaults();
  // Flags of 0x40001 would become 0x40000, keeping the heading bits.
  settings.flags &= ~0xFu;  // no calendar kind
  EXPECT_TRUE(WriteCalendarDescriptorFile(settings).empty());
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
