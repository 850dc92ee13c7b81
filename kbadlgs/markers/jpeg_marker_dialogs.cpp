// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/markers/jpeg_marker_dialogs.h"

#include <cstring>

#include "kbadlgs/res/markers_ids.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

// A state outside the three named ones is not refused: 7, for instance, falls to the default and
// shows the unknown text.
std::wstring StateText(int32_t state) {
  switch (state) {
    case kJpegMarkerSame: return CString(MAKEINTRESOURCEW(IDS_JM_STATE_SAME)).str();
    case kJpegMarkerChanged: return CString(MAKEINTRESOURCEW(IDS_JM_STATE_CHANGED)).str();
    case kJpegMarkerMissing: return CString(MAKEINTRESOURCEW(IDS_JM_STATE_MISSING)).str();
    default: return CString(MAKEINTRESOURCEW(IDS_JM_STATE_UNKNOWN)).str();
  }
}

// The identifier up to its zero, never past the record's 32 bytes.
std::wstring IdentifierText(const tagJpegMarkerEntry& entry) {
  return kp::Utf8ToWide(std::string(entry.identifier, strnlen(entry.identifier, sizeof entry.identifier)));
}

// Upper-case hexadecimal with no prefix: 0xFFE1 shows as FFE1.
std::wstring CodeText(const tagJpegMarkerEntry& entry) { return kp::FormatW(L"%X", entry.code); }

}  // namespace

// Keeps the caller's pointer and makes no copy of the records, so they must outlive the dialog. A
// null array forces the count to 0 and a negative count is raised to 0, so the loops up to m_count
// never touch a null or bad pointer. A null file name becomes an empty string, which leaves the
// title alone.
CJpegMarkerListDialog::CJpegMarkerListDialog(UINT templateId, UINT listId, const char* fileName,
                                             tagJpegMarkerEntry* entries, int count)
    : CDialog(templateId),
      m_entries(entries),
      m_count(entries ? std::max(count, 0) : 0),
      m_listId(listId),
      m_fileName(fileName ? kp::Utf8ToWide(fileName) : std::wstring()) {}

// The list is filled here and not in the constructor, because FillList calls Columns and RowTexts,
// which are pure virtual in this class and need the derived object to be complete.
BOOL CJpegMarkerListDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(m_listId, this);
  // The check box style goes on before FillList, whose SetCheck calls need a list that has check
  // boxes.
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  FillList();
  ShowFileNameInTitle();
  return TRUE;
}

// Row n is made from record n. OnOK and ApplyPreset use the row number as the record index, so
// sorting the rows or leaving one out would attach check states to the wrong records.
void CJpegMarkerListDialog::FillList() {
  const std::vector<Column> columns = Columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    const CString title(MAKEINTRESOURCEW(columns[i].title));
    m_list.InsertColumn(static_cast<int>(i), title.GetString(), LVCFMT_LEFT, columns[i].width);
  }
  for (int row = 0; row < m_count; ++row) {
    const std::vector<std::wstring> texts = RowTexts(m_entries[row]);
    // Inserting the item sets the text of column 0 and creates the row that SetItemText then
    // needs, so the loop below starts at column 1. RowTexts must return at least one text, since
    // front() is taken unchecked.
    m_list.InsertItem(row, texts.front().c_str());
    for (size_t column = 1; column < texts.size(); ++column) {
      m_list.SetItemText(row, static_cast<int>(column), texts[column].c_str());
    }
    m_list.SetCheck(row, m_entries[row].checked != 0);
  }
}

// Appends the last path component to the template's title: /photos/2024/IMG_0001.JPG adds " -
// IMG_0001.JPG". A name without a slash is appended whole.
void CJpegMarkerListDialog::ShowFileNameInTitle() {
  if (m_fileName.empty()) return;
  const wchar_t* slash = FindLastSlash(m_fileName.c_str());
  CString title;
  GetWindowText(title);
  SetWindowText((title.str() + L" - " + (slash ? slash + 1 : m_fileName.c_str())).c_str());
}

// The check states are read while the list still exists, before the base call ends the dialog.
// They are stored as 1 or 0, so another non-zero value that came in leaves as 1 if its row is
// still checked.
void CJpegMarkerListDialog::OnOK() {
  for (int row = 0; row < m_count; ++row) m_entries[row].checked = m_list.GetCheck(row) ? 1 : 0;
  CDialog::OnOK();
}

CDlgJMRemove::CDlgJMRemove(const char* fileName, tagJpegMarkerEntry* entries, int count)
    : CJpegMarkerListDialog(IDD_JM_REMOVE, IDC_JM_REMOVE_LIST, fileName, entries, count) {}

BOOL CDlgJMRemove::OnInitDialog() {
  CJpegMarkerListDialog::OnInitDialog();
  if (CWnd* spare = GetDlgItem(IDC_JM_REMOVE_SPARE)) spare->ShowWindow(SW_HIDE);
  SetDlgItemText(IDC_JM_REMOVE_PROMPT, CString(MAKEINTRESOURCEW(IDS_JM_REMOVE_PROMPT)).GetString());
  return TRUE;
}

std::vector<CJpegMarkerListDialog::Column> CDlgJMRemove::Columns() const {
  return {{IDS_JM_COLUMN_MARKER, 100}, {IDS_JM_COLUMN_IDENTIFIER, 303}};
}

std::vector<std::wstring> CDlgJMRemove::RowTexts(const tagJpegMarkerEntry& entry) const {
  return {CodeText(entry), IdentifierText(entry)};
}

CDlgJMRestore::CDlgJMRestore(const char* fileName, tagJpegMarkerEntry* entries, int count, int option)
    : CJpegMarkerListDialog(IDD_JM_RESTORE, IDC_JM_RESTORE_LIST, fileName, entries, count), m_option(option) {}

BOOL CDlgJMRestore::OnInitDialog() {
  CJpegMarkerListDialog::OnInitDialog();
  ExecuteDlgInit(this, MAKEINTRESOURCEW(IDD_JM_RESTORE), AfxGetResourceHandle());
  SetDlgItemText(IDC_JM_RESTORE_PROMPT, CString(MAKEINTRESOURCEW(IDS_JM_RESTORE_PROMPT)).GetString());
  // Any non-zero option checks the box; OnOK turns it back into exactly 1 or 0.
  CheckDlgButton(IDC_JM_RESTORE_OPTION, m_option ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// Handles just the selection change of the presets box; other commands, OK and Cancel among them,
// must reach the base class. Without a selection CB_GETCURSEL gives CB_ERR, which is -1, and
// ApplyPreset ignores it.
BOOL CDlgJMRestore::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_JM_RESTORE_PRESETS && HIWORD(wParam) == CBN_SELCHANGE) {
    ApplyPreset(static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_JM_RESTORE_PRESETS, CB_GETCURSEL, 0, 0)));
    return TRUE;
  }
  return CJpegMarkerListDialog::OnCommand(wParam, lParam);
}

// 0 checks every row, 1 clears every row, 2 checks the segments the photo holds (not
// missing), 3 those it does not hold changed.
void CDlgJMRestore::ApplyPreset(int preset) {
  if (preset < 0 || preset > 3) return;
  for (int row = 0; row < m_count; ++row) {
    const int32_t state = m_entries[row].state;
    // Preset 1 matches none of the three terms, so it clears the row. A changed segment is checked
    // by preset 2 and cleared by 3, a missing one the other way round, and an unchanged or unknown
    // one is checked by both. The list alone changes here; the records follow in OnOK.
    const bool check = preset == 0 || (preset == 2 && state != kJpegMarkerMissing) ||
                       (preset == 3 && state != kJpegMarkerChanged);
    m_list.SetCheck(row, check);
  }
}

// The option is fetched before the base call ends the dialog. It stays in m_option, and the entry
// point copies it to the caller after a confirmed result, so cancelling leaves the caller's flag
// as it was.
void CDlgJMRestore::OnOK() {
  m_option = IsDlgButtonChecked(IDC_JM_RESTORE_OPTION) == BST_CHECKED ? 1 : 0;
  CJpegMarkerListDialog::OnOK();
}

std::vector<CJpegMarkerListDialog::Column> CDlgJMRestore::Columns() const {
  return {{IDS_JM_COLUMN_MARKER, 100}, {IDS_JM_COLUMN_LENGTH, 65}, {IDS_JM_COLUMN_IDENTIFIER, 230},
          {IDS_JM_COLUMN_STATE, 101}};
}

std::vector<std::wstring> CDlgJMRestore::RowTexts(const tagJpegMarkerEntry& entry) const {
  return {CodeText(entry), kp::FormatW(L"%d", static_cast<int>(entry.length)), IdentifierText(entry),
          StateText(entry.state)};
}
