// SPDX-License-Identifier: GPL-3.0-or-later
// The extended list's model on the headless host: layout in its three modes, scrolling by
// lines, pages and the wheel, item moves and deletions, groups, the saved view and the
// file list.
#include <memory>

#include "klu/controls/lists/tests/list_test_support.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "platform/ui/scroll.h"

namespace {

namespace null_host = kp::ui::null_host;

class ExtList : public ListTest {};

// A row takes its height plus a gap of 3, here 23 pixels, and a partly shown row counts as
// visible. That is why the last top row is one further than 10 - 5: otherwise the cut-off fifth
// row could not be shown whole.
TEST_F(ExtList, RowsLayoutShowsTheBarAndClampsTheTopRow) {
  CExtListCtrl list;
  list.SetItemSize(100, 20);
  Make(list, 200, 100, 10);
  EXPECT_EQ(list.GetVisibleRows(), 5);  // ceiling(97 / 23)
  EXPECT_EQ(list.GetTotalRows(), 10);
  EXPECT_TRUE(list.IsScrollBarVisible());
  list.RestoreView(9, 3);
  EXPECT_EQ(list.GetTopIndex(), 6);  // 10 - 5 + 1
  EXPECT_EQ(list.GetCurSel(), 2) << "a clamped view also moves the current row up";
  // Row 7 is the second row on screen because row 6 is on top, so it starts one step of 23 below
  // the upper gap. Its right edge leaves room for the bar and one more gap.
  const RECT second = list.GetItemRect(7);
  EXPECT_EQ(second.left, 3);
  EXPECT_EQ(second.top, 3 + 23);
  EXPECT_EQ(second.right, 200 - list.scrollBarWidth - 3);
  EXPECT_EQ(second.bottom, 3 + 23 + 20);
}

TEST_F(ExtList, GridThatJustFitsShowsNoBarAndDropsItWhenItemsGo) {
  CExtListCtrl list;
  list.SetViewMode(kExtListGrid);
  list.SetItemSize(60, 40);
  // 200 wide: (200 - 3) / 63 = 3 columns; 2 rows take 86 of the 100 - 3 pixels.
  Make(list, 200, 100, 6);
  EXPECT_EQ(list.GetColumns(), 3);
  EXPECT_FALSE(list.IsScrollBarVisible());
  // Nine items need three rows of 43, or 129 pixels, which is more than the 97 available. The bar
  // appears, and its width comes off before the columns are counted again.
  for (int i = 0; i < 3; ++i) list.AddItem(NewExtListItem(L"more"), FALSE, TRUE);
  EXPECT_TRUE(list.IsScrollBarVisible());
  EXPECT_EQ(list.GetColumns(), (200 - list.scrollBarWidth - 3) / 63);
  // If the bar leaves room for two columns only, the six remaining items would need three rows and
  // so keep the bar for good. Measuring without the bar first breaks that circle.
  for (int i = 0; i < 3; ++i) list.DeleteItem(list.GetItemCount() - 1, FALSE, FALSE, TRUE);
  EXPECT_FALSE(list.IsScrollBarVisible()) << "the layout without the bar is tried first";
  EXPECT_EQ(list.GetColumns(), 3);
  // Item 4 is in the second column of the second row (4 = 1 * 3 + 1), so it is one cell step from
  // the upper left gap in both directions.
  const RECT fifth = list.GetItemRect(4);
  EXPECT_EQ(fifth.left, 3 + 63);
  EXPECT_EQ(fifth.top, 3 + 43);
}

// This mode places the cells without gaps: 100 / 20 gives five rows, and item 7 is in column 1,
// row 2, at 80, 40. GetColumns counts full columns only, so the rest, items 10 and 11, stand in a
// third column that is not counted.
TEST_F(ExtList, ColumnsModeFillsColumnsWithoutScrolling) {
  CExtListCtrl list;
  list.SetViewMode(kExtListColumns);
  list.SetItemSize(80, 20);
  Make(list, 300, 100, 12);
  EXPECT_EQ(list.GetVisibleRows(), 5);
  EXPECT_EQ(list.GetColumns(), 2);  // 12 / 5
  const RECT r = list.GetItemRect(7);
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.top, 40);
  // The scroll message must leave the top at 0, and all twelve items count as visible.
  list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(list.GetTopIndex(), 0);
  EXPECT_EQ(list.GetLastVisibleIndex(), 11);
}

// Indexes outside the list are answered, not trapped: no item gives a null pointer, its text is an
// empty string that can be used at once, and its rectangle is empty.
TEST_F(ExtList, EmptyListHitsNothing) {
  CExtListCtrl list;
  Make(list, 200, 100, 0);
  EXPECT_EQ(list.HitTest(POINT{10, 10}, TRUE), -1);
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_STREQ(list.GetItemText(3), L"");
  EXPECT_EQ(list.GetItemFileList(), nullptr);
  const RECT none = list.GetItemRect(0);
  EXPECT_TRUE(IsRectEmpty(&none));
}

// The cells end at 63 and start again at 66, and the right edge is not part of the cell. With
// inflation the gap between them is shared out: x = 64 still belongs to item 0, and x = 65 already
// to item 1.
TEST_F(ExtList, HitTestWithInflationTakesTheGaps) {
  CExtListCtrl list;
  list.SetViewMode(kExtListGrid);
  list.SetItemSize(60, 40);
  Make(list, 200, 100, 6);
  const RECT first = list.GetItemRect(0);  // 3..63 x 3..43
  EXPECT_EQ(list.HitTest(POINT{first.right, 10}, FALSE), -1);
  EXPECT_EQ(list.HitTest(POINT{first.right + 1, 10}, TRUE), 0);
  EXPECT_EQ(list.HitTest(POINT{first.right + 2, 10}, TRUE), 1);
}

// The steps build on each other, so a changed step shifts the expected rows after it. A page is
// one row less than the visible five, which takes row 1 to 5 and row 26 to 22, and one row stays
// in sight as a link.
TEST_F(ExtList, ScrollsByLinePageThumbAndWheel) {
  CExtListCtrl list;
  list.SetItemSize(100, 20);
  Make(list, 200, 100, 30);
  struct Step {
    WPARAM command;
    int top;
  };
  // 30 rows, 5 visible: the last top row is 31 - 5 = 26.
  const Step steps[] = {{SB_LINEDOWN, 1},
                        {SB_PAGEDOWN, 5},
                        {MAKEWPARAM(SB_THUMBTRACK, 20), 20},
                        {MAKEWPARAM(SB_THUMBTRACK, 40), 26},
                        {SB_LINEDOWN, 26},
                        {SB_PAGEUP, 22},
                        {SB_LINEUP, 21}};
  for (const Step& step : steps) {
    list.SendMessage(WM_VSCROLL, step.command);
    EXPECT_EQ(list.GetTopIndex(), step.top) << step.command;
    // The bar keeps a position of its own, so it is compared after each command. This also covers
    // the commands that were clamped, such as the thumb at 40 that ends at 26.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    list.GetScrollBar()->GetBarInfo(&info, SIF_POS);
    EXPECT_EQ(info.nPos, step.top);
  }
  ::SetFocus(list.m_hWnd);  // the wheel goes to the focus
  // One wheel notch of 120 moves the list by one row here, and a negative turn moves it down.
  null_host::Wheel(ScreenOf(list, POINT{50, 50}), -120);
  EXPECT_EQ(list.GetTopIndex(), 22);
  null_host::Wheel(ScreenOf(list, POINT{50, 50}), 120);
  EXPECT_EQ(list.GetTopIndex(), 21);
}

// The target is a row number from before the move. In the first case C leaves row 2 and goes
// before F, the old row 5, and so ends at index 4. Both -1 and the item count mean the end of the
// list.
TEST_F(ExtList, MoveItemTakesTheRowOutAndPutsItBeforeTheOldRow) {
  struct Case {
    int from, before;
    const wchar_t* order;
  };
  const Case cases[] = {
      {2, 5, L"A B D E C F"}, {4, 1, L"A E B C D F"}, {1, -1, L"A C D E F B"}, {0, 6, L"B C D E F A"}};
  for (const Case& c : cases) {
    CExtListCtrl list;
    ASSERT_TRUE(list.Create(RECT{0, 0, 200, 200}, &parent_, kListId, FALSE));
    for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E", L"F"}) list.AddItem(NewExtListItem(name), FALSE, TRUE);
    list.MoveItem(c.from, c.before);
    EXPECT_EQ(Order(list), c.order) << c.from << " before " << c.before;
  }
}

TEST_F(ExtList, DeletionMovesTheCurrentRowAndTellsTheParent) {
  CExtListCtrl list;
  Make(list, 200, 200, 3);
  list.SetCurSel(2, FALSE, FALSE);
  // The parent hears of the deletion first and of the new current row second. The second notice
  // carries the old current row, 2, not the new one.
  list.DeleteItem(2, FALSE, TRUE, TRUE);
  EXPECT_EQ(list.GetCurSel(), 1) << "the new last row";
  EXPECT_EQ(parent_.notices, (std::vector<Notice>{{kExtListDeleting, 2}, {kExtListCurrentChanged, 2}}));
  // Indexes past the end or below zero delete nothing.
  list.DeleteItem(5, FALSE, TRUE, TRUE);
  list.DeleteItem(-1, FALSE, TRUE, TRUE);
  EXPECT_EQ(list.GetItemCount(), 2);
  parent_.notices.clear();
  // The first of these deletions lowers the current row from 1 to 0 without a notice. The second
  // empties the list, leaves no current row and reports the old row 0.
  list.DeleteItem(0, FALSE, FALSE, TRUE);
  list.DeleteItem(0, FALSE, FALSE, TRUE);
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(parent_.notices, (std::vector<Notice>{{kExtListCurrentChanged, 0}})) << "only the last deletion says so";
}

// The current row 3 is deleted itself. Its index would stay, but only three rows are left, so it
// drops to 2, and the row found there becomes the only selected one.
TEST_F(ExtList, DeletingTheSelectedRowsKeepsTheCurrentPlace) {
  CExtListCtrl list;
  list.SetMultiSelect(TRUE);
  Make(list, 200, 200, 6);
  for (int i : {1, 3, 5}) list.GetItem(i)->selected = 1;
  list.SetCurrent(3, FALSE, FALSE, FALSE);
  list.DeleteSelectedItems(FALSE, FALSE);
  EXPECT_EQ(Order(list), L"0 2 4");
  EXPECT_EQ(list.GetCurSel(), 2) << "the old index, lowered at the new end";
  EXPECT_EQ(list.GetSelectedCount(), 1);
  EXPECT_TRUE(list.IsItemSelected(2));
}

TEST_F(ExtList, GroupsShowRowsOfExpandedHeadsOnly) {
  CExtListCtrl list;
  list.EnableGroups(TRUE);
  Make(list, 200, 300, 0);
  struct Row {
    const wchar_t* name;
    int level, head;
  };
  // Items are added in the order in which they are shown. The level alone says what belongs to a
  // head: the rows after it with a higher level.
  const Row tree[] = {{L"A", 0, 1}, {L"a1", 1, 1}, {L"a11", 2, 0}, {L"a2", 1, 0}, {L"B", 0, 1}, {L"b1", 1, 0}};
  for (const Row& row : tree) {
    ExtListItem* item = NewExtListItem(row.name);
    item->level = row.level;
    item->head = row.head;
    item->expanded = 1;
    list.AddItem(item, FALSE, TRUE);
  }
  EXPECT_EQ(Order(list), L"A a1 a11 a2 B b1");
  // ToggleExpand takes the number of a shown row. The head a1 keeps its own expanded flag while it
  // is hidden, so the second toggle brings a11 back as well.
  list.ToggleExpand(0);
  EXPECT_EQ(Order(list), L"A B b1") << "a collapsed head hides its expanded sub-groups too";
  EXPECT_EQ(list.GetAllItemCount(), 6);
  list.ToggleExpand(0);
  list.ToggleExpand(1);
  EXPECT_EQ(Order(list), L"A a1 a2 B b1");
  // Row 3 is B in the list as shown at this moment. Collapsing leaves two rows, the current row
  // becomes 0, and the notice carries the old row 3.
  list.SetCurSel(3, FALSE, FALSE);
  list.CollapseAll();
  EXPECT_EQ(Order(list), L"A B");
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(parent_.Take(kExtListCurrentChanged), (std::vector<Notice>{{kExtListCurrentChanged, 3}}));
  // ExpandAll opens a1 too, although it was collapsed by itself before CollapseAll.
  list.ExpandAll();
  EXPECT_EQ(Order(list), L"A a1 a11 a2 B b1");
}

TEST_F(ExtList, FileListJoinsTheRowsWithAFileOnly) {
  CExtListCtrl list;
  Make(list, 200, 200, 3);
  list.SetItemFile(0, L"/photos/a.jpg");
  list.SetItemFile(2, L"/photos/c.jpg");
  // The caller owns the buffer and frees it as an array, which the unique_ptr does even when an
  // assertion ends the test early.
  const std::unique_ptr<wchar_t[]> files(list.GetItemFileList());
  ASSERT_NE(files, nullptr);
  // Each path has 13 characters and its own null, 28 in all, and one more null at index 28 closes
  // the list. The length is passed explicitly because a string built without it would stop at the
  // first null.
  EXPECT_EQ(std::wstring(files.get(), 28), std::wstring(L"/photos/a.jpg\0/photos/c.jpg\0", 28));
  EXPECT_EQ(files[28], L'\0');
  // A row without a file answers null, whereas a row that does not exist answers an empty string.
  EXPECT_EQ(list.GetItemFile(1), nullptr);
  EXPECT_STREQ(list.GetItemFile(9), L"");
}

TEST_F(ExtList, SetCurSelSelectsOnlyTheRowAndReportsChanges) {
  CExtListCtrl list;
  list.SetMultiSelect(TRUE);
  Make(list, 200, 200, 4);
  list.GetItem(0)->selected = 1;
  // The first call clears the flag of row 0 and reports the old current row, -1. The repeated call
  // and the one with row 7, past the end, change nothing and report nothing.
  list.SetCurSel(2, TRUE, FALSE);
  list.SetCurSel(2, TRUE, FALSE);
  list.SetCurSel(7, TRUE, FALSE);
  EXPECT_EQ(list.GetSelectedCount(), 1);
  EXPECT_EQ(parent_.notices, (std::vector<Notice>{{kExtListCurrentChanged, -1}}));
  // SetCurrent answers the row that was current before the call: 2 at first, then 1. With the
  // notice of SetCurSel still waiting in the parent, the two forced ones make three.
  EXPECT_EQ(list.SetCurrent(1, TRUE, TRUE, FALSE), 2);
  EXPECT_EQ(list.SetCurrent(1, TRUE, TRUE, FALSE), 1);
  EXPECT_EQ(parent_.Take(kExtListCurrentChanged).size(), 3u) << "forced reports come also without a change";
  EXPECT_TRUE(list.IsItemSelected(2)) << "SetCurrent leaves the flags";
}

}  // namespace
