// SPDX-License-Identifier: GPL-3.0-or-later
// The combo box: items through the list, the drop-down list worked by mouse and keys, the
// edit child of a drop-down combo, owner-drawn fields and items.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_log.h"
#include "platform/ui/monitor.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;
namespace null_host = kp::ui::null_host;

constexpr int kComboId = 12;

// Each test gets a new parent on its own headless host. Combo boxes that a test does not destroy
// go away with the parent's window.
class Combo : public ::testing::Test {
 protected:
  // Without CBS_SORT the items keep the order they are added in: Alpha 0, Beta 1, Gamma 2, Delta
  // 3. The tests count on these indexes; sorted, Delta would come before Gamma.
  HWND Make(DWORD style) {
    const HWND combo = parent_.Add(WC_COMBOBOXW, nullptr, style | WS_TABSTOP, RECT{20, 20, 220, 220}, kComboId);
    for (const wchar_t* text : {L"Alpha", L"Beta", L"Gamma", L"Delta"}) {
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    return combo;
  }
  static std::wstring Text(HWND window) {
    // Zeroed, so a window without text gives an empty string. Texts longer than 63 characters
    // would be cut.
    wchar_t buffer[64]{};
    GetWindowTextW(window, buffer, 64);
    return buffer;
  }
  static HWND List(HWND combo) {
    // The size member must be filled in before the message is sent. The window members start as
    // null, so a request that fails yields a null list.
    COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info.hwndList;
  }
  // The screen point in the middle of item `index` of the dropped list.
  static POINT ItemPoint(HWND combo, int index) {
    // The rectangle is in the list's client coordinates, so it is converted through the list
    // window and not through the combo box.
    RECT item{};
    SendMessageW(List(combo), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return RecordingParent::ScreenPoint(List(combo), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  }

  RecordingParent parent_;
};

TEST_F(Combo, DropDownListKeepsItsItemsInTheListAndShowsTheSelection) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  RECT window{};
  GetWindowRect(combo, &window);
  // Make asks for a height of 200, yet the window keeps just the height of its field.
  EXPECT_LT(window.bottom - window.top, 40) << "the window is the field; the rest is the list's height";
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(Text(combo), L"Gamma");
  // Starting at -1 searches from the first item, and the match is by prefix without regard to
  // case, so "del" finds Delta at index 3.
  EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"del")), 3);
  EXPECT_EQ(Text(combo), L"Delta");
  // A drop-down list has no free text: setting its text selects the item of that name, and a text
  // that names no item, such as Omega below, is refused.
  EXPECT_EQ(SetWindowTextW(combo, L"Beta"), TRUE);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Omega")), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_LIMITTEXT, 5, 0), CB_ERR) << "no edit to limit";
  // An index of -1 clears the selection. CB_ERR is the regular answer to that and no sign of
  // failure, as the empty text afterwards shows.
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  EXPECT_EQ(Text(combo), L"");
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(Combo, ANewHeightOfADropDownListIsItsListsHeight) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  RECT window{};
  GetWindowRect(combo, &window);
  const LONG field = window.bottom - window.top;
  // The width of 150 applies to the window at once, while the height of 300 is kept for the
  // dropped list.
  SetWindowPos(combo, nullptr, 0, 0, 150, 300, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(combo, &window);
  EXPECT_EQ(window.bottom - window.top, field) << "the window stays the field";
  EXPECT_EQ(window.right - window.left, 150);
  RECT dropped{};
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 300);
}

TEST_F(Combo, AClickDropsTheListAndAClickOnAnItemChoosesIt) {
  const HWND combo = Make(CBS_DROPDOWNLIST);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // The notifications compared further down must begin with the opening click.
  parent_.records.clear();
  null_host::Click(RecordingParent::ScreenPoint(combo, 10, 8));
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  const HWND list = List(combo);
  EXPECT_TRUE(IsWindowVisible(list));
  RECT field{}, dropped{};
  GetWindowRect(combo, &field);
  GetWindowRect(list, &dropped);
  EXPECT_EQ(dropped.top, field.bottom) << "the list opens under the field";
  EXPECT_EQ(dropped.left, field.left);
  null_host::Click(ItemPoint(combo, 2));
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  // The order is fixed: the click brings the focus before the list opens, and the choice is
  // confirmed and the selection change reported before the list closes.
  EXPECT_EQ(parent_.Commands(combo),
            (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP}));

  // A press outside the list closes it and keeps the selection.
  null_host::Click(RecordingParent::ScreenPoint(combo, 10, 8));
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  null_host::MoveMouse(ItemPoint(combo, 3));  // tracking shows item 3 ...
  parent_.records.clear();
  // The point (400, 300) in the parent is clear of the field and of the list, which lie between 20
  // and 220 across.
  null_host::Click(RecordingParent::ScreenPoint(parent_.hwnd(), 400, 300));
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2) << "... but only a choice keeps it";
  // Cancelling sends no CBN_SELCHANGE, although the mouse had moved the highlight to another item.
  EXPECT_EQ(parent_.Commands(combo), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

struct LeastCase {
  int top;     // of the combo box in the parent
  int made;    // the height the combo box was made with
  int items;
  int least;   // CB_SETMINVISIBLE; 0 sends none
  int rows;    // shown; -1: cut at the screen's edge; -2: as tall as made
  bool above;  // the list opens above the field
};

// The open list is as tall as the combo box was made, grown to the least number of items
// asked for, never taller than its items; with too little room below it opens above, and
// with too little room on either side it is cut to the side with more.
TEST_F(Combo, TheOpenListShowsTheLeastNumberOfItemsAskedForWhereTheScreenHasRoom) {
  // A height of 100 holds fewer than 15 items, so asking for 15 makes the list grow, while 400
  // already shows more than the 5 asked for. With 4 items there is nothing to grow beyond. At 900
  // down the screen the list has to turn upwards, and 100 rows from 400 fit on neither side.
  const LeastCase cases[] = {
      {20, 100, 40, 0, -2, false},      // as made
      {20, 100, 40, 15, 15, false},     // grown
      {20, 400, 40, 5, -2, false},      // as made: taller than asked for
      {20, 100, 4, 15, 4, false},       // all items
      {900, 100, 40, 15, 15, true},     // no room below
      {400, 100, 200, 100, -1, false},  // no room anywhere: the larger side, filled
  };
  for (const LeastCase& c : cases) {
    const HWND combo = parent_.Add(WC_COMBOBOXW, nullptr, CBS_DROPDOWNLIST, RECT{20, c.top, 220, c.top + c.made}, 30);
    for (int i = 0; i < c.items; ++i) {
      const std::wstring text = L"Item " + std::to_wstring(i);
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (c.least) {
      EXPECT_TRUE(SendMessageW(combo, CB_SETMINVISIBLE, static_cast<WPARAM>(c.least), 0));
    }
    // The count reads 0 until one has been set, which matches the 0 that the table uses for
    // sending none.
    EXPECT_EQ(SendMessageW(combo, CB_GETMINVISIBLE, 0, 0), c.least);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    RECT field{}, list{}, client{};
    GetWindowRect(combo, &field);
    GetWindowRect(List(combo), &list);
    GetClientRect(List(combo), &client);
    const int item = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    // Whole rows only: the division drops a row that is partly visible, and the client area leaves
    // out the list's border.
    const int rows = client.bottom / item;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(combo, MONITOR_DEFAULTTONEAREST), &monitor);
    SCOPED_TRACE("combo at " + std::to_string(c.top) + ", least " + std::to_string(c.least));
    if (c.rows == -2) {
      // The dropped rectangle covers the field as well, so the list's own height is what lies
      // below the field's bottom. Two border widths of difference are allowed.
      RECT made{};
      SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&made));
      EXPECT_NEAR(list.bottom - list.top, made.bottom - field.bottom, 2 * GetSystemMetrics(SM_CYBORDER));
    } else if (c.rows == -1) {
      EXPECT_EQ(list.bottom, monitor.rcWork.bottom) << "cut at the screen's edge";
    } else {
      EXPECT_EQ(rows, c.rows);
    }
    // The list touches the field on exactly one side. Comparing with the flag checks the closed
    // side and the open side in every case, whatever the row count was.
    EXPECT_EQ(list.bottom == field.top, c.above);
    EXPECT_EQ(list.top == field.bottom, !c.above);
    EXPECT_GE(list.top, monitor.rcWork.top);
    EXPECT_LE(list.bottom, monitor.rcWork.bottom);
    // Closed and destroyed before the next round, so that no open list holds the mouse or covers
    // the next combo box.
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(combo);
  }
  // Counts below 1 are refused and change nothing; a simple combo box has no open list.
  const HWND combo = Make(CBS_DROPDOWNLIST);
  ASSERT_TRUE(SendMessageW(combo, CB_SETMINVISIBLE, 8, 0));
  EXPECT_FALSE(SendMessageW(combo, CB_SETMINVISIBLE, 0, 0));
  // The -3 travels as a huge unsigned number and must be refused as a negative count, not taken
  // for a very large one. The 8 set before has to survive both refusals.
  EXPECT_FALSE(SendMessageW(combo, CB_SETMINVISIBLE, static_cast<WPARAM>(-3), 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETMINVISIBLE, 0, 0), 8);
  EXPECT_FALSE(SendMessageW(Make(CBS_SIMPLE), CB_SETMINVISIBLE, 8, 0));
}

// A press on the open list's scroll bar scrolls the list and leaves it open, the combo box
// holding the mouse again, so that a press outside still closes it.
TEST_F(Combo, TheOpenListsBarScrollsItAndTheListStaysOpen) {
  // At 100 high the list cannot show its 40 items at once, which is what gives it a scroll bar to
  // press.
  const HWND combo = parent_.Add(WC_COMBOBOXW, nullptr, CBS_DROPDOWNLIST, RECT{20, 20, 220, 120}, 31);
  for (int i = 0; i < 40; ++i) {
    const std::wstring text = L"Item " + std::to_wstring(i);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  null_host::Click(RecordingParent::ScreenPoint(combo, 10, 8));
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  const HWND list = List(combo);
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  ASSERT_TRUE(GetScrollBarInfo(list, OBJID_VSCROLL, &bar));
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  null_host::AdvanceClock(1000);
  // The bar tracks the press in a loop of its own: the release comes while it waits.
  const POINT down_arrow{(bar.rcScrollBar.left + bar.rcScrollBar.right) / 2, bar.rcScrollBar.bottom - arrow / 2};
  // Arranged before the press, because MouseDown does not return until the bar's loop has seen the
  // release. Injected afterwards, the release would come too late to end that loop.
  null_host::WhenIdle([down_arrow] { InjectMouseButton(MouseButton::kLeft, false, down_arrow); });
  null_host::MouseDown(down_arrow);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1) << "one line down";
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The bar's loop takes the capture for itself. Unless the combo box gets it back, the press
  // outside the list below would not reach it and the list would stay open.
  EXPECT_EQ(GetCapture(), combo);
  null_host::AdvanceClock(1000);
  null_host::Click(RecordingParent::ScreenPoint(parent_.hwnd(), 400, 300));
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

struct KeyCase {
  std::vector<UINT> keys;
  int selection;  // after the keys, starting from item 1
  bool dropped;
};

TEST_F(Combo, KeysMoveTheSelectionAndWorkTheList) {
  // From item 1, two presses of Up stop at 0 and do not wrap round. With the list open, Return and
  // F4 keep the item reached, while Escape goes back to the item selected before opening: 1 to 2
  // to 3, then 1 again.
  const KeyCase cases[] = {
      {{VK_DOWN}, 2, false},
      {{VK_UP, VK_UP}, 0, false},
      {{VK_END}, 3, false},
      {{VK_F4}, 1, true},
      {{VK_F4, VK_DOWN, VK_RETURN}, 2, false},
      {{VK_F4, VK_DOWN, VK_DOWN, VK_ESCAPE}, 1, false},
      {{VK_F4, VK_HOME, VK_F4}, 0, false},
  };
  for (const KeyCase& c : cases) {
    const HWND combo = Make(CBS_DROPDOWNLIST);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    // Pressed keys go to the window with the focus, so the combo box needs it first.
    SetFocus(combo);
    for (UINT vk : c.keys) null_host::PressKey(vk);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selection) << c.keys.size() << " keys";
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0, c.dropped) << c.keys.size() << " keys";
    // In the case of a lone F4 the list is still open here, so this also destroys a combo box
    // while it is dropped.
    DestroyWindow(combo);
  }
}

TEST_F(Combo, DropDownComboTypesIntoItsEditAndTakesItemTexts) {
  const HWND combo = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
  const HWND edit = GetDlgItem(combo, kComboEditId);
  ASSERT_NE(edit, nullptr);
  SetFocus(combo);
  // The combo box hands the focus on to its edit child, which is where typed text has to arrive.
  EXPECT_EQ(GetFocus(), edit);
  // Removes the notification of the focus change, so that what remains comes from typing.
  parent_.records.clear();
  null_host::TypeText(L"Ze");
  EXPECT_EQ(Text(combo), L"Ze");
  // Each typed character gives one pair, the update before the change, so two characters give four
  // codes.
  EXPECT_EQ(parent_.Commands(combo), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
  // Arrow keys in the edit move the list's selection and show its text.
  null_host::PressKey(VK_DOWN);
  // The typed "Ze" names no item, so nothing is selected and the first Down goes to item 0.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(combo), L"Alpha");
  // With an edit child the limit is accepted, unlike in a drop-down list, which answers CB_ERR.
  EXPECT_EQ(SendMessageW(combo, CB_LIMITTEXT, 3, 0), TRUE);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // Emptying the list also empties the edit, though its text could have stood without an item.
  EXPECT_EQ(Text(combo), L"");
}

// Typing over the selected item's text leaves a selection only for an item's whole text, as
// dialogs that read the selection before the text expect; the typed text stays through the
// list opened and closed again.
TEST_F(Combo, TypedTextSelectsOnlyTheItemItNamesAndStaysWhenTheListCloses) {
  struct TypedCase {
    const wchar_t* typed;
    std::vector<UINT> keys;
    LRESULT selection;
    const wchar_t* shown;
  };
  // "Gam" is merely the beginning of an item and selects nothing. "gamma" selects item 2
  // regardless of case, but the edit keeps the spelling typed. After "Zeta", opening and closing
  // changes nothing; only Down, which starts at item 0 because nothing is selected, replaces the
  // text.
  const TypedCase cases[] = {
      {L"Zeta", {}, CB_ERR, L"Zeta"},
      {L"Gam", {}, CB_ERR, L"Gam"},
      {L"gamma", {}, 2, L"gamma"},
      {L"Zeta", {VK_F4, VK_F4}, CB_ERR, L"Zeta"},
      {L"Zeta", {VK_F4, VK_ESCAPE}, CB_ERR, L"Zeta"},
      {L"Zeta", {VK_F4, VK_DOWN, VK_RETURN}, 0, L"Alpha"},
  };
  for (const TypedCase& c : cases) {
    const HWND combo = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    // Begins with Beta selected, so that a result of CB_ERR proves that typing removed a
    // selection.
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SetFocus(combo);
    // Selects the whole text, so the first character typed replaces "Beta" and is not added to it.
    SendMessageW(GetDlgItem(combo, kComboEditId), EM_SETSEL, 0, -1);
    null_host::TypeText(c.typed);
    for (UINT vk : c.keys) null_host::PressKey(vk);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selection) << c.typed << ", " << c.keys.size() << " keys";
    EXPECT_EQ(Text(combo), c.shown) << c.typed << ", " << c.keys.size() << " keys";
    DestroyWindow(combo);
  }
  const HWND combo = Make(CBS_DROPDOWN);
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  // The counterpart to typing: the same text set from outside leaves Beta selected, so the text
  // and the selection may disagree here.
  SetWindowTextW(combo, L"Zeta");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "a text set by the owner is no typing";
}

TEST_F(Combo, SimpleComboShowsItsListBelowTheEdit) {
  const HWND combo = Make(CBS_SIMPLE);
  const HWND list = List(combo);
  // The list of a simple combo box is a child inside it and visible from the start, with nothing
  // to open first.
  EXPECT_EQ(GetParent(list), combo);
  EXPECT_TRUE(IsWindowVisible(list));
  RECT rect{};
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect));
  parent_.records.clear();
  null_host::Click(RecordingParent::ScreenPoint(list, rect.left + 5, rect.top + 2));
  EXPECT_EQ(Text(combo), L"Beta");
  const std::vector<WORD> codes = parent_.Commands(combo);
  // Asks just for the presence of the selection change and leaves open which other notifications
  // come with the click.
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
  // Passes if the request is refused or if it is accepted without effect. What must not happen is
  // a simple combo box that reports itself dropped.
  EXPECT_FALSE(SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0) && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST(ComboOwnerDraw, FieldAndItemsAreTheParentsToMeasureAndDraw) {
  // Declared first and therefore destroyed last, after the log and the records that depend on it.
  null_host::Scope host;
  RegisterStandardControlClasses();
  null_host::MessageLog log(L"ComboOwner");
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  // Returning no value leaves a message to the default handling, so the handler answers just the
  // two owner-draw messages.
  log.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_MEASUREITEM) {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // An item id of -1 stands for the field, which gets 30. The items get heights that differ by
      // index, 20 for the first and 21 for the second, so a mixed-up item shows.
      measure->itemHeight = measure->itemID == static_cast<UINT>(-1) ? 30 : 20 + measure->itemID;
      measured.push_back(*measure);
      return TRUE;
    }
    if (message == WM_DRAWITEM) {
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    }
    return std::nullopt;
  });
  const HWND parent = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 400,
                                      nullptr, nullptr, nullptr, nullptr);
  const HWND combo = CreateWindowExW(0, WC_COMBOBOXW, nullptr,
                                     WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                                     10, 10, 200, 200, parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  // The field is measured while the combo box is being created, before any item exists, so its
  // request is the first record.
  ASSERT_FALSE(measured.empty());
  EXPECT_EQ(measured[0].CtlType, ODT_COMBOBOX);
  EXPECT_EQ(measured[0].itemID, static_cast<UINT>(-1));
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 30);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
  EXPECT_EQ(measured.back().CtlType, ODT_COMBOBOX) << "the list's measures come as the combo box's";
  EXPECT_EQ(measured.back().CtlID, 7u);
  // 20 + 1 for the second item: with CBS_OWNERDRAWVARIABLE each item keeps the height it was
  // given.
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 1, 0), 21);
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  // Drops earlier drawings, so that the last record below comes from painting the field with item
  // 1.
  drawn.clear();
  UpdateWindow(combo);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().CtlType, ODT_COMBOBOX);
  EXPECT_EQ(drawn.back().hwndItem, combo);
  EXPECT_EQ(drawn.back().itemID, 1u);
  // This flag tells the parent that it is drawing the field and not a row of the list. Both name
  // the combo box as their window, so hwndItem cannot tell them apart.
  EXPECT_TRUE(drawn.back().itemState & ODS_COMBOBOXEDIT);
  // The dropped list draws its items through the parent too, as the combo box's.
  drawn.clear();
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  // Lets the newly opened list paint, since its items are drawn when its paint message is handled.
  null_host::PumpMessages();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front().hwndItem, combo);
  EXPECT_FALSE(drawn.front().itemState & ODS_COMBOBOXEDIT);
  // Destroyed while the handler's vectors still exist, because the handler refers to them and
  // could be called during the destruction.
  DestroyWindow(parent);
}

// The parent draws each item with the drawing context holding the combo box's own font: the
// field's item as well as the dropped list's.
TEST(ComboOwnerDraw, ItemsAreDrawnInTheComboBoxsFont) {
  null_host::Scope host;
  RegisterStandardControlClasses();
  null_host::MessageLog log(L"ComboFont");
  std::vector<std::pair<UINT, HGDIOBJ>> fonts;  // each drawing's item state and selected font
  log.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_DRAWITEM) return std::nullopt;
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The font has to be read during the message, as the drawing context belongs to the combo box
    // and is lent for this one drawing.
    fonts.emplace_back(draw->itemState, GetCurrentObject(draw->hDC, OBJ_FONT));
    return TRUE;
  });
  const HWND parent = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 400,
                                      nullptr, nullptr, nullptr, nullptr);
  const HWND combo = CreateWindowExW(0, WC_COMBOBOXW, nullptr,
                                     WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                                     10, 10, 200, 200, parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  LOGFONTW bold{};
  // A negative height asks for the height of the characters themselves, without the internal
  // leading of the line.
  bold.lfHeight = -19;
  bold.lfWeight = FW_BOLD;
  wcscpy(bold.lfFaceName, L"DejaVu Sans");
  const HFONT font = CreateFontIndirectW(&bold);
  // Set before anything is painted. The search below takes the first drawing of each kind, so one
  // made earlier with another font would be the one judged.
  SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // Draws the field. Opening the list and pumping messages then adds the drawing of its item,
  // which gives one record of each kind to look for.
  UpdateWindow(combo);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  null_host::PumpMessages();
  // Runs once for the field and once for the list, telling the drawings apart by the
  // ODS_COMBOBOXEDIT bit.
  for (const bool field : {true, false}) {
    const auto drawn = std::find_if(fonts.begin(), fonts.end(), [&](const std::pair<UINT, HGDIOBJ>& f) {
      return ((f.first & ODS_COMBOBOXEDIT) != 0) == field;
    });
    ASSERT_NE(drawn, fonts.end()) << field;
    // Compares handles, so a different font object that looked the same would not pass.
    EXPECT_EQ(drawn->second, font) << (field ? "the field" : "the list");
  }
  DestroyWindow(parent);
  // The combo box uses the font without owning it, so the font is deleted by its maker, after the
  // windows are gone.
  DeleteObject(font);
}

}  // namespace
}  // namespace kp::ui
