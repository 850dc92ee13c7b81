// SPDX-License-Identifier: GPL-3.0-or-later
// The themed edit: its colours (window or face background, grey text when disabled), its frame
// in the scheme with and without a frame of its own, new colours after a scheme change, and
// whether its text is clipped at exactly its width and one pixel more.
#include "klu/controls/themed/theme_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"

namespace {

namespace null_host = kp::ui::null_host;

// Creates an edit inside a pop-up parent and compares what it draws, and the colours it gives,
// with the scheme held by the theme manager. Each test calls Create and then reads results back
// through Asked, for the answer to a colour request, or FramePixel, for a pixel of the window as
// drawn. Expected colours are looked up in the manager, not written as numbers, so the same tests
// run in schemes 0 and 3.
class ThemeEditTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  // The child goes before its parent, and the theme is released last, when neither window is left
  // to draw with it.
  void TearDown() override {
    edit_.DestroyWindow();
    parent_.DestroyWindow();
    theThemeManager.Release();
  }
  void Create(DWORD exStyle, int ownFrame, int width = 120, DWORD style = ES_AUTOHSCROLL) {
    // Both flags are set before CreateEx so that they already hold for messages that arrive during
    // creation.
    edit_.useScheme = 1;
    edit_.ownFrame = ownFrame;
    ASSERT_TRUE(edit_.CreateEx(exStyle, L"Edit", L"", WS_CHILD | WS_VISIBLE | style, 10, 10, width, 24, parent_.m_hWnd,
                               nullptr));
  }
  struct Colours {
    COLORREF brush, text, back;
  };
  // Sends the parent the message it gets when an edit is about to paint. The brush is the
  // message's result; the text and background colours are left in the device context, so they must
  // be read before it is released.
  Colours Asked() {
    const HDC dc = GetDC(edit_.m_hWnd);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        parent_.m_hWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit_.m_hWnd)));
    LOGBRUSH logged{};
    GetObjectW(brush, sizeof logged, &logged);
    const Colours colours{logged.lbColor, GetTextColor(dc), GetBkColor(dc)};
    ReleaseDC(edit_.m_hWnd, dc);
    return colours;
  }
  COLORREF FramePixel(int x, int y) {
    // RDW_FRAME with RDW_UPDATENOW repaints the frame before the call returns, so GetPixel sees
    // the current state and not an earlier drawing.
    RedrawWindow(edit_.m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    // A window DC counts from the window's outer corner, not the client area's: x 0 is the outer
    // frame line and x 1 the inner one.
    const HDC dc = GetWindowDC(edit_.m_hWnd);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(edit_.m_hWnd, dc);
    return pixel;
  }

  null_host::Scope host_;
  CWnd parent_;
  CThemeEdit edit_;
};

TEST_P(ThemeEditTest, ColoursFollowEnablingAndTheFaceBackground) {
  Create(WS_EX_CLIENTEDGE, 0);
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  struct Case {
    bool face, disabled;
    COLORREF brush, text;
  };
  const Case cases[] = {
      {false, false, s.clrWindow, s.clrWindowText},
      {false, true, s.clrFace, s.clrGrayText},
      {true, false, s.clrFace, s.clrWindowText},
  };
  for (const Case& c : cases) {
    edit_.SetFaceBackground(c.face);
    edit_.EnableWindow(c.disabled ? FALSE : TRUE);
    const Colours asked = Asked();
    EXPECT_EQ(c.brush, asked.brush) << c.face << c.disabled;
    EXPECT_EQ(c.brush, asked.back) << c.face << c.disabled;
    EXPECT_EQ(c.text, asked.text) << c.face << c.disabled;
  }
}

TEST_P(ThemeEditTest, TheFrameIsDrawnInTheScheme) {
  Create(0, 1);
  RECT client{};
  GetClientRect(edit_.m_hWnd, &client);
  EXPECT_EQ(116, client.right) << "the own frame takes two pixels on every side";
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  EXPECT_EQ(theThemeManager.GetBorderColor(edit_.m_hWnd, TRUE), FramePixel(0, 10));
  // Column 119 is the last of the window's 120, so this is the right edge. Row 10 of 24 keeps
  // clear of the corners.
  EXPECT_EQ(s.clrHighlight, FramePixel(119, 10));
  EXPECT_EQ(s.clrWindow, FramePixel(1, 10));
  edit_.EnableWindow(FALSE);
  EXPECT_EQ(s.clrFace, FramePixel(1, 10)) << "a disabled edit fills its frame with the face colour";
  edit_.SetFaceBackground(TRUE);
  EXPECT_EQ(s.clrFace, FramePixel(0, 10));
}

TEST_P(ThemeEditTest, ASchemeChangeBringsNewColours) {
  Create(WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(theThemeManager.GetColorScheme(TRUE)->clrWindow, Asked().brush);
  // Picks a scheme other than the running one: 0 goes to 3, and 3 goes to 1.
  theThemeManager.SetScheme(GetParam() == 3 ? 1 : 3);
  SendMessageW(edit_.m_hWnd, WM_KLU_SCHEMECHANGED, 0, 0);
  EXPECT_EQ(theThemeManager.GetColorScheme(TRUE)->clrWindow, Asked().brush);
}

TEST_P(ThemeEditTest, TextExactlyAsWideAsTheFieldIsNotClipped) {
  const std::wstring text = L"IMG_4711.jpg";
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, theThemeManager.GetDialogFont());
  RECT measured{};
  DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  for (const int extra : {0, -1}) {
    // Without a border style or a frame of its own, the client area is as wide as the window: 0
    // gives exactly the measured width, -1 one pixel too few.
    Create(0, 0, measured.right + extra);
    edit_.SetWindowText(text.c_str());
    EXPECT_EQ(extra < 0, IsEditTextClipped(&edit_) != FALSE) << "width " << measured.right + extra;
    edit_.DestroyWindow();
  }
  // ES_MULTILINE replaces the default ES_AUTOHSCROLL here, so words wrap at 60 pixels and the
  // height of 24 decides.
  Create(0, 0, 60, ES_MULTILINE);
  edit_.SetWindowText(L"one two three four five six seven eight");
  EXPECT_TRUE(IsEditTextClipped(&edit_)) << "wrapped lines taller than the field";
  edit_.SetWindowText(L"one");
  EXPECT_FALSE(IsEditTextClipped(&edit_));
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeEditTest, testing::Values(0, 3));

}  // namespace
