// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the acquisition dialogs' tests on the headless host: the support library over a
// registry root of the test's own, emptied first, the standard controls, the language module,
// a dialog run with one action once it is open, and a button clicked as the user would.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/language_module.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

class AcquireDialogTest : public testing::Test {
 protected:
  explicit AcquireDialogTest(const char* registryRoot) : registryRoot_(registryRoot) {}
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot(registryRoot_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override { KbaDone(); }

  // Runs the dialog; once it is open, `act` looks at it and answers it.
  static INT_PTR Run(CDialog& dialog, const std::function<void(HWND)>& act) {
    kp::ui::null_host::WhenIdle([&act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }
  static void Click(HWND window, int id) { ::SendDlgItemMessageW(window, id, BM_CLICK, 0, 0); }

  kp::ui::null_host::Scope host_;
  const KluLanguageModule texts_;

 private:
  const char* const registryRoot_;
};
