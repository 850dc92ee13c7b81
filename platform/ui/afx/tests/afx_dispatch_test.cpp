// SPDX-License-Identifier: GPL-3.0-or-later
// Controls by class identifier on a layer that hosts none: creation fails without a window,
// and a dispatch call raises the exception its callers guard.
#include "platform/ui/afx/afxdisp.h"

#include <gtest/gtest.h>

#include "platform/ui/host_null.h"

namespace {

constexpr GUID kSomeControl = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(AfxDispatch, NoControlIsMadeAndEveryCallRaises) {
  kp::ui::null_host::Scope host;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  CWnd control;
  EXPECT_FALSE(control.CreateControl(kSomeControl, L"control", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, &parent, 7));
  EXPECT_EQ(control.GetSafeHwnd(), nullptr);
  EXPECT_EQ(GetWindow(parent.GetSafeHwnd(), GW_CHILD), nullptr);
  LONG result = 0;
  try {
    control.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &result, reinterpret_cast<const BYTE*>(VTS_BSTR), L"folder");
    ADD_FAILURE() << "the call returned";
  } catch (COleException* failure) {
    EXPECT_EQ(failure->m_sc, E_NOINTERFACE);
    failure->Delete();
  }
  EXPECT_EQ(result, 0);
  parent.DestroyWindow();
}

}  // namespace
