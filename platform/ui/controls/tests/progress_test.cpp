// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/progress.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// One message sent to the bar, in order, with what it answers and the position after it.
struct MessageCase {
  const char* what;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT answer;
  int position_after;
};

TEST(ProgressTest, KeepsThePositionInsideTheRangeAndWrapsSteps) {
  const MessageCase cases[] = {
      {"default range answered as two words", PBM_SETRANGE, 0, MAKELPARAM(0, 200), MAKELONG(0, 100), 0},
      {"set answers the old position", PBM_SETPOS, 150, 0, 0, 150},
      {"past the top clamps", PBM_SETPOS, 500, 0, 150, 200},
      {"delta answers the old position", PBM_DELTAPOS, static_cast<WPARAM>(-30), 0, 200, 170},
      {"delta below the bottom clamps", PBM_DELTAPOS, static_cast<WPARAM>(-1000), 0, 170, 0},
      {"default step", PBM_SETSTEP, 70, 0, 10, 0},
      {"step", PBM_STEPIT, 0, 0, 0, 70},
      {"step", PBM_STEPIT, 0, 0, 70, 140},
      {"step", PBM_STEPIT, 0, 0, 140, 10},  // 210 starts over, keeping the 10 past the top
      {"32-bit range clamps the position", PBM_SETRANGE32, static_cast<WPARAM>(-5000), 5, MAKELONG(0, 200), 5},
      {"lower bound", PBM_GETRANGE, TRUE, 0, -5000, 5},
      {"upper bound", PBM_GETRANGE, FALSE, 0, 5, 5},
      {"negative step wraps from the top", PBM_SETSTEP, static_cast<WPARAM>(-5003), 0, 70, 5},
      {"step down", PBM_STEPIT, 0, 0, 5, -4998},
      {"step down", PBM_STEPIT, 0, 0, -4998, -4996},  // 5001 past the bottom comes back from the top
      {"empty range", PBM_SETRANGE32, 7, 7, MAKELONG(static_cast<WORD>(-5000), 5), 7},
      {"empty range step", PBM_STEPIT, 0, 0, 7, 7},
      {"bar colour starts as the default", PBM_SETBARCOLOR, 0, RGB(1, 2, 3), static_cast<LRESULT>(CLR_DEFAULT), 7},
      {"background colour", PBM_SETBKCOLOR, 0, RGB(4, 5, 6), static_cast<LRESULT>(CLR_DEFAULT), 7},
      {"bar colour read back", PBM_GETBARCOLOR, 0, 0, RGB(1, 2, 3), 7},
      {"background colour read back", PBM_GETBKCOLOR, 0, 0, RGB(4, 5, 6), 7},
  };
  RecordingParent parent;
  HWND bar = parent.Add(PROGRESS_CLASSW, nullptr, 0, RECT{20, 20, 220, 40}, 7);
  ASSERT_NE(bar, nullptr);
  for (const MessageCase& c : cases) {
    EXPECT_EQ(SendMessageW(bar, c.message, c.wParam, c.lParam), c.answer) << c.what;
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.position_after) << c.what;
  }
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 7);
  EXPECT_EQ(range.iHigh, 7);
  EXPECT_EQ(SendMessageW(bar, PBM_GETSTEP, 0, 0), -5003);
}

// What a bar shows at a position: a pixel in the parent's coordinates and whether it is the
// bar's colour (else the background's).
struct PaintCase {
  const char* what;
  DWORD style;
  RECT rect;
  int position;
  POINT point;
  bool filled;
};

TEST(ProgressTest, FillsInProportionToThePosition) {
  constexpr COLORREF kBar = RGB(200, 0, 0);
  constexpr COLORREF kBackground = RGB(0, 0, 200);
  constexpr RECT kWide{20, 20, 220, 40};   // inner 198 x 18 inside a one-pixel frame
  constexpr RECT kTall{20, 60, 40, 160};   // inner 18 x 98
  const PaintCase cases[] = {
      {"nothing at the bottom of the range", PBS_SMOOTH, kWide, 0, {21, 30}, false},
      {"half: first filled pixel", PBS_SMOOTH, kWide, 50, {21, 30}, true},
      {"half: last filled pixel", PBS_SMOOTH, kWide, 50, {119, 30}, true},
      {"half: first empty pixel", PBS_SMOOTH, kWide, 50, {120, 30}, false},
      {"full reaches the inner edge", PBS_SMOOTH, kWide, 100, {218, 38}, true},
      {"blocks are 12 wide", 0, kWide, 50, {32, 30}, true},
      {"gap between blocks", 0, kWide, 50, {33, 30}, false},
      {"next block", 0, kWide, 50, {35, 30}, true},
      {"vertical fills from the bottom", PBS_SMOOTH | PBS_VERTICAL, kTall, 50, {30, 158}, true},
      {"vertical: top of the fill", PBS_SMOOTH | PBS_VERTICAL, kTall, 50, {30, 110}, true},
      {"vertical: above the fill", PBS_SMOOTH | PBS_VERTICAL, kTall, 50, {30, 109}, false},
  };
  RecordingParent parent;
  for (const PaintCase& c : cases) {
    HWND bar = parent.Add(PROGRESS_CLASSW, nullptr, c.style, c.rect, 8);
    SendMessageW(bar, PBM_SETBARCOLOR, 0, kBar);
    SendMessageW(bar, PBM_SETBKCOLOR, 0, kBackground);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(c.position), 0);
    UpdateWindow(parent.hwnd());
    EXPECT_EQ(parent.PixelAt(c.point.x, c.point.y), c.filled ? kBar : kBackground) << c.what;
    // The frame is the sunken edge, in neither colour.
    EXPECT_EQ(parent.PixelAt(c.rect.left, c.rect.top + 5), GetSysColor(COLOR_BTNSHADOW)) << c.what;
    DestroyWindow(bar);
  }
}

TEST(ProgressTest, PaintsInTheSystemColoursByDefaultAndRepaintsOnAMove) {
  RecordingParent parent;
  HWND bar = parent.Add(PROGRESS_CLASSW, nullptr, PBS_SMOOTH, RECT{20, 20, 220, 40}, 9);
  UpdateWindow(parent.hwnd());
  EXPECT_EQ(parent.PixelAt(40, 30), GetSysColor(COLOR_BTNFACE));
  SendMessageW(bar, PBM_SETPOS, 30, 0);
  UpdateWindow(parent.hwnd());
  EXPECT_EQ(parent.PixelAt(40, 30), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(parent.PixelAt(200, 30), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
}  // namespace kp::ui
