// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/outside_programs_page.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "kba/media_formats.h"
#include "klu/dialogs/preferences/outside_program_file.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/list_view.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kProgramFilter = 30554;
constexpr UINT kNoProgramText = 39420;

}  // namespace

BOOL CSetupUserAppsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_formats.SubclassDlgItem(kFormats, this);
  m_programs.SubclassDlgItem(kPrograms, this);
  m_assigned.SubclassDlgItem(kAssigned, this);
  RECT list{};
  // The single column is made as wide as the list's client area, so the entries use its full
  // width.
  m_formats.GetClientRect(&list);
  m_formats.InsertColumn(0, L"", LVCFMT_LEFT, list.right - list.left);
  FillFormats();
  // The page edits m_apps alone, and OnOK hands the collection back to the coordinator. Leaving
  // without OnOK therefore stores none of the edits made here.
  if (const CKluCoordinator* coordinator = GetCoordinator()) coordinator->GetUserApps(m_apps);
  for (const UserApp& app : m_apps.Apps()) AddProgramEntry(app);
  UpdateControls();
  return TRUE;
}

void CSetupUserAppsPage::FillFormats() {
  const int count = KdaFormatGetCount();
  for (int index = 0; index < count; ++index) {
    DWORD kind = 0;
    const wchar_t* extension = KdaFormatGetInfoW(index, &kind);
    // Formats without an extension are left out, because the extension is the key under which
    // m_apps keeps the assignments.
    if (extension == nullptr || *extension == L'\0') continue;
    // FormatExtension later reads this entry back through the row's item data, so the entry has to
    // live as long as its row.
    m_formats.AddEntry(new SFormatEntry{extension, kind});
  }
  m_formats.SortEntries();
}

// The entry is added and selected, as each program is when the page opens.
void CSetupUserAppsPage::AddProgramEntry(const UserApp& app) {
  const int index = m_programs.AddString(app.name.c_str());
  // The id travels with the entry as item data, so the selected program is found by id and not by
  // its position or name.
  m_programs.SetItemData(index, app.id);
  m_programs.SetCurSel(index);
}

// Returns 0 when nothing is selected. The page relies on 0 never being a program's id: Assign
// stops on it, and RebuildAssigned uses it to mark dropped programs.
unsigned CSetupUserAppsPage::SelectedProgram() const {
  const int index = m_programs.GetCurSel();
  return index >= 0 ? static_cast<unsigned>(m_programs.GetItemData(index)) : 0;
}

std::vector<int> CSetupUserAppsPage::SelectedFormats() const {
  std::vector<int> rows;
  // Starting from -1 finds the first selected row, and each further call goes on after the row
  // just found. The rows thus come in ascending order, with the topmost at the front.
  for (int row = m_formats.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_formats.GetNextItem(row, LVNI_SELECTED)) {
    rows.push_back(row);
  }
  return rows;
}

// The pointer leads into the entry's own string and is valid only while that entry exists. A row
// without an entry gives an empty text, never null.
const wchar_t* CSetupUserAppsPage::FormatExtension(int row) const {
  const auto* entry = reinterpret_cast<const SFormatEntry*>(m_formats.GetItemData(row));
  return entry != nullptr ? entry->text.GetString() : L"";
}

// Compares without regard to case, so "JPG" finds a row named "jpg"; -1 means that no row has the
// extension.
int CSetupUserAppsPage::FormatRow(const wchar_t* extension) const {
  for (int row = 0; row < m_formats.GetItemCount(); ++row) {
    if (wcscasecmp(FormatExtension(row), extension) == 0) return row;
  }
  return -1;
}

// The programs that every selected format with assignments has, in the first one's order.
void CSetupUserAppsPage::RebuildAssigned() {
  m_assigned.ResetContent();
  const std::vector<int> rows = SelectedFormats();
  if (rows.empty()) return;
  const UserAppExtension* first = m_apps.FindExtension(FormatExtension(rows.front()));
  if (first == nullptr) return;
  // A copy, so that dropping programs below leaves the stored assignments untouched. With 3, 5, 7
  // for the first format and 7, 3 for the second, 5 is dropped and the list shows 3 and then 7.
  std::vector<unsigned> ids(first->appIds.begin(), first->appIds.end());
  for (size_t i = 1; i < rows.size(); ++i) {
    const UserAppExtension* other = m_apps.FindExtension(FormatExtension(rows[i]));
    if (other == nullptr) continue;
    for (unsigned& id : ids) {
      // Dropped ids are set to 0 instead of being erased, which keeps the order and lets the loop
      // run on undisturbed; the loop that fills the list passes over them.
      if (std::find(other->appIds.begin(), other->appIds.end(), id) == other->appIds.end()) id = 0;
    }
  }
  for (const unsigned id : ids) {
    const UserApp* app = id != 0 ? m_apps.FindApp(id) : nullptr;
    if (app == nullptr) continue;
    m_assigned.SetItemData(m_assigned.AddString(app->name.c_str()), id);
  }
}

// Derives the state of the buttons from the current selections, so it has to run after each change
// to the lists or to what is selected in them.
void CSetupUserAppsPage::UpdateControls() {
  const bool program = m_programs.GetCurSel() >= 0;
  GetDlgItem(kRemove)->EnableWindow(program);
  GetDlgItem(kAssign)->EnableWindow(program && !SelectedFormats().empty());
  GetDlgItem(kUnassign)->EnableWindow(program && m_assigned.GetSelCount() > 0);
  m_programs.EnableWindow(m_programs.GetCount() > 0);
}

void CSetupUserAppsPage::AddProgramFile(const wchar_t* file) {
  OutsideProgram program;
  // A file that yields no program is reported by name, and the page stays as it was.
  if (!OutsideProgramOfFile(file, &program)) {
    AppMessageBox(m_hWnd, LoadTextFilled(kNoProgramText, {file}).c_str(), MB_OK | MB_ICONWARNING, nullptr);
    return;
  }
  SetModified(TRUE);
  // An id of 0 means that no program was added, so there is no entry to show. The lookup is
  // dereferenced only for a nonzero id.
  if (const unsigned id = m_apps.AddApp(program.name, program.path)) AddProgramEntry(*m_apps.FindApp(id));
  UpdateControls();
}

void CSetupUserAppsPage::Add() {
  const std::wstring filter = LoadText(kProgramFilter);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
  if (dialog.DoModal() == IDOK) AddProgramFile(dialog.GetPathName().GetString());
}

void CSetupUserAppsPage::Remove() {
  const int index = m_programs.GetCurSel();
  if (index < 0) return;
  // The id and the name are read before anything is deleted, since afterwards the index would
  // refer to another program or to none.
  const unsigned id = SelectedProgram();
  CString name;
  m_programs.GetLBText(index, name);
  m_apps.RemoveApp(id);
  m_programs.DeleteString(static_cast<UINT>(index));
  // Selects the last remaining program. When none is left this is 0 - 1 = -1, which means no
  // selection, and UpdateControls then disables the buttons and the combo.
  m_programs.SetCurSel(m_programs.GetCount() - 1);
  const int assigned = m_assigned.FindStringExact(-1, name.GetString());
  if (assigned >= 0) m_assigned.DeleteString(static_cast<UINT>(assigned));
  UpdateControls();
}

void CSetupUserAppsPage::Assign() {
  const unsigned id = SelectedProgram();
  const std::vector<int> rows = SelectedFormats();
  // Assigning needs both a program and at least one selected format; otherwise nothing happens.
  if (id == 0 || rows.empty()) return;
  int added = 0;
  for (const int row : rows) added = m_apps.AddAppToExtension(FormatExtension(row), id);
  if (added) m_assigned.SetItemData(m_assigned.AddString(m_apps.FindApp(id)->name.c_str()), id);
  UpdateControls();
}

void CSetupUserAppsPage::Unassign() {
  const int entry = m_assigned.GetCurSel();
  if (entry < 0) return;
  const auto id = static_cast<unsigned>(m_assigned.GetItemData(entry));
  // Takes the program away from the selected formats only; other formats that use it keep it, and
  // the program itself remains in the combo.
  for (const int row : SelectedFormats()) m_apps.RemoveAppFromExtension(FormatExtension(row), id);
  m_assigned.DeleteString(static_cast<UINT>(entry));
  UpdateControls();
}

void CSetupUserAppsPage::Defaults() {
  // Emptied before the formats lose their selection, so that a rebuild set off by that change
  // finds no assignments to list.
  m_apps.Clear();
  m_programs.ResetContent();
  m_assigned.ResetContent();
  // An index of -1 addresses all rows at once, so this one call clears the whole selection.
  m_formats.SetItemState(-1, 0, LVIS_SELECTED);
  SetModified(TRUE);
  UpdateControls();
}

BOOL CSetupUserAppsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Selection changes in the two lists are handled before the test for clicks below, which passes
  // any other notice code to the base class.
  if (id == kPrograms && code == CBN_SELCHANGE) {
    UpdateControls();
    return TRUE;
  }
  if (id == kAssigned && code == LBN_SELCHANGE) {
    UpdateControls();
    return TRUE;
  }
  if (code != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  switch (id) {
    case kAdd: Add(); break;
    case kRemove: Remove(); break;
    case kAssign: Assign(); break;
    case kUnassign: Unassign(); break;
    case kPreferencesDefaultsCommand: Defaults(); break;
    default: return CPropertyPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

BOOL CSetupUserAppsPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == kFormats && header->code == LVN_ITEMCHANGED) {
    // The assigned list must be rebuilt first, because UpdateControls looks at its selection to
    // decide about the unassign button. The notice comes for individual rows, so selecting several
    // may rebuild the list more than once; the last run sees the final selection.
    RebuildAssigned();
    UpdateControls();
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

void CSetupUserAppsPage::OnOK() {
  // Hands over the whole collection, whether or not it was edited; without a coordinator nothing
  // is stored.
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->SetUserApps(m_apps);
  SetModified(FALSE);
  CPropertyPage::OnOK();
}
