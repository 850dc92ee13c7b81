// SPDX-License-Identifier: GPL-3.0-or-later
// The themed push button: its state from the mouse, checks and enabling, the face the look
// object paints for each state in schemes 0 and 3, the caption colours, clicks that complete
// or are cancelled, and a drop-down press that does not reopen its menu.
#include "klu/controls/themed/theme_button.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr UINT kId = 41;
// The button is 100 by 30, the size of the bitmaps below. Points passed to Screen, Shown and Face
// are relative to its top left corner.
constexpr RECT kButtonRect{20, 20, 120, 50};

// Runs with the scheme number as its parameter. The members are destroyed in reverse order: the
// button, then its owner, then the host both windows live in.
class ThemeButtonTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    ASSERT_TRUE(button_.Create(&owner_.wnd, L"Apply", kButtonRect, kId, TRUE));
    button_.useScheme = 1;
  }
  void TearDown() override {
    button_.DestroyWindow();
    theThemeManager.Release();
  }
  POINT Screen(int x, int y) const { return themed_test::ScreenPoint(button_.m_hWnd, x, y); }
  // The button painted into a bitmap (WM_PRINTCLIENT), and the look object's face for a state.
  template <typename Read>
  auto Printed(Read read) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made to match the screen DC, since a new memory DC holds a monochrome bitmap
    // and one made to match it would have no colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 30);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(button_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // The reader runs while the bitmap is still selected; its result is a plain value that
    // outlives the GDI objects released below.
    const auto result = read(dc);
    // A bitmap cannot be deleted while a DC has it selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return result;
  }
  COLORREF Shown(int x, int y) {
    return Printed([&](HDC dc) { return GetPixel(dc, x, y); });
  }
  COLORREF Face(int state, int x, int y) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 30);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // The reference takes the button's current check flag, so it has to be asked for after a test
    // has changed that flag.
    theThemeManager.DrawPushButton(dc, button_.m_hWnd, RECT{0, 0, 100, 30}, state, button_.checked, TRUE);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colour;
  }
  // Pixels within a few levels of that colour inside the caption's area (the glyphs' edges are
  // blended with the face).
  int CaptionPixels(COLORREF colour) {
    return Printed([&](HDC dc) {
      int count = 0;
      // The area is 40 by 14 pixels around the button's centre (50, 15), away from the edges whose
      // lines could have a colour like the text.
      for (int y = 8; y < 22; ++y) {
        for (int x = 30; x < 70; ++x) count += themed_test::Near(GetPixel(dc, x, y), colour) ? 1 : 0;
      }
      return count;
    });
  }

  null_host::Scope host_;
  themed_test::CommandOwner owner_{L"ThemeButtonOwner"};
  CThemeButton button_;
};

TEST_P(ThemeButtonTest, EachStateShowsItsFaceAndCaptionColour) {
  const int scheme = GetParam();
  const COLORREF text = theThemeManager.GetSysColor(COLOR_BTNTEXT, scheme);
  const COLORREF grey = theThemeManager.GetSysColor(COLOR_GRAYTEXT, scheme);
  // In scheme 3 the caption turns white under the pointer; in scheme 0 it keeps the button text
  // colour.
  const COLORREF hot_text = scheme == 3 ? RGB(255, 255, 255) : text;

  EXPECT_EQ(kButtonNormal, button_.GetState());
  // The point (4, 15) lies left of the caption area, so the comparison sees the face and no glyph.
  EXPECT_EQ(Face(kButtonNormal, 4, 15), Shown(4, 15));
  EXPECT_GT(CaptionPixels(text), 0);

  null_host::MoveMouse(Screen(50, 15));
  EXPECT_EQ(kButtonHot, button_.GetState());
  EXPECT_EQ(Face(kButtonHot, 4, 15), Shown(4, 15));
  EXPECT_GT(CaptionPixels(hot_text), 0);

  null_host::MouseDown(Screen(50, 15));
  EXPECT_EQ(kButtonPressed, button_.GetState());
  EXPECT_EQ(Face(kButtonPressed, 4, 15), Shown(4, 15));
  null_host::MouseUp(Screen(50, 15));
  // The pointer has to leave after the release, or the button would be hot instead of normal.
  null_host::MoveMouse(Screen(200, 150));
  EXPECT_EQ(kButtonNormal, button_.GetState());

  button_.checked = 1;
  EXPECT_EQ(kButtonPressed, button_.GetState()) << "checked draws pressed with the pointer elsewhere";
  // The check flag is still set here, so this also shows that disabling takes precedence over it.
  EnableWindow(button_.m_hWnd, FALSE);
  EXPECT_EQ(kButtonDisabled, button_.GetState()) << "disabled whatever else is set";
  EXPECT_EQ(Face(kButtonDisabled, 4, 15), Shown(4, 15));
  EXPECT_GT(CaptionPixels(grey), 0);
}

TEST_P(ThemeButtonTest, AClickCompletesOnlyWhenReleasedOverTheButton) {
  null_host::Click(Screen(50, 15));
  ASSERT_EQ(1u, owner_.commands.size());
  // The command carries the control's id in the low word and the notification code 0, a click, in
  // the high word; the sender is the button's window.
  EXPECT_EQ(MAKEWPARAM(kId, 0), owner_.commands[0]);
  EXPECT_EQ(reinterpret_cast<LPARAM>(button_.m_hWnd), owner_.senders[0]);

  null_host::MoveMouse(Screen(50, 15));
  null_host::MouseDown(Screen(50, 15));
  // x = 250 is beyond the button's width of 100. The press is still held, yet the button shows as
  // normal until the pointer returns.
  null_host::MoveMouse(Screen(250, 15));
  EXPECT_EQ(kButtonNormal, button_.GetState()) << "pressed but not over the button";
  null_host::MouseUp(Screen(250, 15));
  EXPECT_EQ(1u, owner_.commands.size()) << "released outside: no command";
  // The release outside must also have ended the press; if it had not, coming back would show the
  // button pressed.
  null_host::MoveMouse(Screen(50, 15));
  EXPECT_EQ(kButtonHot, button_.GetState()) << "back over it: hot, not pressed";
}

// Passed to the callback as its context pointer. It records what the callback saw and tells it
// what to answer and where to press. It must outlive the clicks that run the callback.
struct DropDownRun {
  int runs = 0;
  int answer = 0;
  int state_during = 0;
  CThemeButton* button = nullptr;
  POINT press_again{};
};

int DropDown(HWND, void* context) {
  auto* run = static_cast<DropDownRun*>(context);
  ++run->runs;
  // Read inside the callback, because the button is expected to look pressed just for as long as
  // its menu is open.
  run->state_during = run->button->GetState();
  // The user closes the menu by pressing the button again: the press waits in the queue.
  kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, run->press_again);
  // The release is queued with the press, so the pair forms a full click that is handled after the
  // callback returns.
  kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, run->press_again);
  return run->answer;
}

TEST_P(ThemeButtonTest, ACancelledDropDownSwallowsThePressThatClosedIt) {
  DropDownRun run;
  run.button = &button_;
  run.press_again = Screen(50, 15);
  button_.SetDrawCallback(DropDown, &run);
  // The answer stays 0, a cancelled menu. If the queued press were not swallowed it would run the
  // callback again, which would queue yet another press, and the count would go past 1.
  null_host::Click(Screen(50, 15));
  EXPECT_EQ(1, run.runs) << "the closing press did not open the menu again";
  EXPECT_EQ(kButtonPressed, run.state_during);
  EXPECT_TRUE(owner_.commands.empty());
  run.press_again = Screen(250, 150);  // a press elsewhere stays for its own window
  // The second run shows that the button still reacts to a new click after it has swallowed one
  // press.
  null_host::Click(Screen(50, 15));
  EXPECT_EQ(2, run.runs);
}

TEST_P(ThemeButtonTest, ATooltipShowsTheCaptionWhileThePointerRests) {
  CThemeButton tipped;
  // Set before Create, as the tooltip is expected to exist as soon as the button does.
  tipped.hasTooltip = 1;
  ASSERT_TRUE(tipped.Create(&owner_.wnd, L"Rotate left", RECT{150, 20, 250, 50}, kId + 1, TRUE));
  CToolTipCtrl& tip = tipped.GetToolTip();
  ASSERT_NE(nullptr, tip.m_hWnd);
  EXPECT_EQ(1, tip.GetToolCount());
  EXPECT_EQ(300, tip.GetDelayTime(TTDT_INITIAL));
  POINT over{50, 15};
  ClientToScreen(tipped.m_hWnd, &over);
  null_host::MoveMouse(over);
  // Built by hand because the walk is called directly and not from a message loop. lParam holds
  // client coordinates, while the last member holds the same point on the screen.
  MSG move{tipped.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 15), 0, over};
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(owner_.hwnd, &move)) << "relayed, not eaten";
  // 350 ms is past the initial delay of 300, so the tooltip's timer is due when the messages are
  // pumped.
  null_host::AdvanceClock(350);
  null_host::PumpMessages();
  EXPECT_TRUE(IsWindowVisible(tip.m_hWnd));
  wchar_t text[64]{};
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.lpszText = text;
  EXPECT_TRUE(SendMessageW(tip.m_hWnd, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_STREQ(L"Rotate left", text);
  EXPECT_EQ(nullptr, button_.GetToolTip().m_hWnd) << "no tooltip unless asked";
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeButtonTest, testing::Values(0, 3));

}  // namespace
