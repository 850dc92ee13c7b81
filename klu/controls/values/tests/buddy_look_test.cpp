// SPDX-License-Identifier: GPL-3.0-or-later
// The look of the value fields in the colour schemes: the edit field of a spin edit and a
// slider's buddy paint exactly as the suite's themed edit of the same size and text, enabled
// and disabled; their buttons are the look object's spin buttons (pressed while the mouse holds
// one) inside the themed edit's frame; and the slider's trackbar stands on the face colour,
// which follows a scheme change.
#include <gtest/gtest.h>

#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/controls/values/tests/value_test_dialog.h"
#include "klu/utils/gdi_drawing.h"

namespace {

namespace null_host = value_test::null_host;

// The pixels of the whole window (frame and client area) as the screen has it.
std::vector<COLORREF> WindowPixels(HWND hwnd) {
  ::RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT area{};
  ::GetWindowRect(hwnd, &area);
  ::OffsetRect(&area, -area.left, -area.top);
  const HDC dc = ::GetWindowDC(hwnd);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < area.bottom; ++y)
    for (int x = 0; x < area.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  ::ReleaseDC(hwnd, dc);
  return pixels;
}

class BuddyLookTest : public value_test::ValueDialogTest, public testing::WithParamInterface<int> {
 protected:
  static constexpr int kSpinId = 31, kSliderId = 32;
  void SetUp() override {
    ValueDialogTest::SetUp();
    theThemeManager.Release();
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    AddPlaceholder(kSpinId, RECT{10, 10, 110, 32});
    spin_.useScheme = 1;
    ASSERT_TRUE(spin_.CreateFromPlaceholder(kSpinId, &dialog_, 0, 100, 0.5f, L"%1.1f", 0, FALSE));
    spin_.SetValue(42.5f);
    AddPlaceholder(kSliderId, RECT{10, 40, 250, 62});
    slider_.useScheme = 1;
    ASSERT_TRUE(slider_.CreateFromPlaceholder(kSliderId, &dialog_, 0, 100, 1, 30, L"%3.0f%%", ESF_EDIT));
    // A window of the framework, which reflects colour requests to its children.
    ASSERT_TRUE(host_.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 10, 200, 200, 40, window_, nullptr));
  }

  // A themed edit of the field's size, text and font, away from the controls.
  void MakeReference(CExtSliderSpin& field, CThemeEdit& reference) {
    RECT window{};
    ::GetWindowRect(field.m_hWnd, &window);
    CString text;
    field.GetWindowText(text);
    reference.useScheme = 1;
    ASSERT_TRUE(reference.CreateEx(WS_EX_CLIENTEDGE, L"Edit", text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                    window.right - window.left, window.bottom - window.top, host_.m_hWnd, nullptr));
    reference.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
  }

  CExtSpinEdit spin_;
  CExtSliderCtrl slider_;
  CWnd host_;
};

TEST_P(BuddyLookTest, TheFieldsPaintAsTheThemedEditEnabledAndDisabled) {
  for (CExtSliderSpin* field : {static_cast<CExtSliderSpin*>(&spin_), slider_.GetBuddy()}) {
    SCOPED_TRACE(field == &spin_ ? "spin edit" : "slider's buddy");
    CThemeEdit reference;
    MakeReference(*field, reference);
    EXPECT_EQ(WindowPixels(reference.m_hWnd), WindowPixels(field->m_hWnd));
    field->Enable(FALSE);
    reference.EnableWindow(FALSE);
    EXPECT_EQ(WindowPixels(reference.m_hWnd), WindowPixels(field->m_hWnd));
  }
}

TEST_P(BuddyLookTest, TheButtonsAreTheLookObjectsSpinButtonsInTheThemedFrame) {
  const HWND buttons = spin_.GetSpin()->m_hWnd;
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  RECT client{};
  ::GetClientRect(buttons, &client);
  const RECT up{0, 0, client.right, static_cast<int>(client.bottom * 0.5 + 0.5)};
  const RECT down{0, up.bottom, client.right, client.bottom};
  const auto drawn = [&](int upState, int downState, COLORREF fill) {
    return themed_test::Drawn(buttons, client, [&](HDC dc) {
      FillSolidRect(dc, client, fill);
      theThemeManager.DrawSpinButton(dc, buttons, up, TRUE, upState, TRUE);
      theThemeManager.DrawSpinButton(dc, buttons, down, FALSE, downState, TRUE);
    });
  };
  EXPECT_EQ(drawn(1, 1, scheme->clrWindow), themed_test::Shown(buttons, client));
  // While the mouse holds the down arrow, that one is drawn pressed.
  const POINT onDown = Screen(buttons, client.right / 2, client.bottom - 2);
  null_host::MouseDown(onDown);
  EXPECT_EQ(drawn(1, 3, scheme->clrWindow), themed_test::Shown(buttons, client));
  null_host::MouseUp(onDown);
  EXPECT_EQ(drawn(1, 1, scheme->clrWindow), themed_test::Shown(buttons, client));
  spin_.Enable(FALSE);
  EXPECT_EQ(drawn(4, 4, scheme->clrFace), themed_test::Shown(buttons, client));
  spin_.Enable(TRUE);
  // The frame is the themed edit's: border colour top left, highlight bottom right.
  const std::vector<COLORREF> frame = WindowPixels(buttons);
  RECT window{};
  ::GetWindowRect(buttons, &window);
  EXPECT_EQ(theThemeManager.GetBorderColor(buttons, TRUE), frame.front());
  EXPECT_EQ(scheme->clrHighlight, frame.back());
  EXPECT_EQ(scheme->clrWindow, frame[static_cast<size_t>(window.right - window.left) + 1]);
}

TEST_P(BuddyLookTest, TheTrackbarStandsOnTheFaceColourAfterASchemeChangeToo) {
  const HWND trackbar = slider_.m_hWnd;
  const auto corner = [&] {
    const std::vector<COLORREF> pixels = WindowPixels(trackbar);
    return std::vector<COLORREF>(pixels.begin(), pixels.begin() + 2);
  };
  EXPECT_EQ(std::vector<COLORREF>(2, theThemeManager.GetColorScheme(TRUE)->clrFace), corner());
  const int other = GetParam() == 3 ? 0 : 3;
  theThemeManager.Release();
  theThemeManager.Initialize(other, 0, 100, 0);
  ::SendMessageW(trackbar, WM_KLU_SCHEMECHANGED, 0, 0);
  EXPECT_EQ(std::vector<COLORREF>(2, theThemeManager.GetColorScheme(TRUE)->clrFace), corner());
}

INSTANTIATE_TEST_SUITE_P(Schemes, BuddyLookTest, testing::Values(0, 3));

}  // namespace
