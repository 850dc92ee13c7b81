// SPDX-License-Identifier: GPL-3.0-or-later
// What the panel tests share: the language module, the panel and pop-up window classes the
// main frame registers, a private registry root and a frame window for the tab bars.
#pragma once

#include <gtest/gtest.h>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/panels/master_tab_bar.h"
#include "klu/utils/control_window.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

class PanelHostTest : public testing::Test {
 protected:
  static constexpr int kWidth = 1000;
  static constexpr int kHeight = 700;

  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoPanelTest");
    KbaDeleteRegKeyRecursiveW(L"Tabs", 0);
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr) << "the resource module lies beside the tests";
    AfxSetResourceHandle(module_);
    theThemeManager.Initialize(0, 0, 100, 0);
    ASSERT_TRUE(RegisterControlClass(L"KLU_WND_EXTPANEL", CS_HREDRAW | CS_VREDRAW));
    ASSERT_TRUE(RegisterControlClass(L"KLU_WND_EXTPOPUP", 0));
    frame_ = CreateWindowExW(0, L"KLU_WND_EXTPANEL", L"Frame", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(frame_);
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
    parent_.Detach();
    DestroyWindow(frame_);
    KbaDeleteRegKeyRecursiveW(L"Tabs", 0);
    // The look object holds its decoded pictures until its last user releases it.
    theThemeManager.Release();
    KbaDone();
  }
  // The bar's window across the whole frame.
  void Place(CMasterTabBar& bar, int module) {
    ASSERT_TRUE(bar.Create(&parent_, module));
    ::MoveWindow(bar.GetSafeHwnd(), 0, 0, kWidth, kHeight, TRUE);
  }

  HMODULE module_ = nullptr;
  HWND frame_ = nullptr;
  CWnd parent_;
};
