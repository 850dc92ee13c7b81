// SPDX-License-Identifier: GPL-3.0-or-later
// A preference page on the headless host in a sheet of its own, over an options record loaded
// from an empty settings tree: the page is worked through its controls as the user would, the
// sheet's Apply button tells whether the page counts as modified and commits it, and the
// record's values, its change bits and the saved registry values are read back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kba/registry.h"
#include "klu/dialogs/preferences/page_controls.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

// A stored value as the options record saved it: -7 or "<none>" when there is none.
inline int StoredInt(const wchar_t* key, const wchar_t* name) { return KbaLoadRegIntW(key, name, -7, 0, 0, 0); }
inline std::wstring StoredText(const wchar_t* key, const wchar_t* name) { return LoadRegString(key, name, L"<none>"); }

class PreferencePageTest : public ShellDialogTest {
 protected:
  PreferencePageTest() : ShellDialogTest("Software\\KelvoPreferencePagesTest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ClearSettings();
  }
  void TearDown() override {
    CloseSheet();
    ShellDialogTest::TearDown();
    ClearSettings();
  }
  // Every key below the root and the values of the root itself.
  static void ClearSettings() {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDeleteRegKeyRecursiveW(L"", 0);
  }

  // Loads the record from the settings as they stand, then shows a new page of the kind in a
  // new sheet (the sheet before, if any, goes).
  template <typename Page>
  Page& Open() {
    coordinator_->Load();
    return OpenOnRecord<Page>();
  }
  // The same over the record as it is, with a clear change mask.
  template <typename Page>
  Page& OpenOnRecord() {
    CloseSheet();
    coordinator_->ClearChanges();
    auto page = std::make_unique<Page>();
    Page& shown = *page;
    page_object_ = std::move(page);
    sheet_ = std::make_unique<CPropertySheet>(L"Preferences");
    sheet_->AddPage(&shown);
    EXPECT_TRUE(sheet_->Create());
    page_ = shown.m_hWnd;
    EXPECT_NE(page_, nullptr);
    return shown;
  }
  // The sheet goes before its page.
  void CloseSheet() {
    if (sheet_ && sheet_->m_hWnd) sheet_->DestroyWindow();
    sheet_.reset();
    page_object_.reset();
    page_ = nullptr;
  }
  // The sheet's Apply button is enabled while the page reports changes.
  bool Modified() const { return ::IsWindowEnabled(::GetDlgItem(sheet_->m_hWnd, ID_APPLY_NOW)) != FALSE; }
  // Apply: the page commits; the record then saves itself, as the preferences sheet has it.
  void Apply() {
    ::SendMessageW(sheet_->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
    coordinator_->Save();
  }
  void Defaults() { ::SendMessageW(page_, WM_COMMAND, MAKEWPARAM(kPreferencesDefaultsCommand, BN_CLICKED), 0); }

  void Click(int id) { ::SendDlgItemMessageW(page_, id, BM_CLICK, 0, 0); }
  bool Checked(int id) const { return ::IsDlgButtonChecked(page_, id) == BST_CHECKED; }
  bool Visible(int id) const { return (::GetWindowLongW(::GetDlgItem(page_, id), GWL_STYLE) & WS_VISIBLE) != 0; }
  bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(page_, id)) != FALSE; }
  std::wstring Text(int id) const { return ItemText(page_, id); }
  // Typing into an edit or the edit of a combo box, with the change notice the user's typing sends.
  void Type(int id, const wchar_t* text) {
    const HWND control = ::GetDlgItem(page_, id);
    ::SetWindowTextW(control, text);
    wchar_t kind[32] = {};
    ::GetClassNameW(control, kind, 32);
    const bool combo = lstrcmpiW(kind, L"ComboBox") == 0;
    ::SendMessageW(page_, WM_COMMAND, MAKEWPARAM(id, combo ? CBN_EDITCHANGE : EN_CHANGE), reinterpret_cast<LPARAM>(control));
  }
  // Choosing an entry of a combo box as the user's choice in its list would.
  void Choose(int id, int index) {
    ::SendDlgItemMessageW(page_, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(page_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page_, id)));
  }
  int Chosen(int id) const { return static_cast<int>(::SendDlgItemMessageW(page_, id, CB_GETCURSEL, 0, 0)); }
  int ComboCount(int id) const { return static_cast<int>(::SendDlgItemMessageW(page_, id, CB_GETCOUNT, 0, 0)); }


  std::unique_ptr<CPropertySheet> sheet_;
  std::unique_ptr<CPropertyPage> page_object_;
  HWND page_ = nullptr;
};
