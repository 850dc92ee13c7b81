// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/assign/assign_custom_page.h"

#include <algorithm>

#include "kba/kim_info.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

// Shows the custom information fields as a check list and writes the checked ones into a photo.
// OnInitDialog fills the list, UpdateControls copies m_checks and m_values into it and
// ReadControls copies them back. Element n of both arrays goes with list row n, with the settings
// numbered n and with field kFirstField + n. ApplyToItem reads the controls first when the page
// has a window and otherwise works from the arrays as loaded.
constexpr int kNameWidth = 180, kMarkWidth = 20, kValueMargin = 220;
constexpr int kNameLength = 1024;

std::wstring Numbered(const wchar_t* name, int row) { return kp::FormatW(name, row); }

}  // namespace

bool HasCustomInfoFile() {
  const wchar_t* path = KimGetCustomInfoXMLPath();
  return path != nullptr && *path != L'\0' && FileExists(path);
}

int CAssignTextPPCustomInfo::RowCount() const {
  // Without a list window there are no rows; the upper limit keeps every row index inside the two
  // arrays.
  return m_list.m_hWnd != nullptr ? std::min(m_list.GetItemCount(), kMaxFields) : 0;
}

void CAssignTextPPCustomInfo::LoadSettings(const std::wstring& key, int reset) {
  m_nChecked = 1;
  m_checks.fill(0);
  for (std::wstring& value : m_values) value.clear();
  // A reset stops at the defaults: page enabled, nothing checked, all values empty.
  if (reset) return;
  LoadPageInt(key, L"CIEnabled", m_nChecked);
  int stored = 0;
  LoadPageInt(key, L"CICount", stored);
  // The stored count is not relied on alone: a count of 70 still loads only 64 rows.
  for (int row = 0; row < stored && row < kMaxFields; ++row) {
    LoadPageInt(key, Numbered(L"CIB%d", row).c_str(), m_checks[row]);
    LoadPageText(key, Numbered(L"CISTR%d", row).c_str(), m_values[row]);
  }
}

void CAssignTextPPCustomInfo::SaveSettings(const std::wstring& key) {
  SavePageInt(key, L"CIEnabled", m_nChecked);
  const int rows = RowCount();
  SavePageInt(key, L"CICount", rows);
  for (int row = 0; row < rows; ++row) {
    SavePageInt(key, Numbered(L"CIB%d", row).c_str(), m_checks[row]);
    SavePageText(key, Numbered(L"CISTR%d", row).c_str(), m_values[row]);
  }
}

int CAssignTextPPCustomInfo::ReadControls(int* flags) {
  if (flags != nullptr) *flags = 0;
  // Cleared first, so that elements past the last row keep nothing from an earlier read.
  m_checks.fill(0);
  for (std::wstring& value : m_values) value.clear();
  for (int row = 0; row < RowCount(); ++row) {
    m_checks[row] = m_list.GetCheck(row) ? 1 : 0;
    m_values[row] = m_list.GetItemText(row, 1).GetString();
  }
  // An empty checked value clears the field without a warning.
  return 1;
}

void CAssignTextPPCustomInfo::UpdateControls() {
  const bool keywordsOnly = IsKeywordsOnly() != 0;
  // Done before the window test, so the checks are dropped even when the page was never opened.
  if (keywordsOnly) m_checks.fill(0);
  if (m_list.m_hWnd == nullptr) return;
  const ShowingMembers showing(*this);
  m_list.EnableWindow(m_nChecked && !keywordsOnly);
  for (int row = 0; row < RowCount(); ++row) {
    m_list.SetCheck(row, m_checks[row]);
    m_list.SetItemText(row, 1, m_values[row].c_str());
  }
}

int CAssignTextPPCustomInfo::ApplyToItem(IKdaItem* item) {
  if (m_hWnd != nullptr) {
    int ignored = 0;
    ReadControls(&ignored);
  }
  if (!m_nChecked) return 1;
  std::array<std::wstring, kMaxFields> expanded;
  for (int row = 0; row < kMaxFields; ++row) {
    // All templates are expanded before the first write, so each expansion sees the photo as it
    // was before this page changed it.
    if (m_checks[row]) expanded[row] = ExpandTemplate(item, kFirstField + row, m_values[row]);
  }
  for (int row = 0; row < kMaxFields; ++row) {
    // The first failed write ends the call with 0; fields written before it stay written.
    if (m_checks[row] && !SetTextValue(item, kFirstField + row, expanded[row])) return 0;
  }
  return 1;
}

void CAssignTextPPCustomInfo::AddFields() {
  for (int row = 0; row < kMaxFields; ++row) {
    // With 64 rows the ids run from 109 to 172.
    const uint32_t id = kFirstField + row;
    wchar_t name[kNameLength] = {};
    KimInfoGetIDAsStringW(id, name, kNameLength);
    if (name[0] == L'\0') continue;
    sXMPCustomFieldsInfo field{};
    const bool defined = KimInfoGetXMPCustomFieldsInfo(id, field) != 0;
    const int index = m_list.InsertItem(m_list.GetItemCount(), name);
    if (index < 0) continue;
    // Made only once the row exists, so a failed insert leaves no record behind.
    auto* record = new MetadataRow{};
    // A defined field with at least one choice gets the choice editor, any other a plain text one.
    record->editKind = defined && field.choices[0] != L'\0' ? MLE_CHOICE : MLE_TEXT;
    record->fieldId = static_cast<int32_t>(id);
    record->marker = defined && (field.flags & kCustomFieldMandatory) ? 1 : 0;
    m_list.SetItemData(index, reinterpret_cast<DWORD_PTR>(record));
  }
}

BOOL CAssignTextPPCustomInfo::OnInitDialog() {
  CAssignTextPP::OnInitDialog();
  const ShowingMembers showing(*this);
  m_list.Init(kMarkerBitmap, L"-");
  m_list.nMarkerMode = 1;
  if (const HWND list = ::GetDlgItem(m_hWnd, kListId)) {
    m_list.SubclassWindow(list);
    m_list.ModifyStyle(0, LVS_OWNERDRAWFIXED);
    m_list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES,
                       LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    RECT client{};
    m_list.GetClientRect(&client);
    m_list.InsertColumn(0, LoadText(kNameCaption).c_str(), LVCFMT_LEFT, kNameWidth);
    // A client 400 pixels wide gives this column 180; below 220 the width stays at 0 instead of
    // going negative.
    m_list.InsertColumn(1, LoadText(kValueCaption).c_str(), LVCFMT_LEFT, std::max<int>(0, client.right - kValueMargin));
    m_list.InsertColumn(2, L"", LVCFMT_LEFT, kMarkWidth);
    AddFields();
  }
  // Comes after AddFields, because it can fill only rows that are already there.
  UpdateControls();
  return TRUE;
}

LRESULT CAssignTextPPCustomInfo::OnValueEdited(const MetadataEditResult* edit) {
  if (edit == nullptr || edit->text == nullptr || edit->record == nullptr) return 0;
  // Checks the row only when the text differs from the cell's, so an edit that changes nothing
  // leaves the box as it was.
  if (edit->row >= 0 && edit->row < kMaxFields && m_list.GetItemText(edit->row, 1) != edit->text) {
    m_list.SetCheck(edit->row, TRUE);
  }
  return 1;
}

LRESULT CAssignTextPPCustomInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_METADATA_SETTEXT) return OnValueEdited(reinterpret_cast<const MetadataEditResult*>(lParam));
  return CAssignTextPP::WindowProc(message, wParam, lParam);
}
