// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/scrollbar_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// A vertical bar 17 x 200 at (300, 20) of the parent's client area.
constexpr RECT kVerticalRect{300, 20, 317, 220};

// Packs a client position the way mouse messages carry it, x in the low word and y in the high
// word: (8, 5) becomes 0x00050008.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Sets range, page and position in one call, so the position is clamped against the new range and
// page. The trailing 0 is the track position, which setting ignores.
void SetBar(HWND bar, int min, int max, UINT page, int pos) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, min, max, page, pos, 0};
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
}

// The size and mask must be filled in before the call, as they tell it which fields to return;
// SIF_ALL includes the track position the dragging test reads.
SCROLLINFO ReadBar(HWND bar) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(bar, SB_CTL, &info);
  return info;
}

// OBJID_CLIENT asks about a window that is itself a scroll bar, not about a bar on a window's
// edge.
SCROLLBARINFO BarInfo(HWND bar) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  EXPECT_TRUE(GetScrollBarInfo(bar, OBJID_CLIENT, &info));
  return info;
}

TEST(ScrollBarControlTest, KeepsItsScrollInfoWithTheClampingRules) {
  RecordingParent parent;
  HWND bar = parent.Add(WC_SCROLLBARW, L"", SBS_VERT, kVerticalRect, 1);
  // 500 lies past the end on purpose: the last position is the one where the page still fits, not
  // the maximum of the range.
  SetBar(bar, 0, 99, 10, 500);
  SCROLLINFO info = ReadBar(bar);
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 99);
  EXPECT_EQ(info.nPage, 10u);
  EXPECT_EQ(info.nPos, 90);  // max - (page - 1)
  EXPECT_EQ(info.nTrackPos, 90);

  // Answers with the position it replaces, here the clamped 90.
  EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 40, TRUE), 90);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
  EXPECT_EQ(SendMessageW(bar, SBM_SETRANGEREDRAW, 10, 30), 40);  // the position moved from 40
  int min = 0;
  int max = 0;
  SendMessageW(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&min), reinterpret_cast<LPARAM>(&max));
  EXPECT_EQ(min, 10);
  EXPECT_EQ(max, 30);
  EXPECT_EQ(ReadBar(bar).nPos, 21);  // 30 - (10 - 1)

  // A structure of the wrong size is refused as a whole; the error code is read straight after,
  // before another call can change it.
  SCROLLINFO wrong_size{sizeof(SCROLLINFO) + 4, SIF_POS, 0, 0, 0, 5, 0};
  EXPECT_EQ(SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&wrong_size)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Nothing to scroll with SIF_DISABLENOSCROLL: the arrows are disabled until there is.
  SCROLLINFO whole{sizeof(SCROLLINFO), SIF_PAGE | SIF_DISABLENOSCROLL, 0, 0, 100, 0, 0};
  // The range is still 10 to 30, 21 values, so a page of 100 covers it all.
  SetScrollInfo(bar, SB_CTL, &whole, TRUE);
  // The answer tells whether the arrows changed: FALSE, as both were already disabled by the call
  // above, then TRUE when they are enabled.
  EXPECT_FALSE(SendMessageW(bar, SBM_ENABLE_ARROWS, ESB_DISABLE_BOTH, 0));
  EXPECT_TRUE(SendMessageW(bar, SBM_ENABLE_ARROWS, ESB_ENABLE_BOTH, 0));
}

TEST(ScrollBarControlTest, ReportsItsLayoutThroughGetScrollBarInfo) {
  RecordingParent parent;
  HWND bar = parent.Add(WC_SCROLLBARW, L"", SBS_VERT, kVerticalRect, 2);
  // At position 0 the thumb touches the top arrow, so its top equals the arrow's length.
  SetBar(bar, 0, 99, 20, 0);
  SCROLLBARINFO info = BarInfo(bar);
  RECT window{};
  GetWindowRect(bar, &window);
  // This rectangle is in screen coordinates, while the thumb's top and bottom are measured from
  // the start of the bar.
  EXPECT_TRUE(EqualRect(&info.rcScrollBar, &window));
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  EXPECT_EQ(info.dxyLineButton, arrow);
  EXPECT_EQ(info.xyThumbTop, arrow);
  EXPECT_GT(info.xyThumbBottom, info.xyThumbTop);
  EXPECT_EQ(info.rgstate[0], 0u);

  SendMessageW(bar, SBM_ENABLE_ARROWS, ESB_DISABLE_UP, 0);
  info = BarInfo(bar);
  // Entry 0 of the states is the bar itself, 1 the top arrow and 5 the bottom one, so this shows
  // that disabling one arrow leaves the other alone.
  EXPECT_EQ(info.rgstate[1], STATE_SYSTEM_UNAVAILABLE);
  EXPECT_EQ(info.rgstate[5], 0u);
}

TEST(ScrollBarControlTest, SendsRequestsToTheParentWithItsHandle) {
  struct Case {
    DWORD style;
    UINT message;
    LPARAM first_arrow;
  };
  // The same press with x and y swapped: 5 pixels along the bar, inside its first arrow, and 8
  // across its 17 pixel thickness.
  const Case cases[] = {
      {SBS_VERT, WM_VSCROLL, Point(8, 5)},
      {SBS_HORZ, WM_HSCROLL, Point(5, 8)},
  };
  RecordingParent parent;
  for (const Case& c : cases) {
    const RECT rect = c.style == SBS_VERT ? kVerticalRect : RECT{20, 250, 220, 267};
    HWND bar = parent.Add(WC_SCROLLBARW, L"", c.style, rect, 3);
    SetBar(bar, 0, 99, 10, 50);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, c.first_arrow);
    // The bar holds the capture from press to release, so it gets the release even when the
    // pointer has left it.
    EXPECT_EQ(GetCapture(), bar);
    SendMessageW(bar, WM_LBUTTONUP, 0, c.first_arrow);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(parent.ScrollCodes(c.message, bar), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
    // The position is the parent's to change.
    EXPECT_EQ(ReadBar(bar).nPos, 50);
    DestroyWindow(bar);
  }
}

TEST(ScrollBarControlTest, DraggingTheThumbTracksUntilRelease) {
  RecordingParent parent;
  HWND bar = parent.Add(WC_SCROLLBARW, L"", SBS_VERT, kVerticalRect, 4);
  SetBar(bar, 0, 100, 10, 0);
  const SCROLLBARINFO layout = BarInfo(bar);
  // Grabs the middle of the thumb, found from the reported layout, so the press cannot land on an
  // arrow or the page area.
  const int grab = (layout.xyThumbTop + layout.xyThumbBottom) / 2;

  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, Point(8, grab));
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, Point(8, grab + 40));
  SCROLLINFO during = ReadBar(bar);
  // Dragging moves the track position alone; the position stays until the parent sets it.
  EXPECT_EQ(during.nPos, 0);
  EXPECT_GT(during.nTrackPos, 0);
  // Far below the 200 pixel bar, so the track position stops at its end: 100 - (10 - 1) = 91.
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, Point(8, 1000));
  EXPECT_EQ(ReadBar(bar).nTrackPos, 91);
  SendMessageW(bar, WM_LBUTTONUP, 0, Point(8, 1000));

  const std::vector<testing::ParentRecord> scrolls = parent.Of(WM_VSCROLL);
  // One request for each of the two moves and two for the release; the press on the thumb sends
  // none. The count must hold before the records are indexed.
  ASSERT_EQ(scrolls.size(), 4u);
  EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_THUMBTRACK);
  EXPECT_EQ(HIWORD(scrolls[0].wParam), during.nTrackPos);
  EXPECT_EQ(LOWORD(scrolls[1].wParam), SB_THUMBTRACK);
  EXPECT_EQ(HIWORD(scrolls[1].wParam), 91);
  EXPECT_EQ(LOWORD(scrolls[2].wParam), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(scrolls[2].wParam), 91);
  EXPECT_EQ(LOWORD(scrolls[3].wParam), SB_ENDSCROLL);
  // With the drag over, the track position falls back to the position, still 0 because this parent
  // never answers the requests.
  EXPECT_EQ(ReadBar(bar).nTrackPos, ReadBar(bar).nPos);
}

TEST(ScrollBarControlTest, HeldArrowRepeatsAfter300MsThenEvery50Ms) {
  RecordingParent parent;
  HWND bar = parent.Add(WC_SCROLLBARW, L"", SBS_VERT, kVerticalRect, 8);
  SetBar(bar, 0, 99, 10, 50);
  auto line_downs = [&] {
    const std::vector<int> codes = parent.ScrollCodes(WM_VSCROLL, bar);
    return std::count(codes.begin(), codes.end(), SB_LINEDOWN);
  };
  // 195 of 200 pixels down is inside the bottom arrow.
  const POINT down_arrow = RecordingParent::ScreenPoint(bar, 8, 195);

  // The press goes through the null host, whose clock the test moves by hand, so the repeats are
  // checked to the millisecond without waiting.
  null_host::MouseDown(down_arrow);
  EXPECT_EQ(line_downs(), 1);
  null_host::AdvanceClock(299);
  EXPECT_EQ(line_downs(), 1);
  null_host::AdvanceClock(1);
  EXPECT_EQ(line_downs(), 2);
  // Three more periods of 50 ms: 2 + 3 = 5.
  null_host::AdvanceClock(150);
  EXPECT_EQ(line_downs(), 5);
  // Away from the arrow the repeat sends nothing; back on it, it goes on.
  null_host::MoveMouse(RecordingParent::ScreenPoint(bar, 8, 100));
  null_host::AdvanceClock(100);
  EXPECT_EQ(line_downs(), 5);
  null_host::MoveMouse(down_arrow);
  null_host::AdvanceClock(50);
  EXPECT_EQ(line_downs(), 6);
  null_host::MouseUp(down_arrow);
  // Long enough for both the first delay and several repeats, so a timer still running after the
  // release would show.
  null_host::AdvanceClock(500);
  EXPECT_EQ(line_downs(), 6);
  EXPECT_EQ(parent.ScrollCodes(WM_VSCROLL, bar).back(), SB_ENDSCROLL);
}

TEST(ScrollBarControlTest, HeldPageAreaStopsWhenTheThumbReachesThePointer) {
  RecordingParent parent;
  HWND bar = parent.Add(WC_SCROLLBARW, L"", SBS_VERT, kVerticalRect, 9);
  SetBar(bar, 0, 99, 10, 0);
  // The bar does not move itself, so the parent must apply each page request here; otherwise the
  // thumb would never reach the pointer.
  parent.on_message = [&](UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_PAGEDOWN)
      SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 10, TRUE);
  };
  constexpr int kPointerY = 120;
  null_host::MouseDown(RecordingParent::ScreenPoint(bar, 8, kPointerY));
  // At the arrow's rate this is time for some 36 requests, while nine pages of 10 reach the end at
  // 90; a position below 90 therefore shows that paging stopped by itself.
  null_host::AdvanceClock(2000);
  null_host::MouseUp(RecordingParent::ScreenPoint(bar, 8, kPointerY));

  const std::vector<int> codes = parent.ScrollCodes(WM_VSCROLL, bar);
  const auto pages = std::count(codes.begin(), codes.end(), SB_PAGEDOWN);
  EXPECT_GE(pages, 2);
  EXPECT_LT(GetScrollPos(bar, SB_CTL), 90);
  const SCROLLBARINFO info = BarInfo(bar);
  // The thumb must cover the pointer: its top is inclusive and its bottom exclusive.
  EXPECT_LE(info.xyThumbTop, kPointerY);
  EXPECT_GT(info.xyThumbBottom, kPointerY);
}

TEST(ScrollBarControlTest, ParentMayDestroyTheBarWhileItScrolls) {
  RecordingParent parent;
  HWND bar = parent.Add(WC_SCROLLBARW, L"", SBS_VERT, kVerticalRect, 10);
  SetBar(bar, 0, 99, 10, 50);
  // Destroys the bar from inside its own request, so the bar's code must not use its window's
  // state after the parent returns. The end-of-scroll request comes in during that destruction and
  // runs this handler again.
  parent.on_message = [&](UINT message, WPARAM, LPARAM) {
    if (message == WM_VSCROLL) DestroyWindow(bar);
  };
  null_host::MouseDown(RecordingParent::ScreenPoint(bar, 8, 195));
  // Goes past the 300 ms first repeat, so a timer outliving the window would add a request to the
  // list.
  null_host::AdvanceClock(500);
  EXPECT_FALSE(IsWindow(bar));
  EXPECT_EQ(GetCapture(), nullptr);
  // Losing the capture on the way out ends the press.
  EXPECT_EQ(parent.ScrollCodes(WM_VSCROLL, bar), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST(ScrollBarControlTest, KeysSendRequestsAndEndScrollOnRelease) {
  struct Case {
    WPARAM key;
    int request;
  };
  const Case cases[] = {{VK_UP, SB_LINEUP},    {VK_LEFT, SB_LINEUP},   {VK_DOWN, SB_LINEDOWN}, {VK_RIGHT, SB_LINEDOWN},
                        {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},      {VK_END, SB_BOTTOM}};
  RecordingParent parent;
  HWND bar = parent.Add(WC_SCROLLBARW, L"", SBS_VERT | WS_TABSTOP, kVerticalRect, 5);
  // Without this answer a dialog would use the arrow keys to move the focus between its controls.
  EXPECT_EQ(SendMessageW(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  SetFocus(bar);
  for (const Case& c : cases) {
    // Starts a fresh list, so the comparison sees this key's two codes alone.
    parent.records.clear();
    SendMessageW(bar, WM_KEYDOWN, c.key, 0);
    SendMessageW(bar, WM_KEYUP, c.key, 0);
    EXPECT_EQ(parent.ScrollCodes(WM_VSCROLL, bar), (std::vector<int>{c.request, SB_ENDSCROLL})) << "key " << c.key;
  }
}

TEST(ScrollBarControlTest, DisabledArrowsAndEmptyRangesIgnorePresses) {
  RecordingParent parent;
  HWND bar = parent.Add(WC_SCROLLBARW, L"", SBS_VERT, kVerticalRect, 6);
  SetBar(bar, 0, 99, 10, 0);
  SendMessageW(bar, SBM_ENABLE_ARROWS, ESB_DISABLE_UP, 0);
  // Inside the top arrow, which was just disabled.
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, Point(8, 5));
  SendMessageW(bar, WM_LBUTTONUP, 0, Point(8, 5));
  EXPECT_TRUE(parent.ScrollCodes(WM_VSCROLL, bar).empty());

  SetBar(bar, 0, 9, 10, 0);  // the page covers the whole range
  // The message above disabled the top arrow alone, so the bottom one is silent because there is
  // nothing to scroll.
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, Point(8, 195));
  SendMessageW(bar, WM_LBUTTONUP, 0, Point(8, 195));
  EXPECT_TRUE(parent.ScrollCodes(WM_VSCROLL, bar).empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST(ScrollBarControlTest, AlignStylesGiveTheStandardThickness) {
  RecordingParent parent;
  // The rectangle is 100 high, but the style keeps its bottom edge and width and replaces the
  // height with the system's.
  HWND bottom = parent.Add(WC_SCROLLBARW, L"", SBS_HORZ | SBS_BOTTOMALIGN, RECT{10, 10, 210, 110}, 7);
  RECT window{};
  GetWindowRect(bottom, &window);
  POINT origin{0, 0};
  // GetWindowRect answers in screen coordinates, so the parent's origin is needed to compare with
  // the 110 given at creation.
  ClientToScreen(parent.hwnd(), &origin);
  EXPECT_EQ(window.bottom - window.top, GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(window.bottom - origin.y, 110);
  EXPECT_EQ(window.right - window.left, 200);
}

}  // namespace
}  // namespace kp::ui
