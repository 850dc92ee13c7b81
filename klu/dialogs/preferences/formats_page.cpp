// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/formats_page.h"

#include "kba/media_formats.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/preferences/page_controls.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"

namespace {

// Shows the known formats as a ticked list, with group switches that are worked out from the ticks
// and never stored. OnInitDialog fills the list and committed from the options record, OnCommand
// changes the controls and refreshes what depends on them, and OnOK writes the differences back.
// committed and the list's saved check states are the baseline for UpdateModified and OnOK.
constexpr int kGroups = 4;

// The group is the low byte of the kind, so 0x102 belongs to group 2. A null entry gives 0, which
// is no group.
DWORD GroupOf(const SFormatEntry* entry) { return entry ? entry->kind & 0xFF : 0; }

}  // namespace

BOOL CSetupFormatsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  formats.SubclassDlgItem(kListId, this);
  // Without a coordinator the list stays empty and committed keeps its initial values.
  if (const CKluCoordinator* options = GetCoordinator()) {
    for (int i = 0; i < options->GetFormatCount(); ++i) {
      DWORD kind = 0;
      const wchar_t* name = KdaFormatGetInfoW(i, &kind);
      if (!name) continue;
      auto* entry = new SFormatEntry{name, kind};
      const int at = formats.AddString(reinterpret_cast<LPCWSTR>(entry));
      // Only a positive answer ticks the format; zero and negative ones leave it clear.
      if (at >= 0) formats.SetCheck(at, options->GetFormatEnabled(name) > 0 ? 1 : 0);
    }
    // Filled by position: listing, folders, tint. The first value serves as a radio index, where 0
    // is kAllFilesId and 1 is kCheckedFormatsId.
    committed = {options->GetDisplayAllFiles(), options->GetDisplayFolders(), options->GetEnableHilite()};
  }
  formats.SaveCheckStates();
  // Has to run before Enable, which reads the radio buttons.
  ToControls(committed);
  UpdateGroupSwitches();
  Enable();
  return TRUE;
}

CSetupFormatsPage::Values CSetupFormatsPage::FromControls() const {
  // The page helpers take a non-const page; they are used here for reading alone.
  auto* page = const_cast<CSetupFormatsPage*>(this);
  return Values{PageRadioIndex(page, {kAllFilesId, kCheckedFormatsId}), IsPageChecked(page, kFoldersId),
                IsPageChecked(page, kTintId)};
}

void CSetupFormatsPage::ToControls(const Values& values) {
  SetPageRadioIndex(this, {kAllFilesId, kCheckedFormatsId}, values.listing);
  SetPageChecked(this, kFoldersId, values.folders);
  SetPageChecked(this, kTintId, values.tint);
}

void CSetupFormatsPage::UpdateGroupSwitches() {
  // Starts from true and looks for a counterexample, so one clear format clears its group's switch
  // and a group without formats shows as ticked.
  std::array<bool, kGroups> all{true, true, true, true};
  for (int i = 0; i < formats.GetCount(); ++i) {
    const DWORD group = GroupOf(reinterpret_cast<const SFormatEntry*>(formats.GetItemData(i)));
    // The range test also guards the array index against kinds outside groups 1 to 4.
    if (group >= 1 && group <= kGroups && formats.GetCheck(i) != 1) all[group - 1] = false;
  }
  for (int g = 0; g < kGroups; ++g) SetPageChecked(this, kGroupIds[g], all[g]);
}

void CSetupFormatsPage::CheckGroup(int group, BOOL on) {
  for (int i = 0; i < formats.GetCount(); ++i) {
    if (GroupOf(reinterpret_cast<const SFormatEntry*>(formats.GetItemData(i))) == static_cast<DWORD>(group)) {
      formats.SetCheck(i, on ? 1 : 0);
    }
  }
  formats.Invalidate();
}

// The list and the switches keep their checks while all files are listed.
void CSetupFormatsPage::Enable() {
  const BOOL checkedOnly = PageRadioIndex(this, {kAllFilesId, kCheckedFormatsId}) == 1;
  EnableDlgItem(m_hWnd, kListId, checkedOnly);
  for (const int id : kGroupIds) EnableDlgItem(m_hWnd, id, checkedOnly);
}

void CSetupFormatsPage::UpdateModified() {
  const Values shown = FromControls();
  SetModified(shown.listing != committed.listing || shown.folders != committed.folders || shown.tint != committed.tint ||
              formats.ChecksChanged());
}

void CSetupFormatsPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  // The controls can be read only while the window exists.
  if (m_hWnd && options) {
    const Values shown = FromControls();
    if (shown.tint != committed.tint) options->SetEnableHilite(shown.tint);
    if (formats.ChecksChanged()) {
      // One changed tick causes the whole list to be written, not just the format that changed.
      for (int i = 0; i < formats.GetCount(); ++i) {
        const auto* entry = reinterpret_cast<const SFormatEntry*>(formats.GetItemData(i));
        if (entry) options->SetFormatEnabled(entry->text.GetString(), formats.GetCheck(i) == 1);
      }
      formats.SaveCheckStates();
    }
    if (shown.listing != committed.listing) options->SetDisplayAllFiles(shown.listing);
    if (shown.folders != committed.folders) options->SetDisplayFolders(shown.folders);
    // Later comparisons now start from what was stored.
    committed = shown;
  }
  SetModified(FALSE);
  CPropertyPage::OnOK();
}

BOOL CSetupFormatsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPreferencesDefaultsCommand) {
    ToControls(Values{});
    // Formats outside the four groups keep their ticks. Nothing reaches the record before OnOK.
    for (int group = 1; group <= kGroups; ++group) CheckGroup(group, TRUE);
    UpdateGroupSwitches();
    Enable();
    UpdateModified();
    return TRUE;
  }
  // The whole wParam is compared and lParam must be 0, which sets the list's click apart from a
  // control's notification, as that carries a window handle.
  if (wParam == kFormatsListClickId && lParam == 0) {
    UpdateGroupSwitches();
    UpdateModified();
    return TRUE;
  }
  if (code != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  for (int g = 0; g < kGroups; ++g) {
    if (id != kGroupIds[g]) continue;
    // Groups count from 1 and the array from 0: kGroupIds[1] switches group 2.
    CheckGroup(g + 1, IsPageChecked(this, id));
    // Works the switches out again from the ticks, so the switch of a group without formats
    // returns to ticked.
    UpdateGroupSwitches();
    UpdateModified();
    return TRUE;
  }
  if (id == kAllFilesId || id == kCheckedFormatsId || id == kFoldersId || id == kTintId) {
    Enable();
    UpdateModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
