// SPDX-License-Identifier: GPL-3.0-or-later
// The check list box that toggles on a click anywhere on an item and the solid static, on
// the headless host.
#include "klu/controls/ext_check_list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/static_control.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Keeps the commands that come without a control window (the list's own notifications come
// with it).
class CommandParent : public CWnd {
 public:
  // Holds the raw wParam values in arrival order, so a test that counts a second group of clicks
  // has to clear it first.
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Recorded before the base class sees the message, which still gets every command. The whole
    // wParam is kept, so comparing it with the id also demands an empty high word.
    if (message == WM_COMMAND && lParam == 0) commands.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ExtCheckList : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 50, 50, 300, 240, nullptr, nullptr));
    // The list is 200 by 140, tall enough for three items to leave free space under them, which
    // the click below the last item needs.
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 150}, &parent_, 77));
    for (const wchar_t* text : {L"Fade", L"Slide", L"Zoom"}) list_.AddString(text);
  }
  void TearDown() override { parent_.DestroyWindow(); }

  // Takes x in the list's client coordinates and picks the middle row of the item. The result is
  // in screen coordinates, as the host's mouse calls expect.
  POINT On(int index, int x) const {
    RECT item{};
    list_.GetItemRect(index, &item);
    POINT point{x, (item.top + item.bottom) / 2};
    ::ClientToScreen(list_.m_hWnd, &point);
    return point;
  }
  void ClickAt(POINT point) {
    null_host::AdvanceClock(1000);  // never a double click
    null_host::Click(point);
  }

  // Declared first and so destroyed last, after the list and the parent that live on this host.
  null_host::Scope host_;
  CommandParent parent_;
  CExtCheckListBox list_;
};

TEST_F(ExtCheckList, AClickAnywhereOnAnItemTogglesItAndTheParentHearsEveryClick) {
  ClickAt(On(1, 150));  // on the text, far from the box
  EXPECT_EQ(list_.GetCheck(1), 1);
  EXPECT_EQ(list_.GetCurSel(), 1);
  EXPECT_EQ(::GetFocus(), list_.m_hWnd);
  ClickAt(On(1, 8));  // on the box
  EXPECT_EQ(list_.GetCheck(1), 0) << "the box toggles once, as the text does";
  ClickAt(On(2, 60));
  RECT last{};
  list_.GetItemRect(2, &last);
  POINT below{60, last.bottom + 20};
  ::ClientToScreen(list_.m_hWnd, &below);
  ClickAt(below);
  EXPECT_EQ(list_.GetCheck(2), 1) << "a click below the last item toggles nothing";
  // Four clicks so far: two on item 1, one on item 2 and one below the items.
  const std::vector<WPARAM> expected(4, kExtCheckListClickId);
  EXPECT_EQ(parent_.commands, expected) << "command 1006 after each click, also below the items";

  parent_.commands.clear();
  // Item 0 has not been clicked yet, so its check goes from 0 to 1 and back to 0.
  null_host::DoubleClick(On(0, 60));
  EXPECT_EQ(list_.GetCheck(0), 0) << "a double click toggles twice";
  EXPECT_EQ(parent_.commands.size(), 2u);
}

TEST_F(ExtCheckList, ItemsAreDrawnWithoutSelectionBarAndDisabledItemsGreyButToggling) {
  list_.Enable(0, FALSE);
  list_.SetCurSel(1);
  ::RedrawWindow(list_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetDC(list_.m_hWnd);
  const auto colours_in = [&](int index) {
    RECT item{};
    list_.GetItemRect(index, &item);
    std::vector<COLORREF> seen;
    // Starting 20 pixels in skips the check box, so the 40 columns sampled hold only text and its
    // background.
    for (int x = item.left + 20; x < item.left + 60; ++x) {
      for (int y = item.top; y < item.bottom; ++y) seen.push_back(GetPixel(dc, x, y));
    }
    return seen;
  };
  const std::vector<COLORREF> disabled = colours_in(0);
  const std::vector<COLORREF> selected = colours_in(1);
  ::ReleaseDC(list_.m_hWnd, dc);
  const auto has = [](const std::vector<COLORREF>& seen, COLORREF colour) {
    return std::find(seen.begin(), seen.end(), colour) != seen.end();
  };
  EXPECT_FALSE(has(selected, GetSysColor(COLOR_HIGHLIGHT))) << "no selection bar";
  EXPECT_TRUE(has(selected, GetSysColor(COLOR_WINDOW)));
  // Colours are compared exactly, so a single pixel in the normal text colour is enough to fail.
  EXPECT_FALSE(has(disabled, GetSysColor(COLOR_WINDOWTEXT))) << "grey text only";
  ClickAt(On(0, 120));
  EXPECT_EQ(list_.GetCheck(0), 1) << "a disabled item still toggles";
}

TEST_F(ExtCheckList, SolidStaticPaintsOnItsSystemColour) {
  CExtSolidStatic label;
  // Checked before Create, so these are the constructor's defaults. The text colour is a COLORREF,
  // while the background is a system colour index that is looked up for painting.
  EXPECT_EQ(label.textColor, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(label.background, COLOR_BTNSHADOW);
  ASSERT_TRUE(label.Create(L"N 47", WS_CHILD | WS_VISIBLE, RECT{10, 170, 150, 200}, &parent_, 78));
  ::RedrawWindow(label.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetDC(label.m_hWnd);
  // The label is 140 by 30, so this point lies near its lower right corner, clear of the short
  // caption.
  EXPECT_EQ(GetPixel(dc, 130, 25), GetSysColor(COLOR_BTNSHADOW));
  ::ReleaseDC(label.m_hWnd, dc);
}

}  // namespace
