// SPDX-License-Identifier: GPL-3.0-or-later
// The three-thumb levels slider on a stand-in page of the headless host: its geometry, the
// order rule while dragging, the gamma law of the middle thumb, double-click resets, the
// validated setter, and EN_CHANGE held back until the mouse rests.
#include "klu/controls/multi_slider.h"

#include <gtest/gtest.h>

#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"
// The stand-in page needs the edit notification codes first.
#include "klu/controls/values/tests/value_test_dialog.h"

namespace {

using value_test::null_host::AdvanceClock;
namespace null_host = value_test::null_host;

// The tests turn a static placeholder into the slider with Make, press, move and release the mouse
// through the headless host, and read the thumbs back with Values. The virtual clock stands still
// until a test advances it, so the wait before an announcement can be measured to the millisecond.
// Make has to come before At and Values are used, because the slider has no window until then.
class MultiSliderTest : public value_test::ValueDialogTest {
 protected:
  static constexpr int kId = 43;
  // A placeholder 258 pixels wide, widened to 270 by the slider: one pixel a level.
  void Make(int black, double gamma, int white, int gap = 0, int maximum = 255) {
    const HWND placeholder = AddPlaceholder(kId, RECT{26, 40, 284, 52});
    // A static placeholder answers the mouse only with SS_NOTIFY, as the page's template has it.
    SetWindowLongW(placeholder, GWL_STYLE, GetWindowLongW(placeholder, GWL_STYLE) | SS_NOTIFY);
    white_text_ = AddPlaceholder(kId + 1, RECT{300, 40, 340, 60});
    whiteBuddy_.Attach(white_text_);
    ASSERT_TRUE(slider_.SubclassWindow(placeholder));
    slider_.SetRange(0, maximum);
    slider_.SetMinGap(gap);
    slider_.SetBuddies(nullptr, nullptr, &whiteBuddy_);
    slider_.SetValues(black, gamma, white);
  }
  // The slider and the buddy let go of their windows before the base fixture's tear-down runs.
  void TearDown() override {
    slider_.UnsubclassWindow();
    whiteBuddy_.Detach();
    ValueDialogTest::TearDown();
  }
  POINT At(int x) const { return Screen(slider_.m_hWnd, x, 4); }
  int Changes() const { return static_cast<int>(ValueDialogTest::Changes().size()); }
  void Values(int* b, float* g, int* w) const { slider_.GetValues(b, g, w); }

  CMultiSlider slider_;
  HWND white_text_ = nullptr;
  CWnd whiteBuddy_;
};

TEST_F(MultiSliderTest, ValuesLieOnePixelALevelFromSevenPixelsIn) {
  Make(0, 1.0, 255);
  RECT r{};
  GetClientRect(slider_.m_hWnd, &r);
  EXPECT_EQ(r.right, 270);
  EXPECT_EQ(slider_.ValueToPixel(255) + 7, 262);
  // Gamma 1.0 lies halfway between black and white: 127.5 here, which is expected at 128.
  EXPECT_EQ(slider_.ValueToPixel(slider_.GammaPosition(1.0, 0, 255)), 128);
  EXPECT_EQ(GetWindowLongW(slider_.m_hWnd, GWL_STYLE) & 0x7, 0);
}

TEST_F(MultiSliderTest, DraggingKeepsTheOrderAndIsAnnouncedWhenTheMouseRests) {
  Make(10, 1.0, 100, 2);
  // A thumb's client x is its value plus 7, so 17 takes hold of black at 10, and the move to 60
  // gives 53.
  null_host::MouseDown(At(17));
  EXPECT_TRUE(slider_.IsDragging());
  null_host::MoveMouse(At(60));
  int b = 0, w = 0;
  float g = 0;
  Values(&b, &g, &w);
  EXPECT_EQ(b, 53);
  // Nothing is announced 299 ms after the move, and one change is by 301 ms.
  AdvanceClock(299);
  EXPECT_EQ(Changes(), 0);
  AdvanceClock(2);
  EXPECT_EQ(Changes(), 1);
  AdvanceClock(301);
  EXPECT_EQ(Changes(), 1) << "nothing new to announce";
  // Pixel 200 would mean 193, beyond white at 100, so black stops at 100 − 2 = 98.
  null_host::MoveMouse(At(200));
  Values(&b, &g, &w);
  EXPECT_EQ(b, 98) << "white − gap";
  null_host::MouseUp(At(200));
  EXPECT_EQ(Changes(), 2) << "announced on release";
  EXPECT_FALSE(slider_.IsDragging());
}

TEST_F(MultiSliderTest, TheMiddleThumbFollowsTheGammaLaw) {
  Make(50, 1.0, 150);
  // Halfway between 50 and 150 is 100, so the middle thumb is pressed at 107.
  const int middle = slider_.ValueToPixel(slider_.GammaPosition(1.0, 50, 150)) + 7;
  null_host::MouseDown(At(middle));
  null_host::MoveMouse(At(20));
  int b = 0, w = 0;
  float g = 0;
  Values(&b, &g, &w);
  EXPECT_FLOAT_EQ(g, 9.99f) << "left of black";
  EXPECT_EQ(b, 50);
  // Black at 50 is drawn at 57, and 50 pixels further on is the middle of the span. The same drag
  // goes on after being held at its left end.
  null_host::MoveMouse(At(57 + 50));
  Values(&b, &g, &w);
  EXPECT_NEAR(g, 1.005, 0.01) << "the middle of the span";
  null_host::MoveMouse(At(250));
  Values(&b, &g, &w);
  EXPECT_FLOAT_EQ(g, 0.1f) << "right of white";
  null_host::MouseUp(At(250));
  EXPECT_EQ(w, 150);
}

TEST_F(MultiSliderTest, OverlappingThumbsPartByTheDirectionOfTheMove) {
  for (const int dx : {-30, 30}) {
    Make(100, 1.0, 100);
    // All three thumbs lie at 107, so the press alone cannot tell which one is meant.
    null_host::MouseDown(At(107));
    null_host::MoveMouse(At(107 + dx));
    null_host::MouseUp(At(107 + dx));
    int b = 0, w = 0;
    float g = 0;
    Values(&b, &g, &w);
    EXPECT_EQ(b, dx < 0 ? 70 : 100) << dx;
    EXPECT_EQ(w, dx < 0 ? 100 : 130) << dx;
    EXPECT_FLOAT_EQ(g, 1.0f) << "the middle thumb is dropped";
    // Each direction needs a fresh dialog and placeholder. The framework's own TearDown answers
    // the last SetUp.
    TearDown();
    SetUp();
  }
}

TEST_F(MultiSliderTest, ADoubleClickResetsToFixedNumbersAndWritesTheWhiteBuddy) {
  Make(20, 2.0, 150, 0, 200);
  // One pixel a level belongs to the range up to 255, so with 200 the slider is asked for the
  // place.
  null_host::DoubleClick(At(slider_.ValueToPixel(150) + 7));
  int b = 0, w = 0;
  float g = 0;
  Values(&b, &g, &w);
  EXPECT_EQ(w, 200) << "255, then held to the range maximum";
  wchar_t text[16]{};
  GetWindowTextW(white_text_, text, 16);
  EXPECT_STREQ(text, L"200");
  EXPECT_GE(Changes(), 1);
}

TEST_F(MultiSliderTest, SetThumbsRefusesValuesOutOfRangeOrOrder) {
  Make(0, 1.0, 150);
  EXPECT_FALSE(slider_.SetThumbs(300, 0, 0, TRUE, FALSE, FALSE, TRUE));
  // The zeros for gamma and white are not applied: 200 is compared with the current white of 150,
  // and 40 passes below.
  EXPECT_FALSE(slider_.SetThumbs(200, 0, 0, TRUE, FALSE, FALSE, TRUE)) << "black above the current white";
  EXPECT_TRUE(slider_.SetThumbs(40, 0, 0, TRUE, FALSE, FALSE, TRUE));
  int b = 0, w = 0;
  Values(&b, nullptr, &w);
  EXPECT_EQ(b, 40);
  EXPECT_EQ(w, 150);
  EXPECT_EQ(Changes(), 0) << "typed values are not announced back";
}

}  // namespace
