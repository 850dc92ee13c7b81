// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree's operations as its callers use them, over a real keywords.xml: finding and
// walking the nodes, the categories of the name table, the selection and its dumps, and the
// editing operations with their refusals, each edit read back from the saved file.
#include <cstring>

#include "kbadlgs/keywords/tests/tree_fixture.h"
#include "platform/ui/tooltip.h"
#include "platform/win/global_memory.h"

namespace {

using tree_test::TreeTest;

class KeywordInterface : public TreeTest {};

// Gives a null handle a printable form, so the table of walks can expect the end of a walk as
// plain text.
std::string Name(const CKwgKeywords& tree, KwgKeywordHandle node) {
  return node ? kp::WideToUtf8(tree.GetKeywordName(node)) : "(null)";
}

TEST_F(KeywordInterface, FindingAndWalkingTheNodes) {
  Open();
  // Names are found without regard to case; an empty, null or unknown name gives null.
  EXPECT_EQ(tree_.FindKeyword(L"PRAGUE"), Node(L"Prague"));
  EXPECT_EQ(tree_.FindKeyword(L""), nullptr);
  EXPECT_EQ(tree_.FindKeyword(nullptr), nullptr);
  EXPECT_EQ(tree_.FindKeyword(L"Rome"), nullptr);
  // The table below depends on this. With Europe closed, the expanded walk goes from Europe
  // straight to "a", and back from "a" to Europe instead of to Prague.
  tree_.CollapseKeyword(Node(L"Europe"));
  // Every walk from a node, with null at the ends.
  const struct {
    // The walks share one signature, so a single table can hold them as member pointers. A null
    // start stands for the whole tree: forward walks give its first node, backward ones its last.
    KwgKeywordHandle (CKwgKeywords::*walk)(KwgKeywordHandle) const;
    const wchar_t* from;
    const char* expected;
  } walks[] = {
      {&CKwgKeywords::GetNextExpandedKeyword, nullptr, "People"},
      {&CKwgKeywords::GetNextExpandedKeyword, L"Anna", "Places"},
      {&CKwgKeywords::GetNextExpandedKeyword, L"Europe", "a"},  // collapsed: its children are skipped
      {&CKwgKeywords::GetNextExpandedKeyword, L"pier", "(null)"},
      {&CKwgKeywords::GetPrevExpandedKeyword, nullptr, "pier"},
      {&CKwgKeywords::GetPrevExpandedKeyword, L"a", "Europe"},
      {&CKwgKeywords::GetPrevExpandedKeyword, L"Places", "Anna"},
      {&CKwgKeywords::GetPrevExpandedKeyword, L"Asia", "Places"},
      {&CKwgKeywords::GetPrevExpandedKeyword, L"People", "(null)"},
      {&CKwgKeywords::GetFirstChildKeyword, nullptr, "People"},
      {&CKwgKeywords::GetFirstChildKeyword, L"Europe", "Paris"},
      {&CKwgKeywords::GetFirstChildKeyword, L"Asia", "(null)"},
      {&CKwgKeywords::GetFirstChildKeyword, L"pier", "(null)"},
      {&CKwgKeywords::GetLastChildKeyword, nullptr, "pier"},
      {&CKwgKeywords::GetLastChildKeyword, L"Places", "Europe"},
      {&CKwgKeywords::GetNextKeyword, L"Asia", "Europe"},
      {&CKwgKeywords::GetNextKeyword, L"Europe", "(null)"},
      {&CKwgKeywords::GetPrevKeyword, L"a", "Places"},
      {&CKwgKeywords::GetPrevKeyword, L"People", "(null)"},
      {&CKwgKeywords::GetParentKeyword, L"Paris", "Europe"},
      {&CKwgKeywords::GetParentKeyword, L"a", "(null)"},
  };
  for (const auto& walk : walks) {
    const KwgKeywordHandle from = walk.from ? Node(walk.from) : nullptr;
    EXPECT_EQ(Name(tree_, (tree_.*walk.walk)(from)), walk.expected) << (walk.from ? Name(tree_, from) : "null");
  }
  // The result is a category handle, a different type from the keyword handle, which is why the
  // expected node goes through Resolve first.
  EXPECT_EQ(tree_.GetKeywordCategory(Node(L"Paris")), tree_.Resolve(Node(L"Europe")));
  EXPECT_EQ(tree_.GetKeywordCategory(Node(L"a")), nullptr);
  // A missing description is null and not an empty string, so callers must test it before use.
  EXPECT_EQ(tree_.GetKeywordDescription(Node(L"a")), nullptr);
  EXPECT_EQ(tree_.IsKeywordCategory(Node(L"Asia")), 1);
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Europe")), 1);
}

TEST_F(KeywordInterface, CategoriesComeInTheOrderTheyWereLoadedAndAdded) {
  Open();
  // The null parent puts Events at the top level, and the argument 1 makes it a category, without
  // which the enumeration would not list it.
  ASSERT_EQ(tree_.AddKeyword(nullptr, L"Events", nullptr, nullptr, 1, nullptr), S_OK);
  std::vector<std::string> names;
  // A null handle starts the enumeration, and each call moves it on.
  KwgCategoryHandle category = nullptr;
  while (tree_.EnumCategoryNext(&category) == S_OK) names.push_back(kp::WideToUtf8(tree_.GetCategoryName(category)));
  // This differs from the order on the screen, where People stands before Places and Asia before
  // Europe.
  EXPECT_EQ(names, (std::vector<std::string>{"Places", "Europe", "Asia", "People", "Events"}));
  // The handle is null again at the end, so the same variable can start another round.
  EXPECT_EQ(category, nullptr);
  EXPECT_EQ(tree_.EnumCategoryNext(nullptr), E_INVALIDARG);
}

TEST_F(KeywordInterface, TheSelectionIsCountedAndDumped) {
  Open();
  // Selected in the order bc, a, Paris, but dumped below in tree order: Paris first, then a.
  Select({L"bc", L"a", L"Paris"});
  EXPECT_EQ(tree_.GetSelectionCount(), 3);
  // A null buffer with a count of 0 asks for the number of selected nodes and writes nothing.
  EXPECT_EQ(tree_.DumpSelection(nullptr, 0), 3);
  // The array is filled with pier, which is not selected, so a place that was written to can be
  // told from one left alone.
  KwgKeywordHandle nodes[3] = {Node(L"pier"), Node(L"pier"), Node(L"pier")};
  EXPECT_EQ(tree_.DumpSelection(nodes, 2), 2);
  EXPECT_EQ(nodes[0], Node(L"Paris"));
  EXPECT_EQ(nodes[1], Node(L"a"));
  EXPECT_EQ(nodes[2], Node(L"pier")) << "only `count` places are touched";
  Select({L"bc", L"a"});
  // The caller owns the returned block and has to free it.
  const HGLOBAL list = tree_.DumpSelectionAsStringList();
  ASSERT_NE(list, nullptr);
  // Six wide characters: the names, each ended, and the list's end.
  const wchar_t expected[] = {L'a', 0, L'b', L'c', 0, 0};
  // A mismatch stops the test here, before the comparison could read beyond a shorter block. The
  // exact size matters too, since a reader may take the list's length from the block.
  ASSERT_EQ(GlobalSize(list), sizeof(expected));
  EXPECT_EQ(std::memcmp(GlobalLock(list), expected, sizeof(expected)), 0);
  GlobalUnlock(list);
  GlobalFree(list);
  tree_.DeselectAllKeywords();
  EXPECT_EQ(tree_.IsSelection(), 0);
  // With nothing selected there is no block at all, rather than one holding an empty list.
  EXPECT_EQ(tree_.DumpSelectionAsStringList(), nullptr);
}

TEST_F(KeywordInterface, EditsAreSavedAndRefusalsChangeNothing) {
  Open();
  // Must be read before the table below, because building the table already makes the calls.
  const std::string before = Saved();
  const KwgCategoryHandle europe = tree_.Resolve(Node(L"Europe"));
  // The calls run in order while the array is initialised, and the loop afterwards merely compares
  // results. PARIS is refused although Paris lies under Europe and the new keyword would be at the
  // top level: names are unique over the whole tree, regardless of case. S_FALSE marks a link that
  // would change nothing, as opposed to an error.
  const struct {
    const char* what;
    HRESULT result;
    HRESULT expected;
  } refusals[] = {
      {"a name any keyword has", tree_.AddKeyword(nullptr, L"PARIS", nullptr, nullptr, 0, nullptr),
       KDA_E_KEYWORD_NAME_TAKEN},
      {"under a plain keyword", tree_.AddKeyword(tree_.Resolve(Node(L"pier")), L"x", nullptr, nullptr, 0, nullptr),
       KDA_E_KEYWORD_NOT_CATEGORY},
      {"a category under itself",
       tree_.UpdateKeyword(Node(L"Europe"), europe, L"Europe", nullptr, nullptr, 1, 0), KDA_E_KEYWORD_OWN_ANCESTOR},
      {"a link into its own subtree", tree_.TestKeywordLink(Node(L"Places"), europe), KDA_E_KEYWORD_OWN_ANCESTOR},
      {"a link where it lies", tree_.TestKeywordLink(Node(L"Paris"), europe), S_FALSE},
  };
  for (const auto& refusal : refusals) EXPECT_EQ(refusal.result, refusal.expected) << refusal.what;
  EXPECT_EQ(Saved(), before);

  KwgKeywordHandle added = nullptr;
  ASSERT_EQ(tree_.AddKeyword(europe, L"Lisbon", L"by the sea", nullptr, 0, &added), S_OK);
  EXPECT_EQ(added, Node(L"Lisbon"));
  // Renames and moves in one call. The new name differs from the old one just in case, and a
  // keyword does not clash with itself.
  ASSERT_EQ(tree_.UpdateKeyword(Node(L"pier"), tree_.Resolve(Node(L"Asia")), L"Pier", nullptr, nullptr, 0, 0), S_OK);
  tree_.SelectKeyword(Node(L"Paris"));
  tree_.SelectKeyword(Node(L"a"));
  // Paris was one of two selected nodes; deleting it also takes it out of the selection, which
  // drops from 2 to 1. A null handle deletes nothing and returns 0.
  EXPECT_EQ(tree_.DeleteKeyword(Node(L"Paris"), 0), 1);
  EXPECT_EQ(tree_.GetSelectionCount(), 1);
  EXPECT_EQ(tree_.DeleteKeyword(nullptr, 0), 0);
  EXPECT_EQ(Saved(), "People{Anna} Places{Asia{Pier} Europe{Lisbon Prague}} a bc");
}

TEST_F(KeywordInterface, StateChangesDoNotWriteTheFile) {
  Open();
  // The raw bytes are kept, so that even a rewrite with the same keywords but another layout would
  // show.
  const std::string bytes = kelvo::test::ReadFileBytes(File());
  tree_.GrayKeyword(Node(L"a"));
  // Two nodes are grayed so that ungraying "a" can be seen to leave Anna grayed until UngrayAll.
  tree_.GrayKeyword(Node(L"Anna"));
  EXPECT_EQ(tree_.IsKeywordGrayed(Node(L"a")), 1);
  tree_.UngrayKeyword(Node(L"a"));
  EXPECT_EQ(tree_.IsKeywordGrayed(Node(L"a")), 0);
  EXPECT_EQ(tree_.IsKeywordGrayed(Node(L"Anna")), 1);
  tree_.UngrayAll();
  EXPECT_EQ(tree_.IsKeywordGrayed(Node(L"Anna")), 0);
  tree_.ToggleKeywordSelect(Node(L"bc"));
  EXPECT_EQ(tree_.IsKeywordSelected(Node(L"bc")), 1);
  tree_.ToggleKeywordSelect(Node(L"bc"));
  EXPECT_EQ(tree_.GetSelectionCount(), 0);
  tree_.CollapseKeyword(Node(L"Places"));
  // Both ancestors of Prague are closed, so ExpandTo has to open the whole chain and not just the
  // nearest one.
  tree_.CollapseKeyword(Node(L"Europe"));
  tree_.ExpandTo(Node(L"Prague"));
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Places")), 0);
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Europe")), 0);
  tree_.ToggleKeywordExpand(Node(L"Europe"));
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Europe")), 1);
  EXPECT_EQ(kelvo::test::ReadFileBytes(File()), bytes);
}

TEST_F(KeywordInterface, TheRowTipKeepsItsWindowAndFollowsTheRowsWhenTheTreeScrolls) {
  std::string many = "<keywords version=\"2.0\"><hierarchy>";
  // Numbers from 100 to 139 have three digits each, so sorting by name gives the same order as
  // counting.
  for (int i = 0; i < 40; ++i) many += "<keyword name=\"k" + std::to_string(100 + i) + "\" category=\"no\"/>";
  Open(many + "</hierarchy></keywords>", false, 200);
  // Without a scroll bar the scrolling below would move nothing and the checks would prove little.
  ASSERT_TRUE(tree_.ScrollBarShown());
  const HWND tip = tree_.RowTip()->m_hWnd;
  const auto tools = [this] { return tree_.RowTip()->SendMessage(TTM_GETTOOLCOUNT, 0, 0); };
  const LRESULT inView = tools();
  // There is one tool per row in view, with a partly visible last row counted: at a height of 200
  // and rows of 18, 217 / 18 gives 12.
  EXPECT_EQ(inView, (200 + tree_.RowHeight() - 1) / tree_.RowHeight());
  for (int i = 0; i < 3; ++i) SendMessageW(tree_.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(tree_.RowTip()->m_hWnd, tip) << "the same window";
  // After scrolling, a row may be cut at the top as well as at the bottom. With rows of 20, a
  // height of 200 shows 10 rows when aligned but touches 11 when shifted by half a row.
  EXPECT_GE(tools(), inView);
  EXPECT_LE(tools(), inView + 1);
  // The first tool now is the first row in view.
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = tree_.m_hWnd;
  // A tool is identified by its window and the keyword's handle. The lookup for k100, the first
  // row before scrolling, must fail now: its tool went away when the row left the view.
  tool.uId = reinterpret_cast<UINT_PTR>(Node(L"k100"));
  EXPECT_FALSE(tree_.RowTip()->SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)));
}

}  // namespace
