// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/controls/tests/edit_listbox_tooltip_support.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/notify.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/edit.h"
#include "platform/ui/window_host.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::OwnerMessages;
using testing::RecordingParent;

// Drives the tooltip control from outside, through window messages, the simulated mouse and a
// clock the tests advance by hand, and checks what it answers, where its window stands, what it
// paints and which notifications its owner gets. A fixture makes a parent window and a hidden tip
// for each test; a test then adds tools built by one helper and shows a tip by tracking, by
// hovering or at once. Owner behaviour is plugged in as an answer callback that sees a message
// before the default handling. The balloon tests read the painted surface and the window region,
// and the last one reaches a balloon through an edit control. Times are in simulated milliseconds,
// so exact boundaries such as 399 against 400 can be checked.
constexpr UINT_PTR kToolId = 5;
constexpr RECT kToolRect{20, 20, 120, 60};

// Builds the struct that nearly every tool message here takes. The owner and id together name the
// tool, so a later call with the same pair finds the one added before. The text pointer is input
// when a tool is added or updated, and the output buffer when text is asked for. The 77 is a
// marker that tests look for when the control hands the value back.
TTTOOLINFOW ToolInfo(HWND owner, UINT flags, LPWSTR text, UINT_PTR id = kToolId) {
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = flags;
  info.hwnd = owner;
  info.uId = id;
  info.rect = kToolRect;
  info.lpszText = text;
  info.lParam = 77;
  return info;
}

// The TTN_ notifications the owner received, in order (painting's NM_CUSTOMDRAW left out).
std::vector<UINT> TipNotifications(const OwnerMessages& owner) {
  // Works on its own copy of the codes. Paint notifications depend on when the window happens to
  // be painted, so leaving them in would make the expected sequences depend on painting.
  std::vector<UINT> codes = owner.NotifyCodes();
  codes.erase(std::remove(codes.begin(), codes.end(), NM_CUSTOMDRAW), codes.end());
  return codes;
}

// Owns the parent and the tip. GoogleTest runs TearDown before the fixture's members are
// destroyed, so the tip goes while its owner window still exists.
class TooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tip starts with no size and without WS_VISIBLE; its size and place come from the control
    // when a tool is shown.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                           parent_.hwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(tip_, nullptr);
    null_host::PumpMessages();
  }
  void TearDown() override { DestroyWindow(tip_); }

  // Takes the struct by value so that a temporary from ToolInfo has an address to send. The answer
  // is FALSE when the control refuses the tool.
  BOOL AddTool(TTTOOLINFOW info) { return static_cast<BOOL>(SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info))); }

  // Asks the control for a tool's text. The buffer starts zeroed, so a tool that yields nothing
  // reads as an empty string; for a callback tool this call can itself make the control ask the
  // owner.
  std::wstring TipText(UINT_PTR id = kToolId) {
    wchar_t buffer[128] = {};
    TTTOOLINFOW info = ToolInfo(parent_.hwnd(), 0, buffer, id);
    SendMessageW(tip_, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
    return buffer;
  }

  // Starts or stops tracking by hand, which shows or hides a TTF_TRACK tool without mouse or
  // clock. The tool must have been added under the same id.
  void Track(bool on, UINT_PTR id = kToolId) {
    TTTOOLINFOW info = ToolInfo(parent_.hwnd(), 0, nullptr, id);
    SendMessageW(tip_, TTM_TRACKACTIVATE, on, reinterpret_cast<LPARAM>(&info));
  }

  RecordingParent parent_;
  HWND tip_ = nullptr;
};

// SetUp asks for WS_EX_TOPMOST but not for WS_EX_TOOLWINDOW, so the latter has to come from the
// control itself. Answering MA_NOACTIVATE keeps a click on the tip from taking activation from the
// owner.
TEST_F(TooltipTest, IsATopMostToolPopupThatNeverActivates) {
  EXPECT_NE(GetWindowLongW(tip_, GWL_STYLE) & WS_POPUP, 0);
  const auto ex_style = static_cast<DWORD>(GetWindowLongW(tip_, GWL_EXSTYLE));
  EXPECT_NE(ex_style & WS_EX_TOOLWINDOW, 0u);
  EXPECT_NE(ex_style & WS_EX_TOPMOST, 0u);
  EXPECT_EQ(SendMessageW(tip_, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(parent_.hwnd()), 0), MA_NOACTIVATE);
  EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, KeepsToolsAndTheirText) {
  EXPECT_TRUE(AddTool(ToolInfo(parent_.hwnd(), 0, const_cast<LPWSTR>(L"First tip"))));
  // Here the id is a window handle, which TTF_IDISHWND announces, so this tool is distinct from
  // the first although both have the same owner.
  EXPECT_TRUE(AddTool(ToolInfo(parent_.hwnd(), TTF_IDISHWND, LPSTR_TEXTCALLBACKW,
                               reinterpret_cast<UINT_PTR>(parent_.hwnd()))));
  // A size too small for any version of the struct must be refused and leave the list alone, which
  // is why the count below is 2 and not 3.
  TTTOOLINFOW too_small = ToolInfo(parent_.hwnd(), 0, nullptr, 9);
  too_small.cbSize = 8;
  EXPECT_FALSE(AddTool(too_small));
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 2);
  EXPECT_EQ(TipText(), L"First tip");

  wchar_t buffer[100] = {};
  TTTOOLINFOW info = ToolInfo(parent_.hwnd(), 0, buffer);
  // The fields are wiped first, so that the values checked below can only have come from the
  // control.
  info.rect = RECT{};
  info.lParam = 0;
  ASSERT_TRUE(SendMessageW(tip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_STREQ(buffer, L"First tip");
  EXPECT_EQ(info.lParam, 77);
  EXPECT_EQ(info.rect.right, kToolRect.right);

  TTTOOLINFOW update = ToolInfo(parent_.hwnd(), 0, const_cast<LPWSTR>(L"Changed"));
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&update));
  EXPECT_EQ(TipText(), L"Changed");
  // Only the rectangle message is sent with this change, so the right edge read back as 5 shows
  // that it reached the stored tool.
  update.rect = RECT{0, 0, 5, 5};
  SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&update));
  // Sets the output buffer again before the struct is reused, so the call does not depend on what
  // the previous one left in the pointer.
  info.lpszText = buffer;
  SendMessageW(tip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.rect.right, 5);

  // Deletion goes by owner and id. The window tool stays, so the count drops from 2 to 1, and
  // asking for the deleted tool fails.
  SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&update));
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_FALSE(SendMessageW(tip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
}

// The size counts the terminator: 5 gives the four characters \"A ra\" and a null at index 4. The
// buffer is filled with '#' beforehand, so index 5 still holding one proves that nothing was
// written past the limit.
TEST_F(TooltipTest, GetTextStopsAtTheGivenSize) {
  AddTool(ToolInfo(parent_.hwnd(), 0, const_cast<LPWSTR>(L"A rather long tip")));
  wchar_t buffer[8];
  std::wmemset(buffer, L'#', 8);
  TTTOOLINFOW info = ToolInfo(parent_.hwnd(), 0, buffer);
  SendMessageW(tip_, TTM_GETTEXTW, 5, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(buffer, L"A ra");
  EXPECT_EQ(buffer[5], L'#');
}

// The three delays keep fixed proportions: autopop is ten times the initial delay and reshow a
// fifth of it. Setting the automatic delay to 200 therefore gives 200, 2000 and 40.
TEST_F(TooltipTest, DelaysDefaultFromDoubleClickTimeAndFollowAutomatic) {
  const auto double_click = static_cast<LRESULT>(GetDoubleClickTime());
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), double_click);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), double_click * 10);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_RESHOW, 0), double_click / 5);
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 200);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 40);
  // A delay set by itself replaces just that one value.
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 750);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 750);
  // The value travels in the low word, so -1 is cut to a WORD and the high word stays 0. A
  // negative value brings back the default for this delay.
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(static_cast<WORD>(-1), 0));
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), double_click);
}

// A width of -1 means no limit, and setting a width answers the previous one. The colours travel
// in wParam, and the background starts as the system's tooltip colour.
TEST_F(TooltipTest, KeepsWidthAndColours) {
  EXPECT_EQ(SendMessageW(tip_, TTM_GETMAXTIPWIDTH, 0, 0), -1);
  EXPECT_EQ(SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 150), -1);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETMAXTIPWIDTH, 0, 0), 150);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip_, TTM_GETTIPBKCOLOR, 0, 0)), GetSysColor(COLOR_INFOBK));
  SendMessageW(tip_, TTM_SETTIPBKCOLOR, RGB(1, 2, 3), 0);
  SendMessageW(tip_, TTM_SETTIPTEXTCOLOR, RGB(4, 5, 6), 0);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip_, TTM_GETTIPBKCOLOR, 0, 0)), RGB(1, 2, 3));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip_, TTM_GETTIPTEXTCOLOR, 0, 0)), RGB(4, 5, 6));
}

// With TTF_ABSOLUTE the tracked position is taken as the tip's top left corner on the screen. The
// parent is made active first, so that the check after showing can tell whether the tip took
// activation.
TEST_F(TooltipTest, TrackingToolShowsAtItsPositionWithoutTakingActivation) {
  OwnerMessages owner(parent_.hwnd());
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK | TTF_ABSOLUTE, const_cast<LPWSTR>(L"Tracked")));
  SetActiveWindow(parent_.hwnd());
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 200));
  Track(true);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(GetActiveWindow(), parent_.hwnd());
  RECT rect{};
  GetWindowRect(tip_, &rect);
  EXPECT_EQ(rect.left, 300);
  EXPECT_EQ(rect.top, 200);
  EXPECT_GT(rect.right - rect.left, 0);
  // Moving a tip that is already up just moves its window: the notifications at the end hold a
  // single TTN_SHOW.
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(320, 240));
  GetWindowRect(tip_, &rect);
  EXPECT_EQ(rect.left, 320);
  EXPECT_EQ(rect.top, 240);
  TTTOOLINFOW current = ToolInfo(nullptr, 0, nullptr, 0);
  ASSERT_TRUE(SendMessageW(tip_, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)));
  EXPECT_EQ(current.uId, kToolId);
  Track(false);
  EXPECT_FALSE(IsWindowVisible(tip_));
  // Without a struct the message merely tells whether a tool is current, and after tracking ends
  // there is none.
  EXPECT_FALSE(SendMessageW(tip_, TTM_GETCURRENTTOOLW, 0, 0));
  EXPECT_EQ(TipNotifications(owner), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
}

// WM_SETFONT on a visible tip must measure and resize at once, without hiding it; otherwise the
// larger text would be cut off by the old window. The font's negative height asks for characters
// 30 pixels high.
TEST_F(TooltipTest, NewFontLaysOutAShownTipAgain) {
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK | TTF_ABSOLUTE, const_cast<LPWSTR>(L"Font change")));
  Track(true);
  RECT before{};
  GetWindowRect(tip_, &before);
  HFONT large = CreateFontW(-30, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"DejaVu Sans");
  ASSERT_NE(large, nullptr);
  SendMessageW(tip_, WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE);
  RECT after{};
  GetWindowRect(tip_, &after);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_GT(after.right - after.left, before.right - before.left);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  // Hiding comes before deleting the font, so a visible tip is not left with a font that is gone.
  Track(false);
  DeleteObject(large);
}

// A balloon's title adds its line above the text, measured in the tip's font: a larger font
// makes the title's line taller, and a title taken away gives its line back.
TEST_F(TooltipTest, ABalloonsTitleLineFollowsTheFont) {
  // The fixture makes a plain tip, so the balloon style is added afterwards and before the first
  // show, which then lays it out as a balloon.
  SetWindowLongW(tip_, GWL_STYLE, GetWindowLongW(tip_, GWL_STYLE) | TTS_BALLOON);
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK | TTF_ABSOLUTE, const_cast<LPWSTR>(L"Balloon text")));
  Track(true);
  const auto height = [this] {
    RECT rect{};
    GetWindowRect(tip_, &rect);
    return rect.bottom - rect.top;
  };
  // The title line's height, in the font the tip has once `then` has run with the title set.
  const auto title_line = [&](const std::function<void()>& then) {
    SendMessageW(tip_, TTM_SETTITLEW, TTI_NONE, reinterpret_cast<LPARAM>(L"Title"));
    then();
    const LONG titled = height();
    SendMessageW(tip_, TTM_SETTITLEW, TTI_NONE, 0);
    return titled - height();
  };
  const LONG small = title_line([] {});
  EXPECT_GT(small, 0);
  HFONT large = CreateFontW(-30, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"DejaVu Sans");
  ASSERT_NE(large, nullptr);
  // The font changes while the title is set, so this fails if the title line keeps the height
  // measured in the earlier font.
  EXPECT_GT(title_line([&] { SendMessageW(tip_, WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE); }), small);
  Track(false);
  DeleteObject(large);
}

// Follows the number of times the owner is asked. Showing the tip asks once, the first TipText
// asks again, and that second answer sets TTF_DI_SETITEM, which makes the control keep the text.
// The second TipText is then served from the stored text and the count stays at 2.
TEST_F(TooltipTest, CallbackTextComesFromGetDispInfoAndCanBeKept) {
  OwnerMessages owner(parent_.hwnd());
  int asked = 0;
  owner.answer = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    // The cast is made for every message, but the pointer is read only once the message is known
    // to be WM_NOTIFY; the order of the tests in the condition matters.
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    if (message != WM_NOTIFY || info->hdr.code != TTN_GETDISPINFOW) return std::nullopt;
    ++asked;
    EXPECT_EQ(info->hdr.hwndFrom, tip_);
    EXPECT_EQ(info->hdr.idFrom, kToolId);
    EXPECT_EQ(info->lParam, 77);
    std::wcscpy(info->szText, L"From owner");
    if (asked == 2) info->uFlags |= TTF_DI_SETITEM;
    return 0;
  };
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK, LPSTR_TEXTCALLBACKW));
  Track(true);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(TipText(), L"From owner");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(TipText(), L"From owner");
  EXPECT_EQ(asked, 2);
}

TEST_F(TooltipTest, PaintsInCustomDrawStagesAndLetsTheOwnerDrawInstead) {
  OwnerMessages owner(parent_.hwnd());
  std::vector<DWORD> stages;
  // Captured by reference, so the test can change the owner's answer between two paints without
  // installing a new callback.
  LRESULT answer = CDRF_NOTIFYPOSTPAINT;
  owner.answer = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    auto* draw = reinterpret_cast<NMTTCUSTOMDRAW*>(lParam);
    if (message != WM_NOTIFY || draw->nmcd.hdr.code != NM_CUSTOMDRAW) return std::nullopt;
    stages.push_back(draw->nmcd.dwDrawStage);
    EXPECT_EQ(draw->nmcd.hdr.hwndFrom, tip_);
    EXPECT_NE(draw->uDrawFlags & DT_SINGLELINE, 0u);
    // An owner that skips the default drawing has to fill the tip itself, and must do so before it
    // returns.
    if (answer & CDRF_SKIPDEFAULT) FillRect(draw->nmcd.hdc, &draw->nmcd.rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    return answer;
  };
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK | TTF_ABSOLUTE, const_cast<LPWSTR>(L"Drawn")));
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(100, 100));
  Track(true);
  UpdateWindow(tip_);
  // Both stages arrive because the owner asked for the later one by answering
  // CDRF_NOTIFYPOSTPAINT. In the second round it does not ask, and just the first stage is seen.
  EXPECT_EQ(stages, (std::vector<DWORD>{CDDS_PREPAINT, CDDS_POSTPAINT}));
  stages.clear();
  answer = CDRF_SKIPDEFAULT;
  InvalidateRect(tip_, nullptr, TRUE);
  UpdateWindow(tip_);
  EXPECT_EQ(stages, std::vector<DWORD>{CDDS_PREPAINT});
  HDC dc = GetDC(tip_);
  // The corner pixel is where the tip's own frame would be, so the highlight colour there shows
  // that the control drew nothing over the owner's fill.
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_HIGHLIGHT));
  ReleaseDC(tip_, dc);
}

TEST_F(TooltipTest, EmptyTextShowsNothing) {
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK, const_cast<LPWSTR>(L"")));
  Track(true);
  EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, MaximumWidthWrapsTextOntoMoreLines) {
  const LPWSTR text = const_cast<LPWSTR>(L"several words that make a long tip text");
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK | TTF_ABSOLUTE, text));
  Track(true);
  RECT single{};
  GetWindowRect(tip_, &single);
  Track(false);
  // The limit is set while the tip is hidden, so the next show lays the text out with it.
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 80);
  Track(true);
  RECT wrapped{};
  GetWindowRect(tip_, &wrapped);
  EXPECT_LT(wrapped.right - wrapped.left, single.right - single.left);
  // Checks for at least two lines. The frame and padding count once however many lines there are,
  // and the 10 allows for that: with a 16 pixel line and 8 for frame and padding, one line is 24
  // high and two are 40, which is above 2 * 24 - 10 = 38.
  EXPECT_GT(wrapped.bottom - wrapped.top, 2 * (single.bottom - single.top) - 10);
}

// Margins widen the shown tip by their sum on each axis and push the text in by the left
// and top ones; TTM_ADJUSTRECT converts between the text's rectangle and the window's both
// ways, agreeing with where the text is drawn.
TEST_F(TooltipTest, MarginsGrowTheTipAndAdjustRectFindsItsText) {
  // Starts with non-zero values, so the zeros found afterwards must have been written by the
  // control.
  RECT margin{9, 9, 9, 9};
  SendMessageW(tip_, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
  EXPECT_EQ(margin.left | margin.top | margin.right | margin.bottom, 0);
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK | TTF_ABSOLUTE, const_cast<LPWSTR>(L"W")));
  // Black on white makes the pixel scan below simple: inside the frame, whatever is not pure white
  // belongs to the text, softened edges included.
  SendMessageW(tip_, TTM_SETTIPBKCOLOR, RGB(255, 255, 255), 0);
  SendMessageW(tip_, TTM_SETTIPTEXTCOLOR, RGB(0, 0, 0), 0);
  Track(true);
  RECT plain{};
  GetWindowRect(tip_, &plain);
  Track(false);

  const RECT set{20, 10, 5, 7};
  SendMessageW(tip_, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&set));
  SendMessageW(tip_, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
  EXPECT_TRUE(EqualRect(&margin, &set));
  SendMessageW(tip_, TTM_SETMARGIN, 0, 0);  // no rectangle: nothing changes
  SendMessageW(tip_, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
  EXPECT_TRUE(EqualRect(&margin, &set));
  Track(true);
  RECT wide{};
  GetWindowRect(tip_, &wide);
  // The sums of the margins set above: 20 + 5 = 25 across and 10 + 7 = 17 down.
  EXPECT_EQ(wide.right - wide.left, plain.right - plain.left + 25);
  EXPECT_EQ(wide.bottom - wide.top, plain.bottom - plain.top + 17);

  RECT text{};
  GetClientRect(tip_, &text);
  // FALSE turns a window rectangle into the text's, TRUE goes the other way. Starting from the
  // client rectangle keeps the result in client coordinates, which the pixel scan can use
  // directly. The margins are taken off again, leaving the plain width less frame and padding.
  ASSERT_TRUE(SendMessageW(tip_, TTM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&text)));
  EXPECT_EQ(text.right - text.left, plain.right - plain.left - 8);  // frame and padding: 4 a side
  RECT back = text;
  ASSERT_TRUE(SendMessageW(tip_, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back)));
  RECT client{};
  GetClientRect(tip_, &client);
  EXPECT_TRUE(EqualRect(&back, &client));
  EXPECT_FALSE(SendMessageW(tip_, TTM_ADJUSTRECT, TRUE, 0));

  // The text's ink starts inside the text rectangle, none between it and the frame.
  UpdateWindow(tip_);
  HDC dc = GetDC(tip_);
  // Both start at the far edge, so a tip without any ink fails the upper bounds below instead of
  // passing unnoticed.
  LONG ink_left = client.right;
  LONG ink_top = client.bottom;
  // The scan leaves out the outermost row and column on each side, where the frame lies.
  for (LONG y = 1; y < client.bottom - 1; ++y) {
    for (LONG x = 1; x < client.right - 1; ++x) {
      if (GetPixel(dc, x, y) == RGB(255, 255, 255)) continue;
      ink_left = std::min(ink_left, x);
      ink_top = std::min(ink_top, y);
    }
  }
  ReleaseDC(tip_, dc);
  // The text should start at 24: 4 for frame and padding plus the left margin of 20. Up to two
  // more pixels are allowed for the blank space a glyph can have at its left.
  EXPECT_GE(ink_left, text.left);
  EXPECT_LT(ink_left, text.left + 3);
  EXPECT_GE(ink_top, text.top);
  EXPECT_LT(ink_top, text.bottom);
  Track(false);
}

// TTM_POP hides a tracked tip. Once the control is deactivated, tracking does not show it and
// sends nothing, so the owner has seen one show and one pop in all.
TEST_F(TooltipTest, PopAndDeactivateHideTheTip) {
  OwnerMessages owner(parent_.hwnd());
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK, const_cast<LPWSTR>(L"Tip")));
  Track(true);
  SendMessageW(tip_, TTM_POP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip_));
  SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
  Track(true);
  EXPECT_FALSE(IsWindowVisible(tip_));
  EXPECT_EQ(TipNotifications(owner), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
}

// An owner answering TTN_SHOW with TRUE places the tip itself, starting from the place the tip
// would take: what it sets stays, and the tip shows there.
TEST_F(TooltipTest, AnOwnerThatPlacesTheTipOnShowKeepsItsPlaceAndSize) {
  OwnerMessages owner(parent_.hwnd());
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK | TTF_ABSOLUTE, const_cast<LPWSTR>(L"Placed by the owner")));
  Track(true);
  // Records the tip's own size while no owner interferes. The tip is then hidden, so that the next
  // show runs into the callback installed below.
  const RECT own = [&] {
    RECT r{};
    GetWindowRect(tip_, &r);
    return r;
  }();
  Track(false);
  RECT seen{};
  owner.answer = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != TTN_SHOW) return std::nullopt;
    // At this moment the window already has the place and size it would take, though the move
    // below is what counts. SWP_NOACTIVATE keeps the move from activating the tip.
    GetWindowRect(tip_, &seen);
    SetWindowPos(tip_, nullptr, seen.left - 5, seen.top - 40, seen.right - seen.left + 20, seen.bottom - seen.top + 40,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  };
  Track(true);
  RECT shown{};
  GetWindowRect(tip_, &shown);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(seen.right - seen.left, own.right - own.left) << "the owner sees the tip's own size";
  EXPECT_EQ(shown.left, seen.left - 5);
  EXPECT_EQ(shown.top, seen.top - 40);
  EXPECT_EQ(shown.right - shown.left, seen.right - seen.left + 20);
  EXPECT_EQ(shown.bottom - shown.top, seen.bottom - seen.top + 40);
  Track(false);
}

// The middle of the tool rectangle on the screen.
POINT InTool(HWND owner, LONG dx = 0) {
  POINT point{(kToolRect.left + kToolRect.right) / 2 + dx, (kToolRect.top + kToolRect.bottom) / 2};
  ClientToScreen(owner, &point);
  return point;
}

// TTF_SUBCLASS lets the tip see the parent's mouse messages by itself, so moving the pointer is
// enough to start the delay. The autopop time runs from the moment the tip shows: it is still up
// after 2999 and gone at 3000.
TEST_F(TooltipTest, ShowsAfterTheInitialDelayAndHidesOnAutopop) {
  OwnerMessages owner(parent_.hwnd());
  AddTool(ToolInfo(parent_.hwnd(), TTF_SUBCLASS, const_cast<LPWSTR>(L"Hover text")));
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 400);
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 3000);
  null_host::MoveMouse(InTool(parent_.hwnd()));
  null_host::AdvanceClock(399);
  EXPECT_FALSE(IsWindowVisible(tip_));
  null_host::AdvanceClock(1);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(TipNotifications(owner), std::vector<UINT>{TTN_SHOW});
  RECT rect{};
  GetWindowRect(tip_, &rect);
  EXPECT_GT(rect.top, InTool(parent_.hwnd()).y);
  null_host::AdvanceClock(2999);
  EXPECT_TRUE(IsWindowVisible(tip_));
  null_host::AdvanceClock(1);
  EXPECT_FALSE(IsWindowVisible(tip_));
  EXPECT_EQ(TipNotifications(owner), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
}

// This tool has no TTF_SUBCLASS, so the mouse move alone does not start anything; the test hands
// the message over with TTM_RELAYEVENT, as a program's message loop would. The tool is the whole
// button, named by its handle, and the tip hangs centred right below it.
TEST_F(TooltipTest, RelayedMessagesOfAWindowToolShowACentredTip) {
  HWND button = parent_.Add(L"Button", L"B", 0, RECT{200, 100, 260, 130}, 3);
  TTTOOLINFOW info = ToolInfo(parent_.hwnd(), TTF_IDISHWND | TTF_CENTERTIP, const_cast<LPWSTR>(L"Centred"),
                              reinterpret_cast<UINT_PTR>(button));
  AddTool(info);
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 100);
  POINT screen{10, 10};
  ClientToScreen(button, &screen);
  null_host::MoveMouse(screen);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(tip_, TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&screen))),
            button);
  MSG msg{button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, screen};
  SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  null_host::AdvanceClock(100);
  ASSERT_TRUE(IsWindowVisible(tip_));
  RECT tool{};
  GetWindowRect(button, &tool);
  RECT shown{};
  GetWindowRect(tip_, &shown);
  EXPECT_EQ(shown.top, tool.bottom);
  // Compares the sums of the edges, that is twice the centres, so a difference of 1 is the half
  // pixel lost when the widths differ in parity.
  EXPECT_LE(std::abs((shown.left + shown.right) - (tool.left + tool.right)), 1);
}

TEST_F(TooltipTest, PopupShowsAtOnceAndTransparentTipsLetTheMouseThrough) {
  AddTool(ToolInfo(parent_.hwnd(), TTF_SUBCLASS, const_cast<LPWSTR>(L"Now")));
  null_host::MoveMouse(InTool(parent_.hwnd()));
  // The clock is not advanced, so the tip can only be up because of this message. It acts on the
  // tool under the pointer, which is why the mouse is moved there first.
  SendMessageW(tip_, TTM_POPUP, 0, 0);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_NE(SendMessageW(tip_, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  TTTOOLINFOW info = ToolInfo(parent_.hwnd(), TTF_SUBCLASS | TTF_TRANSPARENT, const_cast<LPWSTR>(L"Through"));
  // Replaces the flags and text of the tool while its tip is up; the hit test must follow the new
  // flags at once.
  SendMessageW(tip_, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(SendMessageW(tip_, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(TipText(), L"Through");
}

TEST_F(TooltipTest, HoverAsksTheOwnerForCallbackText) {
  OwnerMessages owner(parent_.hwnd());
  owner.answer = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    if (message != WM_NOTIFY || info->hdr.code != TTN_GETDISPINFOW) return std::nullopt;
    // Answers by pointer instead of filling the struct's own buffer. The string literal outlives
    // the callback, so the control can read it after the return.
    info->lpszText = const_cast<LPWSTR>(L"Asked for");
    return 0;
  };
  AddTool(ToolInfo(parent_.hwnd(), TTF_SUBCLASS, LPSTR_TEXTCALLBACKW));
  null_host::MoveMouse(InTool(parent_.hwnd()));
  null_host::AdvanceClock(static_cast<uint32_t>(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0)));
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(TipNotifications(owner), (std::vector<UINT>{TTN_GETDISPINFOW, TTN_SHOW}));
}

TEST_F(TooltipTest, ButtonPressHidesTheTipUntilThePointerLeavesTheTool) {
  AddTool(ToolInfo(parent_.hwnd(), TTF_SUBCLASS, const_cast<LPWSTR>(L"Tip")));
  // Sets the initial delay to 100, so the 500 waited after the press is far more than a fresh
  // hover would need.
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 100);
  null_host::MoveMouse(InTool(parent_.hwnd()));
  null_host::AdvanceClock(100);
  ASSERT_TRUE(IsWindowVisible(tip_));
  null_host::Click(InTool(parent_.hwnd()));
  EXPECT_FALSE(IsWindowVisible(tip_));
  null_host::MoveMouse(InTool(parent_.hwnd(), 3));
  null_host::AdvanceClock(500);
  EXPECT_FALSE(IsWindowVisible(tip_));
  POINT outside{5, 5};
  ClientToScreen(parent_.hwnd(), &outside);
  // Only leaving the tool ends the suppression: (5, 5) lies outside the rectangle that starts at
  // (20, 20). Coming back then counts as a new hover.
  null_host::MoveMouse(outside);
  null_host::MoveMouse(InTool(parent_.hwnd()));
  null_host::AdvanceClock(100);
  EXPECT_TRUE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, LeavingTheToolHidesAndAnotherToolShowsAfterTheReshowDelay) {
  AddTool(ToolInfo(parent_.hwnd(), TTF_SUBCLASS, const_cast<LPWSTR>(L"First")));
  TTTOOLINFOW second = ToolInfo(parent_.hwnd(), TTF_SUBCLASS, const_cast<LPWSTR>(L"Second"), kToolId + 1);
  // Begins exactly where the first tool ends. The right edge of a rectangle is not part of it, so
  // the two touch without sharing a point.
  second.rect = RECT{kToolRect.right, kToolRect.top, kToolRect.right + 100, kToolRect.bottom};
  AddTool(second);
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_RESHOW, 50);
  null_host::MoveMouse(InTool(parent_.hwnd()));
  null_host::AdvanceClock(500);
  ASSERT_TRUE(IsWindowVisible(tip_));
  null_host::MoveMouse(InTool(parent_.hwnd(), 100));
  EXPECT_FALSE(IsWindowVisible(tip_));
  // Shows after 50 and not after 500: a move straight from a tool whose tip was up uses the reshow
  // delay.
  null_host::AdvanceClock(50);
  EXPECT_TRUE(IsWindowVisible(tip_));
  TTTOOLINFOW current = ToolInfo(nullptr, 0, nullptr, 0);
  ASSERT_TRUE(SendMessageW(tip_, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)));
  EXPECT_EQ(current.uId, kToolId + 1);
  POINT outside{5, 5};
  ClientToScreen(parent_.hwnd(), &outside);
  null_host::MoveMouse(outside);
  EXPECT_FALSE(IsWindowVisible(tip_));
}

// The pixel of a top-level window's surface at a window point (0x00RRGGBB).
uint32_t SurfacePixel(HWND hwnd, int x, int y) {
  const SurfaceView surface = TopLevelSurface(hwnd);
  // Points outside the surface give a value with its top byte set, which no 0x00RRGGBB colour
  // equals, so a bad coordinate fails a comparison instead of reading past the pixels.
  if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return 0xFFFFFFFFu;
  return surface.pixels[y * surface.stride + x];
}

// A balloon hangs below its point with the stem touching it, or stands above it where the
// screen has no room below; it stays on the screen, and its stem follows the point.
TEST_F(TooltipTest, BalloonsPointTheirStemAtTheirPoint) {
  SetWindowLongW(tip_, GWL_STYLE, GetWindowLongW(tip_, GWL_STYLE) | TTS_BALLOON);
  SendMessageW(tip_, TTM_SETTIPBKCOLOR, RGB(250, 240, 10), 0);
  AddTool(ToolInfo(parent_.hwnd(), TTF_TRACK | TTF_ABSOLUTE, const_cast<LPWSTR>(L"The character cannot be used")));
  // The background colour in the surface's order: 250, 240 and 10 are FA, F0 and 0A. A COLORREF
  // has red in the low byte, so the two forms cannot be compared directly.
  constexpr uint32_t kBack = 0xFAF00Au;
  const struct {
    POINT point;
    bool stem_up;
  } cases[] = {{{300, 200}, true}, {{300, 1075}, false}, {{1915, 500}, true}, {{2, 40}, true}};
  for (const auto& c : cases) {
    SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(c.point.x, c.point.y));
    Track(true);
    UpdateWindow(tip_);
    RECT rect{};
    GetWindowRect(tip_, &rect);
    EXPECT_EQ(c.stem_up ? rect.top : rect.bottom, c.point.y) << c.point.x << "," << c.point.y;
    EXPECT_GE(rect.left, 0);
    EXPECT_LE(rect.right, 1920);
    // The stem's column, just inside the point's side, has the balloon's colour near the
    // point.
    const int stem_x = static_cast<int>(c.point.x - rect.left);
    // The stem slants towards the middle of the balloon, so the pixel tested is one step to that
    // side: left when the point lies in the right half, right otherwise.
    const int inward = stem_x > (rect.right - rect.left) / 2 ? -1 : 1;
    const int near_point = c.stem_up ? 4 : rect.bottom - rect.top - 5;
    EXPECT_EQ(SurfacePixel(tip_, stem_x + inward, near_point), kBack) << c.point.x << "," << c.point.y;
    // The body is the balloon's colour in its middle.
    EXPECT_EQ(SurfacePixel(tip_, 4, (rect.bottom - rect.top) / 2), kBack);
    // The window shows only the balloon: its stem's point and body, not the corners.
    const HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(tip_, shape), ERROR);
    const int height = rect.bottom - rect.top, width = rect.right - rect.left;
    EXPECT_TRUE(PtInRegion(shape, stem_x, c.stem_up ? 0 : height - 1)) << c.point.x << "," << c.point.y;
    EXPECT_TRUE(PtInRegion(shape, width / 2, height / 2));
    EXPECT_FALSE(PtInRegion(shape, 0, c.stem_up ? height - 1 : 0)) << "the far corner is rounded off";
    // At the row of the point itself the stem is narrow: two pixels to its outer side is already
    // outside the window.
    EXPECT_FALSE(PtInRegion(shape, stem_x + (inward > 0 ? -2 : 2), c.stem_up ? 0 : height - 1));
    DeleteObject(shape);
    Track(false);
  }
}

// The visible balloon tip of the thread, if any.
HWND ShownBalloon() {
  // Walks the top-level tooltip windows by passing the last one found as the place to continue
  // from. The fixture's own tip is passed over while it is hidden or lacks the balloon style.
  for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip;
       tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    if (IsWindowVisible(tip) && (GetWindowLongW(tip, GWL_STYLE) & TTS_BALLOON)) return tip;
  }
  return nullptr;
}

// An edit's balloon points at its caret, shows title and text, and goes when the user types,
// when it is hidden, when the edit loses the focus and with the edit.
TEST_F(TooltipTest, AnEditShowsAndHidesItsBalloon) {
  const HWND edit = CreateWindowExW(0, L"Edit", L"photo", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 30, 40,
                                    200, 24, parent_.hwnd(), nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  // Puts the caret after the last letter of \"photo\", the place the balloon should point at.
  SendMessageW(edit, EM_SETSEL, 5, 5);
  EDITBALLOONTIP tip{sizeof(tip), L"Rename", L"A name cannot contain a slash.", TTI_ERROR};
  const auto show = [&] { return SendMessageW(edit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)); };
  // One byte short of the full struct, which the edit must refuse, as it must a missing struct.
  EDITBALLOONTIP short_struct{sizeof(tip) - 1, nullptr, L"x", 0};
  EXPECT_FALSE(SendMessageW(edit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&short_struct)));
  EXPECT_FALSE(SendMessageW(edit, EM_SHOWBALLOONTIP, 0, 0));

  ASSERT_TRUE(show());
  const HWND balloon = ShownBalloon();
  ASSERT_NE(balloon, nullptr);
  RECT edit_rect{};
  RECT balloon_rect{};
  GetWindowRect(edit, &edit_rect);
  GetWindowRect(balloon, &balloon_rect);
  // The balloon's top is its stem's point, so it must fall within the edit's height, below its top
  // edge and no lower than its bottom.
  EXPECT_GT(balloon_rect.top, edit_rect.top);
  EXPECT_LE(balloon_rect.top, edit_rect.bottom);
  EXPECT_LT(balloon_rect.left, edit_rect.right);
  wchar_t text[80] = {};
  // The edit registers its balloon's tool with its own handle as both owner and id, so the text is
  // found under that pair.
  TTTOOLINFOW info = ToolInfo(edit, 0, text, reinterpret_cast<UINT_PTR>(edit));
  SendMessageW(balloon, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(text, L"A name cannot contain a slash.");

  // Each way of hiding starts from a balloon that is up, so it is shown again before the next one
  // is tried.
  SendMessageW(edit, WM_CHAR, L'x', 0);
  EXPECT_EQ(ShownBalloon(), nullptr);
  ASSERT_TRUE(show());
  EXPECT_TRUE(SendMessageW(edit, EM_HIDEBALLOONTIP, 0, 0));
  EXPECT_EQ(ShownBalloon(), nullptr);
  ASSERT_TRUE(show());
  SetFocus(parent_.hwnd());
  EXPECT_EQ(ShownBalloon(), nullptr);
  DestroyWindow(edit);
  // The balloon window itself must be gone, not merely hidden, once the edit is destroyed.
  EXPECT_FALSE(IsWindow(balloon));
}

}  // namespace
}  // namespace kp::ui
