// SPDX-License-Identifier: GPL-3.0-or-later
// The frame categories of the envelopes folder: the names their envelopes.ini files give in
// UTF-8 and UTF-16, damaged files read without harm, the cap on the number of categories, and
// the ordinal order of categories and previews that the page and the element share.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/filters/envelope_categories.h"
#include "klu/filters/envelope_element.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

fs::path Sample() { return kelvo::test::SourceDir() / "klu/filters/tests/data/envelopes"; }

// The folder without an envelopes.ini is left out; the others are listed by folder name with the
// names of their UTF-8 (with a byte-order mark), plain and UTF-16 files.
TEST(EnvelopeCategories, NamedFoldersOfTheSampleSet) {
  const auto categories = ListEnvelopeCategories(Sample().wstring());
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"Classic", kp::Utf8ToWide("Cadres anciens \xC3\xA0 l\xE2\x80\x99or")},
      {L"Plain", L"Plain paper"},
      {L"Wide", kp::Utf8ToWide("Wide frames \xCE\xA9")},
  };
  ASSERT_EQ(categories.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(categories[i].folder, expected[i].first) << i;
    EXPECT_EQ(categories[i].name, expected[i].second) << i;
  }
  EXPECT_TRUE(ListEnvelopeCategories((Sample() / "missing").wstring()).empty());
}

// Damaged files give what can be read of them, never more than the name size, and never fault.
TEST(EnvelopeCategories, DamagedIniFiles) {
  const std::string longName(400, 'n');
  struct Case {
    const char* what;
    std::string bytes;
    std::wstring name;
  } const cases[] = {
      {"empty", "", L""},
      {"mark only", "\xEF\xBB\xBF", L""},
      {"cut in the section", "[gener", L""},
      {"cut in the value", "[general]\ncategory=Tru", L"Tru"},
      {"not UTF-8: the Windows code page", "[general]\ncategory=a\xC3(\xFF", L"a\u00C3(\u00FF"},
      {"odd UTF-16", std::string("\xFF\xFE[\0g\0", 6) + "\x01", L""},
      {"overlong name", "[general]\ncategory=" + longName, std::wstring(kEnvelopeCategoryNameSize - 1, L'n')},
      {"other section", "[frames]\ncategory=x", L""},
  };
  const auto dir = kelvo::test::MakeTempDir("envelope_ini");
  for (const Case& c : cases) {
    const fs::path ini = dir / "envelopes.ini";
    kelvo::test::WriteFileBytes(ini, c.bytes);
    EXPECT_EQ(ReadEnvelopeCategoryName(ini.wstring()), c.name) << c.what;
  }
}

// Past the cap further folders are ignored; the listed ones are the first by name.
TEST(EnvelopeCategories, ManyFoldersStopAtTheCap) {
  const auto dir = kelvo::test::MakeTempDir("envelope_many");
  for (int i = 0; i < 300; ++i) {
    char folder[16];
    std::snprintf(folder, sizeof folder, "f%03d", i);
    fs::create_directories(dir / folder);
    kelvo::test::WriteFileBytes(dir / folder / "envelopes.ini", std::string("[general]\ncategory=") + folder);
  }
  const auto categories = ListEnvelopeCategories(dir.wstring());
  ASSERT_EQ(static_cast<int>(categories.size()), kMaxEnvelopeCategories);
  EXPECT_EQ(categories.front().name, L"f000");
  EXPECT_EQ(categories.back().name, L"f099");
}

// Previews sort ordinally (upper case first), and the element's frame for a stored category and
// frame index is the picture of the preview the page shows at those positions: the unnamed
// folder before "Classic" is not counted.
TEST(EnvelopeCategories, ElementFramesFollowThePageLists) {
  const fs::path classic = Sample() / "Classic";
  const std::vector<std::wstring> previews = ListEnvelopePreviews(classic.wstring());
  const std::vector<std::wstring> expected = {(classic / "preview_B.png").wstring(),
                                              (classic / "preview_C.png").wstring(),
                                              (classic / "preview_a.png").wstring()};
  EXPECT_EQ(previews, expected);
  struct Case {
    int category, item;
    fs::path frame;
  } const cases[] = {
      {0, 0, classic / "B.png"},  {0, 1, classic / "C.png"},          {0, 2, classic / "a.png"},
      {1, 0, Sample() / "Plain" / "1.png"}, {2, 0, Sample() / "Wide" / "w.png"}, {3, 0, ""},
      {0, 3, ""},                 {-1, 0, ""},                        {0, -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CFE_Envelope::FramePath(Sample().wstring(), c.category, c.item), c.frame.wstring())
        << c.category << " " << c.item;
  }
}

}  // namespace
