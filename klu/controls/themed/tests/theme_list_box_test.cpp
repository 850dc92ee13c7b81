// SPDX-License-Identifier: GPL-3.0-or-later
// The themed list box's border in the current own scheme: shadow on the top and left,
// highlight on the bottom and right, and a dark frame one pixel inside.
#include "klu/controls/themed/theme_list_box.h"

#include <gtest/gtest.h>

#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Draws a list box with a client edge in schemes 0 and 3 and compares single pixels of its border
// with the colours of the running scheme. The fixture keeps the theme alive around the test, which
// creates and destroys its own windows.
class ThemeListBoxTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
  }
  void TearDown() override { theThemeManager.Release(); }
  null_host::Scope host_;
};

TEST_P(ThemeListBoxTest, TheBorderTakesTheSchemeColours) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CThemeListBox list;
  ASSERT_TRUE(list.CreateEx(WS_EX_CLIENTEDGE, L"ListBox", nullptr, WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 10, 10, 120, 80,
                            parent.m_hWnd, nullptr));
  // The frame must be repainted before this call returns, because the pixels are read straight
  // afterwards.
  RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  const HDC dc = GetWindowDC(list.m_hWnd);
  struct Case {
    int x, y;
    COLORREF colour;
  };
  // The window is 120 by 80, so 119 and 79 are its last column and row, and 1 and 118 lie one
  // pixel inside.
  const Case cases[] = {
      {0, 40, scheme->clrShadow},    {60, 0, scheme->clrShadow},      {119, 40, scheme->clrHighlight},
      {60, 79, scheme->clrHighlight}, {1, 40, scheme->clrDarkShadow}, {118, 40, scheme->clrDarkShadow},
  };
  for (const Case& c : cases) EXPECT_EQ(c.colour, GetPixel(dc, c.x, c.y)) << c.x << "," << c.y;
  ReleaseDC(list.m_hWnd, dc);
  // Both windows go here because TearDown releases the theme once the body ends.
  list.DestroyWindow();
  parent.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeListBoxTest, testing::Values(0, 3));

}  // namespace
