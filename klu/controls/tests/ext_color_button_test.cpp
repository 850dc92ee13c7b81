// SPDX-License-Identifier: GPL-3.0-or-later
// The colour swatch button: the picker part toggles picking mode and never opens the colour
// dialog; the swatch opens it, and a colour chosen there is posted while a cancel changes
// nothing; pressing the swatch while picking ends picking and still opens the dialog; a
// release outside does nothing; a disabled swatch is faded towards the face.
#include "klu/controls/ext_color_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "klu/controls/tests/language_module.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/editor/color_picker.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Canvas;
using themed_test::ScreenPoint;

constexpr int kId = 14;

class ExtColorButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    button_.SetThemeColors(TRUE);
    ASSERT_TRUE(button_.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 90, 32}, &owner_.wnd, kId));
    button_.SetColor(RGB(200, 40, 40));
  }
  void TearDown() override {
    button_.DestroyWindow();
    theThemeManager.Release();
  }
  // Clicks at a client point and answers the private messages posted meanwhile.
  std::vector<UINT> ClickAt(int x, int y, int releaseX = -1) {
    const size_t before = Posted().size();
    null_host::MoveMouse(ScreenPoint(button_.m_hWnd, x, y));
    null_host::MouseDown(ScreenPoint(button_.m_hWnd, x, y));
    null_host::MouseUp(ScreenPoint(button_.m_hWnd, releaseX < 0 ? x : releaseX, y));
    null_host::PumpMessages();
    const std::vector<UINT> all = Posted();
    return std::vector<UINT>(all.begin() + static_cast<long>(before), all.end());
  }
  std::vector<UINT> Posted() const {
    return owner_.Messages({WM_KLU_COLORCHOSEN, WM_KLU_PICKSTARTED, WM_KLU_PICKENDED});
  }
  // The colour dialog, when it shows, answers with OK after setting red or with Cancel.
  void AnswerDialog(bool ok) {
    null_host::WhenIdle([this, ok] {
      const HWND dialog = GetActiveWindow();
      ++dialogs_;
      if (ok) SetDlgItemTextW(::GetDlgItem(dialog, CColorPicker::kRed), kValueEditId, L"10");
      SendDlgItemMessageW(dialog, ok ? IDOK : IDCANCEL, BM_CLICK, 0, 0);
    });
  }

  null_host::Scope host_;
  LanguageModule language_;
  themed_test::CommandOwner owner_{L"ColourPage"};
  CExtColorButton button_;
  int dialogs_ = 0;
};

TEST_F(ExtColorButtonTest, ThePickerPartTogglesPickingAndNeverOpensTheDialog) {
  // 80 by 22: the picker part is the square from x = 58 on.
  EXPECT_FALSE(button_.InPickerPart(POINT{58, 10}));
  EXPECT_TRUE(button_.InPickerPart(POINT{59, 10}));
  EXPECT_FALSE(button_.InPickerPart(POINT{79, 0})) << "the edges are outside";
  EXPECT_EQ(std::vector<UINT>{WM_KLU_PICKSTARTED}, ClickAt(70, 10));
  EXPECT_TRUE(button_.IsPicking());
  EXPECT_EQ(std::vector<UINT>{WM_KLU_PICKENDED}, ClickAt(70, 10));
  EXPECT_FALSE(button_.IsPicking());
  EXPECT_EQ(0, dialogs_);
  EXPECT_TRUE(ClickAt(20, 10, 200).empty()) << "released outside: nothing";
  EXPECT_EQ(0, dialogs_);
}

TEST_F(ExtColorButtonTest, TheSwatchOpensThePickerAndAChosenColourIsPosted) {
  AnswerDialog(false);
  EXPECT_TRUE(ClickAt(20, 10).empty()) << "cancelled: nothing posted";
  EXPECT_EQ(1, dialogs_);
  EXPECT_EQ(RGB(200, 40, 40), button_.GetColor());
  button_.SetPressed();
  AnswerDialog(true);
  EXPECT_EQ((std::vector<UINT>{WM_KLU_PICKENDED, WM_KLU_COLORCHOSEN}), ClickAt(20, 10))
      << "pressing the swatch ends picking and still opens the dialog";
  EXPECT_EQ(2, dialogs_);
  EXPECT_EQ(RGB(10, 40, 40), button_.GetColor());
  EXPECT_FALSE(button_.IsPicking());
}

TEST_F(ExtColorButtonTest, ADisabledSwatchIsFadedTowardsTheFace) {
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  for (const bool disabled : {false, true}) {
    Canvas canvas(80, 22);
    DRAWITEMSTRUCT item{};
    item.hwndItem = button_.m_hWnd;
    item.hDC = canvas.dc();
    item.rcItem = RECT{0, 0, 80, 22};
    item.itemState = disabled ? ODS_DISABLED : 0;
    button_.DrawItem(&item);
    const COLORREF swatch = disabled ? MixColors(RGB(200, 40, 40), s.clrFace, 0.3) : RGB(200, 40, 40);
    EXPECT_EQ(swatch, GetPixel(canvas.dc(), 20, 10)) << disabled;
    EXPECT_EQ(s.clrHighlight, GetPixel(canvas.dc(), 0, 10)) << "raised swatch";
  }
}

TEST_F(ExtColorButtonTest, DataExchangeCarriesTheColour) {
  CDataExchange load(&owner_.wnd, FALSE);
  COLORREF value = RGB(1, 2, 3);
  DDX_ExtColorButton(&load, button_, value);
  EXPECT_EQ(RGB(1, 2, 3), button_.GetColor());
  button_.SetColor(RGB(4, 5, 6));
  CDataExchange save(&owner_.wnd, TRUE);
  DDX_ExtColorButton(&save, button_, value);
  EXPECT_EQ(RGB(4, 5, 6), value);
}

}  // namespace
