// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/plugin_folders_page.h"

#include <cwchar>

#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/editor/plugin_cache.h"
#include "klu/editor/plugin_scanner.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/listbox.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// Edits a list of folders in a list box and commits it to the options record as one block of
// zero-ended strings closed by one more zero. OnInitDialog loads the block into committed and
// fills the list box, which from then on holds the edited state. Each button command changes the
// list box and is followed by a comparison of CurrentList with committed, which sets the modified
// flag. OnOK writes a changed list, marks the plug-in menu out of date and starts a scan.
constexpr wchar_t kPickerKey[] = L"Preferences\\Plugins";
constexpr wchar_t kLastPath[] = L"LastPath";

// A null or empty list gives an empty vector without the closing zero, the same form CurrentList
// gives for an empty list box, so the two compare equal. The list "C:\A", "D:\B" becomes 5 + 5
// characters with their zeros and one closing zero, 11 in all.
std::vector<wchar_t> CopyList(const wchar_t* list) {
  std::vector<wchar_t> copy;
  for (const wchar_t* at = list; at && *at; at += std::wcslen(at) + 1) copy.insert(copy.end(), at, at + std::wcslen(at) + 1);
  if (!copy.empty()) copy.push_back(L'\0');
  return copy;
}

}  // namespace

BOOL CSetupPluginsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  if (const CKluCoordinator* options = GetCoordinator()) committed = CopyList(options->GetPluginPathList());
  // The emptiness test comes before *at because an empty vector has no element to read.
  for (const wchar_t* at = committed.data(); !committed.empty() && *at; at += std::wcslen(at) + 1) {
    ::SendDlgItemMessageW(m_hWnd, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(at));
  }
  EnableButtons();
  return TRUE;
}

std::vector<wchar_t> CSetupPluginsPage::CurrentList() const {
  std::vector<wchar_t> list;
  const int count = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kListId, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t folder[MAX_PATH] = {};
    const LRESULT length = ::SendDlgItemMessageW(m_hWnd, kListId, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // The length excludes the ending zero, so 259 characters are the most that fit the buffer of
    // MAX_PATH (260). LB_ERR is negative and is skipped here too.
    if (length <= 0 || length >= MAX_PATH) continue;
    ::SendDlgItemMessageW(m_hWnd, kListId, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(folder));
    list.insert(list.end(), folder, folder + std::wcslen(folder) + 1);
  }
  if (!list.empty()) list.push_back(L'\0');
  return list;
}

// Called after each change of the selection or the content, as deleting a row of the list box also
// drops its selection.
void CSetupPluginsPage::EnableButtons() {
  const LRESULT count = ::SendDlgItemMessageW(m_hWnd, kListId, LB_GETCOUNT, 0, 0);
  const LRESULT selected = ::SendDlgItemMessageW(m_hWnd, kListId, LB_GETCURSEL, 0, 0);
  EnableDlgItem(m_hWnd, kRemoveId, selected != LB_ERR);
  EnableDlgItem(m_hWnd, kRemoveAllId, count > 0);
}

// The picker starts in the folder chosen last, else in the program's folder; the choice is
// remembered even when the folder is listed already.
void CSetupPluginsPage::Add() {
  wchar_t folder[MAX_PATH] = {};
  std::wstring start = LoadRegString(kPickerKey, kLastPath, L"");
  if (start.empty()) start = kp::ProgramDirectory();
  // The buffer starts zeroed and at most MAX_PATH - 1 characters are copied, so it stays
  // zero-ended even when the path is cut.
  std::wcsncpy(folder, start.c_str(), MAX_PATH - 1);
  if (!BrowseForFolder(m_hWnd, kPickerTitle, folder) || !*folder) return;
  // The search from -1 covers the whole list and ignores case, so a folder spelt in other capitals
  // counts as listed.
  const LRESULT found = ::SendDlgItemMessageW(m_hWnd, kListId, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(folder));
  if (found != LB_ERR) {
    AppMessageBoxId(m_hWnd, kAlreadyListed, MB_OK | MB_ICONINFORMATION, -1);
  } else {
    ::SendDlgItemMessageW(m_hWnd, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder));
  }
  KbaSaveRegStringW(kPickerKey, kLastPath, folder, 0);
}

void CSetupPluginsPage::Remove() {
  const LRESULT selected = ::SendDlgItemMessageW(m_hWnd, kListId, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR || AppMessageBoxId(m_hWnd, kRemoveQuestion, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) return;
  ::SendDlgItemMessageW(m_hWnd, kListId, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
}

void CSetupPluginsPage::RemoveAll() {
  if (AppMessageBoxId(m_hWnd, kRemoveAllQuestion, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) return;
  ::SendDlgItemMessageW(m_hWnd, kListId, LB_RESETCONTENT, 0, 0);
}

void CSetupPluginsPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  // Without a window there is no list box to read, and the stored list stays as it is.
  if (m_hWnd && options && Changed()) {
    // committed is renewed first: its buffer is what the setter receives, and the Changed test
    // below then finds no difference.
    committed = CurrentList();
    options->SetPluginPathList(committed.empty() ? nullptr : committed.data());
    MarkPlugInMenuOutOfDate();
    StartPlugInScan(options->GetPluginPathList());
  }
  SetModified(m_hWnd && Changed());
  CPropertyPage::OnOK();
}

BOOL CSetupPluginsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kListId && code == LBN_SELCHANGE) {
    EnableButtons();
    return TRUE;
  }
  if (code == BN_CLICKED && (id == kAddId || id == kRemoveId || id == kRemoveAllId)) {
    if (id == kAddId) Add();
    if (id == kRemoveId) Remove();
    if (id == kRemoveAllId) RemoveAll();
    EnableButtons();
    // Compared rather than simply set, so adding a folder and removing it again leaves the page
    // unmodified.
    SetModified(Changed());
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
