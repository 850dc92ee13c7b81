// SPDX-License-Identifier: GPL-3.0-or-later
// The divider static subclassed over a template's static: the edges it removes, the etched
// lines of style 0 around the caption (the seven-pixel gap of an empty one, the grey caption
// at once when disabled), the band's frame and light lines, the header's outline, the
// separator's two lines, and only the parent's background for an unknown style.
#include "klu/controls/ext_div_static_ctrl.h"

#include <gtest/gtest.h>

#include <functional>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/static_control.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr COLORREF kParent = RGB(10, 120, 30);
constexpr int kWidth = 200, kHeight = 20;

class ExtDivStaticTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 100,
                              nullptr, nullptr, nullptr, nullptr);
    statik_ = CreateWindowExW(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_RIGHT,
                              10, 10, kWidth, kHeight, parent_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(divider_.SubclassWindow(statik_));
  }
  void TearDown() override {
    divider_.UnsubclassWindow();
    DestroyWindow(parent_);
    theThemeManager.Release();
  }
  COLORREF At(int x, int y) { return themed_test::Shown(divider_.m_hWnd, RECT{x, y, x + 1, y + 1})[0]; }
  int Count(COLORREF colour, const RECT& area = RECT{0, 0, kWidth, kHeight}, int tolerance = 0) {
    return themed_test::ShownNear(divider_.m_hWnd, area, colour, tolerance);
  }
  // Caption pixels near a colour, between the two lines.
  int CaptionPixels(COLORREF colour) { return Count(colour, RECT{17, 0, 60, kHeight}, 12); }

  null_host::Scope host_;
  null_host::MessageLog log_{L"DividerParent", 0, CreateSolidBrush(kParent)};
  HWND parent_ = nullptr, statik_ = nullptr;
  CExtDivStaticCtrl divider_;
};

TEST_F(ExtDivStaticTest, LosesItsEdgesAndDrawsEtchedLinesAroundTheCaption) {
  EXPECT_EQ(0, GetWindowLongW(statik_, GWL_EXSTYLE) & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE));
  EXPECT_EQ(0, GetWindowLongW(statik_, GWL_STYLE) & 0x1007);
  divider_.SetStyle(CExtDivStaticCtrl::kCaptionLine, TRUE);
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  // The middle row is y = trunc(10 + 0.5) = 10: shadow above, highlight edge below.
  for (const auto& [x, y, colour] : {std::tuple{0, 10, s.clrShadow}, {12, 10, s.clrShadow}, {5, 11, s.clrHighlight},
                                     {14, 10, kParent}, {20, 10, kParent}, {21, 10, s.clrShadow},
                                     {199, 11, s.clrHighlight}, {5, 3, kParent}}) {
    EXPECT_EQ(colour, At(x, y)) << x << "," << y;
  }
  SetWindowTextW(statik_, L"Output");
  EXPECT_GT(CaptionPixels(s.clrButtonText), 2);
  EXPECT_EQ(kParent, At(22, 10)) << "the caption moves the second line";
  divider_.EnableWindow(FALSE);
  EXPECT_EQ(0, CaptionPixels(s.clrButtonText));
  EXPECT_GT(CaptionPixels(s.clrGrayText), 2);
  // A caption longer than the control: no second line.
  divider_.EnableWindow(TRUE);
  SetWindowTextW(statik_, L"A caption far longer than the divider could ever show in its two hundred pixels");
  EXPECT_NE(s.clrShadow, At(199, 10));
}

TEST_F(ExtDivStaticTest, TheOtherStylesDrawTheirEdges) {
  divider_.SetStyle(CExtDivStaticCtrl::kSeparator, FALSE);
  const ColorScheme& system = *theThemeManager.GetColorScheme(FALSE);
  EXPECT_EQ(system.clrShadow, At(0, 5));
  EXPECT_EQ(system.clrHighlight, At(1, 19));
  EXPECT_EQ(kParent, At(2, 5));
  divider_.SetStyle(CExtDivStaticCtrl::kCaptionBand, FALSE);
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), At(0, 5));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), At(199, 19));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), At(5, 1));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), At(5, 18));
  divider_.SetStyle(CExtDivStaticCtrl::kLargeHeader, FALSE);
  EXPECT_EQ(theThemeManager.GetSysColor(COLOR_BTNFACE, 3), At(0, 5));
  divider_.SetStyle(7, FALSE);
  EXPECT_EQ(kWidth * kHeight, Count(kParent));
}

}  // namespace
