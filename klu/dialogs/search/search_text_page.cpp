// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_text_page.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>

#include "kba/kim_info.h"
#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

// The information fields a row can search, in their combo order; the custom fields follow.
constexpr int kFields[] = {4,  5,  6,  7,  8,  9,  35, 36, 37, 38, 39, 41, 42, 43, 44,
                           45, 46, 47, 48, 49, 50, 51, 52, 77, 78, 79, 87, 105, 107, 90};
// The custom fields are the 64 ids from 109 to 172, both ends included; a new row starts on the
// first of them.
constexpr int kFirstCustomField = 109;
constexpr int kLastCustomField = 172;

// The data goes to the index that CB_ADDSTRING returns, which holds in a sorted combo too, where
// the entry need not be the last. A negative index means that the entry was not added.
void AddEntry(HWND combo, const wchar_t* text, int data) {
  const auto index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (index >= 0) ::SendMessageW(combo, CB_SETITEMDATA, index, data);
}

// An id without a name gets no entry, so the combo's positions do not match the id tables and
// selections go by item data instead.
void AddField(HWND combo, int id) {
  wchar_t name[1024] = {};
  if (KimInfoGetIDAsStringW(static_cast<uint32_t>(id), name, 1024) > 0 && name[0] != L'\0') AddEntry(combo, name, id);
}

// Selects the entry whose data is `data`; none when no entry has it.
void SelectByData(HWND combo, int data) {
  const auto count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, i, 0)) == data) {
      ::SendMessageW(combo, CB_SETCURSEL, i, 0);
      return;
    }
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The data of the selected entry; -1 with nothing selected.
int SelectedData(HWND combo) {
  const auto index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return index < 0 ? -1 : static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, index, 0));
}

// The name is a format with one number in it: What%d with row 2 gives What2.
std::wstring RowValue(const wchar_t* name, int row) { return kp::FormatW(name, row); }

}  // namespace

CSearchTextPage::CSearchTextPage() : CCheckPropertyPage(kTemplate) {}

// The order matters: Show can select only entries that FillCombos has added, and SetChecked comes
// last because Enable looks at the texts that Show has set.
BOOL CSearchTextPage::OnInitDialog() {
  CCheckPropertyPage::OnInitDialog();
  FillCombos();
  Load();
  Show();
  SetChecked(KbaLoadRegBOOLW(m_strRegistryKey.c_str(), L"PageText", FALSE, 0), 1);
  return TRUE;
}

void CSearchTextPage::FillCombos() {
  const HWND mode = ::GetDlgItem(m_hWnd, kModeId);
  AddEntry(mode, LoadText(kAllRowsText).c_str(), 1);
  AddEntry(mode, LoadText(kAnyRowText).c_str(), 2);
  for (int row = 1; row <= kRows; ++row) {
    const HWND comparison = ::GetDlgItem(m_hWnd, ComparisonId(row));
    for (size_t i = 0; i < std::size(kComparisonCodes); ++i) {
      AddEntry(comparison, LoadText(kComparisonTexts[i]).c_str(), kComparisonCodes[i]);
    }
    const HWND field = ::GetDlgItem(m_hWnd, FieldId(row));
    for (const int id : kFields) AddField(field, id);
    for (int id = kFirstCustomField; id <= kLastCustomField; ++id) AddField(field, id);
  }
}

void CSearchTextPage::Load() {
  const wchar_t* key = m_strRegistryKey.c_str();
  m_nMode = KbaLoadRegIntW(key, L"Mode", 1, 1, 2, 0);
  for (int row = 1; row <= kRows; ++row) {
    Row& r = m_rows[row - 1];
    wchar_t* text = KbaLoadRegStringW(key, RowValue(L"What%d", row).c_str(), L"", 0);
    r.text = text != nullptr ? text : L"";
    // The loaded string is released only after r.text has taken its own copy.
    KbaFreeLoadedStringW(text);
    r.field = KbaLoadRegIntW(key, RowValue(L"Where%d", row).c_str(), kDefaultField, -1, 0x7fffffff, 0);
    r.comparison = KbaLoadRegIntW(key, RowValue(L"Cond%d", row).c_str(), 4, -1, 4, 0);
  }
}

// Writes the same value names that Load and OnInitDialog read; a name changed in one place must
// change in the other.
void CSearchTextPage::Store() {
  const wchar_t* key = m_strRegistryKey.c_str();
  KbaSaveRegBOOLW(key, L"PageText", m_nChecked, 0);
  KbaSaveRegIntW(key, L"Mode", m_nMode, 0);
  for (int row = 1; row <= kRows; ++row) {
    const Row& r = m_rows[row - 1];
    KbaSaveRegStringW(key, RowValue(L"What%d", row).c_str(), r.text.c_str(), 0);
    KbaSaveRegIntW(key, RowValue(L"Where%d", row).c_str(), r.field, 0);
    KbaSaveRegIntW(key, RowValue(L"Cond%d", row).c_str(), r.comparison, 0);
  }
}

void CSearchTextPage::Show() {
  // Setting a row's text reads the controls back (EN_CHANGE): show from a copy.
  const int mode = m_nMode;
  // Setting row 1's text runs OnCommand and Read, which would overwrite the loaded rows 2 to 4
  // with the contents of controls not yet filled. Selecting a combo entry by message sends no such
  // notice, so the members may lag behind the controls until the next Read in OnApply or OnOK.
  Row rows[kRows];
  std::copy(std::begin(m_rows), std::end(m_rows), std::begin(rows));
  SelectByData(::GetDlgItem(m_hWnd, kModeId), mode);
  for (int row = 1; row <= kRows; ++row) {
    const Row& r = rows[row - 1];
    SetDlgItemText(TextId(row), r.text.c_str());
    SelectByData(::GetDlgItem(m_hWnd, FieldId(row)), r.field);
    SelectByData(::GetDlgItem(m_hWnd, ComparisonId(row)), r.comparison);
  }
}

// The controls are the source here: all rows and the mode are replaced, and a combo without a
// selection gives -1.
void CSearchTextPage::Read() {
  m_nMode = SelectedData(::GetDlgItem(m_hWnd, kModeId));
  for (int row = 1; row <= kRows; ++row) {
    Row& r = m_rows[row - 1];
    CString text;
    GetDlgItemText(TextId(row), text);
    r.text = text.GetString();
    r.field = SelectedData(::GetDlgItem(m_hWnd, FieldId(row)));
    r.comparison = SelectedData(::GetDlgItem(m_hWnd, ComparisonId(row)));
  }
}

// The window test lets Reset uncheck the page while it has no window.
void CSearchTextPage::SetChecked(int state, int updateTab) {
  CCheckPropertyPage::SetChecked(state, updateTab);
  if (m_hWnd != nullptr) Enable();
}

void CSearchTextPage::Enable() {
  ::EnableWindow(::GetDlgItem(m_hWnd, kModeId), m_nChecked);
  for (int row = 1; row <= kRows; ++row) {
    ::EnableWindow(::GetDlgItem(m_hWnd, TextId(row)), m_nChecked);
    // The length is taken from the control itself, so a row's combos follow the typing at once.
    // They are only disabled and keep their selections while the text is empty.
    const BOOL used = m_nChecked && ::GetWindowTextLengthW(::GetDlgItem(m_hWnd, TextId(row))) > 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, FieldId(row)), used);
    ::EnableWindow(::GetDlgItem(m_hWnd, ComparisonId(row)), used);
  }
}

BOOL CSearchTextPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // The text ids of the four rows run without a gap from 22242 to 22245, so a range test finds
  // them all.
  if (HIWORD(wParam) == EN_CHANGE && id >= TextId(1) && id <= TextId(kRows)) {
    Read();
    Enable();
  }
  return CCheckPropertyPage::OnCommand(wParam, lParam);
}

std::vector<KdaInfoTextCondition> CSearchTextPage::Conditions() const {
  std::vector<KdaInfoTextCondition> records;
  for (const Row& r : m_rows) {
    // Drops rows without text, rows set to "not used" (0) and rows with no comparison selected
    // (-1). A row with text and comparison 4 or 3 becomes a record.
    if (r.text.empty() || r.comparison <= 0) continue;
    KdaInfoTextCondition record{};
    record.infoId = r.field;
    record.mode = r.comparison;
    // The record starts zeroed and the last character is left alone, so a text too long for it is
    // cut and still ends in a null.
    std::wcsncpy(record.text, r.text.c_str(), std::size(record.text) - 1);
    records.push_back(record);
  }
  return records;
}

BOOL CSearchTextPage::OnApply() {
  Read();
  // Judged by the same Conditions that OnOK sends: four rows with text but all set to "not used"
  // are refused as well.
  if (m_nChecked && Conditions().empty()) {
    return Refuse(kNoTextText, TextId(1));
  }
  return CCheckPropertyPage::OnApply();
}

void CSearchTextPage::OnOK() {
  Read();
  // Stores all rows, also of an unchecked page and those that take no part, so that they come back
  // the next time.
  Store();
  if (m_pFilter == nullptr) return;
  const std::vector<KdaInfoTextCondition> records = Conditions();
  // The mode counts only together with records; otherwise a null list with count 0 clears the
  // condition.
  if (m_nChecked && !records.empty()) {
    m_pFilter->SetInfoTextConditions(records.data(), static_cast<int>(records.size()), m_nMode);
  } else {
    m_pFilter->SetInfoTextConditions(nullptr, 0, 0);
  }
}

void CSearchTextPage::Reset() {
  for (Row& r : m_rows) r = Row{};
  m_nMode = 1;
  // Show has to follow the assignments above, as it copies the members into the controls. Nothing
  // is stored and the filter is not touched until OnOK.
  if (m_hWnd != nullptr) Show();
  SetChecked(0, 1);
}
