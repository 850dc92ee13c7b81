// SPDX-License-Identifier: GPL-3.0-or-later
// The module switch button: its state with active in place of checked, the look object's face
// (the module shape when active or pressed, the plain one when hot, none when idle) in schemes
// 0 and 3, and the idle caption dimmed 60 levels towards the background.
#include "klu/controls/themed/theme_module_button.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Drawn;
using themed_test::Shown;

constexpr UINT kId = 5;
// A strip of the button's left edge, clear of the caption.
constexpr RECT kEdge{0, 0, 6, 28};

class ThemeModuleButtonTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    button_.useScheme = 1;
    ASSERT_TRUE(button_.Create(&owner_.wnd, L"Browser", RECT{10, 10, 110, 38}, kId, TRUE));
  }
  void TearDown() override {
    button_.DestroyWindow();
    theThemeManager.Release();
  }
  POINT Screen(int x, int y) const { return themed_test::ScreenPoint(button_.m_hWnd, x, y); }
  std::vector<COLORREF> Face(int shape, int state) {
    return Drawn(button_.m_hWnd, kEdge, [&](HDC dc) {
      PaintParentBackground(button_.m_hWnd, dc);
      if (shape >= 0) theThemeManager.DrawSchemeButtonFace(dc, RECT{0, 0, 100, 28}, shape, state, TRUE);
    });
  }

  null_host::Scope host_;
  themed_test::CommandOwner owner_{L"ModuleOwner"};
  CThemeModuleButton button_;
};

TEST_P(ThemeModuleButtonTest, FacesAndCaptionsFollowTheState) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  const COLORREF text = scheme->clrButtonText;
  const COLORREF dimmed = OffsetColor(text, scheme->bDark ? -60 : 60);
  struct Case {
    const char* what;
    bool over, press, active;
    int state, shape;
    COLORREF caption;
  };
  const Case cases[] = {
      {"idle", false, false, false, 1, -1, dimmed},
      {"hot", true, false, false, 2, 0, text},
      {"pressed", true, true, false, 3, 5, text},
      {"active", false, false, true, 3, 5, text},
  };
  for (const Case& c : cases) {
    button_.SetActive(c.active);
    null_host::MoveMouse(c.over ? Screen(50, 14) : Screen(250, 150));
    if (c.press) null_host::MouseDown(Screen(50, 14));
    EXPECT_EQ(c.state, button_.GetState()) << c.what;
    EXPECT_EQ(c.caption, button_.GetCaptionColour()) << c.what;
    EXPECT_EQ(Face(c.shape, c.state), Shown(button_.m_hWnd, kEdge)) << c.what;
    EXPECT_GT(themed_test::ShownNear(button_.m_hWnd, RECT{10, 2, 90, 26}, c.caption, themed_test::kTextTolerance / 3),
              0)
        << c.what;
    if (c.press) null_host::MouseUp(Screen(50, 14));
  }
  EXPECT_EQ(std::vector<WPARAM>{MAKEWPARAM(kId, 0)}, owner_.commands) << "the press released over it clicked";
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeModuleButtonTest, testing::Values(0, 3));

}  // namespace
