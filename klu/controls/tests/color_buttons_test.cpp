// SPDX-License-Identifier: GPL-3.0-or-later
// The colour button with its tip and picker, the gradient strip and the hexadecimal colour
// edit, on the headless host with the language module's texts.
#include "klu/controls/color_buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/editor/color_picker.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tooltip.h"
#include "platform/win/module.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Canvas;
using themed_test::ScreenPoint;

// The low word of the WM_COMMAND wParam carries this value, so the click test can recognise the
// button's notification by it.
constexpr int kId = 21;

class ColorButtonsTest : public testing::Test {
 protected:
  // The language module becomes the resource source before the theme manager and the button exist,
  // because the expected tip is one of that module's texts. A failed ASSERT leaves SetUp at once,
  // and the rest of the set-up is then not done.
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr);
    AfxSetResourceHandle(module_);
    theThemeManager.Initialize(3, 0, 100, 0);
  }
  void TearDown() override {
    // The strip and hex edit tests create no button, hence the check. Where there is one, it goes
    // while the theme manager and the texts are still loaded.
    if (button_.m_hWnd) button_.DestroyWindow();
    theThemeManager.Release();
    // The handle is reset before FreeLibrary, so that resource lookups do not go to an unloaded
    // module.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
  }
  // Creates a plain owner-drawn push button and attaches button_ to it, the way a dialog's control
  // is taken over. The tip choice is set before the window is attached.
  void MakeButton(BOOL tip) {
    button_.EnableToolTip(tip);
    // For a child window the menu parameter holds the control identifier, hence the cast of kId.
    const HWND hwnd = CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 24,
                                      owner_.wnd.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), nullptr,
                                      nullptr);
    ASSERT_TRUE(button_.SubclassWindow(hwnd));
  }
  // The button drawn whole onto the canvas in the owner-draw state.
  void Draw(Canvas& canvas, UINT state) {
    DRAWITEMSTRUCT item{};
    item.hwndItem = button_.m_hWnd;
    item.hDC = canvas.dc();
    item.rcItem = RECT{0, 0, 60, 24};
    item.itemState = state;
    button_.DrawItem(&item);
  }
  // Reads the tip back from the tool tip window. The tool is named by the owner's window plus the
  // button's handle as uId, and TTF_IDISHWND says that uId is a handle. The 160 passed as wParam
  // is the size of the buffer.
  std::wstring TipText() {
    wchar_t text[160]{};
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = owner_.wnd.m_hWnd;
    info.uId = reinterpret_cast<UINT_PTR>(button_.m_hWnd);
    info.uFlags = TTF_IDISHWND;
    info.lpszText = text;
    button_.GetToolTip().SendMessage(TTM_GETTEXTW, 160, reinterpret_cast<LPARAM>(&info));
    return text;
  }

  HMODULE module_ = nullptr;
  // Members are destroyed in reverse order, so the host declared here outlives the owner window
  // and the button.
  null_host::Scope host_;
  themed_test::CommandOwner owner_{L"ColourButtons"};
  CButtonColor button_;
};

TEST_F(ColorButtonsTest, TheTipShowsTheValuesAndAClickReportsAfterThePicker) {
  MakeButton(TRUE);
  button_.SetColor(RGB(255, 128, 0));
  // The hexadecimal part is written red first, 0xFF8000, although a COLORREF keeps red in its low
  // byte and holds this colour as 0x0080FF.
  EXPECT_EQ(TipText(), L"Red 255, green 128, blue 0 (0xFF8000)");
  EXPECT_EQ(ColorTipText(RGB(1, 2, 3), 4), L"4: red 1, green 2, blue 3 (0x010203)");
  // The picker answers OK after setting red to 10: the colour changes and the parent hears.
  null_host::WhenIdle([] {
    // Queued before the click, because the click does not return until the modal picker is closed.
    // By the time this runs the picker is the active window.
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(::GetDlgItem(dialog, CColorPicker::kRed), kValueEditId, L"10");
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  null_host::Click(ScreenPoint(button_.m_hWnd, 20, 10));
  EXPECT_EQ(button_.GetColor(), RGB(10, 128, 0));
  // BN_CLICKED is 0, so the expected wParam is just 21. Comparing whole vectors also proves that
  // the parent hears of the click once, with 0 where a push button would send its window handle.
  EXPECT_EQ(owner_.commands, std::vector<WPARAM>{MAKEWPARAM(kId, BN_CLICKED)});
  EXPECT_EQ(owner_.senders, std::vector<LPARAM>{0});
  CDataExchange save(&owner_.wnd, TRUE);
  int value = 0;
  DDX_ButtonColor(&save, button_, value);
  EXPECT_EQ(static_cast<COLORREF>(value), RGB(10, 128, 0));
}

TEST_F(ColorButtonsTest, TheFaceIsFilledWithTheColourUnlessDisabled) {
  MakeButton(FALSE);
  button_.SetColor(RGB(30, 160, 90));
  for (const bool disabled : {false, true}) {
    Canvas canvas(60, 24);
    Draw(canvas, disabled ? ODS_DISABLED : 0);
    // Both sides are truth values: enabled, the centre must have the exact colour; disabled, it
    // must differ from it.
    EXPECT_EQ(GetPixel(canvas.dc(), 30, 12) == RGB(30, 160, 90), !disabled) << disabled;
  }
}

// Disabled, the button is a disabled push button of the dialog, light grey like the others,
// not the dark selection face of menus and tool bars.
TEST_F(ColorButtonsTest, ADisabledButtonHasThePlainDisabledFace) {
  MakeButton(FALSE);
  button_.SetColor(RGB(30, 160, 90));
  Canvas canvas(60, 24);
  Draw(canvas, ODS_DISABLED);
  // The centre and two points near opposite corners must be light (darkest channel above 170) and
  // nearly grey (channels less than 24 apart). The button's own colour fails both: its darkest
  // channel is 30 and its spread 130.
  for (const POINT at : {POINT{30, 12}, POINT{5, 5}, POINT{54, 18}}) {
    const COLORREF pixel = GetPixel(canvas.dc(), at.x, at.y);
    const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
    EXPECT_GT(std::min({r, g, b}), 170) << at.x << "," << at.y << ": " << std::hex << pixel;
    EXPECT_LT(std::max({r, g, b}) - std::min({r, g, b}), 24) << at.x << "," << at.y << ": " << std::hex << pixel;
  }
}

TEST_F(ColorButtonsTest, TheGradientStripRunsFromStartToEnd) {
  CColorGradCtrl strip;
  // 0x12 is 0x10 plus 2, and 2 selects green.
  strip.SetChannel(0x12);
  EXPECT_EQ(strip.GetEndColor(), RGB(0, 255, 0)) << "bit 0x10 is ignored";
  strip.SetChannel(3);
  EXPECT_EQ(strip.GetEndColor(), RGB(0, 255, 0)) << "3 changes nothing";
  strip.SetColors(RGB(0, 0, 0), RGB(200, 100, 50));
  Canvas canvas(100, 10);
  DRAWITEMSTRUCT item{};
  item.hDC = canvas.dc();
  item.rcItem = RECT{0, 0, 100, 10};
  item.itemAction = ODA_DRAWENTIRE;
  strip.DrawItem(&item);
  EXPECT_EQ(GetPixel(canvas.dc(), 0, 5), RGB(0, 0, 0));
  // Column x gets x/100 of the way to the end colour: 50/100 of (200, 100, 50) is (100, 50, 25).
  // The last column is 99, so it stops just short of the end at (198, 99, 49), with 49.5 cut to
  // 49.
  EXPECT_EQ(GetPixel(canvas.dc(), 50, 5), RGB(100, 50, 25));
  EXPECT_EQ(GetPixel(canvas.dc(), 99, 9), RGB(198, 99, 49));
}

TEST_F(ColorButtonsTest, TheHexEditReadsWhatItCan) {
  CColorHexEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD, RECT{0, 0, 80, 20}, &owner_.wnd, 30));
  edit.SetColor(RGB(255, 128, 0));
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ(text.GetString(), L"#FF8000");
  EXPECT_EQ(edit.GetColor(), RGB(255, 128, 0));
  edit.SetWindowText(L"FF");
  // The digits are taken from the left and missing ones count as zero, so FF is read as FF0000,
  // red and not blue. The leading # is not needed.
  EXPECT_EQ(edit.GetColor(), RGB(255, 0, 0));
  edit.DestroyWindow();
}

}  // namespace
