// SPDX-License-Identifier: GPL-3.0-or-later
// The themed slider: values rounded to the step (halves away from zero) before the range;
// a drag reported once after the delay on the virtual clock, each move announced by 0x80A6 and
// 0x8083 flushing the report; a click in the track reported at once; the spin at its right
// showing and editing the value; the bar plain without two stops or when disabled, and the
// gradient and thumb as the look object draws them in schemes 0 and 3.
#include "klu/controls/themed/theme_slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Drawn;
using themed_test::Shown;

constexpr UINT kId = 33;
// Count compares the whole wParam, so a command counts as a report when the id in its low word and
// EN_CHANGE in its high word both match.
const WPARAM kChanged = MAKEWPARAM(kId, EN_CHANGE);

// Runs each test once per scheme. SetUp prepares the window classes and the look, the test creates
// the slider itself because flags and step differ, and what the slider sends is read back from
// owner_ through Count.
class ThemeSliderTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
  }
  void Create(UINT flags, float step = 5) {
    slider_.useScheme = 1;
    const RECT place{10, 20, 210, 44};
    ASSERT_TRUE(slider_.Create(&owner_.wnd, &place, kId, 0, 100, step, L"%3.0f", flags));
    slider_.ShowWindow(SW_SHOW);
  }
  // The members are destroyed after TearDown, so the window is destroyed here by hand while the
  // theme manager is still initialised.
  void TearDown() override {
    slider_.DestroyWindow();
    theThemeManager.Release();
  }
  POINT Screen(int x, int y) const { return themed_test::ScreenPoint(slider_.m_hWnd, x, y); }
  // Commands are told apart by wParam; for another message wParam is ignored and each arrival
  // counts. The comparisons add 0 or 1.
  int Count(UINT message, WPARAM wParam = 0) const {
    int count = 0;
    if (message == WM_COMMAND) {
      for (const WPARAM command : owner_.commands) count += command == wParam;
      return count;
    }
    for (const UINT seen : owner_.Messages({message})) count += seen == message;
    return count;
  }
  // The clock moves first and the queue is pumped after it, so that timers which came due are
  // handled before the next check.
  void Wait(UINT ms) {
    null_host::AdvanceClock(ms);
    null_host::PumpMessages();
  }

  // Declared first and so destroyed last: the owner and the slider go while the host still exists.
  null_host::Scope host_;
  themed_test::CommandOwner owner_{L"SliderOwner"};
  CThemeSlider slider_;
};

TEST_P(ThemeSliderTest, ValuesRoundToTheStepBeforeTheRange) {
  Create(CThemeSlider::kWithSpin);
  struct Case {
    float set, value;
    const wchar_t* shown;
  };
  // With the step of 5, 12.4 is 2.48 steps and gives 10, while 12.5 is 2.5 steps and goes up to
  // 15. -2.5 is half a step below zero and ends at the range's 0; 130 is a whole number of steps
  // and is cut to 100. The format pads to three places, but the text is expected without leading
  // blanks.
  for (const Case c : {Case{12.4f, 10, L"10"}, Case{12.5f, 15, L"15"}, Case{-2.5f, 0, L"0"}, Case{130, 100, L"100"}}) {
    slider_.SetValue(c.set, FALSE);
    EXPECT_EQ(c.value, slider_.GetValue()) << c.set;
    wchar_t text[16]{};
    GetWindowTextW(slider_.GetEditWindow(), text, 16);
    EXPECT_STREQ(c.shown, text) << "the spin shows the slider's value";
  }
  EXPECT_EQ(0, Count(WM_COMMAND, kChanged)) << "set without notifying";
}

TEST_P(ThemeSliderTest, ADragIsReportedOnceAfterTheDelay) {
  Create(0, 1);
  slider_.SetValue(50, FALSE);
  // Taken after SetValue, since the thumb's place follows the value.
  const RECT thumb = slider_.ThumbRect();
  const int y = (thumb.top + thumb.bottom) / 2;
  null_host::MoveMouse(Screen(thumb.left + 2, y));
  null_host::MouseDown(Screen(thumb.left + 2, y));
  // The moves come 100, 200 and 300 ms after the press, each before the delay of the one before it
  // has run out.
  for (const int x : {120, 140, 160}) {
    Wait(100);
    null_host::MoveMouse(Screen(x, y));
  }
  EXPECT_EQ(3, Count(WM_KLU_CHANGESCHEDULED)) << "every move announces the report";
  EXPECT_EQ(0, Count(WM_COMMAND, kChanged)) << "none before the delay";
  null_host::MouseUp(Screen(160, y));
  // This ends 590 ms after the press. A delay counted from the first move would have run out at
  // 400 ms, so each move must start it afresh, and the button-up must not send the report early.
  Wait(290);
  EXPECT_EQ(0, Count(WM_COMMAND, kChanged));
  Wait(10);
  EXPECT_EQ(1, Count(WM_COMMAND, kChanged)) << "300 ms after the last move";
  Wait(1000);
  EXPECT_EQ(1, Count(WM_COMMAND, kChanged));
  EXPECT_GT(slider_.GetValue(), 50.0f);

  const float before = slider_.GetValue();
  // The high word is the wheel's delta; 120 is one notch, which is one step of 1 here.
  SendMessageW(slider_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(before + 1, slider_.GetValue()) << "one step up";
  EXPECT_EQ(1, Count(WM_COMMAND, kChanged)) << "the wheel's change is delayed too";
  SendMessageW(slider_.m_hWnd, WM_KLU_DISPATCHCHANGES, 0, 0);
  EXPECT_EQ(2, Count(WM_COMMAND, kChanged)) << "0x8083 sends the pending report at once";
  // Longer than the delay, to show that the flush also cancelled the report the wheel had
  // scheduled.
  Wait(1000);
  EXPECT_EQ(2, Count(WM_COMMAND, kChanged)) << "and only once";
}

TEST_P(ThemeSliderTest, AClickInTheTrackIsReportedAtOnce) {
  Create(0, 1);
  const RECT track = slider_.TrackRect();
  null_host::Click(Screen(track.left + 3, (track.top + track.bottom) / 2));
  EXPECT_EQ(0.0f, slider_.GetValue()) << "the thumb's centre at the pointer";
  null_host::Click(Screen(track.right - 3, (track.top + track.bottom) / 2));
  EXPECT_EQ(100.0f, slider_.GetValue());
  // The test does not advance the clock, so this report cannot have come from the delay.
  EXPECT_EQ(1, Count(WM_COMMAND, kChanged)) << "the first click left the value at 0, the second changed it";
}

TEST_P(ThemeSliderTest, TypingIntoTheSpinMovesTheSlider) {
  Create(CThemeSlider::kWithSpin | CThemeSlider::kNarrowSpin, 1);
  RECT spin{};
  GetWindowRect(slider_.GetSpinWindow(), &spin);
  RECT slider{};
  GetWindowRect(slider_.m_hWnd, &slider);
  EXPECT_EQ(slider.right, spin.right) << "the spin at the right edge";
  // TrackRect is in client coordinates and the window rectangles are in screen coordinates;
  // subtracting the slider's left edge makes them comparable.
  EXPECT_EQ(slider_.TrackRect().right + 3, spin.left - slider.left) << "three pixels after the track";
  SetWindowTextW(slider_.GetEditWindow(), L"42,5");
  // The step is 1, yet 42.5 stays: a typed value is not rounded to the step as one given to
  // SetValue is.
  EXPECT_EQ(42.5f, slider_.GetValue());
  EXPECT_EQ(1, Count(WM_KLU_CHANGESCHEDULED));
  Wait(300);
  EXPECT_EQ(1, Count(WM_COMMAND, kChanged));
}

TEST_P(ThemeSliderTest, TheBarIsPlainWithoutTwoStopsOrWhenDisabled) {
  Create(0, 1);
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  const RECT bar = slider_.BarRect();
  const RECT inside{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
  // The reference picture of a bar without gradient: the parent's background, then the framed fill
  // over it.
  const auto plain = [&](HDC dc) {
    PaintParentBackground(slider_.m_hWnd, dc);
    FillRect3D(dc, bar, theThemeManager.GetBorderColor(slider_.m_hWnd, TRUE), s.clrHighlight, s.clrFace);
  };
  slider_.SetValue(100, FALSE);  // the thumb at the far right, clear of most of the bar
  const RECT left{bar.left, bar.top, bar.left + 100, bar.bottom};
  EXPECT_EQ(Drawn(slider_.m_hWnd, left, plain), Shown(slider_.m_hWnd, left));
  slider_.upperStops[0] = {0, RGB(255, 0, 0)};
  slider_.stopCount = 1;
  EXPECT_EQ(Drawn(slider_.m_hWnd, left, plain), Shown(slider_.m_hWnd, left)) << "one stop draws no gradient";
  slider_.upperStops[1] = {100, RGB(0, 0, 255)};
  slider_.stopCount = 2;
  // The reference gradient spans the full inner width although 100 columns are compared; drawn
  // over those columns alone it would reach blue too early.
  const int width = inside.right - inside.left;
  const RECT leftInside{inside.left, inside.top, inside.left + 100, inside.bottom};
  EXPECT_EQ(Drawn(slider_.m_hWnd, leftInside,
                  [&](HDC dc) {
                    GradientFillH(dc, RECT{inside.left, inside.top, inside.left + width, inside.bottom}, RGB(255, 0, 0),
                                  RGB(0, 0, 255));
                  }),
            Shown(slider_.m_hWnd, leftInside));
  const RECT thumb = slider_.ThumbRect();
  // The enabled case comes first, so the loop leaves the slider disabled for the last check.
  // Drawing the thumb again over the printed control must change nothing, with state 1 for enabled
  // and 5 for disabled.
  for (const bool enabled : {true, false}) {
    slider_.EnableWindow(enabled);
    EXPECT_EQ(Drawn(slider_.m_hWnd, thumb,
                    [&](HDC dc) {
                      themed_test::PrintClient(slider_.m_hWnd, dc);
                      theThemeManager.DrawTrackbarThumb(dc, slider_.m_hWnd, thumb, enabled ? 1 : 5, TRUE);
                    }),
              Shown(slider_.m_hWnd, thumb));
  }
  // Both stops are still set, so the plain bar can come only from the disabling.
  EXPECT_EQ(Drawn(slider_.m_hWnd, left, plain), Shown(slider_.m_hWnd, left)) << "disabled: no gradient";
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeSliderTest, testing::Values(0, 3));

}  // namespace
