// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/trackbar.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/notify.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Checks the trackbar control inside a parent window that records what it receives: its range and
// position arithmetic, its tick count, its scroll reports for mouse and keys, and its painting.
// Values are set and read by messages, input comes from the simulated mouse, keyboard and clock,
// and the reports are read back from the parent's records. The pixel arithmetic rests on one bar
// size whose 200 pixel channel gives two pixels to each position of the default range 0 to 100.
constexpr RECT kBar{20, 20, 236, 50};  // 216 wide: the channel runs from 8 to 208

// One message to the bar, the answer it should give and the position the bar should have
// afterwards. The position is checked even for rows that only read something, so a query that
// disturbs it is caught.
struct MessageCase {
  const char* what;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT answer;
  int position_after;
};

TEST(TrackbarTest, KeepsThePositionInsideTheRange) {
  // All rows run in order on one bar, so each depends on the state the earlier ones left; a row
  // cannot be moved or removed alone. With the range -359 to 359 the default page is 718 / 5 =
  // 143, rounded down. After a page of 5 is set, raising the maximum to 2000 no longer changes it.
  const MessageCase cases[] = {
      {"default maximum", TBM_GETRANGEMAX, 0, 0, 100, 0},
      {"default page is a fifth of the range", TBM_GETPAGESIZE, 0, 0, 20, 0},
      {"default line", TBM_GETLINESIZE, 0, 0, 1, 0},
      {"set position", TBM_SETPOS, TRUE, 70, 0, 70},
      {"past the top clamps", TBM_SETPOS, TRUE, 500, 0, 100},
      {"a range of two signed words", TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-359), 359), 0, 100},
      {"the range clamped the position", TBM_GETPOS, 0, 0, 100, 100},
      {"signed minimum", TBM_GETRANGEMIN, 0, 0, -359, 100},
      {"the page follows the range until set", TBM_GETPAGESIZE, 0, 0, 143, 100},
      {"page size answers the old one", TBM_SETPAGESIZE, 0, 5, 143, 100},
      {"line size answers the old one", TBM_SETLINESIZE, 0, 3, 1, 100},
      {"below the bottom clamps", TBM_SETPOS, FALSE, -1000, 0, -359},
      {"maximum alone", TBM_SETRANGEMAX, TRUE, 2000, 0, -359},
      {"a set page stays", TBM_GETPAGESIZE, 0, 0, 5, -359},
      {"minimum alone clamps", TBM_SETRANGEMIN, TRUE, 10, 0, 10},
      {"ticks: both ends without TBS_AUTOTICKS", TBM_GETNUMTICS, 0, 0, 2, 10},
  };
  RecordingParent parent;
  HWND bar = parent.Add(TRACKBAR_CLASSW, nullptr, 0, kBar, 7);
  ASSERT_NE(bar, nullptr);
  for (const MessageCase& c : cases) {
    EXPECT_EQ(SendMessageW(bar, c.message, c.wParam, c.lParam), c.answer) << c.what;
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), c.position_after) << c.what;
  }
  EXPECT_TRUE(parent.ScrollCodes(WM_HSCROLL, bar).empty()) << "a program's change is not reported";
}

TEST(TrackbarTest, CountsTheAutomaticTicks) {
  RecordingParent parent;
  HWND ticked = parent.Add(TRACKBAR_CLASSW, nullptr, TBS_AUTOTICKS, kBar, 7);
  SendMessageW(ticked, TBM_SETRANGE, FALSE, MAKELPARAM(static_cast<WORD>(-127), 127));
  SendMessageW(ticked, TBM_SETTICFREQ, 10, 0);
  // Ticks start one step above the minimum and go on in tens, so -117 to 123 makes 25, and the two
  // ends bring it to 27. The last step is shorter, as 127 is not a whole number of tens from -127.
  EXPECT_EQ(SendMessageW(ticked, TBM_GETNUMTICS, 0, 0), 27);  // -117 to 123 and both ends
  // TBS_NOTICKS wins over TBS_AUTOTICKS: even the two end ticks are not counted.
  HWND bare = parent.Add(TRACKBAR_CLASSW, nullptr, TBS_AUTOTICKS | TBS_NOTICKS, kBar, 8);
  EXPECT_EQ(SendMessageW(bare, TBM_GETNUMTICS, 0, 0), 0);
}

// The thumb's centre in screen coordinates.
POINT ThumbCentre(HWND bar) {
  RECT thumb{};
  SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  return RecordingParent::ScreenPoint(bar, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
}

// The scroll codes with their high words, as the parent received them.
std::vector<std::pair<int, int>> Reports(const RecordingParent& parent, UINT message, HWND bar) {
  std::vector<std::pair<int, int>> reports;
  for (const testing::ParentRecord& record : parent.Of(message)) {
    if (reinterpret_cast<HWND>(record.lParam) == bar) reports.emplace_back(LOWORD(record.wParam), HIWORD(record.wParam));
  }
  return reports;
}

// From position 0 a move of 40 pixels gives 40 / 2 = 20. The move back to 39 leaves the position
// at 20 and so sends no second report. Releasing the button reports the final position, then the
// end of tracking, and must give up the mouse capture.
TEST(TrackbarTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
  RecordingParent parent;
  HWND bar = parent.Add(TRACKBAR_CLASSW, nullptr, TBS_BOTH | TBS_NOTICKS, kBar, 7);
  RECT channel{};
  SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  ASSERT_EQ(channel.left, 8);
  ASSERT_EQ(channel.right, 208);  // two pixels a position
  const POINT start = ThumbCentre(bar);
  null_host::MouseDown(start);
  EXPECT_EQ(GetFocus(), bar);
  null_host::MoveMouse(POINT{start.x + 40, start.y + 9});  // across the bar does not matter
  null_host::MoveMouse(POINT{start.x + 39, start.y});      // less than half a position away: no change
  null_host::MoveMouse(POINT{start.x + 1000, start.y});    // far past the end stops at the maximum
  null_host::MouseUp(POINT{start.x + 1000, start.y});
  const std::vector<std::pair<int, int>> expected{
      {TB_THUMBTRACK, 20}, {TB_THUMBTRACK, 100}, {TB_THUMBPOSITION, 100}, {TB_ENDTRACK, 0}};
  EXPECT_EQ(Reports(parent, WM_HSCROLL, bar), expected);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 100);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST(TrackbarTest, PressBesideTheThumbPagesUntilTheThumbReachesThePointer) {
  RecordingParent parent;
  HWND bar = parent.Add(TRACKBAR_CLASSW, nullptr, 0, kBar, 7);
  SendMessageW(bar, TBM_SETPAGESIZE, 0, 15);
  const POINT thumb = ThumbCentre(bar);
  const POINT target = RecordingParent::ScreenPoint(bar, 8 + 2 * 40, 15);  // position 40
  // Presses at the x of position 40, which is 8 + 80 = 88 in the bar, but at the thumb's own
  // height. The thumb is still at 0, so the press lands beside it and pages upwards.
  null_host::MouseDown(POINT{target.x, thumb.y});
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 15) << "one page at once";
  // The time is far longer than the repeats need, which shows that paging stops by itself: at 45
  // the thumb has passed position 40 and no fourth page is reported.
  null_host::AdvanceClock(2000);  // repeats: 30, 45, then the thumb is past the pointer
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 45);
  null_host::MouseUp(POINT{target.x, thumb.y});
  const std::vector<std::pair<int, int>> expected{{TB_PAGEDOWN, 0}, {TB_PAGEDOWN, 0}, {TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}};
  EXPECT_EQ(Reports(parent, WM_HSCROLL, bar), expected);
}

TEST(TrackbarTest, KeysMoveByLinesPagesAndToTheEnds) {
  struct KeyCase {
    UINT key;
    int code;
    int position_after;
  };
  // Each row starts from the position the one before left, beginning at 50 with a line of 3 and a
  // page of 10. Up lowers the value on a vertical bar, and the right arrow works there too. The
  // second right arrow, pressed at the maximum, moves nothing but is still reported.
  const KeyCase cases[] = {
      {VK_RIGHT, TB_LINEDOWN, 53}, {VK_UP, TB_LINEUP, 50},   {VK_NEXT, TB_PAGEDOWN, 60},
      {VK_PRIOR, TB_PAGEUP, 50},   {VK_END, TB_BOTTOM, 100}, {VK_RIGHT, TB_LINEDOWN, 100},
      {VK_HOME, TB_TOP, 0},
  };
  RecordingParent parent;
  HWND bar = parent.Add(TRACKBAR_CLASSW, nullptr, TBS_VERT, RECT{20, 20, 50, 236}, 7);
  SendMessageW(bar, TBM_SETLINESIZE, 0, 3);
  SendMessageW(bar, TBM_SETPAGESIZE, 0, 10);
  SendMessageW(bar, TBM_SETPOS, TRUE, 50);
  SetFocus(bar);
  for (const KeyCase& c : cases) {
    // Clears the records so that each key is compared with its own two reports.
    parent.records.clear();
    null_host::PressKey(c.key);
    const std::vector<std::pair<int, int>> expected{{c.code, 0}, {TB_ENDTRACK, 0}};
    EXPECT_EQ(Reports(parent, WM_VSCROLL, bar), expected) << c.key;
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), c.position_after) << c.key;
  }
}

// A custom draw notification reduced to its stage and the part of the bar it concerns.
struct Stage {
  DWORD stage;
  DWORD_PTR item;
};

TEST(TrackbarTest, CustomDrawSendsTheItemStagesAndSkipsWhatTheOwnerDraws) {
  RecordingParent parent;
  std::vector<Stage> stages;
  constexpr COLORREF kOwnerChannel = RGB(10, 200, 30);
  parent.notify_answer = [&](const NMHDR& header) -> LRESULT {
    if (header.code != NM_CUSTOMDRAW) return 0;
    // The header is read as the larger struct only after its code has shown that it is one.
    const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(header);
    stages.push_back({draw.dwDrawStage, draw.dwItemSpec});
    // Asks for the stages of the single parts and for the final one; the default answer would
    // bring neither.
    if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (draw.dwDrawStage == CDDS_ITEMPREPAINT && draw.dwItemSpec == TBCD_CHANNEL) {
      HBRUSH brush = CreateSolidBrush(kOwnerChannel);
      FillRect(draw.hdc, &draw.rc, brush);
      DeleteObject(brush);
      // The channel gets its later stage although its default drawing is skipped, because the
      // owner asks for it here. The thumb is answered with the default and so has no later stage
      // in the expected list. There is no stage for ticks, since the bar has TBS_NOTICKS.
      return CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT;
    }
    return CDRF_DODEFAULT;
  };
  HWND bar = parent.Add(TRACKBAR_CLASSW, nullptr, TBS_BOTH | TBS_NOTICKS, kBar, 7);
  // Moves the thumb to the far end, away from the channel pixel tested below. The stages recorded
  // up to here are then dropped, leaving those of one paint.
  SendMessageW(bar, TBM_SETPOS, TRUE, 100);
  stages.clear();
  UpdateWindow(parent.hwnd());
  const std::vector<std::pair<DWORD, DWORD_PTR>> expected{{CDDS_PREPAINT, 0},
                                                          {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
                                                          {CDDS_ITEMPOSTPAINT, TBCD_CHANNEL},
                                                          {CDDS_ITEMPREPAINT, TBCD_THUMB},
                                                          {CDDS_POSTPAINT, 0}};
  std::vector<std::pair<DWORD, DWORD_PTR>> seen;
  for (const Stage& s : stages) seen.emplace_back(s.stage, s.item);
  EXPECT_EQ(seen, expected);
  RECT channel{};
  SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_EQ(parent.PixelAt(kBar.left + channel.left + 20, kBar.top + channel.top + 1), kOwnerChannel);
  // The default thumb, drawn after the channel, is a button face.
  const POINT thumb = ThumbCentre(bar);
  POINT in_parent = thumb;
  ScreenToClient(parent.hwnd(), &in_parent);
  EXPECT_EQ(parent.PixelAt(in_parent.x, in_parent.y), GetSysColor(COLOR_BTNFACE));
}

TEST(TrackbarTest, TicksFollowTheStyle) {
  RecordingParent parent;
  HWND below = parent.Add(TRACKBAR_CLASSW, nullptr, TBS_AUTOTICKS, kBar, 7);
  SendMessageW(below, TBM_SETTICFREQ, 25, 0);
  HWND both = parent.Add(TRACKBAR_CLASSW, nullptr, TBS_AUTOTICKS | TBS_BOTH, RECT{20, 60, 236, 100}, 8);
  SendMessageW(both, TBM_SETTICFREQ, 25, 0);
  UpdateWindow(parent.hwnd());
  RECT thumb{};
  SendMessageW(below, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // A row 3 pixels beyond the thumb, where the ticks are drawn. Position 25 lies 25 * 2 = 50
  // pixels into the channel, and 52 is the next position, which has no tick.
  const int tick_row = kBar.top + thumb.bottom + 3;
  const COLORREF tick = GetSysColor(COLOR_BTNTEXT);
  EXPECT_EQ(parent.PixelAt(kBar.left + 8 + 50, tick_row), tick) << "position 25";
  EXPECT_NE(parent.PixelAt(kBar.left + 8 + 52, tick_row), tick);
  EXPECT_NE(parent.PixelAt(kBar.left + 8 + 50, kBar.top + thumb.top - 3), tick) << "no ticks above";
  // Reuses the rectangle for the second bar, whose top is at 60. Here position 50 is tested, 100
  // pixels into the channel, on both sides of the thumb.
  SendMessageW(both, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  EXPECT_EQ(parent.PixelAt(kBar.left + 8 + 100, 60 + thumb.top - 3), tick) << "ticks above with TBS_BOTH";
  EXPECT_EQ(parent.PixelAt(kBar.left + 8 + 100, 60 + thumb.bottom + 3), tick) << "and below";
}

}  // namespace
}  // namespace kp::ui
