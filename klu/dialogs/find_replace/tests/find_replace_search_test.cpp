// SPDX-License-Identifier: GPL-3.0-or-later
// The find-and-replace matcher: every occurrence found (overlapping ones included, checked
// against a plain scan over many patterns), replacement with and without regard to case and
// whole words in one table of cases, the first whole-word occurrence, and the splitting of an
// edited keyword line.
#include "klu/dialogs/find_replace/find_replace_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "klu/dialogs/find_replace/tests/plain_scan.h"

namespace {

TEST(FindReplaceSearch, FindsEveryOccurrenceOverlappingOnesIncluded) {
  FindReplaceSearch search;
  EXPECT_EQ(FindAllOccurrences(search, L"aa", L"aaaa"), 3);
  EXPECT_EQ(search.matches, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(FindAllOccurrences(search, L"", L"abc"), 0);
  EXPECT_EQ(FindAllOccurrences(search, L"abcd", L"abc"), 0);
  // Periodic and random patterns over a small alphabet exercise every shift of the tables; a
  // pattern past 256 characters is searched like any other.
  std::mt19937 random(70);
  for (int round = 0; round < 3000; ++round) {
    const size_t m = 1 + random() % (round % 100 == 0 ? 300 : 7);
    std::wstring pattern, text;
    for (size_t i = 0; i < m; ++i) pattern += static_cast<wchar_t>(L'a' + random() % 3);
    const size_t n = random() % (m * 8 + 20);
    for (size_t i = 0; i < n; ++i) {
      text += random() % 4 == 0 ? pattern.substr(0, 1 + random() % m) : std::wstring(1, L'a' + random() % 3);
    }
    FindAllOccurrences(search, pattern, text);
    ASSERT_EQ(search.matches, PlainScan(pattern, text)) << "pattern " << pattern.size() << " text " << text.size();
  }
}

TEST(FindReplaceSearch, BadCharactersSharingABucketKeepTheirOwnShifts) {
  // U+0161 and U+0261 fall into the bucket of 'a' (their low byte is 0x61).
  FindReplaceSearch search;
  const std::wstring pattern = L"\u0161a\u0261x";
  EXPECT_EQ(FindAllOccurrences(search, pattern, L"a\u0261x\u0161a\u0261x\u0161a"), 1);
  EXPECT_EQ(search.matches, std::vector<int>{3});
  EXPECT_EQ(search.BadCharShift(L'\u0161'), 3);
  EXPECT_EQ(search.BadCharShift(L'a'), 2);
  EXPECT_EQ(search.BadCharShift(L'\u0261'), 1);
  EXPECT_EQ(search.BadCharShift(L'\u0361'), 4);
  EXPECT_EQ(search.BadCharShift(L'x'), 4) << "the last character keeps the default shift";
}

struct ReplaceCase {
  const wchar_t* text;
  const wchar_t* find;
  const wchar_t* replacement;
  int wholeWord, caseSensitive;
  const wchar_t* result;  // null: the find text does not occur
  int count;
  int first;  // FindFirstInText
};

TEST(FindReplaceSearch, ReplacesByCaseFoldingAndTheWholeWordRule) {
  const ReplaceCase cases[] = {
      // The whole-word rule: a letter or digit on either side refuses an occurrence.
      {L"cat, catalog", L"cat", L"dog", 1, 0, L"dog, catalog", 1, 0},
      {L"catalog cat", L"cat", L"dog", 1, 0, L"catalog dog", 1, 8},
      {L"concat cat2 _cat_", L"cat", L"dog", 1, 0, L"concat cat2 _dog_", 1, 13},
      {L"Öcat cat\u00e9 \u4e2dcat", L"cat", L"dog", 1, 0, L"Öcat cat\u00e9 \u4e2dcat", 0, -1},
      {L"cat\u0663 (cat)", L"cat", L"dog", 1, 0, L"cat\u0663 (dog)", 1, 6},
      {L"cat, catalog", L"cat", L"dog", 0, 0, L"dog, dogalog", 2, 0},
      // Case: folded copies find every casing, and the rest keeps its own.
      {L"FOO foo Foo bar", L"Foo", L"baz", 0, 0, L"baz baz baz bar", 3, 0},
      {L"FOO foo Foo bar", L"Foo", L"baz", 0, 1, L"FOO foo baz bar", 1, 8},
      {L"Straße STRASSE", L"straße", L"Weg", 0, 0, L"Weg STRASSE", 1, 0},
      {L"ΟΔΟΣ οδος", L"οδοσ", L"x", 0, 0, L"x x", 2, 0},
      {L"\u017fun SUN", L"sun", L"moon", 0, 0, L"moon moon", 2, 0},
      {L"\u212a k K", L"k", L"q", 0, 0, L"q q q", 3, 0},
      {L"İstanbul", L"i\u0307stanbul", L"x", 0, 0, nullptr, 0, -1},
      {L"ÅNGSTRÖM", L"ångström", L"Å", 1, 0, L"Å", 1, 0},
      {L"ÅNGSTRÖM", L"ångström", L"Å", 0, 1, nullptr, 0, -1},
      // Overlaps are taken from the left; nothing found gives no text at all.
      {L"aaa", L"aa", L"b", 0, 1, L"ba", 1, 0},
      {L"aaaa", L"aa", L"b", 0, 1, L"bb", 2, 0},
      {L"abc", L"x", L"y", 0, 0, nullptr, 0, -1},
      {L"abc", L"", L"y", 0, 0, nullptr, 0, -1},
      {L"x", L"x", L"", 1, 0, L"", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.find << "' in '" << c.text << "' whole " << c.wholeWord << " case "
                                    << c.caseSensitive);
    int count = -1;
    const auto result = ReplaceAllInText(c.text, c.find, c.replacement, c.wholeWord, c.caseSensitive, &count);
    ASSERT_EQ(result.has_value(), c.result != nullptr);
    if (result) {
      EXPECT_EQ(*result, c.result);
    }
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(FindFirstInText(c.text, c.find, c.wholeWord, c.caseSensitive), c.first);
  }
}

TEST(FindReplaceSearch, SplitsAnEditedKeywordLine) {
  const struct {
    const wchar_t* line;
    std::vector<std::wstring> members;
  } cases[] = {
      {L"red; dark green", {L"red", L"dark green"}},
      {L"a, b", {L"a", L"b"}},
      {L"a, b; c", {L"a, b", L"c"}},
      {L"a;;b", {L"a", L"b"}},
      {L"  a ;  b  ", {L"a", L"b"}},
      {L"a; b, c", {L"a", L"b", L"c"}},
      {L" ; , ", {}},
      {L"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitListEntry(c.line), c.members) << c.line;
}

}  // namespace
