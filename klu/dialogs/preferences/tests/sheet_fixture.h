// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences sheet on the headless host: a real options record, the language module's
// templates, and a module window that writes down the options message with the change bits
// that stood when it came.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/preferences/setup_sheet.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_log.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace host = kp::ui::null_host;

class SheetFixture : public ShellDialogTest {
 protected:
  SheetFixture() : ShellDialogTest("Software\\KelvoPreferencesSheetTest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    coordinator_->Load();
    log_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_KLU_OPTIONSCHANGED) told_.emplace_back(coordinator_->ChangeMask, coordinator_->ChangeMask2);
      return std::nullopt;
    });
    main_ = ::CreateWindowExW(0, log_.ClassName().c_str(), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700,
                              nullptr, nullptr, nullptr, nullptr);
    module_window_.Attach(main_);
    coordinator_->AddBrowser(&module_window_);
  }
  void TearDown() override {
    coordinator_->RemoveBrowser(&module_window_);
    module_window_.Detach();
    ::DestroyWindow(main_);
    ShellDialogTest::TearDown();
  }

  // The open sheet, found by its caption.
  static CSetupSheet* OpenSheet() {
    const HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, LoadText(CSetupSheet::kCaption).c_str());
    return dynamic_cast<CSetupSheet*>(CWnd::FromHandlePermanent(window));
  }
  // Opens the sheet as the main frame or the editor does, runs the steps on it once it shows;
  // the steps end it with a button.
  INT_PTR Run(UINT startTemplate, const std::function<void(CSetupSheet&)>& steps) {
    host::WhenIdle([steps] {
      CSetupSheet* sheet = OpenSheet();
      ASSERT_NE(sheet, nullptr);
      steps(*sheet);
    });
    return OpenPreferences(&module_window_, startTemplate);
  }
  // The page list of the sheet makes that row current, as a click on it does.
  static void ChooseRow(CSetupSheet& sheet, int row) {
    auto* list = dynamic_cast<CPreferencesList*>(CWnd::FromHandlePermanent(sheet.GetDlgItem(CSetupSheet::kPageListId)->m_hWnd));
    list->SetCurSel(row, TRUE, TRUE);
  }
  static HWND ActivePage(CSetupSheet& sheet) { return sheet.GetActivePage()->m_hWnd; }
  static void Press(CSetupSheet& sheet, int id) { ::SendDlgItemMessageW(sheet.m_hWnd, id, BM_CLICK, 0, 0); }
  static void Click(HWND page, int id) { ::SendDlgItemMessageW(page, id, BM_CLICK, 0, 0); }
  static bool ApplyEnabled(CSetupSheet& sheet) { return ::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW)) != 0; }
  // Types into an edit of the page (the page hears EN_CHANGE).
  static void Type(HWND page, int id, const wchar_t* text) { ::SetDlgItemTextW(page, id, text); }
  static void Choose(HWND page, int id, int index) {
    ::SendDlgItemMessageW(page, id, CB_SETCURSEL, index, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
  }
  // Answers the next message box with the button, keeping its text.
  static void AnswerNextBox(int button, std::wstring* text) {
    host::WhenIdle([button, text] {
      const HWND box = ::GetActiveWindow();
      wchar_t line[512] = {};
      ::GetDlgItemTextW(box, 0xFFFF, line, 512);
      *text = line;
      ::PostMessageW(box, WM_COMMAND, button, 0);
    });
  }
  static void Select(HWND page, int id, int index) {
    ::SendDlgItemMessageW(page, id, LB_SETCURSEL, index, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
  }
  static int Stored(const wchar_t* key, const wchar_t* value) { return KbaLoadRegIntW(key, value, -1, INT_MIN, INT_MAX, 0); }

  host::MessageLog log_{L"PreferencesSheetMain"};
  HWND main_ = nullptr;
  CWnd module_window_;
  // The change masks (first and second) at each options message the module window heard.
  std::vector<std::pair<uint32_t, uint32_t>> told_;
};
