// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <string>

#include "kdrk/settings/default_settings_lock.h"
#include "kdrk/settings/param_lib.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// Writes develop records to settings files, reads them back and checks the bytes in between. Saved
// and Loaded carry most of this: one stores a record in a new file, the other wraps a piece of XML
// in the root element and parses it. The last argument of LoadFromFile chooses whether the groups
// being read are first reset (0) or laid over the current values (1). Records also start from the
// user's default file, so the test that writes one removes it before it ends.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// A failed save is recorded as a test failure, but the path is still returned so that the caller
// can go on.
fs::path Saved(const CParamLib& record, UINT mask = kAllGroups) {
  const fs::path path = kelvo::test::MakeTempDir("kdv") / "a.kdv";
  EXPECT_TRUE(record.SaveToFile(Wide(path).c_str(), mask));
  return path;
}

// No engine version is added, so a body that lacks one is read as an older file and its highlight
// threshold is converted.
CParamLib Loaded(const std::string& body) {
  const fs::path path = kelvo::test::MakeTempDir("kdv") / "b.kdv";
  WriteFileBytes(path, "<kdv:develop>" + body + "</kdv:develop>");
  CParamLib record;
  EXPECT_TRUE(record.LoadFromFile(Wide(path).c_str(), kAllGroups, 0));
  return record;
}

TEST(DevelopSettingsFile, IsUtf8WithMarkAndCrLfAndWellFormed) {
  CParamLib record;
  record.SetString(kParamDestPath, L"/out/R&D <new> \u00e9t\u00e9", 0);
  const fs::path path = Saved(record);
  const std::string bytes = ReadFileBytes(path);
  ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF<kdv:develop>\r\n<kdv:EngineVersion>1</kdv:EngineVersion>\r\n"));
  EXPECT_TRUE(bytes.ends_with("</kdv:develop>\r\n"));
  EXPECT_EQ(bytes.find("\n", 0), bytes.find("\r\n", 0) + 1);
  // Looks for a line feed without a carriage return before it. The index at - 1 cannot wrap,
  // because the start of the file was asserted above.
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) ASSERT_EQ(bytes[at - 1], '\r');
  // Markup characters are escaped, while the accented letter is written directly as its two UTF-8
  // bytes, C3 A9.
  EXPECT_NE(bytes.find("<kdv:destpath>/out/R&amp;D &lt;new&gt; \xC3\xA9t\xC3\xA9</kdv:destpath>"), std::string::npos);
  // A file holding all groups carries no mask element.
  EXPECT_EQ(bytes.find("GroupMask"), std::string::npos);
  EXPECT_EQ(bytes.find("wbx"), std::string::npos) << "a white point of 0 is not written";

  // Well-formed XML 1.0; the undeclared prefix is only a namespace warning.
  const std::string check = "xmllint --noout '" + path.string() + "' 2>/dev/null";
  // The result is 0 only if xmllint could be run and accepted the file, so the test needs that
  // tool installed.
  EXPECT_EQ(std::system(check.c_str()), 0);

  CParamLib back;
  ASSERT_TRUE(back.LoadFromFile(Wide(path).c_str(), kAllGroups, 0));
  EXPECT_STREQ(back.GetString(kParamDestPath), L"/out/R&D <new> \u00e9t\u00e9");
}

TEST(DevelopSettingsFile, EveryKindRoundTrips) {
  CParamLib record;
  // Exposure is written with two decimals, so -1.25 comes back unchanged.
  record.SetFloat(kParamExpComp, -1.25f, 0);
  record.SetInt(8, 142, 0);
  record.SetInt(kParamWhiteBalance, 9, 0);
  // A white point of 0 would be left out of the file, so both coordinates are set for them to make
  // the trip.
  record.SetFloat(kParamWbX, 0.3127f, 0);
  record.SetFloat(kParamWbY, 0.329f, 0);
  record.SetInt(64, 1, 0);
  record.SetString(kParamProfile, L"Camera Neutral", 0);
  record.SetString(kParamSrcPath, L"/photos/a b.dng", 0);
  record.SetFloat(kParamRotate, -3.125f, 0);
  const CropRect crop{0.125f, 0.25f, 0.75f, 0.875f};
  record.SetBlock(kParamCropRect, &crop, 0);
  const ToneCurveBlock curve{sizeof(ToneCurveBlock), 3, {{0, 10}, {128, 140}, {255, 250}}};
  record.SetBlock(kParamToneCurve, &curve, 0);
  ColourShiftBlock shift{};
  shift.size = sizeof(shift);
  shift.count = 1;
  shift.entries[0] = {{200, 30, 40}, {}, 12.5f, 0.75f, 1.25f};
  record.SetBlock(kParamColourShift, &shift, 0);
  record.SetFloat(85, -33.5f, 0);

  CParamLib back;
  ASSERT_TRUE(back.LoadFromFile(Wide(Saved(record)).c_str(), kAllGroups, 0));
  // The strict comparison also covers the source path, which the plain one ignores.
  EXPECT_TRUE(back.IsEqual(record, 1));
  EXPECT_STREQ(back.GetString(kParamSrcPath), L"/photos/a b.dng");
  EXPECT_EQ(back.StoredValue(85), -33.5f);
}

TEST(DevelopSettingsFile, GroupMaskLimitsWhatIsReadBack) {
  CParamLib record;
  record.SetFloat(kParamExpComp, 2, 0);
  record.SetInt(8, 150, 0);
  const fs::path path = Saved(record, kGroupExposure);
  EXPECT_NE(ReadFileBytes(path).find("<kdv:GroupMask>1</kdv:GroupMask>\r\n"), std::string::npos);

  CParamLib other;
  other.SetFloat(kParamExpComp, -1, 0);
  other.SetInt(8, 80, 0);
  // The caller asks for all groups, but the mask stored in the file narrows that to exposure. Id 8
  // therefore stays at 80: it is neither read from the file nor reset to 100.
  ASSERT_TRUE(other.LoadFromFile(Wide(path).c_str(), kAllGroups, 0));
  EXPECT_EQ(other.GetValue(kParamExpComp), 2);
  EXPECT_EQ(other.GetValue(8), 80) << "the colour group is not the file's";
}

TEST(DevelopSettingsFile, OlderHighlightThresholdsAreConverted) {
  // Without an engine version the stored number is on an older scale that runs the other way: 0
  // becomes 125, 56 becomes 100 and 300 ends at 0. With version 1 the number is taken as it
  // stands, even 300.
  const struct {
    const char* version;
    int stored, loaded;
  } cases[] = {{"", 56, 100}, {"", 300, 0}, {"", 0, 125},
               {"<kdv:EngineVersion>1</kdv:EngineVersion>", 56, 56},
               {"<kdv:EngineVersion>1</kdv:EngineVersion>", 300, 300},
               {"<kdv:EngineVersion>1</kdv:EngineVersion>", 0, 0}};
  for (const auto& c : cases) {
    CParamLib record = Loaded(std::string(c.version) + "<kdv:lightstreshold>" + std::to_string(c.stored) +
                              "</kdv:lightstreshold>");
    EXPECT_EQ(record.GetValue(kParamLightsThreshold), c.loaded) << c.version << c.stored;
  }
  // Conversion applies to a number found in the file, not to the default that fills in for a
  // missing one.
  EXPECT_EQ(Loaded("").GetValue(kParamLightsThreshold), 100) << "absent: the default, unconverted";
}

TEST(DevelopSettingsFile, BlocksReadFromTheirPoints) {
  CParamLib empty;
  // An empty curve is still written, as an element without points.
  EXPECT_NE(ReadFileBytes(Saved(empty)).find("<kdv:tonecurve></kdv:tonecurve>\r\n"), std::string::npos);

  // A point may give just its colour. The missing adjustments then take neutral values, a shift of
  // 0 and factors of 1, where zeros would not be neutral for the factors.
  CParamLib shift = Loaded("<kdv:colorshift><kdv:cspoint>10,20,30</kdv:cspoint></kdv:colorshift>");
  const auto* block = static_cast<const ColourShiftBlock*>(shift.GetBlock(kParamColourShift));
  ASSERT_EQ(block->count, 1u);
  EXPECT_EQ(block->entries[0].colour[2], 30);
  EXPECT_EQ(block->entries[0].hue_shift, 0.0f);
  EXPECT_EQ(block->entries[0].saturation, 1.0f);
  EXPECT_EQ(block->entries[0].lightness, 1.0f);

  std::string points;
  // Forty points of the form (i, 2i) are offered and the first 32 kept, so the last one is i = 31
  // with the value 62.
  for (int i = 0; i < 40; ++i) points += "<kdv:tcpoint>" + std::to_string(i) + "," + std::to_string(i * 2) + "</kdv:tcpoint>";
  CParamLib many = Loaded("<kdv:tonecurve>" + points + "</kdv:tonecurve>");
  const auto* curve = static_cast<const ToneCurveBlock*>(many.GetBlock(kParamToneCurve));
  EXPECT_EQ(curve->count, 32u) << "points past the block's room are ignored";
  EXPECT_EQ(curve->points[31][1], 62);
}

TEST(DevelopSettingsFile, UnreadableAndForeignFiles) {
  CParamLib record;
  record.SetInt(8, 150, 0);
  // The reset asked for by the last argument must not happen before the file has been opened; a
  // failed load leaves 150 in place.
  EXPECT_FALSE(record.LoadFromFile(L"/nonexistent/x.kdv", kAllGroups, 0));
  EXPECT_EQ(record.GetValue(8), 150);

  const fs::path foreign = kelvo::test::MakeTempDir("kdv") / "f.xml";
  // The element name is a known one but sits under another root, so its 5 must not be picked up.
  WriteFileBytes(foreign, "<other><kdv:saturation>5</kdv:saturation></other>");
  EXPECT_TRUE(record.LoadFromFile(Wide(foreign).c_str(), kAllGroups, 0));
  EXPECT_EQ(record.GetValue(8), 100) << "a foreign file reads as the defaults";
  record.SetInt(8, 150, 0);
  // The same file with 1 as the last argument: nothing is reset and nothing is found, so 150
  // remains.
  EXPECT_TRUE(record.LoadFromFile(Wide(foreign).c_str(), kAllGroups, 1));
  EXPECT_EQ(record.GetValue(8), 150);

  // Text that is no number leaves that parameter at its default and does not stop the reading; the
  // hue after it, id 47, still arrives.
  CParamLib bad = Loaded("<kdv:saturation>many</kdv:saturation><kdv:hue>7</kdv:hue>");
  EXPECT_EQ(bad.GetValue(8), 100);
  EXPECT_EQ(bad.GetValue(47), 7);
}

// The process runs with a decimal comma (a locale compiled for the test).
TEST(DevelopSettingsFile, NumbersUseAPointWhateverTheProcessLocale) {
  const fs::path locales = kelvo::test::MakeTempDir("locales");
  const std::string make = "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  // Must come before setlocale, which looks for the newly compiled locale in this directory.
  setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  char comma[16];
  std::snprintf(comma, sizeof(comma), "%.1f", 1.5);
  // Proves that the decimal comma is active; otherwise the rest would pass without testing
  // anything.
  ASSERT_STREQ(comma, "1,5");

  CParamLib record;
  record.SetFloat(kParamExpComp, 1.5f, 0);
  const fs::path path = Saved(record);
  CParamLib back;
  // Loading also happens under the comma locale. A parser that followed it would stop at the point
  // in 1.50 and return 1.
  back.LoadFromFile(Wide(path).c_str(), kAllGroups, 0);
  std::snprintf(comma, sizeof(comma), "%.1f", 1.5);
  EXPECT_STREQ(comma, "1,5") << "the process keeps its locale";
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_NE(ReadFileBytes(path).find("<kdv:expcomp>1.50</kdv:expcomp>"), std::string::npos);
  EXPECT_EQ(back.GetValue(kParamExpComp), 1.5f);
}

TEST(DevelopSettingsFile, TheUsersDefaultFileIsLaidOverTheBuiltInValues) {
  CParamLib preset;
  preset.SetInt(8, 120, 0);
  ASSERT_TRUE(preset.SaveToFile(GetDefaultSettingsPath().c_str(), kGroupColour));
  CParamLib fresh;
  EXPECT_EQ(fresh.GetValue(8), 120);
  // IsDefault compares with the user's file, so 120 counts as default here. ResetGroups goes back
  // to the built-in 100, which then does not.
  EXPECT_TRUE(fresh.IsDefault());
  fresh.ResetGroups(kGroupColour);
  EXPECT_FALSE(fresh.IsDefault()) << "the built-in 100 is no longer the user's default";
  // Left in place, the file would change the starting values of records built later in other
  // tests.
  fs::remove(kp::WideToUtf8(GetDefaultSettingsPath()));
  EXPECT_EQ(CParamLib().GetValue(8), 100);
}

// Another process trying the lock while this one holds it is refused.
TEST(DevelopSettingsFile, TheDefaultFileLockHoldsAgainstOtherProcesses) {
  const std::string lock_file = kp::WideToUtf8(GetDefaultSettingsPath()) + ".lock";
  auto other_process_gets_lock = [&] {
    const pid_t child = fork();
    if (child == 0) {
      // The child opens the file itself because such a lock belongs to the open file description.
      // A descriptor inherited through fork would share the parent's lock and not conflict with
      // it.
      const int fd = open(lock_file.c_str(), O_RDWR | O_CREAT, 0600);
      // Zeroed, so the range starts at 0 with length 0, which means the whole file. The process id
      // field must also be 0 for this kind of lock.
      struct flock range {};
      range.l_type = F_WRLCK;
      // Ends the child without running exit handlers or flushing output buffers copied from the
      // test process.
      _exit(fcntl(fd, F_OFD_SETLK, &range) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that was killed by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  {
    const DefaultSettingsLock outer;
    // A second lock in the same process must neither block nor fail while the first is held.
    const DefaultSettingsLock nested;
    EXPECT_FALSE(other_process_gets_lock());
  }
  // Both objects are destroyed by now, so the lock must be free again.
  EXPECT_TRUE(other_process_gets_lock());
}

}  // namespace
}  // namespace kdrk
