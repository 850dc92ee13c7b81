// SPDX-License-Identifier: GPL-3.0-or-later
// What every test of the option dialogs stands on: the support library over a settings root of
// the test's own, emptied before and after each test; the standard control classes; the language
// module's templates and texts; the theme manager; and an options record the shell objects hand
// to the dialogs, all on the headless host.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"

class ShellDialogTest : public testing::Test {
 protected:
  // `settingsRoot` is the settings key the test works below ("Software\\Kelvo...Test").
  explicit ShellDialogTest(const char* settingsRoot) : settingsRoot_(settingsRoot) {}

  void SetUp() override {
    KbaInit();
    KbaSetRegRoot(settingsRoot_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    theThemeManager.Initialize(0, 0, 100, 0);
    // Made once the library has started: the record takes the library's settings as it is made.
    coordinator_ = std::make_unique<CKluCoordinator>();
    SetShellObjects({.coordinator = coordinator_.get()});
  }
  void TearDown() override {
    SetShellObjects({});
    coordinator_.reset();
    theThemeManager.Release();
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
  }

  kp::ui::null_host::Scope host_;
  std::unique_ptr<CKluCoordinator> coordinator_;
  HINSTANCE module_ = nullptr;

 private:
  const char* settingsRoot_;
};
