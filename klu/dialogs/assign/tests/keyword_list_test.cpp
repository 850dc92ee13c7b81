// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's keyword value read into its keywords and written back, and the keyword page's
// change to them: exact removal of the first copy, additions at the end without doubles, and
// the remove-all box.
#include "klu/dialogs/assign/keyword_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Keywords = std::vector<std::wstring>;

TEST(KeywordList, ValuesSplitAndJoin) {
  struct Case {
    std::wstring value;  // with its zeros
    Keywords keywords;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {L"beach\0sea\0\0"s, {L"beach", L"sea"}},
      {L"cut"s, {L"cut"}},                        // no final zero
      {L"\0\0a\0\0\0b\0"s, {L"a", L"b"}},         // empty texts are no keywords
      {L""s, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitKeywordList(c.value.data(), c.value.size()), c.keywords) << c.keywords.size();
    const std::vector<wchar_t> joined = JoinKeywordList(c.keywords);
    EXPECT_EQ(SplitKeywordList(joined.data(), joined.size()), c.keywords);
  }
  const std::vector<wchar_t> two = JoinKeywordList({L"a", L"bc"});
  EXPECT_EQ(std::wstring(two.begin(), two.end()), (L"a\0bc\0\0"s));
  EXPECT_TRUE(JoinKeywordList({}).empty()) << "no keywords: no value, which clears the photo's";
}

TEST(KeywordList, AssignmentRemovesExactlyAndAddsAtTheEnd) {
  struct Case {
    const char* name;
    Keywords photo;
    bool removeAll;
    Keywords remove, add, result;
  };
  const Case cases[] = {
      {"remove all, nothing to add", {L"a", L"b"}, true, {}, {}, {}},
      {"remove all, one to add", {L"a", L"b"}, true, {}, {L"beach"}, {L"beach"}},
      {"case counts", {L"Beach"}, false, {L"beach"}, {}, {L"Beach"}},
      {"in both sets: removed, then added at the end", {L"x", L"sea", L"y"}, false, {L"sea"}, {L"sea"},
       {L"x", L"y", L"sea"}},
      {"only the first copy goes", {L"dup", L"a", L"dup"}, false, {L"dup"}, {}, {L"a", L"dup"}},
      {"a photo without keywords gets the set's order", {}, false, {}, {L"one", L"two"}, {L"one", L"two"}},
      {"an added keyword is not doubled", {L"one", L"b"}, false, {}, {L"one"}, {L"b", L"one"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AssignKeywords(c.photo, c.removeAll, c.remove, c.add), c.result) << c.name;
  }
}

}  // namespace
