// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/tab_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Tests a tab control with three tabs, whose parent records the notification codes it gets and may
// refuse a change of selection. Clicks and keys go through the null host, so they take the
// control's real input path: it asks with TCN_SELCHANGING, moves the selection if the answer is 0,
// then tells with TCN_SELCHANGE. The codes pile up during a test, so a test clears them before the
// step it wants to check. Setting refuse_ to a nonzero value turns the next question into a
// refusal.
class TabControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.notify_answer = [this](const NMHDR& header) -> LRESULT {
      codes_.push_back(header.code);
      return header.code == TCN_SELCHANGING ? refuse_ : 0;
    };
    tabs_ = parent_.Add(WC_TABCONTROLW, nullptr, 0, RECT{10, 10, 410, 210}, 9);
    const wchar_t* names[] = {L"General", L"Colors", L"Files"};
    for (int i = 0; i < 3; ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = const_cast<wchar_t*>(names[i]);
      // Gives the tabs the values 10, 11 and 12, so a value read back shows which tab it came
      // from.
      item.lParam = 10 + i;
      EXPECT_EQ(SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
    }
  }
  // The handler writes to codes_, which is destroyed before parent_ because it is declared after
  // it; dropping the handler here keeps a late notification from reaching the dead vector.
  void TearDown() override { parent_.notify_answer = nullptr; }

  // The tab's rectangle is in the control's client coordinates, while the null host's mouse takes
  // screen ones.
  POINT TabCentre(int index) const {
    RECT rect{};
    SendMessageW(tabs_, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return RecordingParent::ScreenPoint(tabs_, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  LRESULT Selected() const { return SendMessageW(tabs_, TCM_GETCURSEL, 0, 0); }

  RecordingParent parent_;
  std::vector<UINT> codes_;
  LRESULT refuse_ = 0;
  HWND tabs_ = nullptr;
};

TEST_F(TabControlTest, ItemsAndTheDisplayArea) {
  EXPECT_EQ(SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Selected(), 0) << "the first tab inserted is selected";
  wchar_t text[4] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = text;
  // The size includes the terminator, so "Colors" is cut to three letters.
  item.cchTextMax = 4;
  ASSERT_TRUE(SendMessageW(tabs_, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::wstring(text), L"Col");
  EXPECT_EQ(item.lParam, 11);
  RECT first{};
  RECT second{};
  SendMessageW(tabs_, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageW(tabs_, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(second.left, first.right);
  RECT area{0, 0, 400, 200};
  // FALSE turns the control's rectangle into the display area and TRUE goes the other way, so the
  // two calls must cancel out.
  SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  EXPECT_GT(area.top, first.bottom) << "the display area lies below the tabs";
  SendMessageW(tabs_, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
  EXPECT_EQ(area.top, 0) << "and converts back";
  EXPECT_EQ(area.right, 400);
  // Answers with the tab selected before, 0.
  EXPECT_EQ(SendMessageW(tabs_, TCM_SETCURSEL, 2, 0), 0);
  EXPECT_TRUE(codes_.empty()) << "TCM_SETCURSEL tells nothing";
  // Tab 2 is both the selected and the last one, so no tab moves up into its place.
  ASSERT_TRUE(SendMessageW(tabs_, TCM_DELETEITEM, 2, 0));
  EXPECT_EQ(Selected(), 1) << "the selection moves off a deleted last tab";
}

TEST_F(TabControlTest, ClicksAndKeysAskThenTell) {
  null_host::Click(TabCentre(2));
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(codes_, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(GetFocus(), tabs_);
  codes_.clear();
  null_host::PressKey(VK_LEFT);
  EXPECT_EQ(Selected(), 1);
  // Ctrl stays down over both presses: from tab 1 the first goes to 2 and the second wraps to 0.
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey(VK_TAB);
  null_host::PressKey(VK_TAB);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(Selected(), 0) << "Ctrl+Tab goes round";
  refuse_ = 1;
  codes_.clear();
  null_host::Click(TabCentre(1));
  EXPECT_EQ(Selected(), 0) << "refused";
  // After a refusal the question stands alone, with no TCN_SELCHANGE behind it.
  EXPECT_EQ(codes_, std::vector<UINT>{TCN_SELCHANGING});
  TCHITTESTINFO hit{RecordingParent::ScreenPoint(tabs_, 0, 0), 0};
  ScreenToClient(tabs_, &hit.pt);
  // Hit tests take client coordinates; 150 is well below the row of tabs but still inside the 200
  // pixel control.
  hit.pt.y = 150;
  EXPECT_EQ(SendMessageW(tabs_, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  EXPECT_EQ(hit.flags, TCHT_NOWHERE);
  const POINT on_tab = TabCentre(1);
  const POINT in_area = RecordingParent::ScreenPoint(tabs_, 100, 150);
  // Unlike TCM_HITTEST, this message takes screen coordinates. The tabs must keep the mouse for
  // themselves, or clicks could not select them.
  EXPECT_NE(SendMessageW(tabs_, WM_NCHITTEST, 0, MAKELPARAM(on_tab.x, on_tab.y)), HTTRANSPARENT);
  EXPECT_EQ(SendMessageW(tabs_, WM_NCHITTEST, 0, MAKELPARAM(in_area.x, in_area.y)), HTTRANSPARENT)
      << "the display area lets the mouse through";
}

}  // namespace
}  // namespace kp::ui
