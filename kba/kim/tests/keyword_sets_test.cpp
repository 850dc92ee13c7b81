// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kba/keywords.h"
#include "kba/registry.h"
#include "kba/runtime/tests/registry_test_support.h"

namespace {

// Tests keyword sets as ordered lists of words that ignore case, and their storage as registry
// text joined with semicolons. Walk reads a set through its position functions, where position 0
// marks the end, and so shows content and order together. Stored reads the registry text directly,
// which checks saving without relying on loading. Sets are plain handles, so the tests delete them
// themselves.
std::vector<std::wstring> Walk(HKEYWORDSET set) {
  std::vector<std::wstring> words;
  for (uintptr_t pos = KimGetFirstKeywordPos(set); pos; pos = KimGetNextKeywordPos(set, pos))
    words.emplace_back(KimGetKeywordAtPosW(set, pos));
  return words;
}

// The default text differs from an empty string, so a value that was never written can be told
// from an empty set that was saved.
std::wstring Stored(const wchar_t* name) {
  const std::unique_ptr<wchar_t[]> text(KbaLoadRegStringW(L"Keywords", name, L"<none>", 0));
  return text.get();
}

}  // namespace

// Adding a word that is present in another case counts as success but keeps the first spelling:
// Beach, then beach, leaves Beach. Deleting sets the caller's handle to 0, which is why a second
// deletion returns 0.
TEST(KeywordSets, KeepsFirstFormAndFindsAnyCase) {
  HKEYWORDSET set = KimCreateKeywordSet();
  ASSERT_NE(set, 0u);
  EXPECT_EQ(KimAddKeywordW(set, L"Beach"), 1);
  EXPECT_EQ(KimAddKeywordW(set, L"beach"), 1);
  EXPECT_EQ(KimAddKeywordW(set, L"Sun"), 1);
  EXPECT_EQ(KimAddKeywordW(set, L""), 0);
  EXPECT_EQ(KimAddKeywordW(set, nullptr), 0);
  EXPECT_EQ(KimAddKeywordW(0, L"x"), 0);
  EXPECT_EQ(Walk(set), (std::vector<std::wstring>{L"Beach", L"Sun"}));
  const uintptr_t pos = KimGetKeywordPosW(set, L"BEACH");
  ASSERT_NE(pos, 0u);
  EXPECT_STREQ(KimGetKeywordAtPosW(set, pos), L"Beach");
  EXPECT_EQ(KimGetKeywordPosW(set, L"sea"), 0u);
  EXPECT_EQ(KimDeleteKeywordSet(set), 1);
  EXPECT_EQ(set, 0u);
  EXPECT_EQ(KimDeleteKeywordSet(set), 0);
}

// Removal ignores case too, so ONE removes one. A cleared set stays valid and takes new words.
TEST(KeywordSets, RemovesAndClears) {
  HKEYWORDSET set = KimCreateKeywordSet();
  KimAddKeywordW(set, L"one");
  EXPECT_EQ(KimRemoveKeywordW(set, L"two"), 0);
  EXPECT_EQ(KimRemoveKeywordW(set, L"ONE"), 1);
  EXPECT_EQ(KimGetKeywordCount(set), 0);
  EXPECT_EQ(KimGetFirstKeywordPos(set), 0u);
  KimAddKeywordW(set, L"a");
  KimAddKeywordW(set, L"b");
  EXPECT_EQ(KimClearKeywordSet(set), 1);
  EXPECT_EQ(KimGetKeywordCount(set), 0);
  EXPECT_EQ(KimAddKeywordW(set, L"c"), 1);
  EXPECT_EQ(KimGetKeywordCount(set), 1);
  EXPECT_EQ(KimClearKeywordSet(0), 0);
  EXPECT_EQ(KimGetKeywordCount(0), 0);
  EXPECT_EQ(KimGetNextKeywordPos(set, 0), 0u);
  EXPECT_EQ(KimGetKeywordAtPosW(set, 0), nullptr);
  KimDeleteKeywordSet(set);
}

using KeywordSetsInRegistry = kba_test::SettingsTest;

TEST_F(KeywordSetsInRegistry, SavesAndLoadsRegistryText) {
  HKEYWORDSET set = KimCreateKeywordSet();
  EXPECT_EQ(KimSaveRegKeywordSet(L"Keywords", L"Empty", set, 0), 1);
  EXPECT_EQ(Stored(L"Empty"), L"");
  for (const wchar_t* word : {L"red", L"green", L"blue"}) KimAddKeywordW(set, word);
  EXPECT_EQ(KimSaveRegKeywordSet(L"Keywords", L"Three", set, 0), 1);
  EXPECT_EQ(Stored(L"Three"), L"red;green;blue");
  EXPECT_EQ(KimSaveRegKeywordSet(nullptr, L"Three", set, 0), 0);
  EXPECT_EQ(KimSaveRegKeywordSet(L"Keywords", L"Three", 0, 0), 0);

  // Loading drops the empty parts and the repeated TREE, and replaces the red, green and blue
  // already in the set.
  KbaSaveRegStringW(L"Keywords", L"Messy", L"Tree;;house;TREE;", 0);
  EXPECT_EQ(KimLoadRegKeywordSet(L"Keywords", L"Messy", set, 0), 1);
  EXPECT_EQ(Walk(set), (std::vector<std::wstring>{L"Tree", L"house"}));
  // A missing value is no error: the load succeeds and leaves the set empty.
  EXPECT_EQ(KimLoadRegKeywordSet(L"Keywords", L"Missing", set, 0), 1);
  EXPECT_EQ(KimGetKeywordCount(set), 0);
  KimDeleteKeywordSet(set);

  // With a zero handle the load creates the set itself and stores the handle, which the caller
  // then has to delete.
  HKEYWORDSET loaded = 0;
  EXPECT_EQ(KimLoadRegKeywordSet(L"Keywords", L"Three", loaded, 0), 1);
  EXPECT_EQ(Walk(loaded), (std::vector<std::wstring>{L"red", L"green", L"blue"}));
  EXPECT_EQ(KimLoadRegKeywordSet(L"Keywords", nullptr, loaded, 0), 0);
  KimDeleteKeywordSet(loaded);
}
