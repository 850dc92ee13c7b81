// SPDX-License-Identifier: GPL-3.0-or-later
// What a dialog test on the headless host needs: the support library (with a registry root of
// the test's own, emptied before and after, when one is given), the application's texts as the
// resource handle, the standard controls and a visible owner window whose client area is
// 100..700 x 80..480 on the screen unless another place is asked.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

class DialogTestHost : public testing::Test {
 protected:
  DialogTestHost() = default;
  // registryRoot: the test's own root; owner: the owner window's place and size.
  DialogTestHost(const char* registryRoot, RECT owner) : registryRoot_(registryRoot), ownerRect_(owner) {}

  void SetUp() override {
    KbaInit();
    if (registryRoot_) {
      KbaSetRegRoot(registryRoot_);
      KbaDeleteRegKeyW(nullptr, nullptr);
    }
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    owner_ = CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, ownerRect_.left, ownerRect_.top,
                             ownerRect_.right - ownerRect_.left, ownerRect_.bottom - ownerRect_.top, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    if (registryRoot_) KbaDeleteRegKeyW(nullptr, nullptr);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDone();
  }

  CWnd* Owner() const { return CWnd::FromHandle(owner_); }
  // A text of the application's resources.
  std::wstring Text(UINT id) const {
    wchar_t text[512] = {};
    LoadStringW(module_, id, text, 512);
    return text;
  }

  const char* registryRoot_ = nullptr;
  const RECT ownerRect_{100, 80, 700, 480};

  HMODULE module_ = nullptr;
  kp::ui::null_host::Scope host_;
  HWND owner_ = nullptr;
};
