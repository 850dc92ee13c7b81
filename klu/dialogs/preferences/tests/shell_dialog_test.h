// SPDX-License-Identifier: GPL-3.0-or-later
// What every test of the option dialogs stands on: the support library over a settings root of
// the test's own, emptied before and after each test; the standard control classes; the language
// module's templates and texts; the theme manager; and an options record the shell objects hand
// to the dialogs, all on the headless host.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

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

  // Shows a page of the kind in a modal sheet of its own; the steps run in the sheet's loop,
  // then the sheet ends with the command `end` (IDOK, IDCANCEL).
  template <typename Page>
  static void RunInOwnSheet(const std::function<void(Page&)>& steps, UINT end) {
    Page page;
    CPropertySheet sheet(L"Preferences");
    sheet.AddPage(&page);
    kp::ui::null_host::WhenIdle([&] {
      steps(page);
      sheet.PostMessage(WM_COMMAND, end, 0);
    });
    sheet.DoModal();
  }
  // The sheet's Apply button is enabled while the page reports changes.
  static bool Modified(const CWnd& page) {
    return ::IsWindowEnabled(::GetDlgItem(::GetParent(page.m_hWnd), ID_APPLY_NOW)) != FALSE;
  }

  kp::ui::null_host::Scope host_;
  std::unique_ptr<CKluCoordinator> coordinator_;
  HINSTANCE module_ = nullptr;

 private:
  const char* settingsRoot_;
};
