// SPDX-License-Identifier: GPL-3.0-or-later
// The shield button: the icon size its client area allows, no icon and nothing drawn on a
// desktop without system icons, and its tooltip made at the first drawing.
#include "klu/controls/shield_button.h"

#include <gtest/gtest.h>

#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/gdi/blit.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Tests the icon size rule as a plain function of a rectangle, then runs a real button through its
// drawing on the headless host. The second test needs the control classes registered and the
// language module set as the resource handle before it makes any window. It calls DrawItem
// directly with a hand-filled DRAWITEMSTRUCT and compares the canvas pixels before and after.
TEST(ShieldButton, TheIconSizeFollowsTheSmallerSide) {
  struct Case {
    int width, height, size;
  };
  // The rectangles start at 5,5, so a size taken from right or bottom instead of the width and
  // height would show: 40x31 must give 24 from its height of 31.
  for (const Case& c : {Case{20, 40, 16}, Case{30, 30, 24}, Case{40, 40, 32}, Case{40, 31, 24}, Case{23, 50, 16}}) {
    EXPECT_EQ(c.size, CShieldButton::IconSizeFor(RECT{5, 5, 5 + c.width, 5 + c.height})) << c.width << "x" << c.height;
  }
}

TEST(ShieldButton, WithoutSystemIconsItDrawsNothingAndStillHasItsTip) {
  kp::ui::null_host::Scope host;
  ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  HMODULE module = nullptr;
  ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module));
  AfxSetResourceHandle(module);
  {
    themed_test::CommandOwner owner(L"ShieldOwner");
    CShieldButton button;
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 50, 50}, &owner.wnd, 3));
    themed_test::Canvas canvas(40, 40);
    const std::vector<COLORREF> before = canvas.Pixels(RECT{0, 0, 40, 40});
    DRAWITEMSTRUCT item{};
    item.hwndItem = button.m_hWnd;
    item.hDC = canvas.dc();
    item.rcItem = RECT{0, 0, 40, 40};
    item.itemAction = ODA_DRAWENTIRE;
    button.DrawItem(&item);
    EXPECT_EQ(nullptr, button.GetIcon());
    EXPECT_EQ(before, canvas.Pixels(RECT{0, 0, 40, 40}));
    ASSERT_NE(nullptr, button.GetToolTip().m_hWnd);
    EXPECT_EQ(1, button.GetToolTip().GetToolCount());
    // The tooltip is made inside DrawItem, so a second drawing must find the first one and add no
    // second tool.
    button.DrawItem(&item);
    EXPECT_EQ(1, button.GetToolTip().GetToolCount()) << "made once";
    button.DestroyWindow();
  }
  // The handle is cleared before the module is freed, so no later resource lookup reaches an
  // unloaded module.
  AfxSetResourceHandle(nullptr);
  FreeLanguageResourceDll(module);
}

}  // namespace
