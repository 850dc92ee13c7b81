// SPDX-License-Identifier: GPL-3.0-or-later
// The extended list's mouse and keys on the headless host: selection by click, Ctrl and
// Shift, check boxes, navigation in the three modes, the keys told to the parent, hot
// tracking, the press on a selected row that waits for the release, and tips.
#include <functional>

#include "klu/controls/lists/tests/list_test_support.h"
#include "platform/ui/keys.h"
#include "platform/ui/notify.h"

namespace {

namespace null_host = kp::ui::null_host;

// Helpers for keys and selections. Key hands over a single message, whereas Hold changes the
// host's key state, which is how a test makes Ctrl or Shift count during another action.
class ExtListInput : public ListTest {
 protected:
  // A key as the dialog loop hands it to the list; whether the list took it.
  static bool Key(CExtListCtrl& list, UINT vk) {
    // The message goes straight to PreTranslateMessage, so it does not depend on which window has
    // the focus.
    MSG msg{list.m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    return list.PreTranslateMessage(&msg);
  }
  // The key is released even after a failed check inside the action, because a failure leaves only
  // the lambda. No modifier stays down for the steps that follow.
  static void Hold(UINT vk, const std::function<void()>& action) {
    null_host::KeyDown(vk);
    action();
    null_host::KeyUp(vk);
  }
  static std::vector<int> Selected(const CExtListCtrl& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
      if (list.IsItemSelected(i)) rows.push_back(i);
    }
    return rows;
  }
};

TEST_F(ExtListInput, ShiftClickAndShiftDownExtendFromTheAnchor) {
  CExtListCtrl list;
  list.SetMultiSelect(TRUE);
  list.EnableKeyboardFocus(TRUE);
  list.SetItemSize(100, 20);
  Make(list, 200, 250, 8);
  // The plain click sets the anchor at row 1. Shift+click on 3 selects 1 to 3, and Shift+Down goes
  // on from the current row 3 to 4 with the anchor unchanged.
  null_host::Click(CentreOf(list, 1));
  Hold(VK_SHIFT, [&] { null_host::Click(CentreOf(list, 3)); });
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3}));
  Hold(VK_SHIFT, [&] { EXPECT_TRUE(Key(list, VK_DOWN)); });
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(list.GetCurSel(), 4);
  // Ctrl+click takes row 2 out of the selection and still makes it the current row. The last
  // notice below shows this: Home reports 2 as the old row.
  Hold(VK_CONTROL, [&] { null_host::Click(CentreOf(list, 2)); });
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(Key(list, VK_HOME));
  EXPECT_EQ(Selected(list), (std::vector<int>{0}));
  // Plain clicks and Ctrl+clicks report also an unchanged current row.
  EXPECT_EQ(parent_.Take(kExtListCurrentChanged), (std::vector<Notice>{{0, -1}, {0, 1}, {0, 3}, {0, 4}, {0, 2}}));
}

// All four rows are selected with a single notice, whose -1 says that there was no current row
// before.
TEST_F(ExtListInput, CtrlAWithoutACurrentRowMakesTheFirstCurrent) {
  CExtListCtrl list;
  list.SetMultiSelect(TRUE);
  list.EnableKeyboardFocus(TRUE);
  Make(list, 200, 250, 4);
  Hold(VK_CONTROL, [&] { EXPECT_TRUE(Key(list, 'A')); });
  EXPECT_EQ(list.GetSelectedCount(), 4);
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(parent_.notices, (std::vector<Notice>{{kExtListCurrentChanged, -1}}));
}

TEST_F(ExtListInput, CheckBoxOfASelectedRowTogglesEverySelectedRow) {
  CExtListCtrl list;
  list.SetMultiSelect(TRUE);
  list.EnableCheckBoxes(TRUE);
  list.SetItemSize(100, 20);
  Make(list, 200, 250, 5);
  // Rows 1 and 3 are selected through their flags, so no click and no notice comes before the one
  // under test.
  for (int i : {1, 3}) list.GetItem(i)->selected = 1;
  const RECT box = list.GetCheckBoxRect(3);
  // New items start checked, so the toggle clears the boxes of rows 1 and 3 and leaves row 2 at 1.
  // A click on a box does not touch the selection. One notice covers both rows and carries -1 in
  // place of a row number.
  null_host::Click(ScreenOf(list, POINT{box.left + 2, box.top + 2}));
  EXPECT_EQ(list.GetItemCheck(1), 0);
  EXPECT_EQ(list.GetItemCheck(3), 0);
  EXPECT_EQ(list.GetItem(3)->enabled, 0) << "the enabled flag follows the box";
  EXPECT_EQ(list.GetItemCheck(2), 1);
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(parent_.notices, (std::vector<Notice>{{kExtListCheckToggled, -1}}));
}

// The second press of a double click counts as another click on the box, so the check goes from 1
// to 0 and back, with a notice each time. The double click itself is reported only outside the
// box.
TEST_F(ExtListInput, DoubleClickOnACheckBoxTogglesItTwice) {
  CExtListCtrl list;
  list.EnableCheckBoxes(TRUE);
  list.SetItemSize(100, 20);
  Make(list, 200, 250, 3);
  const RECT box = list.GetCheckBoxRect(1);
  null_host::DoubleClick(ScreenOf(list, POINT{box.left + 2, box.top + 2}));
  EXPECT_EQ(list.GetItemCheck(1), 1);
  EXPECT_EQ(parent_.Take(kExtListCheckToggled), (std::vector<Notice>{{3, 1}, {3, 1}}));
  EXPECT_TRUE(parent_.Take(kExtListDoubleClick).empty());
  null_host::DoubleClick(CentreOf(list, 2));
  EXPECT_EQ(parent_.Take(kExtListDoubleClick), (std::vector<Notice>{{kExtListDoubleClick, 2}}));
  EXPECT_EQ(list.GetDblClkItem(), 2);
}

TEST_F(ExtListInput, NavigationKeysPerMode) {
  struct Case {
    int mode, count, from;
    UINT key;
    int to;
  };
  // Grid: 4 columns of 45 in 200 pixels; rows: 5 visible; columns: 5 rows each.
  const Case cases[] = {
      {kExtListGrid, 10, 6, VK_DOWN, 6},     {kExtListGrid, 10, 5, VK_DOWN, 9},
      {kExtListGrid, 10, 2, VK_UP, 2},       {kExtListGrid, 10, 5, VK_UP, 1},
      {kExtListGrid, 10, 5, VK_RIGHT, 6},    {kExtListGrid, 10, 0, VK_NEXT, 9},
      {kExtListRows, 12, 0, VK_NEXT, 4},     {kExtListRows, 12, 8, VK_PRIOR, 4},
      {kExtListRows, 12, 3, VK_END, 11},     {kExtListRows, 12, 3, VK_HOME, 0},
      {kExtListColumns, 12, 7, VK_NEXT, 7},  {kExtListColumns, 12, 7, VK_PRIOR, 7},
      {kExtListColumns, 12, 3, VK_LEFT, 3},  {kExtListColumns, 12, 7, VK_LEFT, 2},
      {kExtListColumns, 12, 3, VK_RIGHT, 8}, {kExtListColumns, 12, 8, VK_RIGHT, 8},
      {kExtListColumns, 12, 3, VK_DOWN, 4},
  };
  for (const Case& c : cases) {
    CExtListCtrl list;
    list.SetViewMode(c.mode);
    list.EnableKeyboardFocus(TRUE);
    list.SetItemSize(45, 20);
    Make(list, 200, 117, c.count);
    list.SetCurSel(c.from, FALSE, FALSE);
    // The list takes the key even where the current row does not move.
    EXPECT_TRUE(Key(list, c.key));
    EXPECT_EQ(list.GetCurSel(), c.to) << "mode " << c.mode << " key " << c.key << " from " << c.from;
    list.DestroyWindow();
  }
}

// The list still answers that it took the keys, so they go no further, but the parent hears
// nothing.
TEST_F(ExtListInput, KeysAreSwallowedButDoNothingInAListOfOneItem) {
  CExtListCtrl list;
  list.EnableKeyboardFocus(TRUE);
  Make(list, 200, 100, 1);
  list.SetCurSel(0, FALSE, FALSE);
  for (UINT key : {VK_DOWN, VK_END, VK_NEXT}) EXPECT_TRUE(Key(list, key));
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_TRUE(parent_.notices.empty());
}

TEST_F(ExtListInput, DownPastTheLastVisibleRowScrollsItIntoView) {
  CExtListCtrl list;
  list.EnableKeyboardFocus(TRUE);
  list.SetItemSize(100, 20);
  Make(list, 200, 100, 20);
  list.SetCurSel(3, FALSE, FALSE);
  // Row 4 would span 95 to 115 in a window 100 pixels high. It already counts as visible but is
  // cut off, so the list scrolls by one row to show it whole.
  Key(list, VK_DOWN);
  EXPECT_EQ(list.GetTopIndex(), 1) << "the new row becomes the lowest row shown";
  // The top row 16 shows the last four rows in full, and it is also the last top row possible, 20
  // - 5 + 1.
  Key(list, VK_END);
  EXPECT_EQ(list.GetTopIndex(), 16);
  Key(list, VK_HOME);
  EXPECT_EQ(list.GetTopIndex(), 0);
}

// The list changes nothing itself on these keys and only tells the parent. Insert carries the
// current row, 2, while the other three carry 0.
TEST_F(ExtListInput, InsertAndDeleteGoToTheParentUnlessMasked) {
  CExtListCtrl list;
  list.EnableKeyboardFocus(TRUE);
  Make(list, 200, 100, 3);
  list.SetCurSel(2, FALSE, FALSE);
  EXPECT_TRUE(Key(list, VK_INSERT));
  EXPECT_TRUE(Key(list, VK_DELETE));
  EXPECT_TRUE(Key(list, VK_ADD));
  EXPECT_TRUE(Key(list, VK_SUBTRACT));
  EXPECT_EQ(parent_.notices,
            (std::vector<Notice>{
                {kExtListInsertKey, 2}, {kExtListDeleteKey, 0}, {kExtListKeyExpand, 0}, {kExtListKeyCollapse, 0}}));
  // With this value the four keys are neither reported nor taken, so they stay available to
  // others.
  list.keyOptions = 3;
  parent_.notices.clear();
  for (UINT key : {VK_INSERT, VK_DELETE, VK_ADD, VK_SUBTRACT}) EXPECT_FALSE(Key(list, key));
  EXPECT_TRUE(parent_.notices.empty());
  list.EnableKeyboardFocus(FALSE);
  EXPECT_FALSE(Key(list, VK_DOWN)) << "without keyboard handling the keys pass";
}

// The row under the mouse answers 2 and the others 1. With TRUE as the second argument the hot row
// answers 6. Once the mouse has left the window no row stays hot.
TEST_F(ExtListInput, HotRowFollowsTheMouseAndLeavesWithIt) {
  CExtListCtrl list;
  list.SetItemSize(100, 20);
  Make(list, 200, 100, 3);
  null_host::MoveMouse(CentreOf(list, 1));
  EXPECT_EQ(list.GetItemVisualState(1, FALSE), 2);
  null_host::MoveMouse(CentreOf(list, 2));
  EXPECT_EQ(list.GetItemVisualState(1, FALSE), 1);
  EXPECT_EQ(list.GetItemVisualState(2, TRUE), 6);
  null_host::MoveMouse(POINT{1000, 900});
  EXPECT_EQ(list.GetItemVisualState(2, FALSE), 1);
}

TEST_F(ExtListInput, ClickInSingleSelectionReportsOnlyChanges) {
  CExtListCtrl list;
  list.SetItemSize(100, 20);
  Make(list, 200, 100, 3);
  null_host::Click(CentreOf(list, 1));
  null_host::AdvanceClock(1000);  // apart, not a double click
  null_host::Click(CentreOf(list, 1));
  null_host::AdvanceClock(1000);
  // Three rows end at 69 pixels, so 95 is on empty ground. The click there does not take the
  // current row away.
  null_host::Click(ScreenOf(list, POINT{50, 95}));  // below the rows: nothing
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(parent_.notices, (std::vector<Notice>{{kExtListCurrentChanged, -1}}));
}

TEST_F(ExtListInput, PressOnASelectedRowDecidesOnRelease) {
  CExtListCtrl list;
  list.SetMultiSelect(TRUE);
  list.EnableDrag(TRUE);
  list.SetItemSize(100, 20);
  Make(list, 200, 250, 5);
  for (int i : {1, 2, 3}) list.GetItem(i)->selected = 1;
  list.SetCurrent(1, FALSE, FALSE, FALSE);
  // The press must not reduce the selection yet, or a drag of several rows could never begin.
  // Since the mouse does not move, the release acts as a plain click and leaves row 2 alone
  // selected and current.
  null_host::MouseDown(CentreOf(list, 2));
  EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3})) << "kept while a drag may start";
  null_host::MouseUp(CentreOf(list, 2));
  EXPECT_EQ(Selected(list), (std::vector<int>{2}));
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(parent_.notices, (std::vector<Notice>{{kExtListCurrentChanged, 1}}));
}

TEST_F(ExtListInput, TipsOfThumbnailRowsAreTheirFiles) {
  CExtListCtrl list;
  list.SetItemSize(100, 20);
  Make(list, 200, 100, 0);
  list.AddItem(NewExtListItem(L"/photos/a.jpg"), FALSE, TRUE);
  NMTTDISPINFOW info{};
  info.hdr.code = TTN_NEEDTEXTW;
  // The tip's id is the row number plus one, so 1 asks for row 0, and 2 is already past the end of
  // this list.
  info.hdr.idFrom = 1;
  EXPECT_EQ(list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), FALSE) << "no tip without thumbnails";
  // The tip shows the item's text, which holds the file path in a list of thumbnails.
  list.thumbnails = TRUE;
  EXPECT_EQ(list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
  EXPECT_STREQ(info.lpszText, L"/photos/a.jpg");
  info.hdr.idFrom = 2;
  EXPECT_EQ(list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), FALSE) << "past the last item";
  list.thumbnails = FALSE;
}

}  // namespace
