// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/statusbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Checks where the status bar puts itself, how it keeps its parts and their texts, and what it
// paints. Texts are read in two steps: the length first, then the text into a buffer one character
// longer for the terminator, which is trimmed off again; the drawing type comes back in the high
// word of the second answer. Placement is compared in the parent's client coordinates, while part
// rectangles are in the bar's own. Tests that need exact positions create the bar with
// CCS_NORESIZE, so that it stays in the rectangle given.
std::wstring PartText(HWND bar, int part, UINT* flags = nullptr) {
  const LRESULT length = SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0);
  std::wstring text(LOWORD(length) + 1u, L'\0');
  const LRESULT answer = SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.data()));
  text.resize(LOWORD(length));
  if (flags) *flags = HIWORD(answer);
  return text;
}

// The rectangle starts zeroed, so a part the bar refuses reads as empty.
RECT PartRect(HWND bar, int part) {
  RECT rect{};
  SendMessageW(bar, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

TEST(StatusBarTest, KeepsItselfAlongTheParentsBottomEdge) {
  RecordingParent parent;
  // The rectangle is deliberately wrong: without CCS_NORESIZE the bar picks its own place and
  // height.
  HWND bar = parent.Add(STATUSCLASSNAMEW, L"Ready", 0, RECT{5, 5, 50, 10}, 7);
  RECT client{};
  GetClientRect(parent.hwnd(), &client);
  RECT rect{};
  GetWindowRect(bar, &rect);
  // Treats the rectangle as its two corner points and moves both from the screen to the parent.
  MapWindowPoints(nullptr, parent.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, client.right);
  EXPECT_EQ(rect.bottom, client.bottom);
  EXPECT_GT(rect.bottom - rect.top, 12);
  EXPECT_EQ(PartText(bar, 0), L"Ready") << "the window text is part 0's";
  SetWindowPos(parent.hwnd(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  // The zero size shows that the bar measures its parent itself instead of relying on the
  // message's values.
  SendMessageW(bar, WM_SIZE, 0, 0);  // forwarded by the parent
  GetClientRect(parent.hwnd(), &client);
  GetWindowRect(bar, &rect);
  MapWindowPoints(nullptr, parent.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.right, client.right);
  EXPECT_EQ(rect.bottom, client.bottom);
  HWND placed = parent.Add(STATUSCLASSNAMEW, nullptr, CCS_NORESIZE, RECT{5, 5, 105, 25}, 8);
  GetWindowRect(placed, &rect);
  EXPECT_EQ(rect.right - rect.left, 100) << "CCS_NORESIZE keeps its place";
}

TEST(StatusBarTest, PartsTextsAndSimpleMode) {
  RecordingParent parent;
  HWND bar = parent.Add(STATUSCLASSNAMEW, nullptr, CCS_NORESIZE, RECT{0, 100, 400, 122}, 7);
  // These are right edges, not widths.
  const int edges[] = {100, 250, -1};
  // A count of zero parts is refused.
  EXPECT_FALSE(SendMessageW(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)));
  ASSERT_TRUE(SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
  int read[4] = {};
  // The answer is the number of parts the bar has, 3, although there is room for 4.
  EXPECT_EQ(SendMessageW(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(read)), 3);
  EXPECT_EQ(read[2], -1);
  EXPECT_EQ(PartRect(bar, 0).right, 100);
  // Part 0 ends at 100 and a gap of 2 pixels follows.
  EXPECT_EQ(PartRect(bar, 1).left, 102);
  EXPECT_EQ(PartRect(bar, 2).right, 400) << "-1 runs to the end";
  // Parts run from 0 to 2, so 3 is refused; the array merely lends its four integers as room for a
  // rectangle.
  EXPECT_FALSE(SendMessageW(bar, SB_GETRECT, 3, reinterpret_cast<LPARAM>(read)));
  // The part number sits in the low byte and the drawing type above it, so both travel in one
  // value.
  EXPECT_TRUE(SendMessageW(bar, SB_SETTEXTW, 2 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(L"640 x 480")));
  UINT flags = 0;
  EXPECT_EQ(PartText(bar, 2, &flags), L"640 x 480");
  EXPECT_EQ(flags, SBT_NOBORDERS);
  const int one[] = {-1};
  // Drops to a single part and back to three, to see whether part 2 kept its text.
  SendMessageW(bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(one));
  SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  EXPECT_EQ(PartText(bar, 2), L"640 x 480") << "texts stay while fewer parts are shown";
  // The simple text has its own slot and can be set before simple mode is on.
  SendMessageW(bar, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(L"Menu help"));
  SendMessageW(bar, SB_SIMPLE, TRUE, 0);
  EXPECT_TRUE(SendMessageW(bar, SB_ISSIMPLE, 0, 0));
  EXPECT_EQ(PartText(bar, SB_SIMPLEID), L"Menu help");
  // Part texts stay readable in simple mode, unmixed with the simple text.
  EXPECT_EQ(PartText(bar, 2), L"640 x 480");
}

TEST(StatusBarTest, PaintsFramedAndFramelessPartsAndAGrip) {
  RecordingParent parent;
  HWND bar = parent.Add(STATUSCLASSNAMEW, nullptr, CCS_NORESIZE | SBARS_SIZEGRIP, RECT{0, 100, 400, 122}, 7);
  const int edges[] = {100, 250, -1};
  SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"WWWW"));
  // Sets an empty text just to give part 1 the drawing type without a frame.
  SendMessageW(bar, SB_SETTEXTW, 1 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(L""));
  UpdateWindow(parent.hwnd());
  EXPECT_EQ(parent.PixelAt(0, 100 + 10), GetSysColor(COLOR_BTNSHADOW)) << "sunken frame of part 0";
  // The left edge of part 1, 100 plus the gap of 2, where a frame would be drawn.
  EXPECT_EQ(parent.PixelAt(102, 100 + 10), GetSysColor(COLOR_BTNFACE)) << "part 1 has no frame";
  bool text = false;
  // Starts at 3 and stays between 104 and 118, inside the frame, so the frame cannot pass for
  // text.
  for (int x = 3; x < 40 && !text; ++x) {
    for (int y = 104; y < 118 && !text; ++y) text = parent.PixelAt(x, y) != GetSysColor(COLOR_BTNFACE);
  }
  EXPECT_TRUE(text) << "part 0's text";
  EXPECT_LT(PartRect(bar, 2).right, 400) << "the last part stops before the grip";
  // Three pixels in from the right and bottom edges, turned into screen coordinates because hit
  // tests expect them. HTBOTTOMRIGHT makes a drag there act as one on a sizing corner.
  const POINT corner = RecordingParent::ScreenPoint(bar, 397, 19);
  EXPECT_EQ(SendMessageW(bar, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
}

}  // namespace
}  // namespace kp::ui
