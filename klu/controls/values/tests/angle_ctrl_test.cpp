// SPDX-License-Identifier: GPL-3.0-or-later
// The angle dial: clicks that point it at the mouse in full and half circles, typed values
// that turn it at once and reach the dialog after the delay or on a flush, exchange, and the
// pointer and gradients it draws enabled and disabled.
#include "klu/controls/values/angle_ctrl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "klu/controls/values/tests/value_test_dialog.h"
#include "klu/tests/control_pixels.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdd.h"

namespace {

using value_test::Command;
using value_test::null_host::AdvanceClock;
namespace null_host = value_test::null_host;

class AngleCtrlTest : public value_test::ValueDialogTest {
 protected:
  static constexpr int kId = 51;
  void Make(float angle, int offset, int flags) {
    AddPlaceholder(kId, RECT{20, 20, 140, 160});
    ASSERT_TRUE(angle_.CreateFromPlaceholder(kId, &dialog_, angle, offset, flags));
  }
  // A point at the distance from the dial's centre, in the direction, in screen coordinates.
  POINT Towards(int dx, int dy) const {
    const POINT c = angle_.Centre();
    return Screen(angle_.m_hWnd, c.x + dx, c.y + dy);
  }
  COLORREF Pixel(int dx, int dy) const {
    const POINT c = angle_.Centre();
    return control_pixels::PrintedPixels(angle_.m_hWnd, RECT{c.x + dx, c.y + dy, c.x + dx + 1, c.y + dy + 1})[0];
  }
  // Of the pixel and its left neighbour, the one with the least green: a pointer one pixel
  // wide along the centre line may fall between two.
  COLORREF Reddest(int dx, int dy) const {
    const COLORREF a = Pixel(dx - 1, dy), b = Pixel(dx, dy);
    return GetGValue(a) < GetGValue(b) ? a : b;
  }
  // Red at least half over the grey face.
  static bool IsPointer(COLORREF c) { return GetRValue(c) > GetGValue(c) + 60 && GetGValue(c) == GetBValue(c); }
  static int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }
  Command Change() const { return Command{kId, EN_CHANGE, angle_.m_hWnd}; }

  CExtAngleCtrl angle_;
};

TEST_F(AngleCtrlTest, ClicksPointTheDialAtTheMouse) {
  Make(45, 0, 0);
  const HWND host = GetDlgItem(window_, kId);
  ASSERT_NE(nullptr, host);
  EXPECT_EQ(host, GetParent(angle_.m_hWnd));
  struct Case {
    int dx, dy;
    float angle;
  };
  for (const Case& c : {Case{-30, 0, 0}, Case{0, -30, 90}, Case{30, 0, 180}, Case{0, 30, 270}}) {
    null_host::Click(Towards(c.dx, c.dy));
    EXPECT_NEAR(c.angle, angle_.GetAngle(), 0.01) << c.dx << "," << c.dy;
  }
  EXPECT_EQ(4u, Changes().size());
  EXPECT_EQ(Change(), Changes().back());
  CString text;
  angle_.GetEdit()->GetWindowText(text);
  EXPECT_STREQ(L"270 \u00b0", text.GetString());
}

TEST_F(AngleCtrlTest, HalfCircleFoldsTheLowerHalfAndTheOffsetTurnsTheZero) {
  Make(0, 0, CExtAngleCtrl::kHalfCircle | CExtAngleCtrl::kOneDecimal);
  null_host::Click(Towards(0, 30));
  EXPECT_NEAR(90, angle_.GetAngle(), 0.01);
  CString text;
  angle_.GetEdit()->GetWindowText(text);
  EXPECT_STREQ(L"90.0 \u00b0", text.GetString());
  // The pointer is a diameter: red on both sides of the centre.
  const int half = angle_.Radius() / 2;
  EXPECT_TRUE(IsPointer(Reddest(0, -half)));
  EXPECT_TRUE(IsPointer(Reddest(0, half)));
  EXPECT_FALSE(IsPointer(Reddest(half, 0)));
}

TEST_F(AngleCtrlTest, TypedAnglesTurnTheDialAtOnceAndNotifyAfterTheDelay) {
  Make(0, 0, 0);
  angle_.GetEdit()->SetFocus();
  angle_.GetEdit()->SetSel(0, -1);
  null_host::TypeText(L"45");
  EXPECT_FLOAT_EQ(45, angle_.GetAngle());
  AdvanceClock(299);
  EXPECT_TRUE(Changes().empty());
  AdvanceClock(1);
  EXPECT_EQ(std::vector<Command>{Change()}, Changes());
  null_host::TypeText(L"0");  // 450 clamps to 360
  EXPECT_FLOAT_EQ(360, angle_.GetAngle());
  SendMessageW(angle_.m_hWnd, WM_EXT_FLUSHCHANGE, 0, 0);
  EXPECT_EQ(2u, Changes().size());
  AdvanceClock(1000);
  EXPECT_EQ(2u, Changes().size());
}

TEST_F(AngleCtrlTest, ExchangeCutsToWholeDegrees) {
  CExtAngleCtrl none;
  int value = 7;
  CDataExchange save(&dialog_, TRUE);
  DDX_ExtAngleCtrl(&save, none, value);
  EXPECT_EQ(7, value);
  EXPECT_FALSE(none.CreateFromPlaceholder(99, &dialog_, 0, 0, 0));
  Make(0, 0, 0);
  angle_.SetAngle(359.9f);
  DDX_ExtAngleCtrl(&save, angle_, value);
  EXPECT_EQ(359, value);
  CDataExchange load(&dialog_, FALSE);
  value = 12;
  DDX_ExtAngleCtrl(&load, angle_, value);
  EXPECT_FLOAT_EQ(12, angle_.GetAngle());
}

TEST_F(AngleCtrlTest, PointerAndGradientsShowTheState) {
  Make(0, 90, 0);  // the zero offset turns the pointer up
  const int r = angle_.Radius();
  EXPECT_TRUE(IsPointer(Reddest(0, -r / 2)));
  // The inner disc: darker at the top.
  const int enabledSpread = Brightness(Pixel(r / 4, r - 8)) - Brightness(Pixel(r / 4, -r + 8));
  EnableWindow(GetDlgItem(window_, kId), FALSE);
  EXPECT_FALSE(IsWindowEnabled(angle_.m_hWnd));
  EXPECT_FALSE(IsWindowEnabled(angle_.GetEdit()->m_hWnd));
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  // Grey, half over the face: the pointer's line falls between two pixels.
  const COLORREF pointer = Pixel(0, -r / 2), face = Pixel(r / 4, -r / 2);
  EXPECT_FALSE(IsPointer(pointer));
  EXPECT_EQ(GetRValue(pointer), GetGValue(pointer));
  EXPECT_LT(Brightness(pointer), Brightness(face));
  EXPECT_GT(GetRValue(pointer), GetRValue(shadow));
  const int disabledSpread = Brightness(Pixel(r / 4, r - 8)) - Brightness(Pixel(r / 4, -r + 8));
  EXPECT_GT(enabledSpread, 0);
  EXPECT_GT(disabledSpread, 0);
  EXPECT_GT(enabledSpread, disabledSpread);
}

}  // namespace
