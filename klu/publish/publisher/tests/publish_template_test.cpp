// SPDX-License-Identifier: GPL-3.0-or-later
// Print publisher templates as folders and ZIP archives (made by Python's zipfile): the template
// type from the description, the catalogue of one type with the categories of its templates,
// clearing it, a missing folder, and an archive template's working copy.
#include "klu/publish/publisher/publish_template.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <string>

#include "klu/publish/publisher/tests/application_texts.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Writes small templates into a temporary folder, as plain folders or as ZIP archives, and checks
// what CPublishTemplate and CPublishTemplates read from them. Details composes a description,
// Folder and Archive store it beside a dummy layout under the same two file names, and Pattern
// gives the wildcard for Scan. A test has to write its entries before it scans or opens them.
// SetUp gives every test fresh folders, so no template or cached description carries over.
class PublishTemplates : public testing::Test {
 protected:
  void SetUp() override {
    // The description cache lies in the user's application data: a home of the test's own.
    home_ = kelvo::test::MakeTempDir("publish_home");
    // The last argument replaces a value already in the environment; with 0, a data folder set
    // outside the test would win.
    setenv("XDG_DATA_HOME", home_.c_str(), 1);
    folder_ = kelvo::test::MakeTempDir("publish_templates") / "Publish";
    fs::create_directories(folder_);
  }

  // An empty type leaves the TemplateType line out altogether, so the case of a missing key is
  // tested, not that of an empty value. The two sections differ only in the case of their first
  // letter, and the type stands in the first.
  static std::string Details(const std::string& name, const std::string& categories, const std::string& type) {
    std::string text = "[general]\nname=" + name + "\ncategory=" + categories + "\n";
    if (!type.empty()) text += "TemplateType=" + type + "\n";
    return text + "[General]\nFile=" + name + ".kvp\n";
  }
  void Folder(const std::string& entry, const std::string& details) {
    fs::create_directories(folder_ / entry);
    kelvo::test::WriteFileBytes(folder_ / entry / "details.ini", details);
    kelvo::test::WriteFileBytes(folder_ / entry / "layout.kvp", "layout");
  }
  // The description is pasted between triple quotes in the Python script, so it must contain
  // neither three single quotes nor backslashes. The archive's path is passed as an argument and
  // needs no such care. Each call overwrites make.py.
  void Archive(const std::string& entry, const std::string& details) {
    const std::string script = "import zipfile, sys\nz = zipfile.ZipFile(sys.argv[1], 'w')\nz.writestr('details.ini', '''" +
                               details + "''')\nz.writestr('layout.kvp', 'layout')\nz.close()\n";
    kelvo::test::WriteFileBytes(home_ / "make.py", script);
    const auto made = kelvo::test::RunProgram("/usr/bin/python3", {(home_ / "make.py").string(), (folder_ / entry).string()});
    ASSERT_EQ(0, made.exit_code) << made.err;
  }
  std::wstring Pattern() const { return kp::Utf8ToWide((folder_ / "*.KPT").string()); }

  // The map holds plain pointers into the catalogue, which owns the templates, so it must not be
  // used after Clear or once the catalogue is gone. Templates of the same name would collapse into
  // one entry and lower the count.
  static std::map<std::wstring, const CPublishTemplate*> ByName(const CPublishTemplates& catalogue) {
    std::map<std::wstring, const CPublishTemplate*> names;
    for (const auto& t : catalogue.GetTemplates()) names[t->GetName()] = t.get();
    return names;
  }

  ApplicationTexts texts_;
  fs::path home_;
  fs::path folder_;
};

TEST_F(PublishTemplates, TheTypeComesFromTemplateTypeInAnyLetterCase) {
  // Letter case does not matter, but the whole value must match: "Calendars" is a general layout,
  // like any unknown or missing type.
  const struct {
    const char* type;
    int expected;
  } cases[] = {{"Calendar", kCalendarTemplate}, {"calendar", kCalendarTemplate}, {"CALENDAR", kCalendarTemplate},
               {"Calendars", kGeneralLayoutTemplate}, {"Layout", kGeneralLayoutTemplate}, {"", kGeneralLayoutTemplate}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // A folder of its own for each case, T0.KPT, T1.KPT and so on, keeps a description read
    // earlier from answering for a later one.
    const std::string entry = "T" + std::to_string(n++) + ".KPT";
    Folder(entry, Details(entry, "", c.type));
    EXPECT_EQ(c.expected, CPublishTemplate(kp::Utf8ToWide((folder_ / entry).string())).GetType());
  }
  EXPECT_EQ(kGeneralLayoutTemplate, CPublishTemplate(kp::Utf8ToWide((folder_ / "Missing.KPT").string())).GetType())
      << "a template without a description is a general one";
}

TEST_F(PublishTemplates, TheCatalogueListsOneTypeWithItsCategories) {
  // The entries mix both storage forms, both types and two spellings of the extension. Album.kpt
  // must be found although the pattern says KPT, and its unknown type "normal" makes it a general
  // layout; Other.txt must not be found.
  Folder("Layout.KPT", Details("Layout", "Family;Travel", ""));
  Archive("Album.kpt", Details("Album", "travel;Wedding", "normal"));
  Folder("Months.KPT", Details("Months", "Seasons", "calendar"));
  Archive("Weeks.KPT", Details("Weeks", "Office", "Calendar"));
  Folder("Other.txt", Details("Other", "Ignored", ""));

  CPublishTemplates general;
  general.Scan(Pattern(), kGeneralLayoutTemplate);
  const auto layouts = ByName(general);
  EXPECT_EQ(2u, layouts.size());
  EXPECT_TRUE(layouts.count(L"Layout") && layouts.count(L"Album"));
  // "Travel" and "travel" merge into one category. The names are in alphabetical order with "All
  // templates" last, and "Seasons" and "Office" are missing because their templates are of the
  // other type.
  EXPECT_EQ((std::list<std::wstring>{L"Family", L"Travel", L"Wedding", L"All templates"}), general.GetCategories());

  CPublishTemplates calendars;
  calendars.Scan(Pattern(), kCalendarTemplate);
  const auto months = ByName(calendars);
  EXPECT_EQ(2u, months.size());
  EXPECT_TRUE(months.count(L"Months") && months.count(L"Weeks"));
  EXPECT_EQ((std::list<std::wstring>{L"Office", L"Seasons", L"All templates"}), calendars.GetCategories());

  calendars.Clear();
  EXPECT_TRUE(calendars.GetTemplates().empty());
  // The three are Office, Seasons and "All templates". The pointers in months are no longer valid
  // from here on.
  EXPECT_EQ(3u, calendars.GetCategories().size()) << "clearing keeps the categories";
}

TEST_F(PublishTemplates, AMissingFolderGivesOnlyTheAllTemplatesCategory) {
  CPublishTemplates catalogue;
  // SetUp has created the folder but nothing lies in it, so the pattern matches no entry. Scan
  // still adds the category that stands for all templates.
  catalogue.Scan(Pattern(), kGeneralLayoutTemplate);
  EXPECT_TRUE(catalogue.GetTemplates().empty());
  EXPECT_EQ((std::list<std::wstring>{L"All templates"}), catalogue.GetCategories());
}

TEST_F(PublishTemplates, AnArchiveTemplateUnpacksItsLayoutIntoAWorkingCopy) {
  Archive("Weeks.KPT", Details("Weeks", "", "Calendar"));
  CPublishTemplate weeks(kp::Utf8ToWide((folder_ / "Weeks.KPT").string()));
  ASSERT_EQ(kCalendarTemplate, weeks.GetType());
  // Extract returns the folder of the working copy, not the layout file, and the check below takes
  // an empty string as failure.
  const std::wstring copy = weeks.Extract(kp::Utf8ToWide((home_ / "work").string()));
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ("layout", kelvo::test::ReadFileBytes(fs::path(kp::WideToUtf8(copy)) / "layout.kvp"));
}

TEST(PublishTemplatePatternTest, TheInstalledTemplatesLieInPublishBesideTheProgramsFolder) {
  const std::wstring pattern = CPublishTemplates::InstalledPattern();
  ASSERT_GE(pattern.size(), 14u);
  EXPECT_EQ(L"/Publish/*.KPT", pattern.substr(pattern.size() - 14));
  EXPECT_EQ(kp::Utf8ToWide(kelvo::test::TestBinDir().parent_path().string()), pattern.substr(0, pattern.size() - 14));
}

}  // namespace
