// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword set's changing operations with their result codes, and its walker, over the
// node state of a keyword tree (collapsed, selected, grayed, clipped).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/keyword_hierarchy.h"
#include "keyword_tree_text.h"

namespace {

// Builds small keyword trees in memory and checks the operations twice over: by result code, and
// by the whole tree rendered as one line of text, so that an unintended side effect shows too.
// Most tests start from the same seven-keyword sample and reach its entries and places by name.
// Names are looked up again after an operation that may have replaced a place, since older place
// pointers are then stale. The struct below is the payload stored with each place; the walker test
// sets its flags directly, and the update test checks that it travels with a moved category.
struct NodeState {
  int32_t collapsed = 1;
  int32_t selected = 0;
  int32_t grayed = 0;
  int32_t clipped = 0;
};

using KeywordSet = CKdaKeywordSet<NodeState>;
using Entry = KeywordSet::Entry;
using Node = KeywordSet::PlaceNode;

// Counts the entries of the keyword list, not the places of the tree, so an entry left behind
// without a place is noticed although the tree text would not show it.
int KeywordCount(KeywordSet& set) {
  int count = 0;
  for (auto* entry = set.Keywords().First(); entry; entry = set.Keywords().Next(entry)) ++count;
  return count;
}

// Adds a keyword that must be taken; its entry.
Entry* Add(KeywordSet& set, Entry* parent, const wchar_t* name, bool category) {
  Entry* entry = nullptr;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
  // function that returns one.
  EXPECT_EQ(set.AddKeyword(parent, name, nullptr, nullptr, category, &entry, nullptr), S_OK) << name;
  return entry;
}

// The name must be in the set and have a place: the lookup gives null for an unknown name, and it
// is dereferenced here.
Node* PlaceOf(KeywordSet& set, const wchar_t* name) { return set.FindKeyword(name)->value->place; }

// Places: Europe: Prague, alps/; Asia/; zoo; Apple.
void AddSample(KeywordSet& set) {
  // Names go in out of order (Europe before Asia, Prague before alps, zoo before Apple), so lists
  // that merely appended would give a different text.
  Entry* places = Add(set, nullptr, L"Places", true);
  Entry* europe = Add(set, places, L"Europe", true);
  Add(set, europe, L"Prague", false);
  Add(set, europe, L"alps", true);
  Add(set, places, L"Asia", true);
  Add(set, nullptr, L"zoo", false);
  Add(set, nullptr, L"Apple", false);
}

TEST(KeywordSet, AddingChecksTheNameAndTheParentAndKeepsEveryListSorted) {
  KeywordSet set;
  AddSample(set);
  // Categories come before plain keywords in each list, which is why Places/ stands ahead of
  // Apple.
  EXPECT_EQ(KeywordTreeText(set), L"Places/(Asia/ Europe/(alps/ Prague)) Apple zoo");
  Node* placed = PlaceOf(set, L"Prague");
  EXPECT_EQ(placed->value.parent, PlaceOf(set, L"Europe"));
  EXPECT_EQ(placed->value.payload.collapsed, 1);
  EXPECT_EQ(placed->value.keyword->value->links, 1);

  // Found although the case differs; the refusals below use it as a plain parent.
  Entry* apple = set.FindKeyword(L"apple");
  struct Refusal {
    Entry* parent;
    const wchar_t* name;
    HRESULT result;
  } const refusals[] = {
      {nullptr, L"", E_INVALIDARG},
      {nullptr, nullptr, E_INVALIDARG},
      {set.FindKeyword(L"Asia"), L"PRAGUE", KDA_E_KEYWORD_NAME_TAKEN},  // in another category
      {apple, L"seeds", KDA_E_KEYWORD_NOT_CATEGORY},
  };
  for (const auto& refusal : refusals) {
    // Both out pointers start non-null, so the null checks below prove that a refused add clears
    // them and does not just leave them alone.
    Entry* entry = apple;
    Node* node = placed;
    EXPECT_EQ(set.AddKeyword(refusal.parent, refusal.name, nullptr, nullptr, false, &entry, &node), refusal.result);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(node, nullptr);
  }
  EXPECT_EQ(set.FindKeyword(L"seeds"), nullptr);  // no entry left behind
  EXPECT_EQ(KeywordCount(set), 7);
  // Plain keywords stand in the user's collation order without regard to case, also beyond ASCII.
  for (const wchar_t* name : {L"\u00e4pfel", L"Zebra", L"\u0161t\u00edt", L"apples", L"\u00c4", L"_x", L"appleS2", L"\u03a9"}) {
    Add(set, nullptr, name, false);
  }
  const KeywordSet::PlaceList& top = set.TopList();
  // Stops at the last node, so the body has a pair of neighbours to compare each time.
  for (const Node* node = top.First(); top.Next(node); node = top.Next(node)) {
    const auto& first = *node->value.keyword->value;
    const auto& second = *top.Next(node)->value.keyword->value;
    if (first.IsCategory() != second.IsCategory()) continue;
    // Only a strict "less than" passes, so two names equal without regard to case would fail here
    // as well as a wrong order.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, first.name.c_str(), -1, second.name.c_str(), -1),
              CSTR_LESS_THAN);
  }
  // A name taken by a keyword outside the tree is taken too.
  set.AddKeyword(L"Loose", nullptr, nullptr, false);
  EXPECT_EQ(set.AddKeyword(nullptr, L"loose", nullptr, nullptr, false, nullptr, nullptr), KDA_E_KEYWORD_NAME_TAKEN);
}

// The cases share one set and hold node pointers taken before the loop, so they rely on TestLink
// answering without changing the tree.
TEST(KeywordSet, TestLinkRefusesCyclesAndPlainTargets) {
  KeywordSet set;
  AddSample(set);
  Node* places = PlaceOf(set, L"Places");
  struct Case {
    const char* what;
    Node* node;
    const wchar_t* target;  // null for the top level
    HRESULT result;
  } const cases[] = {
      {"itself", places, L"Places", KDA_E_KEYWORD_OWN_ANCESTOR},
      {"its own descendant", places, L"alps", KDA_E_KEYWORD_OWN_ANCESTOR},
      {"a plain keyword", places, L"zoo", KDA_E_KEYWORD_NOT_CATEGORY},
      {"already directly there", PlaceOf(set, L"Prague"), L"Europe", S_FALSE},
      {"already at the top", PlaceOf(set, L"zoo"), nullptr, S_FALSE},
      {"one level up", PlaceOf(set, L"Prague"), L"Places", S_OK},
      {"to the top", PlaceOf(set, L"alps"), nullptr, S_OK},
      {"no node", nullptr, L"Asia", E_INVALIDARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The exact code matters, as S_FALSE also counts as success: it tells a link that exists
    // already from one that could be made.
    EXPECT_EQ(set.TestLink(c.node, c.target ? set.FindKeyword(c.target) : nullptr), c.result);
  }
}

TEST(KeywordSet, UpdatingRenamesMovesAndChangesTheKind) {
  KeywordSet set;
  AddSample(set);
  // Each refusal is compared with this text, to show that a refused update has not changed the
  // tree halfway.
  const std::wstring sample = KeywordTreeText(set);
  struct Refusal {
    const char* what;
    const wchar_t* node;
    const wchar_t* parent;
    const wchar_t* name;
    HRESULT result;
  } const refusals[] = {
      {"under its own descendant", L"Places", L"alps", L"Places", KDA_E_KEYWORD_OWN_ANCESTOR},
      {"under a plain keyword", L"Places", L"zoo", L"Places", KDA_E_KEYWORD_NOT_CATEGORY},
      {"to another keyword's name", L"zoo", nullptr, L"APPLE", KDA_E_KEYWORD_NAME_TAKEN},
      {"to no name", L"zoo", nullptr, L"", E_INVALIDARG},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    // The kind passed is the one the keyword already has, so only the new parent or name can be
    // the reason for the refusal.
    EXPECT_EQ(set.UpdateKeyword(PlaceOf(set, r.node), r.parent ? set.FindKeyword(r.parent) : nullptr, r.name,
                                nullptr, nullptr, set.FindKeyword(r.node)->value->IsCategory(), false),
              r.result);
    EXPECT_EQ(KeywordTreeText(set), sample);
  }
  EXPECT_EQ(set.UpdateKeyword(nullptr, nullptr, L"x", nullptr, nullptr, false, false), E_INVALIDARG);

  // Another case of its own name, with a description; the entry stays, sorted anew.
  Entry* zoo = set.FindKeyword(L"zoo");
  ASSERT_EQ(set.UpdateKeyword(zoo->value->place, nullptr, L"ZOO", L"animals", nullptr, false, false), S_OK);
  EXPECT_EQ(set.FindKeyword(L"zoo"), zoo);
  EXPECT_EQ(zoo->value->description, L"animals");

  // A category moves with its state and subtree; its old place is gone.
  Node* europe = PlaceOf(set, L"Europe");
  // Differs from a fresh node's 1, 0, 0, 0 in the first three fields, so a new place with default
  // state would fail the check of selected below.
  europe->value.payload = NodeState{0, 1, 1, 0};
  ASSERT_EQ(set.UpdateKeyword(europe, nullptr, L"Europe", nullptr, nullptr, true, false), S_OK);
  EXPECT_EQ(KeywordTreeText(set), L"Europe/(alps/ Prague) Places/(Asia/) Apple ZOO=animals");
  // europe still points to the old place and must not be used any more; the new place is found by
  // name.
  Node* moved = PlaceOf(set, L"Europe");
  EXPECT_EQ(moved->value.parent, nullptr);
  EXPECT_EQ(moved->value.payload.selected, 1);
  EXPECT_EQ(PlaceOf(set, L"Prague")->value.parent, moved);

  // A plain keyword becomes an empty category; a category with children becomes plain,
  // handing its children up (sorted) or deleting them with their subtrees.
  ASSERT_EQ(set.UpdateKeyword(PlaceOf(set, L"Apple"), nullptr, L"Apple", nullptr, nullptr, true, false), S_OK);
  EXPECT_EQ(KeywordTreeText(set), L"Apple/ Europe/(alps/ Prague) Places/(Asia/) ZOO=animals");
  // Gives alps a child of its own, to show that only direct children change parent and deeper ones
  // stay where they are.
  Add(set, set.FindKeyword(L"alps"), L"Matterhorn", false);
  ASSERT_EQ(set.UpdateKeyword(PlaceOf(set, L"Europe"), nullptr, L"Europe", nullptr, nullptr, false, false), S_OK);
  EXPECT_EQ(KeywordTreeText(set), L"alps/(Matterhorn) Apple/ Places/(Asia/) Europe Prague ZOO=animals");
  EXPECT_EQ(PlaceOf(set, L"alps")->value.parent, nullptr);
  EXPECT_EQ(PlaceOf(set, L"Matterhorn")->value.parent, PlaceOf(set, L"alps"));
  ASSERT_EQ(set.UpdateKeyword(PlaceOf(set, L"Places"), nullptr, L"Places", nullptr, nullptr, false, true), S_OK);
  EXPECT_EQ(KeywordTreeText(set), L"alps/(Matterhorn) Apple/ Europe Places Prague ZOO=animals");
  EXPECT_EQ(set.FindKeyword(L"Asia"), nullptr);
  // Seven from the sample, plus Matterhorn, minus Asia.
  EXPECT_EQ(KeywordCount(set), 7);
}

TEST(KeywordSet, DeletingKeepsOrDropsTheChildren) {
  KeywordSet set;
  AddSample(set);
  Add(set, set.FindKeyword(L"Europe"), L"Brno", false);
  // Kept children take the category's place in reverse order, not sorted again.
  ASSERT_EQ(set.DeleteKeyword(PlaceOf(set, L"Europe"), false), S_OK);
  // Europe's children stood as alps/, Brno, Prague; they now follow Asia as Prague, Brno, alps/.
  EXPECT_EQ(KeywordTreeText(set), L"Places/(Asia/ Prague Brno alps/) Apple zoo");
  EXPECT_EQ(set.FindKeyword(L"Europe"), nullptr);
  EXPECT_EQ(PlaceOf(set, L"Brno")->value.parent, PlaceOf(set, L"Places"));
  ASSERT_EQ(set.DeleteKeyword(PlaceOf(set, L"Places"), true), S_OK);
  EXPECT_EQ(KeywordTreeText(set), L"Apple zoo");
  // Of eight keywords Europe went first, then Places with Asia, Prague, Brno and alps, which
  // leaves two.
  EXPECT_EQ(KeywordCount(set), 2);
  EXPECT_EQ(set.DeleteKeyword(nullptr, false), E_INVALIDARG);
  // The next add sorts again; a freed name can be taken again.
  Add(set, nullptr, L"Prague", false);
  EXPECT_EQ(KeywordTreeText(set), L"Apple Prague zoo");
}

TEST(KeywordSet, WalkerModesAndStates) {
  KeywordSet set;
  AddSample(set);
  PlaceOf(set, L"Places")->value.payload.collapsed = 0;  // Europe stays collapsed
  PlaceOf(set, L"Prague")->value.payload.selected = 1;
  PlaceOf(set, L"zoo")->value.payload.selected = 1;
  PlaceOf(set, L"zoo")->value.payload.clipped = 1;
  const auto walk = [&set](KdaKeywordWalk mode) {
    std::vector<std::wstring> names;
    KeywordSet::Walker walker(set, mode);
    // Only the second pass is returned, so a Reset that did not go back to the start would give an
    // incomplete list.
    for (int pass = 0; pass < 2; ++pass, walker.Reset()) {
      names.clear();
      NodeState state;
      while (const Node* node = walker.Next(&state)) {
        // The star comes from the state Next filled in, not from the node, so it checks that copy.
        names.push_back(node->value.keyword->value->name + (state.clipped ? L"*" : L""));
      }
    }
    return names;
  };
  using Names = std::vector<std::wstring>;
  EXPECT_EQ(walk(KdaKeywordWalk::kEvery), (Names{L"Places", L"Asia", L"Europe", L"alps", L"Prague", L"Apple", L"zoo*"}));
  // A collapsed category is itself visible; only what lies below it is left out, here alps and
  // Prague.
  EXPECT_EQ(walk(KdaKeywordWalk::kVisible), (Names{L"Places", L"Asia", L"Europe", L"Apple", L"zoo*"}));
  // Prague is listed although its parent is collapsed: selection does not depend on visibility.
  EXPECT_EQ(walk(KdaKeywordWalk::kSelected), (Names{L"Prague", L"zoo*"}));
  KeywordSet empty;
  EXPECT_EQ(KeywordSet::Walker(empty, KdaKeywordWalk::kEvery).Next(), nullptr);
}

TEST(KeywordSet, DeepTreesAreFreedWithoutRecursion) {
  KeywordSet set;
  Entry* parent = nullptr;
  // At 200000 levels, a function calling itself once per level would be likely to exhaust the
  // stack.
  for (int level = 0; level < 200000; ++level) {
    Entry* entry = set.AddKeyword((L"k" + std::to_wstring(level)).c_str(), nullptr, nullptr, true);
    ASSERT_EQ(set.PlaceKeyword(entry, parent ? parent->value->place : nullptr, nullptr), S_OK);
    parent = entry;
  }
  // The answer needs the whole way up from k199999 to k0, the longest chain in this tree.
  EXPECT_EQ(set.TestLink(PlaceOf(set, L"k0"), parent), KDA_E_KEYWORD_OWN_ANCESTOR);
  // Removes 199999 nested categories in one call, leaving k0 alone for the set's destructor.
  ASSERT_EQ(set.DeleteKeyword(PlaceOf(set, L"k1"), true), S_OK);
  EXPECT_EQ(KeywordCount(set), 1);
  EXPECT_EQ(KeywordTreeText(set), L"k0/");
}

}  // namespace
