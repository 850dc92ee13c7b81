// SPDX-License-Identifier: GPL-3.0-or-later
// The check list box on the headless host: check records that follow the items, the box
// that a click or Space changes as the check style says, and the parent's CLBN_CHKCHANGE.
#include "platform/ui/afx/afxchecklist.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Runs a three-item list inside a pop-up parent that records the check notifications it receives,
// and drives it with simulated clicks and keys as well as direct calls. SetUp creates both windows
// anew and fills in Raw, Jpeg and Tiff at indexes 0 to 2. The parent stores the whole wParam, so a
// test can compare control id and notification code together.
class NoticeParent : public CWnd {
 public:
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && HIWORD(wParam) == CLBN_CHKCHANGE) commands.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class CheckListBox : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 150}, &parent_, 9));
    for (const wchar_t* text : {L"Raw", L"Jpeg", L"Tiff"}) list_.AddString(text);
  }
  // Destroying the parent takes the child list with it.
  void TearDown() override { parent_.DestroyWindow(); }
  void ClickBox(int index) {
    RECT item{};
    list_.GetItemRect(index, &item);
    // Seven pixels in from the item's left edge and halfway down, which falls on the box and not
    // on the text.
    POINT point{item.left + 7, (item.top + item.bottom) / 2};
    ::ClientToScreen(list_.m_hWnd, &point);
    // Puts a second between clicks, so that two in a row are not taken for a double click.
    null_host::AdvanceClock(1000);
    null_host::Click(point);
  }

  null_host::Scope host_;
  NoticeParent parent_;
  CCheckListBox list_;
};

TEST_F(CheckListBox, ChecksFollowTheirItems) {
  EXPECT_GE(list_.GetItemHeight(0), 15) << "at least as high as the box";
  list_.SetCheck(2, 1);
  list_.Enable(1, FALSE);
  // Everything moves down by one: the checked Tiff goes from 2 to 3 and the disabled Jpeg from 1
  // to 2. Deleting Raw at index 1 afterwards brings them back to 2 and 1.
  list_.InsertString(0, L"Png");
  EXPECT_EQ(list_.GetCheck(3), 1) << "moved down with its item";
  EXPECT_FALSE(list_.IsEnabled(2));
  EXPECT_EQ(list_.GetCheck(0), 0);
  list_.DeleteString(1);
  EXPECT_FALSE(list_.IsEnabled(1));
  EXPECT_EQ(list_.GetCheck(2), 1);
  list_.ResetContent();
  EXPECT_EQ(list_.GetCheck(0), 0);
  EXPECT_FALSE(list_.IsEnabled(0)) << "no item, no record";
}

TEST_F(CheckListBox, TheBoxChangesAsTheStyleSaysAndTellsTheParent) {
  struct Case {
    UINT style;
    std::vector<int> after_each_click;
  };
  // The automatic styles cycle through two or three states. BS_CHECKBOX leaves the change to the
  // parent, so the check stays 0, yet all three clicks are still reported.
  const Case cases[] = {{BS_AUTOCHECKBOX, {1, 0, 1}}, {BS_AUTO3STATE, {1, 2, 0}}, {BS_CHECKBOX, {0, 0, 0}}};
  for (const Case& c : cases) {
    list_.SetCheckStyle(c.style);
    list_.SetCheck(0, 0);
    parent_.commands.clear();
    for (const int expected : c.after_each_click) {
      ClickBox(0);
      EXPECT_EQ(list_.GetCheck(0), expected) << "style " << c.style;
    }
    EXPECT_EQ(parent_.commands, std::vector<WPARAM>(3, MAKEWPARAM(9, CLBN_CHKCHANGE))) << "style " << c.style;
  }
  list_.SetCheckStyle(BS_AUTOCHECKBOX);
  list_.Enable(1, FALSE);
  parent_.commands.clear();
  ClickBox(1);
  EXPECT_EQ(list_.GetCheck(1), 0) << "a disabled item keeps its box";
  EXPECT_TRUE(parent_.commands.empty());
  list_.SetCurSel(2);
  list_.SetFocus();
  // The key goes to the window with the focus and acts on the current selection, so both are set
  // first.
  null_host::PressKey(VK_SPACE);
  EXPECT_EQ(list_.GetCheck(2), 1) << "Space toggles the selected item";
}

}  // namespace
