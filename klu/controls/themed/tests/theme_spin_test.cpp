// SPDX-License-Identifier: GPL-3.0-or-later
// The themed spin: values formatted as printf does (19 characters at most) and read as strtod
// does with a comma for the point; the range's end holding against keys, wheel and buttons;
// the button repeat on the virtual clock; the band drag with the pointer wrapping at the
// screen's edge; the button states as the look object draws them in schemes 0 and 3.
#include "klu/controls/themed/theme_spin.h"

#include <gtest/gtest.h>

#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/ui/cursor.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Drawn;
using themed_test::Shown;

constexpr UINT kId = 21;
const WPARAM kChanged = MAKEWPARAM(kId, EN_CHANGE);

// Tests create the spin with their own range, step and format, act on it through the mouse, keys
// or messages, and check the value, the edit's text and the commands that owner_ collected.
class ThemeSpinTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
  }
  // The owner is the parent, so the rectangle is 80 by 22 pixels at 20, 20 in it; the points used
  // to park the pointer outside rely on this place.
  void Create(float low, float high, float by, const wchar_t* format) {
    spin_.useScheme = 1;
    const RECT place{20, 20, 100, 42};
    ASSERT_TRUE(spin_.Create(&owner_.wnd, &place, kId, low, high, by, format));
    spin_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    spin_.DestroyWindow();
    theThemeManager.Release();
  }
  // Reads the child edit and not the stored value, so a test can tell what is shown from what is
  // held.
  CString Text() const {
    wchar_t text[64]{};
    GetWindowTextW(spin_.GetEditWindow(), text, 64);
    return text;
  }
  POINT Screen(POINT client) const { return themed_test::ScreenPoint(spin_.m_hWnd, client.x, client.y); }
  POINT Centre(const RECT& r) const { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // Offers the key to the windows from the edit up to the owner, as a message loop does before
  // dispatching. True means one of them took it; a key that nobody takes is not dispatched here.
  bool Key(UINT message, UINT vk) {
    MSG msg{spin_.GetEditWindow(), message, vk, 0, 0, {}};
    return CWnd::WalkPreTranslateTree(owner_.hwnd, &msg) != FALSE;
  }

  null_host::Scope host_;
  themed_test::CommandOwner owner_{L"SpinOwner"};
  CThemeSpin spin_;
};

TEST_P(ThemeSpinTest, ValuesAreFormattedAsPrintfDoesWithinNineteenCharacters) {
  // The range is wide enough that no case is clamped. The step of 1 does not round either: 2.5 and
  // 12.25 reach the format as they are.
  Create(-1e6f, 1e6f, 1, L"");
  struct Case {
    const wchar_t* format;
    float value;
    const wchar_t* text;
  };
  // 2.5 and 12.25 are exact ties in binary and go to the even digit, giving 2 and 12.2. 1234.5
  // with 15 decimals would take 20 characters, so one zero is lost. The last format is cut after
  // its 19th character, and as %.1f is one character longer than 3.0, its text has 18.
  const Case cases[] = {
      {L"", 7.0f, L"7"},
      {L"%3.0f", 2.5f, L"2"},
      {L"%.2f", 1.5f, L"1.50"},
      {L"%.1f %%", 12.25f, L"12.2 %"},
      {L"%.15f", 1234.5f, L"1234.50000000000000"},               // the text is cut to 19 characters
      {L"%.1f and a longer tail", 3.0f, L"3.0 and a longer t"},  // so is the format
  };
  for (const Case& c : cases) {
    spin_.SetFormat(c.format);
    spin_.SetValue(c.value, FALSE, FALSE);
    EXPECT_STREQ(c.text, Text().GetString()) << c.format;
    // FormatValue must give the same text as the edit shows, without a value being set.
    EXPECT_STREQ(c.text, spin_.FormatValue(c.value).GetString()) << c.format;
  }
}

TEST_P(ThemeSpinTest, TypedTextIsReadWithACommaAsThePoint) {
  Create(0, 10, 0.5f, L"%.1f");
  spin_.SetValue(1, FALSE, FALSE);
  struct Case {
    const wchar_t* typed;
    float value;
  };
  // 3.25 is no multiple of the step and is still read unchanged. 99 and -4 are brought to the ends
  // of the range, and text without a number reads as 0.
  for (const Case c : {Case{L"2,5", 2.5f}, Case{L" 3.25", 3.25f}, Case{L"1e1", 10.0f}, Case{L"99", 10.0f},
                       Case{L"-4", 0.0f}, Case{L"abc", 0.0f}}) {
    SetWindowTextW(spin_.GetEditWindow(), c.typed);
    EXPECT_EQ(c.value, spin_.GetValueFromEdit()) << c.typed;
  }
  SetWindowTextW(spin_.GetEditWindow(), L"2,5");
  EXPECT_EQ(2.5f, spin_.GetValueFromEdit());
  EXPECT_STREQ(L"2,5", Text().GetString()) << "read, not rewritten";
  // The notification is sent by hand in the form an edit uses towards its parent, so the test does
  // not depend on where the focus is.
  SendMessageW(spin_.m_hWnd, WM_COMMAND, MAKEWPARAM(1000, EN_KILLFOCUS),
               reinterpret_cast<LPARAM>(spin_.GetEditWindow()));
  EXPECT_STREQ(L"2.5", Text().GetString()) << "written again when the edit loses the focus";
}

TEST_P(ThemeSpinTest, TheRangesEndHoldsAgainstKeysWheelAndButtons) {
  Create(0, 10, 1, L"%3.0f");
  spin_.SetValue(10, FALSE, FALSE);
  // Drops whatever arrived before, so that the check for no commands covers the key, the wheel and
  // the click alone.
  owner_.commands.clear();
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_UP)) << "Up is eaten";
  Key(WM_KEYUP, VK_UP);
  SendMessageW(spin_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  null_host::Click(Screen(Centre(spin_.UpButton())));
  EXPECT_EQ(10.0f, spin_.GetValue());
  EXPECT_TRUE(owner_.commands.empty()) << "nothing changed, nothing sent";
  EXPECT_TRUE(Key(WM_KEYDOWN, VK_DOWN));
  EXPECT_EQ(9.0f, spin_.GetValue());
  // Exactly one command, and without moving the clock: the spin reports a step at once.
  EXPECT_EQ(std::vector<WPARAM>{kChanged}, owner_.commands);
  // The delta is signed but travels in an unsigned word, hence the cast; without it the conversion
  // would not fit the word.
  SendMessageW(spin_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(8.0f, spin_.GetValue()) << "the wheel steps down";
  EXPECT_FALSE(Key(WM_KEYDOWN, VK_RETURN)) << "Enter goes on to the dialog";
}

// The press steps at once, nothing more comes up to 550 ms, and by 650 ms exactly one repeat has
// come. The checks leave this window of 100 ms for the first repeat and do not fix its exact time.
TEST_P(ThemeSpinTest, AHeldButtonRepeatsFromAboutSixHundredMilliseconds) {
  Create(0, 100, 1, L"%3.0f");
  spin_.SetValue(50, FALSE, FALSE);
  const POINT up = Screen(Centre(spin_.UpButton()));
  null_host::MoveMouse(up);
  null_host::MouseDown(up);
  EXPECT_EQ(51.0f, spin_.GetValue()) << "one step at once";
  null_host::AdvanceClock(550);
  null_host::PumpMessages();
  EXPECT_EQ(51.0f, spin_.GetValue());
  null_host::AdvanceClock(100);
  null_host::PumpMessages();
  EXPECT_EQ(52.0f, spin_.GetValue());
  null_host::MouseUp(up);
  null_host::AdvanceClock(500);
  null_host::PumpMessages();
  EXPECT_EQ(52.0f, spin_.GetValue()) << "the repeat ends with the press";
}

TEST_P(ThemeSpinTest, DraggingTheBandMovesTheValueAndWrapsAtTheScreenTop) {
  Create(0, 100, 0.5f, L"%.1f");
  spin_.SetValue(10, FALSE, FALSE);
  const RECT up = spin_.UpButton();
  // A rectangle's bottom row lies outside it, so this is the first row below the upper button. The
  // hit test is asserted because a press on a button would step the value and make the rest of the
  // test meaningless.
  const POINT band{(up.left + up.right) / 2, up.bottom};
  ASSERT_EQ(CThemeSpin::kPartBand, spin_.HitTest(band));
  null_host::MoveMouse(Screen(band));
  null_host::MouseDown(Screen(band));
  // The drag adds 5 times 0.5 to the 10 it began with.
  null_host::MoveMouse(Screen(POINT{band.x, band.y - 5}));
  EXPECT_EQ(12.5f, spin_.GetValue()) << "five pixels up at 0.5 a pixel";
  EXPECT_STREQ(L"12.5", Text().GetString());
  // Past the top of the screen the pointer reappears on the bottom row, and the value holds.
  const POINT top{Screen(band).x, 0};
  null_host::MoveMouse(top);
  const float atTop = spin_.GetValue();
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(1078, cursor.y) << "the row above the bottom edge";
  // Repeats the wrapped position as a mouse move. The drag's reference point must have moved with
  // the pointer; otherwise the fall of over a thousand rows, at 0.5 each, would take the value
  // down to 0.
  null_host::MoveMouse(cursor);
  EXPECT_EQ(atTop, spin_.GetValue()) << "no jump after the wrap";
  null_host::MouseUp(cursor);
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_P(ThemeSpinTest, ButtonStatesAsTheLookObjectDrawsThem) {
  Create(0, 100, 1, L"%3.0f");
  spin_.SetValue(50, FALSE, FALSE);
  const RECT up = spin_.UpButton();
  // Checks the reported state and the pixels together. PrintClient uses the current value, so the
  // steps made on the way do not disturb the comparison.
  const auto expect = [&](int state, const char* what) {
    EXPECT_EQ(state, spin_.ButtonState(CThemeSpin::kPartUp)) << what;
    EXPECT_EQ(Drawn(spin_.m_hWnd, up,
                    [&](HDC dc) {
                      // The look object's button for the state, drawn over the control, changes nothing.
                      themed_test::PrintClient(spin_.m_hWnd, dc);
                      theThemeManager.DrawSpinButton(dc, spin_.m_hWnd, up, TRUE, state, TRUE);
                    }),
              Shown(spin_.m_hWnd, up))
        << what;
  };
  // Outside the spin, whose place begins at 20, 20, so no part of it is hot.
  null_host::MoveMouse(POINT{5, 5});
  expect(1, "normal");
  null_host::MoveMouse(Screen(Centre(up)));
  expect(2, "hot");
  null_host::MouseDown(Screen(Centre(up)));
  expect(3, "pressed");
  null_host::MouseUp(Screen(Centre(up)));
  null_host::MoveMouse(POINT{5, 5});
  // The pointer is away, so the pressed look can come only from the held key. The key is released
  // before disabling so that no held state is left over.
  Key(WM_KEYDOWN, VK_UP);
  expect(3, "Up held");
  Key(WM_KEYUP, VK_UP);
  spin_.EnableWindow(FALSE);
  expect(4, "disabled");
  EXPECT_FALSE(IsWindowEnabled(spin_.GetEditWindow())) << "the edit follows";
}

TEST_P(ThemeSpinTest, DataExchangeReadsTypedValuesAndWritesChangedOnes) {
  Create(0, 10, 1, L"%.1f");
  // FALSE carries the variable into the control, TRUE carries the control into the variable.
  CDataExchange load(&owner_.wnd, FALSE);
  double value = 4;
  DDX_ThemeSpin(&load, spin_, value);
  EXPECT_STREQ(L"4.0", Text().GetString());
  SetWindowTextW(spin_.GetEditWindow(), L"6,5");
  CDataExchange save(&owner_.wnd, TRUE);
  DDX_ThemeSpin(&save, spin_, value);
  // The typed text counts although the edit has not lost the focus. 6.5 is exact in float and
  // double, so plain equality holds.
  EXPECT_EQ(6.5, value);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeSpinTest, testing::Values(0, 3));

}  // namespace
