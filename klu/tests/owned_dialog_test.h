// SPDX-License-Identifier: GPL-3.0-or-later
// What a themed dialog test on the headless host needs: the standard controls, a registry root
// of its own (emptied before and after), the theme manager, the application's texts as the
// resource handle, and a visible owner window at 100,100 (400 x 300 unless asked) whose
// messages are logged.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

class OwnedDialogTest : public testing::Test {
 protected:
  // registryRoot: the test's own root; ownerClass: the owner window's class name.
  OwnedDialogTest(const char* registryRoot, const wchar_t* ownerClass, SIZE ownerSize = {400, 300})
      : registryRoot_(registryRoot), ownerSize_(ownerSize), log_(ownerClass) {}

  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot(registryRoot_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    theThemeManager.Initialize(0, 0, 100, 0);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    window_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, ownerSize_.cx,
                              ownerSize_.cy, nullptr, nullptr, nullptr, nullptr);
    ownerWnd_.Attach(window_);
  }
  void TearDown() override {
    ownerWnd_.Detach();
    DestroyWindow(window_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    theThemeManager.Release();
  }

  // A text of the application's resources.
  std::wstring Text(UINT id) const {
    wchar_t text[1024] = {};
    LoadStringW(module_, id, text, 1024);
    return text;
  }

  const char* registryRoot_;
  const SIZE ownerSize_;
  kp::ui::null_host::Scope host_;
  kp::ui::null_host::MessageLog log_;
  HMODULE module_ = nullptr;
  HWND window_ = nullptr;
  CWnd ownerWnd_;
};
