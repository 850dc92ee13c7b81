// SPDX-License-Identifier: GPL-3.0-or-later
// The transparency dialog on the headless host: the window alpha of a percentage, the parent
// turning translucent while the slider moves, and OK keeping the value while Cancel keeps the
// old one.
#include "klu/filters/filter_transparency_dialog.h"

#include <gtest/gtest.h>

#include "klu/filters/tests/filter_dialog_support.h"
#include "platform/ui/layered.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace null_host = kp::ui::null_host;
using TransparencyDialogTest = filters_test::FilterDialogFixture;

TEST(FilterTransparency, PercentagesBecomeWindowAlphas) {
  const struct {
    int percent, alpha;
  } cases[] = {{20, 51}, {85, 217}, {100, 255}, {50, 128}};
  for (const auto& c : cases) EXPECT_EQ(CFilterTransparencyDialog::AlphaOf(c.percent), c.alpha) << c.percent;
}

TEST_F(TransparencyDialogTest, TheParentFollowsTheSliderAndOkKeepsTheValue) {
  for (const int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    CFilterTransparencyDialog dialog(Owner(), 85);
    BYTE alpha = 0;
    null_host::WhenIdle([&, button] {
      const HWND slider = ::GetDlgItem(dialog.m_hWnd, CFilterTransparencyDialog::kSliderId);
      // The placeholder hosts the trackbar.
      CExtSliderCtrl* ctrl = nullptr;
      for (HWND child = ::GetWindow(slider, GW_CHILD); child != nullptr && ctrl == nullptr;
           child = ::GetWindow(child, GW_HWNDNEXT)) {
        ctrl = dynamic_cast<CExtSliderCtrl*>(CWnd::FromHandlePermanent(child));
      }
      if (ctrl != nullptr) ctrl->SetValue(40.0f);
      COLORREF key = 0;
      DWORD flags = 0;
      ::GetLayeredWindowAttributes(owner_, &key, &alpha, &flags);
      Press(dialog.m_hWnd, button);
    });
    EXPECT_EQ(dialog.DoModal(), button);
    EXPECT_EQ(alpha, CFilterTransparencyDialog::AlphaOf(40)) << "the parent turned translucent as the slider moved";
    EXPECT_EQ(dialog.GetTransparency(), button == IDOK ? 40 : 85);
  }
}

}  // namespace
