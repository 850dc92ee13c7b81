// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap button and the combo button: a disabled bitmap button in the disabled face with
// the grey icon; a press callback drawn pressed that, cancelled by a second press on the
// button, does not run again; the combo button's arrow part at left + icon size + 7 and the
// closing press swallowed from left + 23; its hot look ending within 50 ms of the pointer
// leaving without a leave message; a double click as a second press; a strip icon from its
// strip or, disabled, from the grey copy.
#include <gtest/gtest.h>

#include <functional>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/browser/buttons/combo_button.h"
#include "klu/controls/theme/resource_zip.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/utils/image_drawing.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Canvas;
using themed_test::ScreenPoint;

constexpr UINT kFullScreen = 10512;  // a command with an icon

struct CallbackRun {
  std::function<void()> during;
  int runs = 0;
  int answer = 0;
};

int Callback(HWND, void* context) {
  auto* run = static_cast<CallbackRun*>(context);
  ++run->runs;
  if (run->during) run->during();
  return run->answer;
}

// Draws the button in the state into the whole 30 x 24 of the canvas; answers what it was given.
DRAWITEMSTRUCT DrawButton(CKBitmapButton& button, Canvas& canvas, UINT state) {
  DRAWITEMSTRUCT item{};
  item.hwndItem = button.m_hWnd;
  item.hDC = canvas.dc();
  item.rcItem = RECT{0, 0, 30, 24};
  item.itemState = state;
  button.DrawItem(&item);
  return item;
}

class ButtonsTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    ASSERT_TRUE(theThemeManager.IconsLoaded());
  }
  void TearDown() override { theThemeManager.Release(); }
  void PressAgain(HWND button, int x) {
    const POINT at = ScreenPoint(button, x, 10);
    kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, at);
    kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, at);
  }

  null_host::Scope host_;
  themed_test::CommandOwner owner_{L"ButtonsOwner"};
};

TEST_P(ButtonsTest, ADisabledBitmapButtonShowsTheDisabledFaceAndTheGreyIcon) {
  CKBitmapButton button;
  button.useThemeColours = 1;
  ASSERT_TRUE(
      button.Create(L"Save preset", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 40, 34}, &owner_.wnd, 5));
  button.SetStockIcon(17, FALSE);
  Canvas shown(30, 24), expected(30, 24);
  const DRAWITEMSTRUCT item = DrawButton(button, shown, ODS_DISABLED);
  EXPECT_EQ(4, button.StateFor(ODS_DISABLED));
  theThemeManager.DrawPushButton(expected.dc(), button.m_hWnd, item.rcItem, 4, FALSE, TRUE);
  const RECT content = theThemeManager.GetButtonContentRect(expected.dc(), button.m_hWnd, item.rcItem, 4, TRUE);
  theThemeManager.DrawStockIcon(expected.dc(), content.left + 5, content.top + 2, 17, FALSE, FALSE, FALSE, 255);
  EXPECT_EQ(expected.Pixels(item.rcItem), shown.Pixels(item.rcItem));
  ASSERT_NE(nullptr, button.GetToolTip().m_hWnd) << "the tooltip comes with the first drawing";
  EXPECT_EQ(1, button.GetToolTip().GetToolCount());
  EXPECT_EQ(1, button.StateFor(0)) << "not hot: normal";
  button.SetCheck(1);
  EXPECT_EQ(3, button.StateFor(0)) << "checked draws pressed";
  button.DestroyWindow();
}

TEST_P(ButtonsTest, AStripIconButtonShowsItsCellOfTheStripAndOfTheDisabledStrip) {
  CResourceZip archive;
  ASSERT_TRUE(archive.Open(L"icons.ksi"));
  const HIMAGE strip = archive.LoadImage(L"overlay.png", 0);
  ASSERT_NE(strip, 0);
  const HIMAGE grey = CreateGrayedImage(strip, -125);
  const int cell = KIMHeight(strip);
  CKBitmapButton button;
  ASSERT_TRUE(button.Create(L"Map", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 40, 34}, &owner_.wnd, 9));
  button.SetStripIcon(8, strip, grey, TRUE, FALSE);
  for (const UINT state : {0u, static_cast<UINT>(ODS_DISABLED)}) {
    Canvas shown(30, 24), expected(30, 24);
    const DRAWITEMSTRUCT item = DrawButton(button, shown, state);
    const int look = button.StateFor(state);
    theThemeManager.DrawPushButton(expected.dc(), button.m_hWnd, item.rcItem, look, FALSE, FALSE);
    const RECT content = theThemeManager.GetButtonContentRect(expected.dc(), button.m_hWnd, item.rcItem, look, FALSE);
    const int width = content.right - content.left, height = content.bottom - content.top;
    DrawStripImageTransparent(expected.dc(), state ? grey : strip, 8, content.left + Centred(width, cell),
                              content.top + Centred(height, cell), cell, cell);
    EXPECT_EQ(expected.Pixels(item.rcItem), shown.Pixels(item.rcItem)) << state;
    EXPECT_NE(Canvas(30, 24).Pixels(item.rcItem), shown.Pixels(item.rcItem));
  }
  button.DestroyWindow();
  KIMDeleteImage(grey);
  KIMDeleteImage(strip);
}

// A dialog's plain push button that the class takes over draws itself from then on: painted as
// a push button it would show its caption, cut to the small button, instead of its picture.
TEST_P(ButtonsTest, APlainPushButtonTakenOverBecomesOwnerDrawn) {
  const HWND plain = ::CreateWindowExW(0, L"BUTTON", L"Browse", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 20, 20,
                                       owner_.wnd.m_hWnd, reinterpret_cast<HMENU>(11), nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  CKBitmapButton button;
  ASSERT_TRUE(button.SubclassWindow(plain));
  EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), button.GetStyle() & BS_TYPEMASK);
  EXPECT_TRUE(button.GetStyle() & WS_VISIBLE) << "only the button type changes";
  button.DestroyWindow();
}

TEST_P(ButtonsTest, ACancelledCallbackDoesNotRunAgainForTheClosingPress) {
  CKBitmapButton button;
  ASSERT_TRUE(button.Create(L"Tokens", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 40, 34}, &owner_.wnd, 6));
  button.SetStockIcon(3, FALSE);
  CallbackRun run;
  int stateDuring = 0;
  run.during = [&] {
    stateDuring = button.StateFor(0);
    PressAgain(button.m_hWnd, 12);
  };
  button.SetBitmaps(0, 0, FALSE, TRUE);  // no such bitmap: callback mode only
  button.SetStockIcon(3, FALSE);
  button.SetClickCallback(Callback, &run);
  null_host::Click(ScreenPoint(button.m_hWnd, 12, 10));
  null_host::PumpMessages();
  EXPECT_EQ(1, run.runs);
  EXPECT_EQ(3, stateDuring) << "drawn pressed while the callback runs";
  run.during = nullptr;
  SendMessageW(button.m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(12, 10));
  EXPECT_EQ(2, run.runs) << "a double click is a second press";
  SendMessageW(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(12, 10));
  button.DestroyWindow();
}

TEST_P(ButtonsTest, TheComboButtonsArrowPartAndTheSwallowedClosingPress) {
  CComboButton button(kFullScreen, RGB(192, 192, 192));
  button.SetLargeIcons(TRUE);
  button.useThemeColours = 1;
  ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 60, 40}, &owner_.wnd, 7));
  EXPECT_EQ(31, button.ArrowLeft()) << "24-pixel icon plus 7";
  CallbackRun run;
  button.SetDropDownCallback(Callback, &run);
  SendMessageW(button.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(30, 10));
  SendMessageW(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 10));
  EXPECT_EQ(0, run.runs) << "x = 30 is the icon part";
  EXPECT_EQ(std::vector<WPARAM>{MAKEWPARAM(7, BN_CLICKED)}, owner_.commands);
  struct Case {
    int closingX;
    bool swallowed;
  };
  for (const Case c : {Case{23, true}, Case{22, false}}) {
    run = CallbackRun{};
    run.during = [&] { PressAgain(button.m_hWnd, c.closingX); };
    SendMessageW(button.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(31, 10));
    EXPECT_EQ(1, run.runs);
    EXPECT_EQ(c.swallowed ? TRUE : FALSE, button.IsHot()) << "hot after a swallowed press";
    MSG waiting{};
    EXPECT_EQ(!c.swallowed, PeekMessageW(&waiting, button.m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE) &&
                                waiting.message != WM_LBUTTONUP)
        << c.closingX;
    run.during = nullptr;
    null_host::PumpMessages();
  }
  button.DestroyWindow();
}

TEST_P(ButtonsTest, TheComboButtonLosesItsHotLookWithinFiftyMilliseconds) {
  CComboButton button(kFullScreen, RGB(192, 192, 192));
  ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 50, 34}, &owner_.wnd, 8));
  SendMessageW(button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(button.IsHot());
  null_host::MoveMouse(POINT{700, 700});  // far away; no leave message is asked for
  null_host::AdvanceClock(50);
  null_host::PumpMessages();
  EXPECT_FALSE(button.IsHot());
  button.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Schemes, ButtonsTest, testing::Values(0, 3));

}  // namespace
