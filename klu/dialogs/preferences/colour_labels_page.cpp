// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/colour_labels_page.h"

#include <cwchar>
#include <iterator>

#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/preferences/page_controls.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/text_helpers.h"

namespace {

// Each built-in set ends with a label without a name.
const sLabelInfo kSetA[] = {{L"Red", RGB(230, 26, 26)},   {L"Yellow", RGB(223, 221, 29)}, {L"Green", RGB(51, 204, 76)},
                            {L"Blue", RGB(64, 195, 207)}, {L"Purple", RGB(157, 22, 226)}, {L"", 0}};
// There are five names here, so reading stops at the sixth entry; the count of nine that FromSet
// passes would otherwise run past the array.
const sLabelInfo kSetB[] = {{L"Select", RGB(230, 26, 26)}, {L"Second", RGB(223, 221, 29)},
                            {L"Approved", RGB(51, 204, 76)}, {L"Review", RGB(64, 195, 207)},
                            {L"To Do", RGB(157, 22, 226)},   {L"", 0}};
const sLabelInfo kSetC[] = {{L"Red", RGB(204, 0, 0)},       {L"Green", RGB(0, 128, 0)},      {L"Blue", RGB(0, 0, 240)},
                            {L"Brown", RGB(128, 64, 0)},    {L"Magenta", RGB(240, 0, 240)},  {L"Orange", RGB(240, 128, 32)},
                            {L"Yellow", RGB(240, 240, 0)},  {L"Cyan", RGB(0, 240, 240)},     {L"Gray", RGB(128, 128, 128)},
                            {L"", 0}};
const sLabelInfo kSetD[] = {{L"Red", RGB(204, 51, 51)},    {L"Orange", RGB(204, 102, 51)}, {L"Yellow", RGB(204, 153, 0)},
                            {L"Green", RGB(102, 153, 51)}, {L"Cyan", RGB(51, 153, 153)},   {L"Blue", RGB(51, 102, 204)},
                            {L"Purple", RGB(102, 51, 102)}, {L"Magenta", RGB(153, 51, 153)}, {L"Pink", RGB(204, 102, 153)},
                            {L"", 0}};
// The order must follow the set list from kFirstBuiltInSet on: entry 2 is kSetA, entry 5 is kSetD.
const sLabelInfo* const kSetTables[] = {kSetA, kSetB, kSetC, kSetD};

// The labels of a table up to the first without a name, at most nine; the rest stay black and empty.
CSetupLabelsPage::Labels FromTable(const sLabelInfo* table, int count) {
  CSetupLabelsPage::Labels labels{};
  // Both limits are tested before the name is read, so neither a short table nor one of more than
  // nine entries is overrun.
  for (int i = 0; i < count && i < CSetupLabelsPage::kLabels && table[i].name[0]; ++i) {
    labels[static_cast<size_t>(i)] = {table[i].name, table[i].color};
  }
  return labels;
}

}  // namespace

// Entry 4, for example, is index 4 - 2 = 2, which is kSetC with its nine labels. An entry outside
// 0 to 5, or a failing library call, gives nine empty black labels.
CSetupLabelsPage::Labels CSetupLabelsPage::FromSet(int set, const Labels& current) {
  if (set == kCustomSet) return current;
  if (set >= kFirstBuiltInSet && set < kFirstBuiltInSet + kBuiltInSets) {
    return FromTable(kSetTables[set - kFirstBuiltInSet], kLabels);
  }
  sLabelInfo table[kInfoMaxLabels]{};
  int count = kInfoMaxLabels;
  if (set != kLibrarySet || !KimInfoGetDefaultLabelInfo(&count, table)) return Labels{};
  return FromTable(table, count);
}

// The flag ready stays false until the controls hold the stored labels, so filling the name fields
// is not taken for typing. Without a coordinator, or when it gives no labels, committed stays nine
// empty black labels.
BOOL CSetupLabelsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  for (int i = 0; i < kLabels; ++i) {
    colorButtons[static_cast<size_t>(i)].SubclassDlgItem(kFirstColorId + i, this);
    ::SendDlgItemMessageW(m_hWnd, kFirstNameId + i, EM_LIMITTEXT, kNameLength, 0);
  }
  SetPageComboIndex(this, kSetListId, kCustomSet);
  sLabelInfo table[kInfoMaxLabels]{};
  int count = kInfoMaxLabels;
  const CKluCoordinator* options = GetCoordinator();
  if (options && options->GetLabelInfo(&count, table)) committed = FromTable(table, count);
  ToControls(committed);
  ready = true;
  return TRUE;
}

CSetupLabelsPage::Labels CSetupLabelsPage::FromControls() const {
  Labels labels;
  for (int i = 0; i < kLabels; ++i) {
    const auto at = static_cast<size_t>(i);
    labels[at] = {WindowTextOf(::GetDlgItem(m_hWnd, kFirstNameId + i)), colorButtons[at].GetColor()};
  }
  return labels;
}

// Setting a name field sends EN_CHANGE, which OnCommand would take for an edit and so switch the
// set list to the custom entry. The old value of ready is restored rather than true, because
// OnInitDialog calls this before the page is ready.
void CSetupLabelsPage::ToControls(const Labels& labels) {
  const bool wasReady = ready;
  ready = false;
  for (int i = 0; i < kLabels; ++i) {
    const auto at = static_cast<size_t>(i);
    colorButtons[at].SetColor(labels[at].color);
    ::SetDlgItemTextW(m_hWnd, kFirstNameId + i, labels[at].name.c_str());
  }
  ready = wasReady;
}

void CSetupLabelsPage::UpdateModified() { SetModified(!(FromControls() == committed)); }

// Without a window, committed stands for the shown labels, so nothing is written. Otherwise one
// difference is enough to write all nine labels together.
void CSetupLabelsPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  const Labels shown = m_hWnd ? FromControls() : committed;
  if (options && !(shown == committed)) {
    sLabelInfo table[kLabels]{};
    for (int i = 0; i < kLabels; ++i) {
      const auto at = static_cast<size_t>(i);
      // wcsncpy writes no terminator when the name fills the given count; the zeroed table and the
      // one character held back keep the field terminated.
      std::wcsncpy(table[i].name, shown[at].name.c_str(), std::size(table[i].name) - 1);
      table[i].color = shown[at].color;
    }
    committed = shown;
    options->SetLabelInfo(kLabels, table);
  }
  SetModified(FALSE);
  CPropertyPage::OnOK();
}

BOOL CSetupLabelsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPreferencesDefaultsCommand) {
    SetPageComboIndex(this, kSetListId, kLibrarySet);
    ToControls(FromSet(kLibrarySet, FromControls()));
    UpdateModified();
    return TRUE;
  }
  if (id == kSetListId && code == CBN_SELCHANGE) {
    ToControls(FromSet(PageComboIndex(this, kSetListId), FromControls()));
    return TRUE;
  }
  // The name fields run from 22416 to 22424. Typing in one means the labels no longer come from a
  // set, so the list moves to the custom entry, for which FromSet returns the labels unchanged.
  if (code == EN_CHANGE && id >= kFirstNameId && id < kFirstNameId + kLabels && ready) {
    SetPageComboIndex(this, kSetListId, kCustomSet);
    UpdateModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
