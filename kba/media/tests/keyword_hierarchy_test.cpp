// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword set with its hierarchy, and the reader of "keywords.xml" in both versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/keyword_hierarchy.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using KeywordSet = CKdaKeywordSet<int>;

// The names of a place list in order, categories marked with a trailing "/".
std::vector<std::wstring> Names(KeywordSet::PlaceList& list) {
  std::vector<std::wstring> names;
  for (auto* node = list.First(); node; node = list.Next(node)) {
    const auto& keyword = *node->value.keyword->value;
    names.push_back(keyword.name + (keyword.IsCategory() ? L"/" : L""));
  }
  return names;
}

// Every keyword below a category at any depth, depth first.
void CollectBelow(const KeywordSet::Keyword& category, std::vector<std::wstring>& names) {
  for (auto* node = category.children->First(); node; node = category.children->Next(node)) {
    const auto& keyword = *node->value.keyword->value;
    names.push_back(keyword.name);
    if (keyword.IsCategory()) CollectBelow(keyword, names);
  }
}

int KeywordCount(KeywordSet& set) {
  int count = 0;
  for (auto* entry = set.Keywords().First(); entry; entry = set.Keywords().Next(entry)) ++count;
  return count;
}

std::filesystem::path WriteKeywords(const std::string& bytes) {
  const auto folder = kelvo::test::MakeTempDir("keywords");
  kelvo::test::WriteFileBytes(folder / "keywords.xml", bytes);
  return folder;
}

const char kVersion2[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<keywords version=\"2.0\"><hierarchy>"
    "<keyword name=\"zoo\" description=\"\" category=\"no\"/>"
    "<keyword name=\"Places\" description=\"where\" category=\"yes\">"
    "  <keyword name=\"Europe\" category=\"yes\"><keyword name=\"Prague\" category=\"no\"/></keyword>"
    "  <keyword name=\"\" category=\"no\"/>"
    "  <keyword name=\"ZOO\" category=\"no\"/>"
    "</keyword>"
    "<keyword name=\"Animals\" category=\"yes\"/>"
    "<keyword name=\"apple\" category=\"no\"/>"
    "</hierarchy></keywords>";

TEST(KeywordHierarchy, ReadsVersion2NestingSortedAndFromEitherFolderForm) {
  const auto folder = WriteKeywords(kVersion2);
  for (const std::string& given : {folder.string(), folder.string() + "/"}) {
    SCOPED_TRACE(given);
    KeywordSet set;
    ASSERT_EQ(KdaLoadKeywordHierarchy(set, kp::Utf8ToWide(given).c_str()), 1);
    EXPECT_EQ(Names(set.TopList()), (std::vector<std::wstring>{L"Animals/", L"Places/", L"apple", L"zoo"}));
    KeywordSet::Entry* places = set.FindKeyword(L"places");
    ASSERT_TRUE(places);
    EXPECT_EQ(places->value->description, L"where");
    std::vector<std::wstring> below;
    CollectBelow(*places->value, below);
    EXPECT_EQ(below, (std::vector<std::wstring>{L"Europe", L"Prague"}));
    EXPECT_EQ(KeywordCount(set), 6);  // the empty name and the second "zoo" are not taken
  }
}

TEST(KeywordHierarchy, ReadsVersion1ListAndHierarchyInUtf16) {
  const std::wstring text =
      L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
      L"<keywords version=\"1.0\"><list>"
      L"<keyword category=\"yes\"><name>Trips</name><description>all</description><image path=\"/i/t.png\"/></keyword>"
      L"<keyword category=\"no\"><description>first</description><name>Hory \u0161t\u00edt</name></keyword>"
      L"<keyword category=\"no\"><name><![CDATA[a<b]]></name></keyword>"
      L"</list><hierarchy>"
      L"<keyword name=\"Trips\"><keyword name=\"hory \u0160T\u00cdT\"/><keyword name=\"missing\"/></keyword>"
      L"</hierarchy></keywords>";
  const auto folder = WriteKeywords(std::string("\xFF\xFE") + kp::WideToUtf16LEBytes(text, false));
  KeywordSet set;
  ASSERT_EQ(KdaLoadKeywordHierarchy(set, folder.wstring().c_str()), 1);
  EXPECT_EQ(Names(set.TopList()), (std::vector<std::wstring>{L"Trips/"}));
  KeywordSet::Entry* trips = set.FindKeyword(L"Trips");
  EXPECT_EQ(trips->value->imagePath, L"/i/t.png");
  EXPECT_EQ(Names(*trips->value->children), (std::vector<std::wstring>{L"Hory \u0161t\u00edt"}));
  // The description came before the name, so the search for it after the name found none.
  EXPECT_EQ(set.FindKeyword(L"Hory \u0161t\u00edt")->value->description, L"");
  EXPECT_TRUE(set.FindKeyword(L"a<b"));
  EXPECT_EQ(set.FindKeyword(L"a<b")->value->links, 0);
}

TEST(KeywordHierarchy, StructuralFailuresEmptyTheSetAndMissingFilesLeaveIt) {
  const std::pair<const char*, std::string> failures[] = {
      {"placed twice",
       "<keywords version=\"1.0\"><list><keyword category=\"no\"><name>a</name></keyword></list>"
       "<hierarchy><keyword name=\"a\"/><keyword name=\"a\"/></hierarchy></keywords>"},
      {"under a plain keyword",
       "<keywords version=\"2.0\"><hierarchy><keyword name=\"a\" category=\"no\">"
       "<keyword name=\"b\" category=\"no\"/></keyword></hierarchy></keywords>"},
      {"another version", "<keywords version=\"3.0\"><hierarchy/></keywords>"},
      {"no hierarchy", "<keywords version=\"2.0\"></keywords>"},
      {"no list", "<keywords version=\"1.0\"><hierarchy/></keywords>"},
      {"not a keyword file", "plain text"},
  };
  for (const auto& [what, bytes] : failures) {
    SCOPED_TRACE(what);
    KeywordSet set;
    set.PlaceKeyword(set.AddKeyword(L"old", nullptr, nullptr, false), nullptr, nullptr);
    EXPECT_EQ(KdaLoadKeywordHierarchy(set, WriteKeywords(bytes).wstring().c_str()), 0);
    EXPECT_EQ(KeywordCount(set), 0);
    EXPECT_TRUE(set.TopList().Empty());
  }
  KeywordSet set;
  set.AddKeyword(L"old", nullptr, nullptr, false);
  EXPECT_EQ(KdaLoadKeywordHierarchy(set, kelvo::test::MakeTempDir().wstring().c_str()), 0);
  EXPECT_EQ(KdaLoadKeywordHierarchy(set, L""), 0);
  EXPECT_EQ(KeywordCount(set), 1);
}

TEST(KeywordHierarchy, PlacementChecksAndRemovals) {
  KeywordSet set(7);
  KeywordSet::Entry* trips = set.AddKeyword(L"Trips", nullptr, nullptr, true);
  KeywordSet::Entry* plain = set.AddKeyword(L"plain", nullptr, nullptr, false);
  KeywordSet::Entry* alps = set.AddKeyword(L"Alps", nullptr, nullptr, true);
  EXPECT_EQ(set.AddKeyword(L"", nullptr, nullptr, false), nullptr);
  KeywordSet::PlaceNode* tripsPlace = nullptr;
  KeywordSet::PlaceNode* plainPlace = nullptr;
  ASSERT_EQ(set.PlaceKeyword(trips, nullptr, &tripsPlace), S_OK);
  EXPECT_EQ(tripsPlace->value.payload, 7);
  ASSERT_EQ(set.PlaceKeyword(plain, nullptr, &plainPlace), S_OK);
  EXPECT_EQ(set.PlaceKeyword(nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(set.PlaceKeyword(trips, nullptr, nullptr), E_FAIL);  // already placed
  EXPECT_EQ(set.PlaceKeyword(alps, plainPlace, nullptr), KDA_E_KEYWORD_NOT_CATEGORY);
  KeywordSet::PlaceNode* alpsPlace = nullptr;
  ASSERT_EQ(set.PlaceKeyword(alps, tripsPlace, &alpsPlace), S_OK);
  EXPECT_EQ(alpsPlace->value.parent, tripsPlace);

  EXPECT_EQ(set.RemoveKeyword(alps), E_UNEXPECTED);  // still placed
  EXPECT_EQ(set.RemoveKeyword(nullptr), E_INVALIDARG);
  // Clearing the top list drops every place and, with them, every keyword below.
  set.Keywords().BeginWalk();
  set.ClearList(set.TopList());
  EXPECT_EQ(KeywordCount(set), 0);  // marked while walked, skipped by walks
  set.Keywords().EndWalk();
  EXPECT_TRUE(set.TopList().Empty());
  KeywordSet::Entry* loose = set.AddKeyword(L"loose", nullptr, nullptr, false);
  EXPECT_EQ(set.RemoveKeyword(loose), S_OK);
  EXPECT_EQ(KeywordCount(set), 0);
}

}  // namespace

namespace {

// The lines of `names` as GNU sort orders them without regard to case, keeping equal ones in
// their order, in a locale built by localedef into a folder of the test's own.
std::vector<std::wstring> SortedBySort(const std::vector<std::wstring>& names, const std::string& locale) {
  const auto folder = kelvo::test::MakeTempDir("locales");
  const std::string base = locale.substr(0, locale.find('.'));
  const auto built =
      kelvo::test::RunProgram("/usr/bin/localedef", {"-i", base, "-f", "UTF-8", (folder / locale).string()});
  EXPECT_EQ(built.exit_code, 0) << built.err;
  std::string input;
  for (const std::wstring& name : names) input += kp::WideToUtf8(name) + "\n";
  kelvo::test::WriteFileBytes(folder / "names.txt", input);
  const auto sorted = kelvo::test::RunProgram("/usr/bin/sort", {"-f", "-s", (folder / "names.txt").string()},
                                              {{"LOCPATH", folder.string()}, {"LC_ALL", locale}});
  EXPECT_EQ(sorted.exit_code, 0) << sorted.err;
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t end; (end = sorted.out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(kp::Utf8ToWide(sorted.out.substr(start, end - start)));
  }
  return lines;
}

// Keywords of the top list, none a category, in the order given.
std::vector<std::wstring> SortedBySet(const std::vector<std::wstring>& names) {
  std::string elements;
  for (const std::wstring& name : names) {
    elements += "<keyword name=\"" + kp::WideToUtf8(name) + "\" category=\"no\"/>";
  }
  const auto folder = WriteKeywords("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<keywords version=\"2.0\"><hierarchy>" +
                                    elements + "</hierarchy></keywords>");
  KeywordSet set;
  EXPECT_EQ(KdaLoadKeywordHierarchy(set, kp::Utf8ToWide(folder.string()).c_str()), 1);
  return Names(set.TopList());
}

}  // namespace

// Keywords sort in the collation order of the user's locale without regard to case: German
// puts umlauts with their base letters, Swedish puts å, ä and ö after z.
TEST(KeywordHierarchy, KeywordsSortInTheUsersLocaleWithoutRegardToCase) {
  const std::vector<std::wstring> names = {L"Zürich", L"ödla", L"Äpfel", L"zebra", L"Åsa",  L"Baum",
                                           L"apfelbaum", L"Öl", L"bäcker", L"Ostern", L"ängel", L"Zander"};
  const char* const before = getenv("LC_ALL");
  const std::string kept = before ? before : "";
  for (const std::string locale : {"de_DE.UTF-8", "sv_SE.UTF-8"}) {
    SCOPED_TRACE(locale);
    const std::vector<std::wstring> expected = SortedBySort(names, locale);
    setenv("LC_ALL", locale.c_str(), 1);
    EXPECT_EQ(SortedBySet(names), expected);
  }
  if (before) setenv("LC_ALL", kept.c_str(), 1);
  else unsetenv("LC_ALL");
}
