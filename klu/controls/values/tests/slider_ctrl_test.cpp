// SPDX-License-Identifier: GPL-3.0-or-later
// The slider over a placeholder: scaling in thousandths, the buddy's width and value, drags
// and typing held back on the virtual clock and flushed on request, the channel click, and
// the gradient drawn in the channel.
#include "klu/controls/values/slider_ctrl.h"

#include <gtest/gtest.h>

#include <string>

#include "klu/controls/values/tests/value_test_dialog.h"
#include "klu/utils/window_placement.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdd.h"

namespace {

using value_test::Command;
using value_test::null_host::AdvanceClock;
namespace null_host = value_test::null_host;

// Builds a trackbar, with or without an edit as its buddy, over a placeholder and drives it with
// simulated mouse, wheel and keys. A float value becomes a whole thumb position, in thousandths if
// the flags ask for it, and the buddy shows it as text. User changes reach the dialog as
// EN_CHANGE, which the base fixture records and Changes() picks out. While dragging or typing they
// wait 300 ms on the virtual clock, so a test must advance the clock, end the drag or flush before
// it counts them. Make has to come before any helper that reads the slider's windows.
class SliderCtrlTest : public value_test::ValueDialogTest {
 protected:
  static constexpr int kId = 31;
  // The placeholder's handle is kept because some tests send the flush message or the enabled
  // state to it rather than to the trackbar.
  void Make(float minimum, float maximum, float step, float value, const wchar_t* format, int flags) {
    placeholder_ = AddPlaceholder(kId, RECT{10, 10, 310, 34});
    ASSERT_TRUE(slider_.CreateFromPlaceholder(kId, &dialog_, minimum, maximum, step, value, format, flags));
  }
  std::wstring BuddyText() const {
    CString text;
    slider_.GetBuddy()->GetWindowText(text);
    return text.GetString();
  }
  // A point on the channel at the client x, in screen coordinates.
  POINT OnChannel(int x) const {
    RECT channel{};
    slider_.GetChannelRect(&channel);
    return Screen(slider_.m_hWnd, x, (channel.top + channel.bottom) / 2);
  }
  // Has to be asked again before each drag, since the thumb has moved since the last one.
  POINT ThumbCentre() const {
    RECT thumb{};
    slider_.GetThumbRect(&thumb);
    return Screen(slider_.m_hWnd, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
  }
  // The notification carries the placeholder's id but the trackbar's window handle, even when the
  // change began in the buddy.
  Command Change() const { return Command{kId, EN_CHANGE, slider_.m_hWnd}; }

  HWND placeholder_ = nullptr;
  CExtSliderCtrl slider_;
};

TEST_F(SliderCtrlTest, ThousandthsCutAtCreationAndRoundInSetRangeFloat) {
  // Creation cuts towards zero: -0.6 thousandths becomes 0 and 1999.6 becomes 1999.
  Make(-0.0006f, 1.9996f, 0.001f, 0.5f, L"%1.3f", ESF_EDIT | ESF_THOUSANDTHS);
  EXPECT_EQ(0, slider_.GetRangeMin());
  EXPECT_EQ(1999, slider_.GetRangeMax());
  EXPECT_EQ(500, slider_.GetPos());
  EXPECT_FLOAT_EQ(0.5f, slider_.GetValue());
  // The same limits now round to the nearest: -0.6 gives -1 and 1999.6 gives 2000. The position of
  // 500 lies inside both ranges and stays.
  slider_.SetRangeFloat(-0.0006f, 1.9996f, TRUE);
  EXPECT_EQ(-1, slider_.GetRangeMin());
  EXPECT_EQ(2000, slider_.GetRangeMax());
  EXPECT_EQ(L"0.500", BuddyText());
  // Runs well past the delay to show that neither creation nor a new range leaves a notification
  // waiting.
  AdvanceClock(1000);
  EXPECT_TRUE(Changes().empty());
}

TEST_F(SliderCtrlTest, TheBuddyTakesItsWidthInDialogUnitsFromTheFlags) {
  struct Case {
    int flags;
    int units;
  };
  int id = 40;
  // With both width flags set the narrow one wins, hence 33 in the last case.
  for (const Case& c : {Case{ESF_EDIT, 39}, Case{ESF_EDIT | ESF_NARROWEDIT, 33}, Case{ESF_EDIT | ESF_WIDEEDIT, 45},
                        Case{ESF_EDIT | ESF_NARROWEDIT | ESF_WIDEEDIT, 33}}) {
    AddPlaceholder(++id, RECT{10, 10, 310, 34});
    CExtSliderCtrl slider;
    ASSERT_TRUE(slider.CreateFromPlaceholder(id, &dialog_, 0, 100, 1, 5, L"%3.0f", c.flags));
    // Dialog units depend on the font, so the expected width is worked out from the theme's dialog
    // font. The height of 10 plays no part, as just cx is used.
    const int width = DialogUnitsToPixels(theThemeManager.GetDialogFont(), SIZE{c.units, 10}).cx;
    RECT track{}, buddy{};
    GetWindowRect(slider.m_hWnd, &track);
    GetWindowRect(slider.GetBuddy()->m_hWnd, &buddy);
    // The placeholder is 300 pixels wide; the trackbar gets what the buddy leaves, and the two
    // touch without a gap.
    EXPECT_EQ(300 - width, track.right - track.left) << c.flags;
    EXPECT_EQ(track.right, buddy.left) << c.flags;
  }
  AddPlaceholder(++id, RECT{10, 10, 310, 34});
  CExtSliderCtrl bare;
  ASSERT_TRUE(bare.CreateFromPlaceholder(id, &dialog_, 0, 100, 1, 5, L"%3.0f", 0));
  EXPECT_EQ(nullptr, bare.GetBuddy());
  RECT track{};
  GetClientRect(bare.m_hWnd, &track);
  EXPECT_EQ(300, track.right);
}

TEST_F(SliderCtrlTest, ExchangeNotifiesOnlyValuesThatAreNews) {
  Make(0, 100, 1, 0, L"%3.0f", ESF_EDIT);
  float value = 25;
  CDataExchange load(&dialog_, FALSE);
  DDX_ExtSliderFloat(&load, slider_, value);  // the first value a new slider is given
  EXPECT_EQ(std::vector<Command>{Change()}, Changes());
  EXPECT_EQ(L"25", BuddyText());
  // A difference of 0.0004 counts as the same value, so the count stays at 1. The step to 30 is
  // news and is sent without the clock moving, unlike typing or dragging.
  slider_.SetValue(25.0004f);
  EXPECT_EQ(1u, Changes().size());
  slider_.SetValue(30);
  EXPECT_EQ(2u, Changes().size());
  int whole = 0;
  CDataExchange save(&dialog_, TRUE);
  DDX_ExtSliderInt(&save, slider_, whole);
  EXPECT_EQ(30, whole);
  CExtSliderCtrl never;
  // A slider without a window leaves the variable as it was, so the 30 saved above survives.
  DDX_ExtSliderInt(&save, never, whole);
  EXPECT_EQ(30, whole);
  // The dialog has no control with id 99, so there is no place to create the slider in.
  EXPECT_FALSE(never.CreateFromPlaceholder(99, &dialog_, 0, 1, 1, 0, L"", 0));
}

TEST_F(SliderCtrlTest, ADragNotifiesOnceAtItsEndOrWhenItRests) {
  Make(0, 100, 1, 50, L"%3.0f", ESF_EDIT);
  // Moved without resting: one notification, at the end.
  const POINT start = ThumbCentre();
  null_host::MouseDown(start);
  // Four moves of 50 ms make 200 ms, below the 300 ms delay, so nothing falls due before the
  // button is released.
  for (int dx = 10; dx <= 40; dx += 10) {
    null_host::MoveMouse(POINT{start.x + dx, start.y});
    AdvanceClock(50);
  }
  EXPECT_TRUE(Changes().empty());
  // The buddy's text follows the thumb during the drag; just the notification is held back.
  EXPECT_EQ(std::to_wstring(slider_.GetPos()), BuddyText());
  null_host::MouseUp(POINT{start.x + 40, start.y});
  ASSERT_EQ(1u, Changes().size());
  EXPECT_EQ(Change(), Changes()[0]);
  const int afterFirst = slider_.GetPos();
  EXPECT_GT(afterFirst, 50);
  // Shows that the release left no timer behind that would report the same change again.
  AdvanceClock(1000);
  EXPECT_EQ(1u, Changes().size());
  // Resting past the delay notifies then, and the end sends nothing more.
  const POINT again = ThumbCentre();
  null_host::MouseDown(again);
  null_host::MoveMouse(POINT{again.x - 30, again.y});
  AdvanceClock(301);
  EXPECT_EQ(2u, Changes().size());
  null_host::MouseUp(POINT{again.x - 30, again.y});
  EXPECT_EQ(2u, Changes().size());
}

TEST_F(SliderCtrlTest, ClickingTheChannelSetsThePositionTwoPixelsFurtherOut) {
  Make(0, 1000, 1, 0, L"%4.0f", 0);
  RECT channel{};
  slider_.GetChannelRect(&channel);
  // The middle of the channel decides the direction: a click right of it aims two pixels further
  // right, one left of it two pixels further left.
  const int centre = static_cast<int>((channel.left + channel.right) * 0.5 + 0.5);
  // Scales the distance from the channel's left end to the range and rounds to the nearest. In a
  // channel 250 pixels wide, 62 pixels in would give 4 * 62 = 248.
  const auto expected = [&](int x) {
    return static_cast<int>(1000.0f / static_cast<float>(channel.right - channel.left) *
                                static_cast<float>(x - channel.left) +
                            0.5f);
  };
  const int right = centre + 60, left = centre - 70;
  null_host::Click(OnChannel(right));
  EXPECT_EQ(expected(right + 2), slider_.GetPos());
  null_host::Click(OnChannel(left));
  EXPECT_EQ(expected(left - 2), slider_.GetPos());
  // Each click is reported as soon as it ends; the clock has not been advanced.
  ASSERT_EQ(2u, Changes().size());
}

TEST_F(SliderCtrlTest, TypingInTheBuddyMovesTheThumbAtOnceAndNotifiesLater) {
  Make(0, 100, 1, 10, L"%3.0f", ESF_EDIT);
  slider_.GetBuddy()->SetFocus();
  // Selecting everything makes the typed digits replace the "10" instead of joining it.
  slider_.GetBuddy()->SetSel(0, -1);
  null_host::TypeText(L"64");
  EXPECT_EQ(64, slider_.GetPos());
  EXPECT_EQ(L"64", BuddyText());  // the typed text is not rewritten under the caret
  AdvanceClock(299);
  EXPECT_TRUE(Changes().empty());
  AdvanceClock(1);
  EXPECT_EQ(std::vector<Command>{Change()}, Changes());
  // The wheel steps the buddy; flushing delivers it at once and only once.
  SendMessageW(slider_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  // One wheel notch up adds one step of 1 to the typed 64, and this change is again held back.
  EXPECT_EQ(65, slider_.GetPos());
  SendMessageW(placeholder_, WM_EXT_FLUSHCHANGE, 0, 0);
  EXPECT_EQ(2u, Changes().size());
  AdvanceClock(1000);
  EXPECT_EQ(2u, Changes().size());
}

TEST_F(SliderCtrlTest, DisablingThePlaceholderDisablesTrackbarAndBuddy) {
  Make(0, 100, 1, 10, L"%3.0f", ESF_EDIT);
  EnableWindow(placeholder_, FALSE);
  // IsWindowEnabled looks at a window's own state, not its parent's, so the placeholder must have
  // passed the change on to both.
  EXPECT_FALSE(IsWindowEnabled(slider_.m_hWnd));
  EXPECT_FALSE(IsWindowEnabled(slider_.GetBuddy()->m_hWnd));
  EnableIfWindow(&slider_, TRUE);
  EXPECT_TRUE(IsWindowEnabled(slider_.GetBuddy()->m_hWnd));
}

TEST_F(SliderCtrlTest, TheGradientFillsTheChannelsRowsAndFewStopsRemoveIt) {
  Make(0, 360, 1, 0, L"%3.0f", 0);
  // Stops are percentages of the channel paired with colours. The second array has the same
  // positions, and its colours fill the lower of the two gradient rows.
  const ExtSliderStop hue[] = {{0, RGB(255, 0, 0)},   {17, RGB(255, 255, 0)}, {33, RGB(0, 255, 0)},
                               {50, RGB(0, 255, 255)}, {67, RGB(0, 0, 255)},  {83, RGB(255, 0, 255)},
                               {100, RGB(255, 0, 0)}};
  const ExtSliderStop grey[] = {{0, RGB(0, 0, 0)},       {17, RGB(40, 40, 40)},  {33, RGB(80, 80, 80)},
                                {50, RGB(120, 120, 120)}, {67, RGB(160, 160, 160)}, {83, RGB(200, 200, 200)},
                                {100, RGB(240, 240, 240)}};
  slider_.SetGradient(hue, 7, grey);
  EXPECT_EQ(7, slider_.GetStopCount());
  RECT channel{};
  slider_.GetChannelRect(&channel);
  // Paints at once, because the pixels are read back straight after this.
  RedrawWindow(slider_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const HDC dc = GetDC(slider_.m_hWnd);
  // The channel has a one-pixel frame, so the gradient starts one pixel in and is two pixels
  // narrower. Downwards it takes four rows: dark edge, hue, grey, light edge.
  const int inner = channel.left + 1;
  const int width = channel.right - channel.left - 2;
  const int x = inner + width / 2 - 1;  // just before the cyan stop at 50 percent
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), GetPixel(dc, x, channel.top));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), GetPixel(dc, x, channel.top + 3));
  const COLORREF upper = GetPixel(dc, x, channel.top + 1), lower = GetPixel(dc, x, channel.top + 2);
  // Between the stops at 33 and 50 blue climbs by 15 for each percent while green stays full. Just
  // short of 50 the colour is nearly cyan, and the limits allow for the small shortfall.
  EXPECT_LE(GetRValue(upper), 20);
  EXPECT_GE(GetGValue(upper), 235);
  EXPECT_GE(GetBValue(upper), 220);
  EXPECT_EQ(GetRValue(lower), GetGValue(lower));
  EXPECT_NEAR(120, GetRValue(lower), 6);
  ReleaseDC(slider_.m_hWnd, dc);
  // One stop gives nothing to blend between, so the gradient is removed.
  slider_.SetGradient(hue, 1);
  EXPECT_EQ(0, slider_.GetStopCount());
  slider_.SetGradient(hue, 7);
  // A null array removes the gradient whatever the count says; the valid one is set first so that
  // there is something to remove.
  slider_.SetGradient(nullptr, 7);
  EXPECT_EQ(0, slider_.GetStopCount());
}

}  // namespace
