// SPDX-License-Identifier: GPL-3.0-or-later
// The carry-over of an older version's template settings: template names renamed after the
// current templates, product names and old years brought up to date, and only the newest older
// version's files copied, without their "general" and "preview" sections.
#include "klu/shell/carry_over/carry_over.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The expected "_en" results hold only while no other language module is loaded in the test
// process. "Blue.KHT" comes back as "blue_en.kht", so a match takes the known lower-case spelling
// and not the user's. "blue" alone lacks ".kht" and stays.
TEST(CarryOver, TemplateNamesTakeTheLanguageCode) {
  const struct {
    const wchar_t* name;
    BOOL fromVersion11;
    const wchar_t* mapped;
  } cases[] = {
      {L"blue.kht", TRUE, L"blue_cz.kht"},
      {L"blue.kht", FALSE, L"blue_en.kht"},
      {L"Blue.KHT", FALSE, L"blue_en.kht"},
      {L"simpleviewer.kht.ini", FALSE, L"simpleviewer_en.kht.ini"},
      {L"bluephp.kht", FALSE, L"bluephp_en.kht"},
      {L"mine.kht", FALSE, L"mine.kht"},
      {L"blue", FALSE, L"blue"},
  };
  for (const auto& c : cases) EXPECT_EQ(MapHtmlTemplateName(c.name, c.fromVersion11), c.mapped) << kp::WideToUtf8(c.name);
}

// The "names" row ends in a two-byte UTF-8 letter that has to survive the rewriting, and the
// "kept" row shows that the year 2011 is left alone. The byte 0xFF cannot occur in UTF-8, so that
// file keeps even its "Kelvo Lumiva 9".
TEST(CarryOver, ProductNamesAndOldYearsAreBroughtUpToDate) {
  const fs::path dir = kelvo::test::MakeTempDir("product_names");
  const struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"names", "Kelvo Lumiva 7 and Kelvo Lumiva 12, (c) 2004 and (c) 2009 \xC3\xA9",
       "Kelvo Lumiva 13 and Kelvo Lumiva 13, (c) 2010 and (c) 2010 \xC3\xA9"},
      {"kept", "(c) 2011 Kelvo Lumiva 13", "(c) 2011 Kelvo Lumiva 13"},
      {"not utf8", "Kelvo Lumiva 9 \xFF", "Kelvo Lumiva 9 \xFF"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / c.name;
    kelvo::test::WriteFileBytes(file, c.before);
    // TRUE is expected for the unchanged files too, since leaving a file as it is counts as
    // success.
    EXPECT_TRUE(UpdateProductNamesInFile(kp::Utf8ToWide(file.string()).c_str())) << c.name;
    EXPECT_EQ(kelvo::test::ReadFileBytes(file), c.after) << c.name;
  }
  EXPECT_FALSE(UpdateProductNamesInFile(kp::Utf8ToWide((dir / "missing").string()).c_str()));
}

TEST(CarryOver, TheNewestOlderTemplateSettingsAreCopied) {
  // XDG_DATA_HOME has to be set before this runs, because a path cannot be built from the null
  // that getenv gives otherwise.
  const fs::path data = fs::path(std::getenv("XDG_DATA_HOME")) / "Kelvo";
  const fs::path v11 = data / "KLU 11" / "IniCache" / "kht", v9 = data / "KLU 9" / "IniCache" / "kht";
  fs::create_directories(v11);
  fs::create_directories(v9);
  // One file covers three effects: the new name gets "_cz" because it comes from version 11, the
  // title inside goes from 11 to 13, and of its three sections only "look" remains.
  kelvo::test::WriteFileBytes(v11 / "simpleviewer.kht.ini",
                              "[general]\nx=1\n[look]\ntitle=Kelvo Lumiva 11\n[preview]\ny=2\n");
  kelvo::test::WriteFileBytes(v11 / "notes.txt", "no template");
  // A valid template file that would arrive as "blue_en.kht.ini" if the versions were merged; its
  // absence below shows that the search ends at version 11.
  kelvo::test::WriteFileBytes(v9 / "blue.kht.ini", "[look]\na=b\n");
  CarryOverHtmlTemplateCache();
  const fs::path current = data / "KLU 13" / "IniCache" / "kht";
  const std::string copied = kelvo::test::ReadFileBytes(current / "simpleviewer_cz.kht.ini");
  EXPECT_NE(copied.find("title=Kelvo Lumiva 13"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("[general]"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("[preview]"), std::string::npos) << copied;
  EXPECT_FALSE(fs::exists(current / "blue_en.kht.ini")) << "only the newest older version";
  EXPECT_FALSE(fs::exists(current / "notes.txt"));
  EXPECT_TRUE(fs::exists(v11 / "simpleviewer.kht.ini")) << "the older files stay";
}

}  // namespace
