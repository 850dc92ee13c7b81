// SPDX-License-Identifier: GPL-3.0-or-later
// What a dialog test on the headless host needs: the support library, the application's
// texts as the resource handle, the standard controls and a visible owner window whose
// client area is 100..700 x 80..480 on the screen.
#pragma once

#include <gtest/gtest.h>

#include "kba/runtime.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

class DialogTestHost : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    owner_ = CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, 100, 80, 600, 400, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDone();
  }

  CWnd* Owner() const { return CWnd::FromHandle(owner_); }

  HMODULE module_ = nullptr;
  kp::ui::null_host::Scope host_;
  HWND owner_ = nullptr;
};
