// SPDX-License-Identifier: GPL-3.0-or-later
// The flat tool button: content and background states from the pointer, checks, enabling,
// the drop-down and the hover frame, and the face the look object draws for them in schemes 0
// and 3; the glyph's shadow in a dark scheme while hot without a hover frame; command icons
// from the command table; clicks that notify without taking the focus.
#include "klu/controls/themed/theme_tool_bar_button.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Drawn;
using themed_test::Shown;

constexpr UINT kId = 77;
constexpr UINT kFullScreen = 10512;  // a command with an icon in the strips
constexpr int kFullScreenIcon = 232;

// The button is 24 by 24 pixels, and the rectangles below cover all of it. SetUp gives it a glyph,
// so the tests start without an icon.
class ThemeToolBarButtonTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    ASSERT_TRUE(button_.Create(&owner_.wnd, RECT{10, 10, 34, 34}, kId));
    button_.useScheme = 1;
    button_.SetGlyph(L'u');
    button_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    button_.DestroyWindow();
    theThemeManager.Release();
  }
  POINT Screen(int x, int y) const { return themed_test::ScreenPoint(button_.m_hWnd, x, y); }
  // The whole button as the look object draws it for the background state, with the glyph.
  std::vector<COLORREF> Expected(int background, bool shadow) {
    // Builds the picture in the button's own order: the parent's background, the look object's
    // face, then the glyph on top. The background state comes from the caller, while the check and
    // the enabling are read from the button.
    const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
    const COLORREF colour = IsWindowEnabled(button_.m_hWnd) ? scheme->clrButtonText : scheme->clrGrayText;
    return Drawn(button_.m_hWnd, RECT{0, 0, 24, 24}, [&](HDC dc) {
      PaintParentBackground(button_.m_hWnd, dc);
      theThemeManager.DrawToolButton(dc, button_.m_hWnd, RECT{0, 0, 24, 24}, background, button_.GetCheck(), TRUE);
      DrawMarlettGlyph(dc, RECT{0, 0, 24, 24}, L'u', 12, colour, shadow ? TRUE : FALSE);
    });
  }

  null_host::Scope host_;
  themed_test::CommandOwner owner_{L"ToolOwner"};
  CThemeToolBarButton button_;
};

TEST_P(ThemeToolBarButtonTest, StatesAndFacesFollowPointerCheckEnablingAndHoverFrame) {
  const bool dark = theThemeManager.GetColorScheme(TRUE)->bDark != FALSE;
  struct Case {
    const char* what;
    bool over, press, checked, disabled;
    int hoverFrame;
    int content, background;
  };
  // After the name come the pointer, press, check and disabling, then the hover frame and the two
  // expected states. A check alone gives content 3, and disabling wins over the pointer. Without a
  // hover frame the background stays 1 while the content still changes.
  const Case cases[] = {
      {"idle", false, false, false, false, 1, 1, 1},
      {"hot", true, false, false, false, 1, 2, 2},
      {"pressed", true, true, false, false, 1, 3, 3},
      {"checked", false, false, true, false, 1, 3, 3},
      {"disabled", true, false, false, true, 1, 4, 4},
      {"hot without frame", true, false, false, false, 0, 2, 1},
      {"checked without frame", false, false, true, false, 0, 3, 1},
  };
  // One button serves all cases, so each pass sets the frame, check, enabling and pointer anew and
  // inherits nothing from the pass before.
  for (const Case& c : cases) {
    button_.hoverFrame = c.hoverFrame;
    button_.SetCheck(c.checked);
    button_.EnableWindow(c.disabled ? FALSE : TRUE);
    null_host::MoveMouse(c.over ? Screen(12, 12) : Screen(250, 150));
    if (c.press) null_host::MouseDown(Screen(12, 12));
    EXPECT_EQ(c.content, button_.GetContentState()) << c.what;
    EXPECT_EQ(c.background, button_.GetBackgroundState()) << c.what;
    // The shadow depends on the scheme and on content 2 or 3; the hover frame plays no part in it.
    const bool shadow = dark && (c.content == 2 || c.content == 3);
    EXPECT_EQ(Expected(c.background, shadow), Shown(button_.m_hWnd, RECT{0, 0, 24, 24})) << c.what;
    if (c.press) {
      // The pointer leaves before the button comes up, so the press does not become a click. The
      // check after the loop relies on this, as it expects no command at all.
      null_host::MoveMouse(Screen(250, 150));
      null_host::MouseUp(Screen(250, 150));
    }
  }
  EXPECT_TRUE(owner_.commands.empty());
}

TEST_P(ThemeToolBarButtonTest, AClickNotifiesAndLeavesTheFocusAlone) {
  // A child of the owner, so it is destroyed along with the owner's window.
  const HWND elsewhere = CreateWindowExW(0, owner_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 200, 10, 20, 20,
                                         owner_.hwnd, nullptr, nullptr, nullptr);
  button_.focusWindow = elsewhere;
  SetFocus(owner_.hwnd);
  null_host::Click(Screen(12, 12));
  // The high word is 0, the code of a plain button click.
  EXPECT_EQ(std::vector<WPARAM>{MAKEWPARAM(kId, 0)}, owner_.commands);
  EXPECT_EQ(owner_.hwnd, GetFocus()) << "the button-up hands no focus";
  // Focus given to the button directly is the other path: here focusWindow is used, while the
  // click above left it alone.
  SetFocus(button_.m_hWnd);
  EXPECT_EQ(elsewhere, GetFocus()) << "the focus passes on to the focus window";
}

// Carries the results out of the callback, which has no captures and reaches the test through its
// context pointer alone.
struct DropDownRun {
  CThemeToolBarButton* button = nullptr;
  int runs = 0, stateDuring = 0;
};

TEST_P(ThemeToolBarButtonTest, ADropDownDrawsPressedWhileItsHandlerRuns) {
  DropDownRun run{&button_};
  button_.SetDrawCallback(
      [](HWND, void* context) {
        auto* r = static_cast<DropDownRun*>(context);
        ++r->runs;
        // Asked while the handler is still running; after the click returns, the pressed state
        // could no longer be seen from outside.
        r->stateDuring = r->button->GetContentState();
        return 1;
      },
      &run);
  null_host::Click(Screen(12, 12));
  EXPECT_EQ(1, run.runs);
  EXPECT_EQ(3, run.stateDuring);
  EXPECT_TRUE(owner_.commands.empty()) << "a drop-down sends no command";
  // The handler stands in for a menu, so the button must not keep the mouse captured once it is
  // done.
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_P(ThemeToolBarButtonTest, CommandIconsComeFromTheCommandTable) {
  // The fixture set a glyph before this, so the command's icon also has to displace the glyph. The
  // last step of the test goes the opposite way.
  button_.SetCommand(kFullScreen, TRUE, L"Full screen");
  EXPECT_EQ(kFullScreenIcon, button_.GetIcon());
  button_.SetCommand(1, FALSE, L"");
  EXPECT_EQ(-1, button_.GetIcon()) << "a command the table does not hold has no icon";
  button_.SetCommandIcon(kFullScreen);
  EXPECT_EQ(kFullScreenIcon, button_.GetIcon());
  button_.SetLargeIcon(TRUE);
  EXPECT_EQ(24, button_.GetIconSize());
  button_.SetGlyph(L'6');
  EXPECT_EQ(-1, button_.GetIcon()) << "a glyph replaces the icon";
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeToolBarButtonTest, testing::Values(0, 3));

}  // namespace
