// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzle shape combo on the headless host: its selection box shows the chosen shape's
// sample in the window colours, steady across repaints and laid out anew for each combo.
#include "klu/controls/puzzle_combo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

class PuzzleCombo : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr));
  }
  void TearDown() override { parent_.DestroyWindow(); }

  void Make(CPuzzleComboBox& combo, int y, UINT id) {
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, RECT{10, y, 310, y + 200},
                             &parent_, id));
    combo.SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 40);
    combo.SendMessage(CB_SETITEMHEIGHT, 0, 40);
    for (int shape = 0; shape < 7; ++shape) combo.AddString(L"");
    combo.SetCurSel(3);
  }
  // The selection box's pixels after a full repaint.
  static std::vector<COLORREF> Box(CPuzzleComboBox& combo) {
    ::RedrawWindow(combo.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT client{};
    ::GetClientRect(combo.m_hWnd, &client);
    HDC dc = ::GetDC(combo.m_hWnd);
    std::vector<COLORREF> pixels;
    for (int y = 3; y < client.bottom - 3; ++y) {
      for (int x = 3; x < client.right - 30; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    ::ReleaseDC(combo.m_hWnd, dc);
    return pixels;
  }

  kp::ui::null_host::Scope host_;
  CWnd parent_;
};

TEST_F(PuzzleCombo, TheSampleKeepsItsLayoutAndANewComboGetsItsOwn) {
  CPuzzleComboBox first;
  Make(first, 10, 1);
  const std::vector<COLORREF> shown = Box(first);
  size_t outline = 0, paper = 0;
  for (COLORREF pixel : shown) {
    outline += pixel == GetSysColor(COLOR_WINDOWTEXT);
    paper += pixel == GetSysColor(COLOR_WINDOW);
  }
  EXPECT_GT(outline, shown.size() / 50) << "outlines in the text colour";
  EXPECT_GT(paper, shown.size() / 2) << "on the window colour, not highlighted";
  EXPECT_EQ(Box(first), shown) << "repaints draw the same layout";

  // The generator seeds a new layout from the clock's seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  CPuzzleComboBox second;
  Make(second, 60, 2);
  EXPECT_NE(Box(second), shown) << "another combo lays its pieces out anew";
}

}  // namespace
