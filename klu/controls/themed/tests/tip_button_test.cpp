// SPDX-License-Identifier: GPL-3.0-or-later
// The owner-drawn image button: push-button states from the owner-draw state and the pointer,
// the strip icon 16 pixels in a button up to 30 pixels high and 24 above, and a disabled
// caption drawn in the grey text colour over its highlight.
#include "klu/controls/themed/tip_button.h"

#include <gtest/gtest.h>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Canvas;

constexpr int kIcon = 3;

// Runs each test once per colour scheme, the parameter being the first argument to Initialize. The
// button and its parent are real windows on the null host, but DrawInto calls DrawItem directly,
// so the pixels under test do not depend on a WM_DRAWITEM message.
class TipButtonTest : public testing::TestWithParam<int> {
 protected:
  // If an assertion fails here, the test body is skipped but TearDown still runs.
  void SetUp() override {
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Wizard", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
  }
  // The child goes before its parent, and both go before the look object that draws them is
  // released.
  void TearDown() override {
    button_.DestroyWindow();
    parent_.DestroyWindow();
    theThemeManager.Release();
  }
  // A failed ASSERT_TRUE leaves only this helper, and the calling test carries on.
  void Create(int height) {
    ASSERT_TRUE(
        button_.Create(L"Publish", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 110, 10 + height}, &parent_, 12));
  }
  // The button drawn for an owner-draw state into a canvas.
  void DrawInto(const Canvas& canvas, UINT itemState, int height) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.hwndItem = button_.m_hWnd;
    item.hDC = canvas.dc();
    item.rcItem = RECT{0, 0, 100, height};
    item.itemState = itemState;
    button_.DrawItem(&item);
  }

  // Declared first, so the host exists before the two window objects are constructed and outlives
  // them when the members are destroyed in reverse order.
  null_host::Scope host_;
  CWnd parent_;
  CTipButton button_;
};

TEST_P(TipButtonTest, StatesComeFromTheItemStateAndThePointer) {
  Create(24);
  EXPECT_EQ(1, button_.StateFor(0));
  EXPECT_EQ(3, button_.StateFor(ODS_SELECTED));
  EXPECT_EQ(4, button_.StateFor(ODS_SELECTED | ODS_DISABLED));
  // The button starts at (10, 10) in a parent at (100, 100), so client point (50, 12) becomes
  // (160, 122) on the screen, while (5, 5) is outside both windows.
  POINT over{50, 12};
  ClientToScreen(button_.m_hWnd, &over);
  null_host::MoveMouse(over);
  EXPECT_EQ(2, button_.StateFor(0));
  null_host::MoveMouse(POINT{5, 5});
  EXPECT_EQ(1, button_.StateFor(0));
  for (const UINT itemState : {0u, static_cast<UINT>(ODS_SELECTED), static_cast<UINT>(ODS_DISABLED)}) {
    Canvas shown(100, 24), face(100, 24);
    DrawInto(shown, itemState, 24);
    theThemeManager.DrawPushButton(face.dc(), button_.m_hWnd, RECT{0, 0, 100, 24}, button_.StateFor(itemState), FALSE,
                                   FALSE);
    // Only the three leftmost columns are compared, because the face canvas has no caption.
    EXPECT_EQ(face.Pixels(RECT{0, 0, 3, 24}), shown.Pixels(RECT{0, 0, 3, 24})) << itemState;
  }
}

TEST_P(TipButtonTest, IconSizeFollowsTheButtonHeight) {
  ASSERT_TRUE(theThemeManager.IconsLoaded());
  // Set before the window exists, and kept by the object through both rounds of Create and
  // DestroyWindow.
  button_.SetIcon(kIcon);
  struct Case {
    int height;
    BOOL large;
    int size;
  };
  for (const Case c : {Case{30, FALSE, 16}, Case{31, TRUE, 24}}) {
    Create(c.height);
    Canvas shown(100, c.height), expected(100, c.height);
    DrawInto(shown, 0, c.height);
    // Half the spare height, rounded: (30 - 16) * 0.5 + 0.5 = 7.5 gives 7, and (31 - 24) * 0.5 +
    // 0.5 gives 4. The icon squares therefore start at (8, 7) and (5, 4).
    const int e = static_cast<int>((c.height - c.size) * 0.5 + 0.5);
    theThemeManager.DrawPushButton(expected.dc(), button_.m_hWnd, RECT{0, 0, 100, c.height}, 1, FALSE, FALSE);
    theThemeManager.DrawStockIcon(expected.dc(), e + 1, e, kIcon, TRUE, c.large, FALSE, 255);
    const RECT icon{e + 1, e, e + 1 + c.size, e + c.size};
    EXPECT_EQ(expected.Pixels(icon), shown.Pixels(icon)) << c.height;
    button_.DestroyWindow();
  }
}

TEST_P(TipButtonTest, ADisabledCaptionIsGreyOverItsHighlight) {
  Create(24);
  const auto count = [&](UINT itemState, int colour) {
    Canvas canvas(100, 24);
    DrawInto(canvas, itemState, 24);
    // The area leaves out the button's edges, and a tolerance of 60 / 3 = 20 per channel keeps the
    // text colours apart.
    return canvas.Count(RECT{20, 2, 80, 22}, [&](COLORREF pixel) {
      return themed_test::Near(pixel, GetSysColor(colour), themed_test::kTextTolerance / 3);
    });
  };
  EXPECT_GT(count(0, COLOR_BTNTEXT), 0);
  EXPECT_GT(count(ODS_DISABLED, COLOR_GRAYTEXT), 0);
  EXPECT_GT(count(ODS_DISABLED, COLOR_HIGHLIGHTTEXT), 0);
  EXPECT_EQ(0, count(ODS_DISABLED, COLOR_BTNTEXT));
}

INSTANTIATE_TEST_SUITE_P(Schemes, TipButtonTest, testing::Values(0, 3));

}  // namespace
