// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/tree_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// The tree's window in the parent is 300 wide and 240 high. Several tests lean on that size:
// client point (20, 230) must lie inside the tree but below three rows, forty folders must not
// fit, and the drawing tests size their bitmaps from it.
constexpr RECT kTree{10, 10, 310, 250};

// A copy of what a notice carried, since the structure behind the header belongs to the sender and
// cannot be read later. For codes that CarriesTreeView turns down, the fields after code stay zero
// or null.
struct Notice {
  UINT code;
  UINT action;
  HTREEITEM old_item;
  HTREEITEM new_item;
  POINT drag;
};

// Tells whether the header is the start of an NMTREEVIEWW. Other notices, such as NM_CLICK, may be
// a bare NMHDR, so reading their items through that cast would run past the end. A code missing
// from this list is recorded without its items.
bool CarriesTreeView(UINT code) {
  return code == TVN_SELCHANGINGW || code == TVN_SELCHANGEDW || code == TVN_ITEMEXPANDINGW ||
         code == TVN_ITEMEXPANDEDW || code == TVN_DELETEITEMW || code == TVN_BEGINDRAGW || code == TVN_BEGINRDRAGW;
}

// A tree of "Photos" with "2024" (holding "Summer" and "Winter") and "2025" under it.
class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent's answer to what the tree tells. A test's answer_ goes first and its result
    // stands unless it is -1; such a notice is not recorded. Whatever is left over is recorded and
    // answered 0, which lets the tree go on.
    parent_.notify_answer = [this](const NMHDR& header) -> LRESULT {
      if (answer_) {
        const LRESULT answer = answer_(header);
        if (answer != -1) return answer;
      }
      // Kept out of the record because painting sends it at moments the tests do not control,
      // which would upset exact comparisons of Codes().
      if (header.code == NM_CUSTOMDRAW) return 0;
      if (!CarriesTreeView(header.code)) {
        notices_.push_back({header.code, 0, nullptr, nullptr, {}});
        return 0;
      }
      const auto& notice = reinterpret_cast<const NMTREEVIEWW&>(header);
      notices_.push_back({header.code, notice.action, notice.itemOld.hItem, notice.itemNew.hItem, notice.ptDrag});
      return 0;
    };
  }
  // The handler captures this. parent_ is declared first and so destroyed last, after notices_ and
  // answer_ are gone; without the reset, a notice sent during its destruction would reach dead
  // members.
  void TearDown() override { parent_.notify_answer = nullptr; }

  // Sends TVM_INSERTITEM and returns the new handle. param is the item's own value, which the
  // sorting and callback tests use to recognise items.
  HTREEITEM Insert(const wchar_t* text, HTREEITEM parent, LPARAM param, HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The field is not const because the same structure also receives text when an item is read;
    // an insert only reads it.
    insert.item.pszText = const_cast<wchar_t*>(text);
    insert.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  }

  // A fresh tree in place of the one there was.
  void Make(DWORD style) {
    // Destroying the old tree may still send notices, so an answer_ that captures a test's locals
    // has to be reset before the next Make. That is why the tests with a loop set it to null at
    // the end of each round.
    if (tree_) DestroyWindow(tree_);
    tree_ = parent_.Add(WC_TREEVIEWW, nullptr, style, kTree, 7);
    // Parents go in before their children because the handles are needed as hParent. The values
    // run from 1 to 5, and the root stays collapsed, so a test that needs a row for "2024" expands
    // it first.
    root_ = Insert(L"Photos", TVI_ROOT, 1);
    y2024_ = Insert(L"2024", root_, 2);
    y2025_ = Insert(L"2025", root_, 3);
    summer_ = Insert(L"Summer", y2024_, 4);
    winter_ = Insert(L"Winter", y2024_, 5);
    // Drops what building the tree and destroying the former one told, so that a test's record
    // starts with its own actions.
    notices_.clear();
  }

  // from may be null for the codes that ask about the whole tree, such as TVGN_ROOT, TVGN_CARET
  // and TVGN_DROPHILITE.
  HTREEITEM Next(HTREEITEM from, UINT code) const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
  }
  UINT State(HTREEITEM item, UINT mask) const {
    return static_cast<UINT>(SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
  }
  // The state image index sits in bits 12 to 15 of the state: 0 means no box, 1 an unchecked and 2
  // a checked one. A state of 0x2000 under the mask thus gives 2.
  UINT CheckIndex(HTREEITEM item) const { return State(item, TVIS_STATEIMAGEMASK) >> 12; }
  bool Expand(HTREEITEM item, UINT how) {
    return SendMessageW(tree_, TVM_EXPAND, how, reinterpret_cast<LPARAM>(item)) != 0;
  }
  // TVM_GETITEMRECT takes the item's handle in the first bytes of the very RECT it fills. memcpy
  // puts it there without treating the RECT as a handle, whose alignment may be stricter. label
  // selects the text's rectangle instead of the whole row's. An item under a collapsed parent has
  // no rectangle and fails the expectation.
  RECT Rect(HTREEITEM item, bool label) const {
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item);
    EXPECT_TRUE(SendMessageW(tree_, TVM_GETITEMRECT, label, reinterpret_cast<LPARAM>(&rect)));
    return rect;
  }
  // Takes a client point and gives back the structure the tree completed: flags names the part
  // that was hit, hItem the item.
  TVHITTESTINFO Hit(POINT point) const {
    TVHITTESTINFO hit{point, 0, nullptr};
    SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return hit;
  }
  // Reads the label back from the tree. The buffer starts zeroed, so a failed message gives an
  // empty string; a label of 64 characters or more would be cut.
  std::wstring Text(HTREEITEM item) const {
    wchar_t text[64] = {};
    TVITEMW values{};
    values.mask = TVIF_HANDLE | TVIF_TEXT;
    values.hItem = item;
    values.pszText = text;
    values.cchTextMax = 64;
    SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&values));
    return text;
  }
  HWND EditControl() const { return reinterpret_cast<HWND>(SendMessageW(tree_, TVM_GETEDITCONTROL, 0, 0)); }
  // A screen point 4 pixels inside the label and halfway down its row, for use with the simulated
  // mouse. The item's row must be shown, as Rect requires.
  POINT LabelPoint(HTREEITEM item) const {
    const RECT label = Rect(item, true);
    return RecordingParent::ScreenPoint(tree_, label.left + 4, (label.top + label.bottom) / 2);
  }
  bool Told(UINT code) const {
    const std::vector<UINT> codes = Codes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Notice& notice : notices_) codes.push_back(notice.code);
    return codes;
  }

  RecordingParent parent_;
  std::vector<Notice> notices_;
  std::function<LRESULT(const NMHDR&)> answer_;  // -1 leaves the notice to be recorded
  HWND tree_ = nullptr;
  HTREEITEM root_ = nullptr, y2024_ = nullptr, y2025_ = nullptr, summer_ = nullptr, winter_ = nullptr;
};

TEST_F(TreeViewTest, ItemsKeepTheirPlacesAndTellTheirDeletion) {
  Make(TVS_HASBUTTONS | TVS_HASLINES);
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Next(nullptr, TVGN_ROOT), root_);
  EXPECT_EQ(Next(root_, TVGN_CHILD), y2024_);
  EXPECT_EQ(Next(y2024_, TVGN_NEXT), y2025_);
  EXPECT_EQ(Next(y2025_, TVGN_PREVIOUS), y2024_);
  EXPECT_EQ(Next(winter_, TVGN_PARENT), y2024_);
  EXPECT_EQ(Next(y2025_, TVGN_NEXT), nullptr);
  const HTREEITEM first = Insert(L"2023", root_, 6, TVI_FIRST);
  // TVI_SORT places by text among the siblings there are: with "2023", "2024" and "2025" present,
  // "2024b" goes between the last two.
  const HTREEITEM sorted = Insert(L"2024b", root_, 7, TVI_SORT);
  EXPECT_EQ(Next(root_, TVGN_CHILD), first);
  EXPECT_EQ(Next(y2024_, TVGN_NEXT), sorted) << "sorted among its siblings";

  // Four characters including the terminator, so "Summer" comes back as "Sum".
  wchar_t text[4] = {};
  TVITEMW item{};
  item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  item.hItem = summer_;
  item.pszText = text;
  item.cchTextMax = 4;
  ASSERT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::wstring(text), L"Sum") << "cut to the buffer";
  EXPECT_EQ(item.lParam, 4);
  EXPECT_EQ(item.cChildren, 0);

  // The deletion takes the whole subtree: "2024", "Summer" and "Winter" are told, the parent item
  // first. Of the seven items, five from Make and two added here, four remain.
  ASSERT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(y2024_)));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_DELETEITEMW, TVN_DELETEITEMW, TVN_DELETEITEMW}));
  EXPECT_EQ(notices_[0].old_item, y2024_);
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 4);
  // summer_ is a stale handle by now, and the tree must answer FALSE for it.
  EXPECT_FALSE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(summer_))) << "gone with its parent";
  // TVI_ROOT stands for the invisible parent of the top level, so deleting it empties the tree.
  ASSERT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeViewTest, ExpandingAndSelectingAskFirst) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  EXPECT_EQ(Next(root_, TVGN_NEXTVISIBLE), nullptr) << "collapsed at first";
  // The refused call must also stay silent: the notices are not cleared after it, and the list
  // checked below has room for just the two from expanding the root.
  EXPECT_FALSE(Expand(summer_, TVE_EXPAND)) << "nothing to expand";
  ASSERT_TRUE(Expand(root_, TVE_EXPAND));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(notices_[0].action, TVE_EXPAND);
  EXPECT_EQ(Next(root_, TVGN_NEXTVISIBLE), y2024_);

  notices_.clear();
  // "Winter" is hidden under the collapsed "2024", so selecting it has to open its parent too. The
  // checks look at the last notice rather than the whole list, leaving open what that expansion
  // tells.
  ASSERT_TRUE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(winter_)));
  EXPECT_EQ(Next(nullptr, TVGN_CARET), winter_);
  EXPECT_TRUE(State(y2024_, TVIS_EXPANDED)) << "selecting shows the item";
  EXPECT_EQ(State(winter_, TVIS_SELECTED), TVIS_SELECTED);
  ASSERT_EQ(Codes().back(), TVN_SELCHANGEDW);
  EXPECT_EQ(notices_.back().new_item, winter_);

  // A non-zero answer to the two notices sent beforehand vetoes the change; the others fall
  // through with -1 and are recorded as usual.
  answer_ = [](const NMHDR& header) -> LRESULT {
    return header.code == TVN_SELCHANGINGW || header.code == TVN_ITEMEXPANDINGW ? 1 : -1;
  };
  EXPECT_FALSE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root_)));
  EXPECT_FALSE(Expand(y2024_, TVE_COLLAPSE));
  EXPECT_EQ(Next(nullptr, TVGN_CARET), winter_) << "refused";
  EXPECT_TRUE(State(y2024_, TVIS_EXPANDED)) << "refused";
  // With the veto gone, the same collapse succeeds. "Winter" holds the caret and would vanish from
  // view, so the caret must move up to "2024".
  answer_ = nullptr;
  ASSERT_TRUE(Expand(y2024_, TVE_COLLAPSE));
  EXPECT_EQ(Next(nullptr, TVGN_CARET), y2024_) << "a caret the collapse hides moves to the collapsed item";

  // The drop highlight is a mark of its own beside the caret, with its own code to set and read it
  // and its own state bit.
  ASSERT_TRUE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(summer_)));
  EXPECT_EQ(Next(nullptr, TVGN_DROPHILITE), summer_);
  EXPECT_EQ(State(summer_, TVIS_DROPHILITED), TVIS_DROPHILITED);
}

TEST_F(TreeViewTest, RowsHitTestIntoTheirParts) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
  // Without this "2024" would have no row, and Rect below would fail.
  Expand(root_, TVE_EXPAND);
  const RECT row = Rect(y2024_, false);
  const RECT label = Rect(y2024_, true);
  const int y = (row.top + row.bottom) / 2;
  EXPECT_EQ(row.top, Rect(root_, false).bottom) << "one row below the root";
  struct Case {
    int x;
    UINT flags;
  };
  // "2024" is at level 1 and TVS_LINESATROOT gives the root a column too, so the first column is
  // plain indent and the second holds the button. With an indent of 20, x 1 is indent and x 30 is
  // the middle of the button. The check box is found just left of the label.
  const int indent = static_cast<int>(SendMessageW(tree_, TVM_GETINDENT, 0, 0));
  const Case cases[] = {
      {1, TVHT_ONITEMINDENT},
      {indent + indent / 2, TVHT_ONITEMBUTTON},
      {label.left - 8, TVHT_ONITEMSTATEICON},
      {label.left + 4, TVHT_ONITEMLABEL},
      {label.right + 10, TVHT_ONITEMRIGHT},
  };
  for (const Case& c : cases) {
    const TVHITTESTINFO hit = Hit(POINT{c.x, y});
    EXPECT_EQ(hit.flags, c.flags) << "x " << c.x;
    EXPECT_EQ(hit.hItem, y2024_) << "x " << c.x;
  }
  // The root, "2024" and "2025" make three rows, which end above y 230 in a tree 240 high.
  EXPECT_EQ(Hit(POINT{20, 230}).flags, TVHT_NOWHERE) << "below the last row";
}

TEST_F(TreeViewTest, TheScrollRangeCountsTheRowsShownAsItemsComeGoAndExpand) {
  Make(TVS_HASBUTTONS);
  // Changes the expanded bit through TVM_SETITEM instead of TVM_EXPAND. Both ways must keep the
  // count of shown rows right.
  const auto set_expanded = [this](HTREEITEM item, bool expanded) {
    TVITEMW values{};
    values.mask = TVIF_HANDLE | TVIF_STATE;
    values.hItem = item;
    values.state = expanded ? TVIS_EXPANDED : 0;
    values.stateMask = TVIS_EXPANDED;
    SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&values));
  };
  // One action and the number of rows shown after it. The steps build on one another, so moving or
  // removing one changes the numbers of those that follow.
  struct Step {
    const char* what;
    std::function<void()> act;
    int rows;
  };
  // The count covers items whose ancestors are all expanded. "Spring" goes in while the root is
  // collapsed and leaves the count at 1; opening the root then shows the root, "2024" with its
  // four children and "2025", which makes 7. Deleting the expanded "2024" takes five rows away and
  // leaves 2.
  const Step steps[] = {
      {"expand the root", [&] { Expand(root_, TVE_EXPAND); }, 3},
      {"expand 2024", [&] { Expand(y2024_, TVE_EXPAND); }, 5},
      {"add under 2024", [&] { Insert(L"Autumn", y2024_, 6); }, 6},
      {"collapse the root", [&] { Expand(root_, TVE_COLLAPSE); }, 1},
      {"add under the hidden 2024", [&] { Insert(L"Spring", y2024_, 7); }, 1},
      {"expand the root again", [&] { Expand(root_, TVE_EXPAND); }, 7},
      {"collapse 2024 through its state", [&] { set_expanded(y2024_, false); }, 3},
      {"expand 2024 through its state", [&] { set_expanded(y2024_, true); }, 7},
      {"delete the expanded 2024", [&] { SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(y2024_)); }, 2},
      {"delete 2025", [&] { SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(y2025_)); }, 1},
  };
  for (const Step& step : steps) {
    step.act();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(tree_, SB_VERT, &info)) << step.what;
    // nMax is the index of the last row, counted from 0, so three rows give an nMax of 2.
    EXPECT_EQ(info.nMax + 1, step.rows) << step.what;
  }
}

// A tree without room for a row: its scroll bar is shown once, not turned on and off for ever.
TEST_F(TreeViewTest, ATreeWithoutRoomForARowStillCountsItsRows) {
  // Not built through Make, which would give the tree the size of kTree. With no client height,
  // not even one row fits, yet the range must still cover both rows.
  tree_ = parent_.Add(WC_TREEVIEWW, nullptr, TVS_HASBUTTONS, RECT{0, 0, 0, 0}, 7);
  root_ = Insert(L"Photos", TVI_ROOT, 1);
  Insert(L"2024", root_, 2);
  Expand(root_, TVE_EXPAND);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE;
  ASSERT_TRUE(GetScrollInfo(tree_, SB_VERT, &info));
  EXPECT_EQ(info.nMax + 1, 2);
}

TEST_F(TreeViewTest, CheckBoxesToggleAfterTheClickIsTold) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
  Expand(root_, TVE_EXPAND);
  EXPECT_EQ(CheckIndex(y2025_), 1u) << "every item starts with an unchecked box";
  const RECT label = Rect(y2025_, true);
  // The box has no rectangle message of its own, so the click aims 8 pixels left of the label, at
  // mid-row.
  const POINT box = RecordingParent::ScreenPoint(tree_, label.left - 8, (label.top + label.bottom) / 2);
  UINT index_at_click = 0;
  // Reads the box while the parent is handling the click, which shows the order of the two: the
  // index is still 1 here and becomes 2 after the handler returns. The -1 leaves the click to the
  // usual answer of 0, which permits the toggle.
  answer_ = [&](const NMHDR& header) -> LRESULT {
    if (header.code == NM_CLICK) index_at_click = CheckIndex(y2025_);
    return -1;
  };
  null_host::Click(box);
  EXPECT_EQ(index_at_click, 1u) << "the parent hears the click before the box changes";
  EXPECT_EQ(CheckIndex(y2025_), 2u);
  EXPECT_EQ(Next(nullptr, TVGN_CARET), nullptr) << "a click on the box selects nothing";

  answer_ = [](const NMHDR& header) -> LRESULT { return header.code == NM_CLICK ? 1 : -1; };
  null_host::AdvanceClock(1000);  // not a double click
  null_host::Click(box);
  EXPECT_EQ(CheckIndex(y2025_), 2u) << "a non-zero answer keeps the box";
  answer_ = nullptr;

  // The clicks on the box left no caret, so one is set before Space can act on it. The box is
  // checked at this point, and the key brings it from 2 back to 1.
  SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(y2025_));
  SetFocus(tree_);
  null_host::PressKey(VK_SPACE);
  EXPECT_EQ(CheckIndex(y2025_), 1u) << "Space toggles the caret item";

  // Taking the style away must drop the state images, giving index 0. Setting it again gives the
  // items new unchecked boxes. The style bit is widened before the complement so that the mask
  // keeps the upper bits of a 64-bit value.
  SetWindowLongPtrW(tree_, GWL_STYLE, GetWindowLongPtrW(tree_, GWL_STYLE) & ~static_cast<LONG_PTR>(TVS_CHECKBOXES));
  EXPECT_EQ(CheckIndex(y2025_), 0u);
  SetWindowLongPtrW(tree_, GWL_STYLE, GetWindowLongPtrW(tree_, GWL_STYLE) | TVS_CHECKBOXES);
  EXPECT_EQ(CheckIndex(root_), 1u) << "fresh boxes again";
}

TEST_F(TreeViewTest, MouseAndKeysMoveTheCaretAndExpand) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  const RECT root = Rect(root_, true);
  const int indent = static_cast<int>(SendMessageW(tree_, TVM_GETINDENT, 0, 0));
  // The root is at level 0, and TVS_LINESATROOT puts its button into the first column, whose
  // middle is at half the indent.
  null_host::Click(RecordingParent::ScreenPoint(tree_, indent / 2, (root.top + root.bottom) / 2));
  EXPECT_TRUE(State(root_, TVIS_EXPANDED)) << "the button expands";
  const RECT label = Rect(y2024_, true);
  null_host::Click(RecordingParent::ScreenPoint(tree_, label.left + 4, (label.top + label.bottom) / 2));
  EXPECT_EQ(Next(nullptr, TVGN_CARET), y2024_);
  // Guards the index below. The notice just before the click is the selection's, and its action
  // names the mouse as the cause, so the selection is told before NM_CLICK.
  ASSERT_GE(notices_.size(), 2u);
  EXPECT_EQ(notices_[notices_.size() - 2].action, TVC_BYMOUSE);
  EXPECT_EQ(Codes().back(), static_cast<UINT>(NM_CLICK));
  // The keys need the focus, which this test does not set itself; the click on the label has to
  // bring it. The first Right opens "2024", and the second, with the item open already, moves to
  // its first child.
  null_host::PressKey(VK_RIGHT);
  EXPECT_TRUE(State(y2024_, TVIS_EXPANDED));
  null_host::PressKey(VK_RIGHT);
  EXPECT_EQ(Next(nullptr, TVGN_CARET), summer_);
  null_host::PressKey(VK_DOWN);
  EXPECT_EQ(Next(nullptr, TVGN_CARET), winter_);
  // "Winter" has nothing to collapse, so Left moves to its parent; the next Left finds "2024"
  // expanded and closes it.
  null_host::PressKey(VK_LEFT);
  EXPECT_EQ(Next(nullptr, TVGN_CARET), y2024_) << "Left goes to the parent";
  null_host::PressKey(VK_LEFT);
  EXPECT_FALSE(State(y2024_, TVIS_EXPANDED)) << "then collapses it";
  // The last key leaves three notices, TVN_KEYDOWN and then the pair around the collapse, so the
  // key is the third from the end.
  EXPECT_EQ(Codes()[Codes().size() - 3], TVN_KEYDOWN) << "every key is told first";
}

// The owner's answers: item stages asked for, colours changed, a font selected, the
// post-paint stage asked for, one item drawn by the owner.
TEST_F(TreeViewTest, CustomDrawStagesFollowTheOwnersAnswers) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  Expand(root_, TVE_EXPAND);
  // Caret and focus together make "2025" a highlighted row, so the text colour offered for it
  // differs from that of "2024".
  SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(y2025_));
  SetFocus(tree_);
  const HFONT italic = CreateFontW(-13, 0, 0, 0, 400, TRUE, FALSE, FALSE, 0, 0, 0, 0, 0, L"Sans");
  std::vector<DWORD> stages;
  // The text colour as the tree proposes it, noted before the handler changes it. The three
  // vectors get one entry per call: stages for each draw stage, offered and levels for each item
  // about to be drawn.
  std::vector<COLORREF> offered;
  std::vector<int> levels;
  HGDIOBJ font_at_post = nullptr;
  answer_ = [&](const NMHDR& header) -> LRESULT {
    if (header.code != NM_CUSTOMDRAW) return -1;
    const auto& draw = reinterpret_cast<const NMTVCUSTOMDRAW&>(header);
    stages.push_back(draw.nmcd.dwDrawStage);
    // Item stages come only if this answer asks for them; without it the handler would hear of the
    // control's own stage and nothing more.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
      font_at_post = GetCurrentObject(draw.nmcd.hdc, OBJ_FONT);
      return CDRF_DODEFAULT;
    }
    offered.push_back(draw.clrText);
    levels.push_back(draw.iLevel);
    const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    if (item == y2024_) {
      // The font is selected straight into the tree's device context, and CDRF_NEWFONT tells the
      // tree of it. CDRF_NOTIFYPOSTPAINT asks for the later stage of this one item, where
      // font_at_post is read.
      SelectObject(draw.nmcd.hdc, italic);
      // The structure is both question and answer: the tree reads the colour back from it after
      // the call, hence the write through the const reference.
      const_cast<NMTVCUSTOMDRAW&>(draw).clrText = RGB(0, 0, 192);
      return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    // CDRF_SKIPDEFAULT leaves the root's row to the owner, which draws nothing here; its prepaint
    // stage is still told.
    return item == root_ ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
  };
  InvalidateRect(tree_, nullptr, TRUE);
  // Paints before returning, so the handler runs while the locals it captures are alive and while
  // the test is ready to count stages.
  UpdateWindow(tree_);
  answer_ = nullptr;
  // In row order: the control, the root, "2024" with its extra post-paint, then "2025". The two
  // rows that did not ask for a post-paint must not get one.
  const std::vector<DWORD> expected{CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT,
                                    CDDS_ITEMPREPAINT};
  EXPECT_EQ(stages, expected) << "no post-paint of the control unless asked";
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 1}));
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[1], GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(offered[2], GetSysColor(COLOR_HIGHLIGHTTEXT)) << "the focused caret item is offered the highlight";
  EXPECT_EQ(font_at_post, italic) << "the owner's font stays selected until the item is done";
  const RECT label = Rect(y2024_, true);
  // One pixel of the pure colour is enough. Smoothed glyph edges blend with the background and
  // would not match, so the search covers the whole label instead of a fixed point.
  bool blue = false;
  HDC dc = GetDC(tree_);
  for (int x = label.left; x < label.right && !blue; ++x) {
    for (int y = label.top; y < label.bottom && !blue; ++y) blue = GetPixel(dc, x, y) == RGB(0, 0, 192);
  }
  ReleaseDC(tree_, dc);
  EXPECT_TRUE(blue) << "the label is drawn in the owner's colour";
  DeleteObject(italic);
}

// How a label edit ends: what was typed, the key, focus change or message that ends it, and
// the parent's answers to the edit's beginning and end.
TEST_F(TreeViewTest, ALabelEditEndsAsTheParentAnswers) {
  enum class End { kEnter, kEscape, kFocusLoss, kScroll, kCancelNow };
  struct Case {
    const char* what;
    LRESULT begin_answer;
    const wchar_t* typed;
    End end;
    LRESULT end_answer;
    bool ended;          // TVN_ENDLABELEDIT came
    const wchar_t* told;  // its text; null for a cancelled edit
    const wchar_t* label;
  };
  // When the beginning is refused, what is typed and how the edit ends play no part. Otherwise
  // Enter, a loss of focus and scrolling hand over the text, and the label changes if the answer
  // is TRUE. Esc and TVM_ENDEDITLABELNOW with TRUE hand over null and keep "2024". An emptied
  // label is a valid text, not a cancellation.
  const Case cases[] = {
      {"refused at the beginning", 1, L"Holidays", End::kEnter, TRUE, false, nullptr, L"2024"},
      {"Enter, taken", 0, L"Holidays", End::kEnter, TRUE, true, L"Holidays", L"Holidays"},
      {"Enter, declined", 0, L"Holidays", End::kEnter, FALSE, true, L"Holidays", L"2024"},
      {"Enter on an emptied label", 0, L"", End::kEnter, TRUE, true, L"", L""},
      {"Esc", 0, L"Holidays", End::kEscape, TRUE, true, nullptr, L"2024"},
      {"the focus moves away", 0, L"Autumn", End::kFocusLoss, TRUE, true, L"Autumn", L"Autumn"},
      {"the tree scrolls", 0, L"Autumn", End::kScroll, TRUE, true, L"Autumn", L"Autumn"},
      {"cancelled by message", 0, L"Autumn", End::kCancelNow, TRUE, true, nullptr, L"2024"},
  };
  for (const Case& c : cases) {
    // A fresh tree for each case, because an accepted edit changes the label the next case starts
    // from.
    Make(TVS_HASBUTTONS);
    bool edit_at_begin = false;
    std::wstring begin_text;
    bool ended = false;
    std::optional<std::wstring> told;
    answer_ = [&](const NMHDR& header) -> LRESULT {
      // The reference is formed for whatever notice comes, but its fields are read only under the
      // two label-edit codes, which do carry this structure.
      const auto& notice = reinterpret_cast<const NMTVDISPINFOW&>(header);
      if (header.code == TVN_BEGINLABELEDITW) {
        edit_at_begin = EditControl() != nullptr;
        // The "?" stands for a wrong item or a missing text, so either one fails the comparison
        // with "2024" instead of reading through null.
        begin_text = notice.item.hItem == y2024_ && notice.item.pszText ? notice.item.pszText : L"?";
        return c.begin_answer;
      }
      if (header.code != TVN_ENDLABELEDITW) return -1;
      ended = notice.item.hItem == y2024_;
      // A null text means a cancelled edit and an empty one an emptied label; the optional keeps
      // the two apart.
      told = notice.item.pszText ? std::optional<std::wstring>(notice.item.pszText) : std::nullopt;
      return c.end_answer;
    };
    // The message opens the edit although this tree lacks TVS_EDITLABELS, and it returns the
    // edit's window, or null when the parent refuses.
    const auto edit = reinterpret_cast<HWND>(SendMessageW(tree_, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(y2024_)));
    EXPECT_TRUE(edit_at_begin) << c.what << ": the parent can reach the edit while it decides";
    EXPECT_EQ(begin_text, L"2024") << c.what;
    EXPECT_EQ(edit != nullptr, c.begin_answer == 0) << c.what;
    EXPECT_EQ(EditControl(), edit) << c.what;
    if (edit) {
      EXPECT_EQ(GetFocus(), edit) << c.what;
      // The root is collapsed after Make, so opening the edit must have expanded it to bring
      // "2024" into view.
      EXPECT_TRUE(State(root_, TVIS_EXPANDED)) << c.what << ": the edited item is shown";
      null_host::PressKey(VK_DELETE);  // the whole text is selected
      null_host::TypeText(c.typed);
      switch (c.end) {
        case End::kEnter: null_host::PressKey(VK_RETURN); break;
        case End::kEscape: null_host::PressKey(VK_ESCAPE); break;
        case End::kFocusLoss: SetFocus(parent_.hwnd()); break;
        case End::kScroll: SendMessageW(tree_, WM_VSCROLL, SB_LINEDOWN, 0); break;
        // The TRUE cancels the edit and drops what was typed.
        case End::kCancelNow: SendMessageW(tree_, TVM_ENDEDITLABELNOW, TRUE, 0); break;
      }
    }
    answer_ = nullptr;
    EXPECT_EQ(ended, c.ended) << c.what;
    EXPECT_EQ(told.has_value(), c.told != nullptr) << c.what;
    if (told && c.told) {
      EXPECT_EQ(*told, c.told) << c.what;
    }
    // Read from the tree and not from the notice, to see whether the parent's answer took effect.
    EXPECT_EQ(Text(y2024_), c.label) << c.what;
    EXPECT_EQ(EditControl(), nullptr) << c.what;
    EXPECT_FALSE(edit && IsWindow(edit)) << c.what << ": the edit is gone";
  }
}

TEST_F(TreeViewTest, DeletingTheEditedItemCancelsTheEditFirst) {
  Make(TVS_HASBUTTONS);
  // A list of its own, holding just the two codes whose order matters, so that notices from
  // showing the hidden "Summer" do not get in the way.
  std::vector<UINT> codes;
  answer_ = [&](const NMHDR& header) -> LRESULT {
    if (header.code == TVN_ENDLABELEDITW) {
      EXPECT_EQ(reinterpret_cast<const NMTVDISPINFOW&>(header).item.pszText, nullptr);
      EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 5) << "told while the item still stands";
    }
    if (header.code == TVN_ENDLABELEDITW || header.code == TVN_DELETEITEMW) codes.push_back(header.code);
    return -1;
  };
  // The edited item is a child of the one deleted next, so the tree has to notice an edit anywhere
  // in the subtree that goes.
  ASSERT_TRUE(SendMessageW(tree_, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(summer_)));
  SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(y2024_));
  answer_ = nullptr;
  EXPECT_EQ(codes, (std::vector<UINT>{TVN_ENDLABELEDITW, TVN_DELETEITEMW, TVN_DELETEITEMW, TVN_DELETEITEMW}));
  EXPECT_EQ(EditControl(), nullptr);
}

// The parent may delete items of a subtree while it hears that the subtree goes: each item is
// still told once, and the tree keeps only what was not deleted.
TEST_F(TreeViewTest, AParentDeletingItemsWhileADeletionIsToldGetsEachToldOnce) {
  const struct {
    const char* what;
    UINT heard;
    bool edit_summer;
    // Pointers to the fixture's members rather than handles: Make gives them new handles for each
    // case, and the pointers are followed only after that.
    const HTREEITEM* heard_for;  // the item whose notice makes the parent act
    const HTREEITEM* deleted;    // the item the parent deletes then
  } cases[] = {
      {"the cancelled edit's item, as the edit ends", TVN_ENDLABELEDITW, true, &summer_, &summer_},
      {"a child, as its parent is told", TVN_DELETEITEMW, false, &y2024_, &winter_},
      {"the item itself, as it is told", TVN_DELETEITEMW, false, &y2024_, &y2024_},
  };
  for (const auto& c : cases) {
    Make(TVS_HASBUTTONS | TVS_EDITLABELS);
    std::vector<HTREEITEM> told;
    bool acted = false;
    answer_ = [&](const NMHDR& header) -> LRESULT {
      // The two notices keep the item in different structures, so the code decides which cast is
      // valid. Other codes give null, which matches no item of the cases.
      const HTREEITEM item = header.code == TVN_ENDLABELEDITW
                                 ? reinterpret_cast<const NMTVDISPINFOW&>(header).item.hItem
                                 : header.code == TVN_DELETEITEMW ? reinterpret_cast<const NMTREEVIEWW&>(header).itemOld.hItem
                                                                  : nullptr;
      if (header.code == TVN_DELETEITEMW) told.push_back(item);
      // The deletion sent here brings further notices into this same handler before it returns.
      // acted is set before the message goes out, so the parent acts once and does not recurse.
      // The flag comes last in the condition so that notices that do not match leave it alone.
      if (header.code == c.heard && item == *c.heard_for && !std::exchange(acted, true)) {
        SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(*c.deleted));
      }
      return -1;
    };
    if (c.edit_summer) {
      ASSERT_TRUE(SendMessageW(tree_, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(summer_))) << c.what;
    }
    // The result is not checked, since the parent may have deleted this very item by the time the
    // message returns.
    SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(y2024_));
    answer_ = nullptr;
    EXPECT_TRUE(acted) << c.what;
    // The order of the notices depends on the case, so both lists are sorted by handle. An item
    // told twice or left out still shows, as the lists then differ.
    std::sort(told.begin(), told.end());
    std::vector<HTREEITEM> doomed{y2024_, summer_, winter_};
    std::sort(doomed.begin(), doomed.end());
    EXPECT_EQ(told, doomed) << c.what;
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 2) << c.what;
    // Walks the links that remain: "2025" must have become the root's first child and have no
    // sibling after it.
    EXPECT_EQ(Next(root_, TVGN_CHILD), y2025_) << c.what;
    EXPECT_EQ(Next(y2025_, TVGN_NEXT), nullptr) << c.what;
  }
}

// TVS_EDITLABELS: only a single click on the label of the item that was selected already
// opens the edit, and only once the double-click time has passed.
TEST_F(TreeViewTest, AClickOnTheSelectedLabelEditsOnceTheDoubleClickTimeHasPassed) {
  struct Case {
    const char* what;
    DWORD style;
    bool selected_first;
    bool twice;
    bool edits;
  };
  const Case cases[] = {
      {"a click on the selected label", TVS_EDITLABELS, true, false, true},
      {"a double click on it", TVS_EDITLABELS, true, true, false},
      {"a click that selects the item", TVS_EDITLABELS, false, false, false},
      {"a click without label editing", 0, true, false, false},
  };
  for (const Case& c : cases) {
    Make(TVS_HASBUTTONS | c.style);
    Expand(root_, TVE_EXPAND);
    if (c.selected_first) SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(y2024_));
    // Given beforehand, so that no case depends on the click bringing the focus.
    SetFocus(tree_);
    null_host::AdvanceClock(1000);  // no double click with the case before
    c.twice ? null_host::DoubleClick(LabelPoint(y2024_)) : null_host::Click(LabelPoint(y2024_));
    // Checks both sides of the limit. With a double-click time of 500, nothing may be open after
    // 499 and the edit appears at 500.
    null_host::AdvanceClock(GetDoubleClickTime() - 1);
    EXPECT_EQ(EditControl(), nullptr) << c.what << ": not within the double-click time";
    null_host::AdvanceClock(1);
    EXPECT_EQ(EditControl() != nullptr, c.edits) << c.what;
    EXPECT_EQ(Next(nullptr, TVGN_CARET), y2024_) << c.what;
    // Closes an edit that did open, so that it does not reach into the next case; the other cases
    // have none to close.
    SendMessageW(tree_, TVM_ENDEDITLABELNOW, TRUE, 0);
  }
}

// A press on an item moved further than the drag distance tells a drag and neither selects
// the item nor clicks; one that stays within it, or in a tree without drag and drop, clicks.
TEST_F(TreeViewTest, APressMovedPastTheDragDistanceTellsADragInsteadOfAClick) {
  const int cx = GetSystemMetrics(SM_CXDRAG);
  const int cy = GetSystemMetrics(SM_CYDRAG);
  struct Case {
    const char* what;
    MouseButton button;
    int dx, dy;
    DWORD style;
    UINT drag;   // 0: none
    UINT click;  // the click told instead
  };
  // The distance itself still counts as staying put: if cx is 4, a move of 4 clicks and one of 5
  // drags. One direction past the limit is enough, and moves to the left count as well.
  const Case cases[] = {
      {"left, within the distance", MouseButton::kLeft, cx, cy, 0, 0, static_cast<UINT>(NM_CLICK)},
      {"left, past it across", MouseButton::kLeft, cx + 1, 0, 0, TVN_BEGINDRAGW, 0},
      {"left, past it down", MouseButton::kLeft, 0, cy + 1, 0, TVN_BEGINDRAGW, 0},
      {"right, within the distance", MouseButton::kRight, cx, cy, 0, 0, static_cast<UINT>(NM_RCLICK)},
      {"right, past it", MouseButton::kRight, -cx - 1, 0, 0, TVN_BEGINRDRAGW, 0},
      {"left, drag and drop disabled", MouseButton::kLeft, cx + 1, 0, TVS_DISABLEDRAGDROP, 0,
       static_cast<UINT>(NM_CLICK)},
      {"right, drag and drop disabled", MouseButton::kRight, cx + 1, 0, TVS_DISABLEDRAGDROP, 0,
       static_cast<UINT>(NM_RCLICK)},
  };
  for (const Case& c : cases) {
    Make(TVS_HASBUTTONS | c.style);
    Expand(root_, TVE_EXPAND);
    // Expanding the root was recorded after Make had cleared the list, and the checks should see
    // just the press.
    notices_.clear();
    null_host::AdvanceClock(1000);
    const POINT from = LabelPoint(y2025_);
    const POINT to{from.x + c.dx, from.y + c.dy};
    null_host::MouseDown(from, c.button);
    null_host::MoveMouse(to);
    null_host::MouseUp(to, c.button);
    // Finds a drag told for either button, so that a left press reported as a right drag fails on
    // the code instead of passing as no drag.
    const auto drag = std::find_if(notices_.begin(), notices_.end(), [](const Notice& notice) {
      return notice.code == TVN_BEGINDRAGW || notice.code == TVN_BEGINRDRAGW;
    });
    EXPECT_EQ(drag == notices_.end() ? 0u : drag->code, c.drag) << c.what;
    if (drag != notices_.end()) {
      EXPECT_EQ(drag->new_item, y2025_) << c.what;
      // The drag carries the place of the press, in client coordinates, and not the point where
      // the mouse passed the limit.
      POINT pressed = from;
      ScreenToClient(tree_, &pressed);
      EXPECT_EQ(drag->drag.x, pressed.x) << c.what;
      EXPECT_EQ(drag->drag.y, pressed.y) << c.what;
    }
    // Checks both clicks for every case. Where a drag is expected c.click is 0 and equals neither
    // code, so neither may be told.
    for (const UINT click : {static_cast<UINT>(NM_CLICK), static_cast<UINT>(NM_RCLICK)}) {
      EXPECT_EQ(Told(click), click == c.click) << c.what;
    }
    // The tree is new in each case and starts without a caret. A left click sets it; a right click
    // or a drag must leave it null.
    const bool selects = c.click == static_cast<UINT>(NM_CLICK);
    EXPECT_EQ(Next(nullptr, TVGN_CARET), selects ? y2025_ : nullptr) << c.what;
  }
}

// Compares by the tens, so values such as 21 and 20 are equal and show whether the sort is stable.
// direction is the value handed over in TVSORTCB: -1 turns the result round, as for 21 and 10,
// where 1 becomes -1.
int CompareTens(LPARAM first, LPARAM second, LPARAM direction) {
  return static_cast<int>((first / 10 - second / 10) * direction);
}

TEST_F(TreeViewTest, SortingByACallbackKeepsEqualChildrenInTheirOrder) {
  Make(TVS_HASBUTTONS);
  const HTREEITEM albums = Insert(L"Albums", TVI_ROOT, 0);
  for (const LPARAM param : {21, 10, 20, 11, 22}) Insert(L"Album", albums, param);
  struct Case {
    LPARAM direction;
    std::vector<LPARAM> order;
  };
  // The children go in as 21, 10, 20, 11, 22. Upwards, 10 and 11 come first and 21, 20, 22 keep
  // their order. The second case sorts that result downwards, which moves the twenties to the
  // front but again leaves each group as it was.
  const Case cases[] = {
      {1, {10, 11, 21, 20, 22}},
      {-1, {21, 20, 22, 10, 11}},
  };
  for (const Case& c : cases) {
    TVSORTCB sort{albums, &CompareTens, c.direction};
    ASSERT_TRUE(SendMessageW(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    std::vector<LPARAM> order;
    for (HTREEITEM child = Next(albums, TVGN_CHILD); child; child = Next(child, TVGN_NEXT)) {
      TVITEMW values{};
      values.mask = TVIF_HANDLE | TVIF_PARAM;
      values.hItem = child;
      SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&values));
      order.push_back(values.lParam);
    }
    EXPECT_EQ(order, c.order) << "direction " << c.direction;
  }
  // TVI_ROOT sorts the top level. "Photos" has the value 1 and "Albums" 0, both 0 in tens, so
  // "Photos" must stay first even downwards.
  TVSORTCB roots{TVI_ROOT, &CompareTens, -1};
  ASSERT_TRUE(SendMessageW(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&roots)));
  EXPECT_EQ(Next(nullptr, TVGN_ROOT), root_) << "the top level, its values 1 and 0 equal in tens";
}

// A 32-bit top-down DIB section of 0xAARRGGBB pixels, all of one colour.
HBITMAP SolidBitmap(int width, int height, uint32_t pixel) {
  BITMAPINFO info{};
  // The negative height makes the rows run from the top. At 32 bits per pixel rows have no
  // padding, so the fill below can treat the pixels as one run.
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::fill_n(static_cast<uint32_t*>(bits), width * height, pixel);
  return bitmap;
}

// Forty folders under the root whose children the parent tells when asked: the odd ones have
// some; every answer is kept but that of the folder with value 101.
class TreeViewChildrenCallbackTest : public TreeViewTest {
 protected:
  static constexpr LPARAM kFirstFolder = 100;
  // Odd, so its row has a button like the other odd ones, though its answer is asked for again at
  // each painting.
  static constexpr LPARAM kUnkept = 101;
  static constexpr int kFolders = 40;

  void MakeFolders() {
    Make(TVS_HASBUTTONS);
    for (int i = 0; i < kFolders; ++i) {
      const std::wstring text = L"Folder " + std::to_wstring(i);
      TVINSERTSTRUCTW insert{};
      insert.hParent = root_;
      insert.hInsertAfter = TVI_LAST;
      insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
      insert.item.pszText = const_cast<wchar_t*>(text.c_str());
      insert.item.lParam = kFirstFolder + i;
      // Leaves the number of children open; the tree asks the parent for it with TVN_GETDISPINFO.
      insert.item.cChildren = I_CHILDRENCALLBACK;
      folders_.push_back(reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert))));
    }
    // Set after the loop because the handler looks items up in folders_, which has to be complete
    // by then. It stays in place for the rest of the test.
    answer_ = [this](const NMHDR& header) -> LRESULT {
      if (header.code != TVN_GETDISPINFOW) return -1;
      // The answer goes back in the structure that asked, hence the cast away from const.
      auto& info = const_cast<NMTVDISPINFOW&>(reinterpret_cast<const NMTVDISPINFOW&>(header));
      EXPECT_EQ(info.item.mask, TVIF_CHILDREN);
      EXPECT_EQ(reinterpret_cast<LPARAM>(info.item.hItem), reinterpret_cast<LPARAM>(Folder(info.item.lParam)));
      asked_.push_back(info.item.lParam);
      info.item.cChildren = info.item.lParam % 2;
      // TVIF_DI_SETITEM tells the tree to store the answer with the item. Without the flag it
      // holds for this one request.
      if (info.item.lParam != kUnkept) info.item.mask |= TVIF_DI_SETITEM;
      return 0;
    };
  }
  // param must lie between 100 and 139; the index is not checked.
  HTREEITEM Folder(LPARAM param) const { return folders_[static_cast<size_t>(param - kFirstFolder)]; }
  // Forces a painting at once and returns the values of the folders asked about during it, in the
  // order of asking. asked_ is emptied first, so earlier requests do not count.
  std::vector<LPARAM> Painted() {
    asked_.clear();
    InvalidateRect(tree_, nullptr, TRUE);
    UpdateWindow(tree_);
    return asked_;
  }
  // Looks at the lower edge alone, which is enough while the tree is scrolled to the top. A row
  // cut off by that edge counts as in view.
  bool InView(HTREEITEM item) const {
    RECT client{};
    GetClientRect(tree_, &client);
    return Rect(item, false).top < client.bottom;
  }

  std::vector<HTREEITEM> folders_;
  std::vector<LPARAM> asked_;
};

TEST_F(TreeViewChildrenCallbackTest, OnlyRowsInViewAreAskedAndAKeptAnswerIsNotAskedAgain) {
  MakeFolders();
  ASSERT_TRUE(Expand(root_, TVE_EXPAND));
  EXPECT_TRUE(asked_.empty()) << "inserting and expanding the parent ask nothing";
  const std::vector<LPARAM> first = Painted();
  ASSERT_FALSE(first.empty());
  // Rows are asked from the top, so the folder with value 100 comes first.
  EXPECT_EQ(first.front(), kFirstFolder);
  for (const LPARAM param : first) EXPECT_TRUE(InView(Folder(param))) << "asked off screen: " << param;
  EXPECT_FALSE(InView(folders_.back()));
  EXPECT_EQ(Painted(), (std::vector<LPARAM>{kUnkept})) << "only the answer that was not kept is asked again";

  TVITEMW values{};
  values.mask = TVIF_HANDLE | TVIF_CHILDREN;
  // Folder 102 had its answer stored by the first painting; setting the callback value again
  // discards it. Its row is below that of 101, which gives the order expected.
  values.hItem = Folder(kFirstFolder + 2);
  values.cChildren = I_CHILDRENCALLBACK;
  ASSERT_TRUE(SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&values)));
  EXPECT_EQ(Painted(), (std::vector<LPARAM>{kUnkept, kFirstFolder + 2})) << "set to ask again";

  asked_.clear();
  values.hItem = folders_.back();
  // Reset from the callback value, so that the 1 checked below can only come from the parent's
  // answer for folder 139.
  values.cChildren = 0;
  ASSERT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&values)));
  EXPECT_EQ(values.cChildren, 1) << "the last folder is odd";
  EXPECT_EQ(asked_, (std::vector<LPARAM>{kFirstFolder + kFolders - 1})) << "TVM_GETITEM asks for an item off screen";
}

TEST_F(TreeViewChildrenCallbackTest, TheAnswerDrawsTheButtonAndDecidesTheExpansion) {
  MakeFolders();
  Expand(root_, TVE_EXPAND);
  HDC memory = CreateCompatibleDC(nullptr);
  // Grey is neither of the colours checked below, so a spot the tree left unpainted cannot pass
  // for a button or for background.
  const HBITMAP surface = SolidBitmap(kTree.right - kTree.left, kTree.bottom - kTree.top, 0xFF808080u);
  const HGDIOBJ previous = SelectObject(memory, surface);
  // Draws into the memory context at once, and this also makes the tree ask for the children of
  // the folders it draws.
  SendMessageW(tree_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  const int indent = static_cast<int>(SendMessageW(tree_, TVM_GETINDENT, 0, 0));
  struct Case {
    LPARAM folder;
    bool button;
  };
  const Case cases[] = {{kFirstFolder + 2, false}, {kFirstFolder + 3, true}, {kUnkept, true}};
  for (const Case& c : cases) {
    const RECT row = Rect(Folder(c.folder), false);
    // Without TVS_LINESATROOT the root has no column of its own, so the buttons of level 1 are in
    // the first column, centred at half the indent.
    const POINT centre{indent / 2, (row.top + row.bottom) / 2};
    // The strokes of the button's sign run through its centre, which therefore has the text
    // colour; a row without a button shows the window's background there.
    EXPECT_EQ(GetPixel(memory, centre.x, centre.y), c.button ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_WINDOW))
        << "folder " << c.folder;
    EXPECT_EQ(Hit(centre).flags, c.button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT) << "folder " << c.folder;
    notices_.clear();
    // The folders hold no items at all, so whether the expansion goes ahead depends purely on the
    // parent's answer. The notices were cleared so that Told speaks of this folder alone.
    EXPECT_EQ(Expand(Folder(c.folder), TVE_EXPAND), c.button) << "folder " << c.folder;
    EXPECT_EQ(Told(TVN_ITEMEXPANDINGW), c.button) << "folder " << c.folder;
  }
  // The surface is taken out of the context before either is deleted, as a selected bitmap cannot
  // be deleted.
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(surface);
}

// The images are red; the overlay is green on its right half and clear on its left.
TEST_F(TreeViewTest, AnItemsOverlayIsDrawnOverItsImage) {
  Make(TVS_HASBUTTONS);
  const HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
  const HBITMAP red = SolidBitmap(16, 16, 0xFFFF0000u);
  // This becomes image 0, which the items show since Insert gives them no image index.
  ImageList_Add(images, red, nullptr);
  const HBITMAP overlay = SolidBitmap(16, 16, 0);
  HDC paint = CreateCompatibleDC(nullptr);
  SelectObject(paint, overlay);
  // Columns 8 to 15 turn green and the rest stays black. Black is the mask colour given to
  // ImageList_AddMasked, so the left half becomes clear.
  const RECT right_half{8, 0, 16, 16};
  const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(paint, &right_half, green);
  DeleteObject(green);
  DeleteDC(paint);
  // The result is the index of the new image, and the next call uses that 1 as the source for
  // overlay number 1.
  ASSERT_EQ(ImageList_AddMasked(images, overlay, RGB(0, 0, 0)), 1);
  ASSERT_TRUE(ImageList_SetOverlayImage(images, 1, 1));
  SendMessageW(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  TVITEMW values{};
  values.mask = TVIF_HANDLE | TVIF_STATE;
  values.hItem = root_;
  // The overlay number sits in bits 8 to 11 of the state, so 1 is stored as 0x100. The state mask
  // confines the change to those bits.
  values.state = INDEXTOOVERLAYMASK(1);
  values.stateMask = TVIS_OVERLAYMASK;
  ASSERT_TRUE(SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&values)));
  EXPECT_EQ(State(root_, TVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(1));
  Expand(root_, TVE_EXPAND);

  HDC memory = CreateCompatibleDC(nullptr);
  const HBITMAP surface = SolidBitmap(kTree.right - kTree.left, kTree.bottom - kTree.top, 0xFF808080u);
  const HGDIOBJ previous = SelectObject(memory, surface);
  SendMessageW(tree_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  struct Case {
    const char* what;
    HTREEITEM item;
    int left_of_label;
    COLORREF colour;
  };
  // The offsets count to the left from the label: 4 falls in the right half of the image and 12 in
  // its left half. "2024" has the same image without the overlay, so the spot that is green for
  // the root must be red there.
  const Case cases[] = {
      {"the overlay's opaque half", root_, 4, RGB(0, 255, 0)},
      {"the overlay's clear half", root_, 12, RGB(255, 0, 0)},
      {"an item without overlay", y2024_, 4, RGB(255, 0, 0)},
  };
  for (const Case& c : cases) {
    const RECT label = Rect(c.item, true);
    EXPECT_EQ(GetPixel(memory, label.left - c.left_of_label, (label.top + label.bottom) / 2), c.colour) << c.what;
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(surface);
  DeleteObject(overlay);
  DeleteObject(red);
  // The tree does not own a normal image list, so it has to let go of it before the list is
  // destroyed; a later painting would otherwise use a dead handle.
  SendMessageW(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  ImageList_Destroy(images);
}

// TVS_TRACKSELECT: the item under the cursor is drawn hot, its label underlined, until the
// cursor leaves the tree.
TEST_F(TreeViewTest, TheItemUnderTheCursorIsHotUntilTheCursorLeaves) {
  // One item as it was about to be drawn: whether the tree called it hot, and whether the font
  // then selected was underlined.
  struct Drawn {
    HTREEITEM item;
    bool hot;
    bool underlined;
  };
  // Paints once and returns the items drawn. The handler holds a reference to the local vector, so
  // it is removed again before the vector is handed back.
  const auto painted = [this] {
    std::vector<Drawn> drawn;
    answer_ = [&](const NMHDR& header) -> LRESULT {
      if (header.code != NM_CUSTOMDRAW) return -1;
      const auto& draw = reinterpret_cast<const NMTVCUSTOMDRAW&>(header);
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      LOGFONTW font{};
      // Reads the font in the item's prepaint stage, so the tree must have selected the underlined
      // one before it asks the owner.
      GetObjectW(GetCurrentObject(draw.nmcd.hdc, OBJ_FONT), sizeof font, &font);
      drawn.push_back({reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec), (draw.nmcd.uItemState & CDIS_HOT) != 0,
                       font.lfUnderline != 0});
      return CDRF_DODEFAULT;
    };
    InvalidateRect(tree_, nullptr, TRUE);
    UpdateWindow(tree_);
    answer_ = nullptr;
    return drawn;
  };
  struct Case {
    const char* what;
    DWORD style;
    bool over_label;
    bool hot;
  };
  const Case cases[] = {
      {"the cursor over a label", TVS_TRACKSELECT, true, true},
      {"the cursor gone from the tree", TVS_TRACKSELECT, false, false},
      {"without hot tracking", 0, true, false},
  };
  for (const Case& c : cases) {
    // The tree is rebuilt only when the style changes. The second case thus keeps the tree whose
    // item the first case made hot, and tests that leaving really clears it.
    if (!tree_ || (WindowStyle(tree_) & TVS_TRACKSELECT) != c.style) {
      Make(TVS_HASBUTTONS | c.style);
      Expand(root_, TVE_EXPAND);
    }
    // The point (400, 300) of the parent lies outside the tree, which ends at 310 across and 250
    // down.
    null_host::MoveMouse(c.over_label ? LabelPoint(y2025_) : RecordingParent::ScreenPoint(parent_.hwnd(), 400, 300));
    const std::vector<Drawn> drawn = painted();
    // Makes sure the row in question was painted, as the loop below would pass without having
    // looked at it.
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const Drawn& one) { return one.item == y2025_; })) << c.what;
    for (const Drawn& one : drawn) {
      // At most one row may be hot, and the underline must go with it; the rows not under the
      // cursor are checked for neither.
      const bool hot = c.hot && one.item == y2025_;
      EXPECT_EQ(one.hot, hot) << c.what;
      EXPECT_EQ(one.underlined, hot) << c.what;
    }
  }
}

}  // namespace
}  // namespace kp::ui
