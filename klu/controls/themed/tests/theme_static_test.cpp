// SPDX-License-Identifier: GPL-3.0-or-later
// The themed static text (colours when enabled and disabled, drawn over the parent's
// background, replacing a dialog's placeholder) and the divider's two lines in the current
// scheme.
#include "klu/controls/themed/theme_static.h"

#include <gtest/gtest.h>

#include <memory>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::Shown;
using themed_test::ShownNear;

// Gives each test a parent window filled with the face colour, so that the text's background has a
// known colour under it.
class ThemeStaticTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    // A dialog in the scheme's face colour, as the suite's dialogs are.
    face_ = CreateSolidBrush(theThemeManager.GetColorScheme(TRUE)->clrFace);
    // The window below is created from the class name given here, so this object must exist first,
    // and it needs the brush before that. TearDown goes the other way: window, class, brush.
    log_ = std::make_unique<null_host::MessageLog>(L"FaceDialog", 0, face_);
    parent_.Attach(CreateWindowExW(0, L"FaceDialog", L"Dialog", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                   nullptr, nullptr));
  }
  void TearDown() override {
    // Detach hands over the handle, so parent_ no longer holds a window when it is destroyed
    // later.
    DestroyWindow(parent_.Detach());
    log_.reset();
    DeleteObject(face_);
    theThemeManager.Release();
  }
  null_host::Scope host_;
  HBRUSH face_ = nullptr;
  std::unique_ptr<null_host::MessageLog> log_;
  CWnd parent_;
};

TEST_P(ThemeStaticTest, APlaceholderBecomesAThemedTextInTheSchemeColours) {
  const HWND placeholder =
      CreateWindowExW(0, L"Static", L"Quality:", WS_CHILD | WS_VISIBLE, 12, 40, 120, 20, parent_.m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(31)), nullptr, nullptr);
  ASSERT_NE(nullptr, placeholder);
  CThemeStatic text;
  // A failed call must leave the dialog as it was, since the next call still has to find the
  // placeholder.
  EXPECT_FALSE(text.CreateFromPlaceholder(&parent_, 99, TRUE)) << "no such item";
  ASSERT_TRUE(text.CreateFromPlaceholder(&parent_, 31, TRUE));
  EXPECT_FALSE(IsWindow(placeholder));
  // The new control takes over the placeholder's id, so lookups by id go on working.
  EXPECT_EQ(text.m_hWnd, GetDlgItem(parent_.m_hWnd, 31));
  CString caption;
  text.GetWindowText(caption);
  EXPECT_STREQ(L"Quality:", caption.GetString());
  RECT place{};
  // The parent is a popup without border at 0, 0, so screen and parent coordinates agree: 12 + 120
  // is 132 and 40 + 20 is 60.
  GetWindowRect(text.m_hWnd, &place);
  EXPECT_EQ(12, place.left);
  EXPECT_EQ(40, place.top);
  EXPECT_EQ(132, place.right);
  EXPECT_EQ(60, place.bottom);
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  // Narrower than the usual tolerance, because the disabled text must yield no pixel that counts
  // as the enabled colour.
  const int tolerance = themed_test::kTextTolerance / 3;
  EXPECT_EQ(0, ShownNear(text.m_hWnd, RECT{0, 0, 2, 20}, s.clrButtonText, tolerance)) << "two pixels in";
  EXPECT_GT(ShownNear(text.m_hWnd, RECT{2, 0, 120, 20}, s.clrButtonText, tolerance), 0);
  // Disabling must swap the colours completely: none of the button text colour is left and some of
  // the gray appears.
  text.EnableWindow(FALSE);
  EXPECT_EQ(0, ShownNear(text.m_hWnd, RECT{2, 0, 120, 20}, s.clrButtonText, tolerance));
  EXPECT_GT(ShownNear(text.m_hWnd, RECT{2, 0, 120, 20}, s.clrGrayText, tolerance), 0);
  text.DestroyWindow();
}

TEST_P(ThemeStaticTest, TheDividerIsAShadowAndAHighlightLine) {
  CThemeStaticDiv divider;
  ASSERT_TRUE(divider.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 10, 100, 200, 2, parent_.m_hWnd, nullptr));
  // Comparing against 200 equal colours demands that every pixel of the row has the colour, not
  // just some of them.
  EXPECT_EQ(std::vector<COLORREF>(200, theThemeManager.GetSysColor(COLOR_BTNSHADOW, -1)),
            Shown(divider.m_hWnd, RECT{0, 0, 200, 1}));
  EXPECT_EQ(std::vector<COLORREF>(200, theThemeManager.GetSysColor(COLOR_BTNHIGHLIGHT, -1)),
            Shown(divider.m_hWnd, RECT{0, 1, 200, 2}));
  divider.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeStaticTest, testing::Values(0, 3));

}  // namespace
