// SPDX-License-Identifier: GPL-3.0-or-later
// The themed scroll bar: its geometry with the minimum thumb, its scroll information rules,
// the repeat of a held arrow on the virtual clock, thumb drags and what reaches the owner.
#include "klu/controls/themed/theme_scrollbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Drives one vertical bar with simulated mouse input and a virtual clock, and checks its layout,
// its stored scroll information and the messages its owner gets. SetInfo gives the bar its range,
// Screen turns bar coordinates into mouse positions, and the owner's handler stores each scroll
// message's wParam in codes_. The track is 200 pixels long on any arrow size, which keeps the
// expected numbers fixed.
class ScrollBar : public testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(3, 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      // The whole wParam is kept: the low word is the scroll code and the high word the position
      // of a thumb drag. Codes returns just the low words.
      if (message == WM_VSCROLL || message == WM_HSCROLL) codes_.push_back(wParam);
      return std::nullopt;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 400, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // A vertical bar whose track is 200 pixels long.
    ASSERT_TRUE(bar_.Create(&parent_, RECT{10, 10, 27, 10 + 200 + 2 * arrow}, 5, TRUE));
    bar_.useScheme = 1;
  }
  void TearDown() override {
    bar_.DestroyWindow();
    // The handle is detached first, so parent_ no longer holds it when the window is destroyed.
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  void SetInfo(int min, int max, int page, int pos) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, min, max, static_cast<UINT>(page), pos, 0};
    bar_.SetBarInfo(&info, TRUE);
  }
  POINT Screen(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(bar_.m_hWnd, &p);
    return p;
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (WPARAM w : codes_) codes.push_back(LOWORD(w));
    return codes;
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"ScrollOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CThemeScrollBar bar_;
  std::vector<WPARAM> codes_;
};

TEST_F(ScrollBar, ATinyThumbIsEnlargedAndPositionsUseWhatIsLeft) {
  SetInfo(0, 999, 10, 0);
  CThemeScrollBar::Layout layout = bar_.ComputeLayout();
  EXPECT_EQ(layout.trackLength, 200);
  EXPECT_EQ(layout.thumb.bottom - layout.thumb.top, 20);
  // In proportion the thumb would be 200 * 10 / 1000 = 2 pixels. It is drawn 20 long, and the
  // deficit is 2 - 20 = -18.
  EXPECT_EQ(layout.deficit, -18);
  SetInfo(0, 999, 10, 990);
  layout = bar_.ComputeLayout();
  // 200 - 18 leaves 182 pixels, and 182 * 990 / 1000 is 180 rounded down. With the 20 of the thumb
  // it ends exactly at 200.
  EXPECT_EQ(layout.thumb.top - layout.trackStart, 180) << "182 pixels for 1000 positions";
  EXPECT_EQ(layout.thumb.bottom, layout.trackStart + 200);
}

struct InfoCase {
  int min, max, page, pos;
  bool active;
  int stored_pos;
};

TEST_F(ScrollBar, ScrollInformationIsClampedAndAFullPageIsInactive) {
  const InfoCase cases[] = {
      {0, 99, 100, 0, false, 0},   // the page covers the range
      {0, 99, 99, 50, true, 1},    // the position stops at max - page + 1
      {0, 99, 200, 0, false, 0},   // the page is clamped to the range
      {10, 20, 1, 3, true, 10},    // before the minimum
  };
  for (const InfoCase& c : cases) {
    SetInfo(c.min, c.max, c.page, c.pos);
    EXPECT_EQ(bar_.IsScrollable() != FALSE, c.active) << c.max << " " << c.page;
    EXPECT_EQ(bar_.scrollInfo.nPos, c.stored_pos) << c.max << " " << c.page;
  }
  // Painting an inactive bar forgets its information.
  SetInfo(0, 99, 100, 0);
  InvalidateRect(bar_.m_hWnd, nullptr, FALSE);
  // The information is dropped during painting, so the paint has to happen before the query.
  UpdateWindow(bar_.m_hWnd);
  SCROLLINFO info{};
  ASSERT_TRUE(bar_.SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(info.nMax, 0);
  EXPECT_EQ(info.nPage, 0u);
  EXPECT_EQ(info.fMask, SIF_ALL);
  EXPECT_EQ(bar_.SendMessage(SBM_GETSCROLLBARINFO, 0, 0), 0);
  EXPECT_EQ(GetLastError(), 120u);
}

TEST_F(ScrollBar, AHeldArrowRepeatsAfter300MsEvery50Ms) {
  SetInfo(0, 99, 10, 0);
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  // Past the first arrow and the 200 of the track, half an arrow further on: the middle of the
  // second button.
  const POINT on_second = Screen(8, 200 + arrow + arrow / 2);
  null_host::MoveMouse(on_second);
  null_host::MoveMouse(on_second);
  null_host::MouseDown(on_second);
  EXPECT_EQ(Codes(), std::vector<int>{SB_LINEDOWN}) << "one line at once";
  null_host::AdvanceClock(249);
  EXPECT_EQ(Codes().size(), 1u) << "nothing more before 300 ms";
  // 249 + 51 makes exactly 300 ms.
  null_host::AdvanceClock(51);
  EXPECT_EQ(Codes().size(), 2u) << "the sixth tick repeats";
  null_host::AdvanceClock(100);
  EXPECT_EQ(Codes().size(), 4u) << "then every 50 ms";
  // Off the arrow the repeat pauses without ending.
  null_host::MoveMouse(Screen(8, arrow + 5));
  // Four ticks' worth of time, in which a held arrow would have sent four more lines.
  null_host::AdvanceClock(200);
  EXPECT_EQ(Codes().size(), 4u);
  null_host::MouseUp(Screen(8, arrow + 5));
  EXPECT_EQ(Codes().back(), SB_ENDSCROLL);
}

TEST_F(ScrollBar, DraggingTheThumbTracksAndStopsAtTheEnds) {
  SetInfo(0, 99, 10, 0);
  const CThemeScrollBar::Layout layout = bar_.ComputeLayout();
  const POINT grab = Screen(8, layout.thumb.top + 5);
  null_host::MoveMouse(grab);
  null_host::MouseDown(grab);
  null_host::MoveMouse(Screen(8, layout.thumb.top + 5 + 100));
  ASSERT_FALSE(codes_.empty());
  EXPECT_EQ(LOWORD(codes_.back()), SB_THUMBTRACK);
  // A page of 10 in 100 positions gives a 20 pixel thumb without enlargement, so 200 pixels stand
  // for 100 positions and a drag of 100 means 50.
  EXPECT_EQ(HIWORD(codes_.back()), 50);
  null_host::MoveMouse(Screen(8, layout.thumb.top + 900));
  // The pointer is far beyond the track, but the position stops at 100 - 10 = 90.
  EXPECT_EQ(HIWORD(codes_.back()), 90) << "R - nPage at the most";
  null_host::MoveMouse(Screen(8, -400));
  EXPECT_EQ(HIWORD(codes_.back()), 0);
  null_host::MouseUp(Screen(8, -400));
  EXPECT_EQ(LOWORD(codes_.back()), SB_ENDSCROLL);
  // An inactive bar ignores presses; the wheel goes to the owner.
  SetInfo(0, 9, 10, 0);
  // The drag's messages are cleared so that the check below sees those of the click alone.
  codes_.clear();
  null_host::Click(Screen(8, layout.trackStart + 100));
  EXPECT_TRUE(codes_.empty());
}

}  // namespace
