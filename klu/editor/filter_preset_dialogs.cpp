// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/filter_preset_dialogs.h"
#include "klu/filters/filter_preset_values.h"

#include <algorithm>

#include "klu/acquire/preset_save_dialog.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/filters/filter_registry.h"
#include "klu/shell/settings_files/preset_file_entries.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

using filter_presets::Record;

constexpr UINT kChainCommand = 10413;
constexpr UINT kPresetFileName = 30470;
constexpr UINT kPresetFileFilter = 30471;
constexpr UINT kImportFailed = 30472;
constexpr UINT kExportFailed = 30473;
constexpr UINT kNameClash = 31106;
constexpr UINT kDeleteCheckedQuestion = 31109;

// The item data field carries a number, not an address: the value is cast into the pointer and the
// dialogs cast it back. A head sits at level 0 and is expanded, and its presets follow it at level
// 1.
ExtListItem* NewRow(const std::wstring& text, bool head, int check, size_t data) {
  ExtListItem* item = NewExtListItem(text.c_str());
  item->head = head ? 1 : 0;
  item->level = head ? 0 : 1;
  item->expanded = head ? 1 : 0;
  item->check = check;
  item->data = reinterpret_cast<void*>(data);
  return item;
}

// Writes `*path` on OK and leaves it alone on cancel, so a caller must test the result first.
// Opening demands an existing file and defaults to the extension "reg"; saving asks before
// overwriting and defaults to "kfp".
bool ChooseFile(HWND owner, BOOL open, std::wstring* path) {
  const DWORD flags = OFN_ENABLESIZING | OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
  CFileDialog dialog(open, open ? L"reg" : L"kfp", LoadText(kPresetFileName).c_str(), flags,
                     LoadText(kPresetFileFilter).c_str(), CWnd::FromHandle(owner));
  if (dialog.DoModal() != IDOK) return false;
  *path = dialog.GetPathName().GetString();
  return true;
}

}  // namespace

// The loop stops at the first registry row that yields a nonzero command, so when several rows
// share a settings key the earliest one names the group. Where no command or no name is found the
// key itself is shown, which keeps the head row from being blank.
std::wstring FilterPresetGroupName(const std::wstring& groupKey) {
  UINT command = 0;
  if (groupKey == filter_presets::kChainGroup) command = kChainCommand;
  for (int row = 0; !command && row < kFilterRegistryRows; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    if (entry && kp::CompareNoCase(entry->settingsKey, groupKey) == 0) command = entry->commandId;
  }
  const wchar_t* name = command ? CCommandTable::GetName(static_cast<int>(command)) : nullptr;
  return name && *name ? std::wstring(name) : groupKey;
}

// ---- The import dialog ----

CFilterPresetImportDlg::CFilterPresetImportDlg(CWnd* parent, std::vector<Record>& records)
    : CDialog(kTemplate, parent), records_(records) {}

// Heads are made from changes between neighbours: groups A, A, B give a head before record 0 and
// another before record 2. The records of one group therefore have to lie next to each other to
// end up under a single head.
BOOL CFilterPresetImportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.EnableKeyboardFocus(TRUE);
  list_.CreateFromPlaceholder(this, kList, TRUE);
  bool clash = false;
  for (size_t i = 0; i < records_.size(); ++i) {
    const Record& record = records_[i];
    if (i == 0 || record.groupKey != records_[i - 1].groupKey) {
      list_.AddItem(NewRow(FilterPresetGroupName(record.groupKey), true, 1, 0), FALSE, FALSE);
    }
    const bool taken = filter_presets::NameTaken(record.groupKey, record.name);
    clash = clash || taken;
    // The index is stored plus one because 0 marks a head; OnOK undoes the shift.
    list_.AddItem(NewRow(record.name, false, taken ? 0 : 1, i + 1), FALSE, FALSE);
  }
  list_.RecalcLayout();
  if (list_.GetItemCount() > 0) list_.SetCurrent(0, FALSE, TRUE, TRUE);
  // However many names clash, the user is told once. The heads were added checked while the
  // clashing presets were not, so the group checks are brought up to date here.
  if (clash) {
    AppMessageBoxId(m_hWnd, kNameClash, MB_OK, -1);
    list_.UpdateGroupChecks();
  }
  UpdateButtons();
  return TRUE;
}

void CFilterPresetImportDlg::UpdateButtons() {
  const bool any = list_.GetItemCount() > 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, kCheckAll), any);
  ::EnableWindow(::GetDlgItem(m_hWnd, kUncheckAll), any);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), list_.GetCheckedCount() > 0);
}

BOOL CFilterPresetImportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == kCheckAll || id == kUncheckAll) {
    list_.CheckAll(id == kCheckAll ? 1 : 0);
    UpdateButtons();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The control's id is in the low word and the notification code in the high word. The message
// still goes on to the base class.
LRESULT CFilterPresetImportDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXTLIST_NOTIFY && LOWORD(wParam) == kList && HIWORD(wParam) == kExtListCheckToggled) {
    UpdateButtons();
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// The choices go straight into the caller's vector through the reference, before the base class
// closes the dialog. The 0 is a provisional number that filter_presets::NumberImports replaces;
// after a cancel the records keep the -1 that ImportFrom gave them.
void CFilterPresetImportDlg::OnOK() {
  // Entries carry their record's index plus one; heads carry 0.
  for (int item = 0; item < list_.GetItemCount(); ++item) {
    const size_t entry = reinterpret_cast<size_t>(list_.GetItemData(item));
    // Item data 3 sets records_[2]; a head's 0 fails the first test, so no record is touched for
    // it.
    if (entry > 0 && entry <= records_.size()) records_[entry - 1].number = list_.IsItemChecked(item) ? 0 : -1;
  }
  CDialog::OnOK();
}

// ---- The manager ----

CFilterPresetManagerDlg::CFilterPresetManagerDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CFilterPresetManagerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.EnableKeyboardFocus(TRUE);
  list_.CreateFromPlaceholder(this, kList, TRUE);
  RefillPresetList();
  StartAtFirst();
  return TRUE;
}

// Keeps `rows_` and the list in step: each item's data is the index of its row. A first group with
// two presets gives rows 0 (head), 1 and 2. Clearing `rows_` invalidates the pointers RowAt has
// handed out, so callers finish with a row before they refill.
void CFilterPresetManagerDlg::RefillPresetList() {
  list_.DeleteAllItems();
  rows_.clear();
  for (const auto& [group, records] : filter_presets::ListedGroups()) {
    rows_.push_back({{L"", L"", group, -1}, L"", -1});
    list_.AddItem(NewRow(FilterPresetGroupName(group), true, 1, rows_.size() - 1), FALSE, FALSE);
    const std::vector<StoredPreset> presets = LoadPresetList(group);
    // The records and the stored presets come from two separate reads of the same list and are
    // paired by position, so the loop ends at the shorter of the two.
    for (size_t i = 0; i < records.size() && i < presets.size(); ++i) {
      rows_.push_back({records[i], presets[i].keyName, static_cast<int>(i)});
      list_.AddItem(NewRow(records[i].name, false, 1, rows_.size() - 1), FALSE, FALSE);
    }
  }
  list_.RecalcLayout();
  ::InvalidateRect(list_.m_hWnd, nullptr, TRUE);
}

// With an empty list the focus stays where it is, but the buttons are still updated.
void CFilterPresetManagerDlg::StartAtFirst() {
  if (list_.GetItemCount() > 0) {
    list_.SetCurrent(0, TRUE, TRUE, TRUE);
    ::SetFocus(list_.m_hWnd);
  }
  UpdateButtons();
}

// Gives null for an item number out of range, such as -1, so callers can pass the current
// selection unchecked. The pointer holds until `rows_` next changes.
const CFilterPresetManagerDlg::Row* CFilterPresetManagerDlg::RowAt(int item) const {
  if (item < 0 || item >= list_.GetItemCount()) return nullptr;
  const size_t index = reinterpret_cast<size_t>(list_.GetItemData(item));
  return index < rows_.size() ? &rows_[index] : nullptr;
}

// Returns copies, which stay usable after the list is refilled. Heads have index -1 and are left
// out even when checked.
std::vector<CFilterPresetManagerDlg::Row> CFilterPresetManagerDlg::CheckedPresets() const {
  std::vector<Row> checked;
  for (int item = 0; item < list_.GetItemCount(); ++item) {
    const Row* row = RowAt(item);
    if (row && row->index >= 0 && list_.IsItemChecked(item)) checked.push_back(*row);
  }
  return checked;
}

// Rename and delete act on the current row and need it to be a preset, not a head; export and
// delete-checked depend on the check marks instead.
void CFilterPresetManagerDlg::UpdateButtons() {
  const bool any = list_.GetItemCount() > 0;
  const Row* current = RowAt(list_.GetCurSel());
  const bool preset = current && current->index >= 0;
  const bool checked = list_.GetCheckedCount() > 0;
  // The first entry spells out std::pair, which fixes the element type for the bare braces after
  // it.
  for (const auto& [id, on] : {std::pair{kCheckAll, any}, {kUncheckAll, any}, {kDeleteCurrent, preset},
                               {kRename, preset}, {kExport, checked}, {kDeleteChecked, checked}}) {
    ::EnableWindow(::GetDlgItem(m_hWnd, id), on);
  }
}

void CFilterPresetManagerDlg::RenamePreset() {
  const Row* row = RowAt(list_.GetCurSel());
  if (!row || row->index < 0) return;
  CPresetSaveDialog dialog(this, row->record.name.c_str());
  if (dialog.DoModal() != IDOK) return;
  const std::wstring name = dialog.strName.GetString();
  // The new name is stored at the same list index with the old key name, so the preset's own key
  // stays as it is. This has to come before the refill, which frees what `row` points to.
  SavePresetEntry(row->record.groupKey, row->index, StoredPreset{name, row->keyName});
  RefillPresetList();
  StartAtFirst();
}

void CFilterPresetManagerDlg::DeleteCurrentPreset() {
  const int current = list_.GetCurSel();
  const Row* row = RowAt(current);
  if (!row || row->index < 0) return;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // False means the user said No or the entry is gone; list and selection then stay as they are.
  if (filter_presets::DeleteGroupPreset(m_hWnd, row->record.groupKey, row->keyName, true)) {
    const int last = list_.GetItemCount() - 1;
    RefillPresetList();
    // The row that moves up into the gap is selected, or the one above when the last was deleted.
    // Of 5 items, deleting item 2 selects 2 again and deleting item 4 selects 3. If a lone group's
    // single preset goes, its head goes too: the list falls from 2 items to 0, `next` is -1 and
    // nothing is selected.
    const int next = std::min(current == last ? current - 1 : current, list_.GetItemCount() - 1);
    if (next >= 0) list_.SetCurrent(next, TRUE, TRUE, TRUE);
    UpdateButtons();
  }
  ::SetCursor(previous);
}

void CFilterPresetManagerDlg::DeleteCheckedPresets() {
  const std::vector<Row> doomed = CheckedPresets();
  if (doomed.empty() || AppMessageBoxId(m_hWnd, kDeleteCheckedQuestion, MB_YESNO, -1) != IDYES) return;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // Rows are found by key name, not by index, because each deletion renumbers the rest of its
  // group. The one question above covers them all, hence `ask` is false, and the list is refilled
  // once at the end.
  for (const Row& row : doomed) filter_presets::DeleteGroupPreset(m_hWnd, row.record.groupKey, row.keyName, false);
  RefillPresetList();
  StartAtFirst();
  ::SetCursor(previous);
}

bool CFilterPresetManagerDlg::ExportCheckedTo(const std::wstring& path) {
  CPresetFileEntries entries;
  for (const Row& row : CheckedPresets()) {
    SPresetFileEntry entry;
    entry.Set(row.record.path.c_str(), row.record.name.c_str(), row.record.groupKey.c_str(), -1);
    entries.Add(entry);
  }
  // With nothing checked this returns false without a message; a failed write does show one.
  if (entries.GetSize() == 0) return false;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  const bool written = entries.ExportToFile(path.c_str()) != FALSE;
  ::SetCursor(previous);
  if (!written) AppMessageBoxId(m_hWnd, kExportFailed, MB_OK | MB_ICONERROR, -1);
  return written;
}

void CFilterPresetManagerDlg::ImportFrom(const std::wstring& path) {
  // Only presets of the filters' own groups are offered: a file names its presets' groups, and a
  // group is where the import writes.
  CPresetFileEntries entries;
  const std::vector<std::wstring> groups = filter_presets::GroupKeys();
  std::vector<Record> records;
  // Maps a record to its place in the file's entries, since skipped entries shift the numbering.
  // If entry 1 of entries 0 to 2 is skipped, `entryOf` is {0, 2} and records[1] belongs to entry
  // 2.
  std::vector<int> entryOf;
  if (entries.ReadFromFile(path.c_str()) > 0) {
    for (int i = 0; i < entries.GetSize(); ++i) {
      const SPresetFileEntry& entry = entries.GetAt(i);
      if (std::find(groups.begin(), groups.end(), entry.type) == groups.end()) continue;
      records.push_back({L"", entry.name, entry.type, -1});
      entryOf.push_back(i);
    }
  }
  // One message serves both an unreadable file and a file without a preset for a known group.
  if (records.empty()) {
    AppMessageBoxId(m_hWnd, kImportFailed, MB_OK | MB_ICONERROR, -1);
    return;
  }
  CFilterPresetImportDlg choose(this, records);
  if (choose.DoModal() != IDOK) return;
  // The numbers must be settled before the import, which gets them as the entries' targets;
  // entries left out keep -1.
  filter_presets::NumberImports(records);
  for (size_t i = 0; i < records.size(); ++i) entries.GetAt(entryOf[i]).target = records[i].number;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  const bool imported = entries.ImportFromFile(path.c_str(), IsFilterPresetValue) != FALSE;
  ::SetCursor(previous);
  if (!imported) {
    AppMessageBoxId(m_hWnd, kImportFailed, MB_OK | MB_ICONERROR, -1);
    return;
  }
  // The group lists gain their entries after the import has succeeded, so a reported failure adds
  // no names to them.
  filter_presets::ListImported(records);
  RefillPresetList();
  StartAtFirst();
}

BOOL CFilterPresetManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  std::wstring path;
  switch (LOWORD(wParam)) {
    case kCheckAll:
    case kUncheckAll:
      list_.CheckAll(LOWORD(wParam) == kCheckAll ? 1 : 0);
      UpdateButtons();
      return TRUE;
    case kRename:
      RenamePreset();
      return TRUE;
    case kDeleteCurrent:
      DeleteCurrentPreset();
      return TRUE;
    case kDeleteChecked:
      DeleteCheckedPresets();
      return TRUE;
    case kExport:
      if (ChooseFile(m_hWnd, FALSE, &path)) ExportCheckedTo(path);
      return TRUE;
    case kImport:
      if (ChooseFile(m_hWnd, TRUE, &path)) ImportFrom(path);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CFilterPresetManagerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Moving the current row affects rename and delete, toggling a check affects export and
  // delete-checked, so both notifications update the buttons.
  if (message == WM_EXTLIST_NOTIFY && LOWORD(wParam) == kList &&
      (HIWORD(wParam) == kExtListCurrentChanged || HIWORD(wParam) == kExtListCheckToggled)) {
    UpdateButtons();
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
