// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/tree_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

constexpr RECT kTree{10, 10, 310, 250};

struct Notice {
  UINT code;
  UINT action;
  HTREEITEM old_item;
  HTREEITEM new_item;
};

bool CarriesTreeView(UINT code) {
  return code == TVN_SELCHANGINGW || code == TVN_SELCHANGEDW || code == TVN_ITEMEXPANDINGW ||
         code == TVN_ITEMEXPANDEDW || code == TVN_DELETEITEMW;
}

// A tree of "Photos" with "2024" (holding "Summer" and "Winter") and "2025" under it.
class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.notify_answer = [this](const NMHDR& header) -> LRESULT {
      if (answer_) {
        const LRESULT answer = answer_(header);
        if (answer != -1) return answer;
      }
      if (header.code == NM_CUSTOMDRAW) return 0;
      if (!CarriesTreeView(header.code)) {
        notices_.push_back({header.code, 0, nullptr, nullptr});
        return 0;
      }
      const auto& notice = reinterpret_cast<const NMTREEVIEWW&>(header);
      notices_.push_back({header.code, notice.action, notice.itemOld.hItem, notice.itemNew.hItem});
      return 0;
    };
  }
  void TearDown() override { parent_.notify_answer = nullptr; }

  HTREEITEM Insert(const wchar_t* text, HTREEITEM parent, LPARAM param, HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(text);
    insert.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  }

  void Make(DWORD style) {
    tree_ = parent_.Add(WC_TREEVIEWW, nullptr, style, kTree, 7);
    root_ = Insert(L"Photos", TVI_ROOT, 1);
    y2024_ = Insert(L"2024", root_, 2);
    y2025_ = Insert(L"2025", root_, 3);
    summer_ = Insert(L"Summer", y2024_, 4);
    winter_ = Insert(L"Winter", y2024_, 5);
    notices_.clear();
  }

  HTREEITEM Next(HTREEITEM from, UINT code) const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
  }
  UINT State(HTREEITEM item, UINT mask) const {
    return static_cast<UINT>(SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
  }
  UINT CheckIndex(HTREEITEM item) const { return State(item, TVIS_STATEIMAGEMASK) >> 12; }
  bool Expand(HTREEITEM item, UINT how) {
    return SendMessageW(tree_, TVM_EXPAND, how, reinterpret_cast<LPARAM>(item)) != 0;
  }
  RECT Rect(HTREEITEM item, bool label) const {
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item);
    EXPECT_TRUE(SendMessageW(tree_, TVM_GETITEMRECT, label, reinterpret_cast<LPARAM>(&rect)));
    return rect;
  }
  TVHITTESTINFO Hit(POINT point) const {
    TVHITTESTINFO hit{point, 0, nullptr};
    SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return hit;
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
  const HTREEITEM sorted = Insert(L"2024b", root_, 7, TVI_SORT);
  EXPECT_EQ(Next(root_, TVGN_CHILD), first);
  EXPECT_EQ(Next(y2024_, TVGN_NEXT), sorted) << "sorted among its siblings";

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

  ASSERT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(y2024_)));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_DELETEITEMW, TVN_DELETEITEMW, TVN_DELETEITEMW}));
  EXPECT_EQ(notices_[0].old_item, y2024_);
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 4);
  EXPECT_FALSE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(summer_))) << "gone with its parent";
  ASSERT_TRUE(SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeViewTest, ExpandingAndSelectingAskFirst) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  EXPECT_EQ(Next(root_, TVGN_NEXTVISIBLE), nullptr) << "collapsed at first";
  EXPECT_FALSE(Expand(summer_, TVE_EXPAND)) << "nothing to expand";
  ASSERT_TRUE(Expand(root_, TVE_EXPAND));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(notices_[0].action, TVE_EXPAND);
  EXPECT_EQ(Next(root_, TVGN_NEXTVISIBLE), y2024_);

  notices_.clear();
  ASSERT_TRUE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(winter_)));
  EXPECT_EQ(Next(nullptr, TVGN_CARET), winter_);
  EXPECT_TRUE(State(y2024_, TVIS_EXPANDED)) << "selecting shows the item";
  EXPECT_EQ(State(winter_, TVIS_SELECTED), TVIS_SELECTED);
  ASSERT_EQ(Codes().back(), TVN_SELCHANGEDW);
  EXPECT_EQ(notices_.back().new_item, winter_);

  answer_ = [](const NMHDR& header) -> LRESULT {
    return header.code == TVN_SELCHANGINGW || header.code == TVN_ITEMEXPANDINGW ? 1 : -1;
  };
  EXPECT_FALSE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root_)));
  EXPECT_FALSE(Expand(y2024_, TVE_COLLAPSE));
  EXPECT_EQ(Next(nullptr, TVGN_CARET), winter_) << "refused";
  EXPECT_TRUE(State(y2024_, TVIS_EXPANDED)) << "refused";
  answer_ = nullptr;
  ASSERT_TRUE(Expand(y2024_, TVE_COLLAPSE));
  EXPECT_EQ(Next(nullptr, TVGN_CARET), y2024_) << "a caret the collapse hides moves to the collapsed item";

  ASSERT_TRUE(SendMessageW(tree_, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(summer_)));
  EXPECT_EQ(Next(nullptr, TVGN_DROPHILITE), summer_);
  EXPECT_EQ(State(summer_, TVIS_DROPHILITED), TVIS_DROPHILITED);
}

TEST_F(TreeViewTest, RowsHitTestIntoTheirParts) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
  Expand(root_, TVE_EXPAND);
  const RECT row = Rect(y2024_, false);
  const RECT label = Rect(y2024_, true);
  const int y = (row.top + row.bottom) / 2;
  EXPECT_EQ(row.top, Rect(root_, false).bottom) << "one row below the root";
  struct Case {
    int x;
    UINT flags;
  };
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
  EXPECT_EQ(Hit(POINT{20, 230}).flags, TVHT_NOWHERE) << "below the last row";
}

TEST_F(TreeViewTest, TheScrollRangeCountsTheRowsShownAsItemsComeGoAndExpand) {
  Make(TVS_HASBUTTONS);
  const auto set_expanded = [this](HTREEITEM item, bool expanded) {
    TVITEMW values{};
    values.mask = TVIF_HANDLE | TVIF_STATE;
    values.hItem = item;
    values.state = expanded ? TVIS_EXPANDED : 0;
    values.stateMask = TVIS_EXPANDED;
    SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&values));
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int rows;
  };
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
    SCROLLINFO info{sizeof info, SIF_RANGE};
    ASSERT_TRUE(GetScrollInfo(tree_, SB_VERT, &info)) << step.what;
    EXPECT_EQ(info.nMax + 1, step.rows) << step.what;
  }
}

TEST_F(TreeViewTest, CheckBoxesToggleAfterTheClickIsTold) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
  Expand(root_, TVE_EXPAND);
  EXPECT_EQ(CheckIndex(y2025_), 1u) << "every item starts with an unchecked box";
  const RECT label = Rect(y2025_, true);
  const POINT box = RecordingParent::ScreenPoint(tree_, label.left - 8, (label.top + label.bottom) / 2);
  UINT index_at_click = 0;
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

  SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(y2025_));
  SetFocus(tree_);
  null_host::PressKey(VK_SPACE);
  EXPECT_EQ(CheckIndex(y2025_), 1u) << "Space toggles the caret item";

  SetWindowLongPtrW(tree_, GWL_STYLE, GetWindowLongPtrW(tree_, GWL_STYLE) & ~static_cast<LONG_PTR>(TVS_CHECKBOXES));
  EXPECT_EQ(CheckIndex(y2025_), 0u);
  SetWindowLongPtrW(tree_, GWL_STYLE, GetWindowLongPtrW(tree_, GWL_STYLE) | TVS_CHECKBOXES);
  EXPECT_EQ(CheckIndex(root_), 1u) << "fresh boxes again";
}

TEST_F(TreeViewTest, MouseAndKeysMoveTheCaretAndExpand) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  const RECT root = Rect(root_, true);
  const int indent = static_cast<int>(SendMessageW(tree_, TVM_GETINDENT, 0, 0));
  null_host::Click(RecordingParent::ScreenPoint(tree_, indent / 2, (root.top + root.bottom) / 2));
  EXPECT_TRUE(State(root_, TVIS_EXPANDED)) << "the button expands";
  const RECT label = Rect(y2024_, true);
  null_host::Click(RecordingParent::ScreenPoint(tree_, label.left + 4, (label.top + label.bottom) / 2));
  EXPECT_EQ(Next(nullptr, TVGN_CARET), y2024_);
  ASSERT_GE(notices_.size(), 2u);
  EXPECT_EQ(notices_[notices_.size() - 2].action, TVC_BYMOUSE);
  EXPECT_EQ(Codes().back(), static_cast<UINT>(NM_CLICK));
  null_host::PressKey(VK_RIGHT);
  EXPECT_TRUE(State(y2024_, TVIS_EXPANDED));
  null_host::PressKey(VK_RIGHT);
  EXPECT_EQ(Next(nullptr, TVGN_CARET), summer_);
  null_host::PressKey(VK_DOWN);
  EXPECT_EQ(Next(nullptr, TVGN_CARET), winter_);
  null_host::PressKey(VK_LEFT);
  EXPECT_EQ(Next(nullptr, TVGN_CARET), y2024_) << "Left goes to the parent";
  null_host::PressKey(VK_LEFT);
  EXPECT_FALSE(State(y2024_, TVIS_EXPANDED)) << "then collapses it";
  EXPECT_EQ(Codes()[Codes().size() - 3], TVN_KEYDOWN) << "every key is told first";
}

// The owner's answers: item stages asked for, colours changed, a font selected, the
// post-paint stage asked for, one item drawn by the owner.
TEST_F(TreeViewTest, CustomDrawStagesFollowTheOwnersAnswers) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  Expand(root_, TVE_EXPAND);
  SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(y2025_));
  SetFocus(tree_);
  const HFONT italic = CreateFontW(-13, 0, 0, 0, 400, TRUE, FALSE, FALSE, 0, 0, 0, 0, 0, L"Sans");
  std::vector<DWORD> stages;
  std::vector<COLORREF> offered;
  std::vector<int> levels;
  HGDIOBJ font_at_post = nullptr;
  answer_ = [&](const NMHDR& header) -> LRESULT {
    if (header.code != NM_CUSTOMDRAW) return -1;
    const auto& draw = reinterpret_cast<const NMTVCUSTOMDRAW&>(header);
    stages.push_back(draw.nmcd.dwDrawStage);
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
      font_at_post = GetCurrentObject(draw.nmcd.hdc, OBJ_FONT);
      return CDRF_DODEFAULT;
    }
    offered.push_back(draw.clrText);
    levels.push_back(draw.iLevel);
    const auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    if (item == y2024_) {
      SelectObject(draw.nmcd.hdc, italic);
      const_cast<NMTVCUSTOMDRAW&>(draw).clrText = RGB(0, 0, 192);
      return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    return item == root_ ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
  };
  InvalidateRect(tree_, nullptr, TRUE);
  UpdateWindow(tree_);
  answer_ = nullptr;
  const std::vector<DWORD> expected{CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT,
                                    CDDS_ITEMPREPAINT};
  EXPECT_EQ(stages, expected) << "no post-paint of the control unless asked";
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 1}));
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[1], GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(offered[2], GetSysColor(COLOR_HIGHLIGHTTEXT)) << "the focused caret item is offered the highlight";
  EXPECT_EQ(font_at_post, italic) << "the owner's font stays selected until the item is done";
  const RECT label = Rect(y2024_, true);
  bool blue = false;
  HDC dc = GetDC(tree_);
  for (int x = label.left; x < label.right && !blue; ++x) {
    for (int y = label.top; y < label.bottom && !blue; ++y) blue = GetPixel(dc, x, y) == RGB(0, 0, 192);
  }
  ReleaseDC(tree_, dc);
  EXPECT_TRUE(blue) << "the label is drawn in the owner's colour";
  DeleteObject(italic);
}

}  // namespace
}  // namespace kp::ui
