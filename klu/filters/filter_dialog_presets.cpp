// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog's presets: whole chains under "Dialogs\Filter2" (chain mode), and the
// settings of the active page's element under that page's key, each with the last used
// settings and the defaults as the first two entries of its combo box.
#include <cwchar>

#include "kba/registry.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_dialog_state.h"

namespace {

constexpr int kChainCombo = 21063, kChainReset = 21062, kChainSave = 21065, kChainDelete = 21064;
constexpr int kPageCombo = 21140, kPageReset = 20958, kPageSave = 21142, kPageDelete = 21141;
constexpr const wchar_t* kBaseKey = L"Dialogs\\Filter2";

}  // namespace

// The defaults are asked for with an empty key and the flag set. The preview is not touched here;
// OnPresetApplied refreshes it.
void CFilterChainPresets::LoadSettings(CString key, BOOL useDefaults, BOOL) {
  dialog_.ReloadChain(useDefaults ? CString() : key, useDefaults);
}

void CFilterChainPresets::SaveSettings(CString key, BOOL) { dialog_.SaveChainTo(key); }

void CFilterChainPresets::OnPresetApplied() { dialog_.RefreshPreview(); }

void CFilterPagePresets::LoadSettings(CString key, BOOL useDefaults, BOOL) {
  dialog_.ApplyPagePreset(useDefaults ? CString() : key, useDefaults, FALSE);
}

void CFilterPagePresets::SaveSettings(CString key, BOOL) {
  CFilterPage2* page = dialog_.GetActivePage();
  // Only the active page's element is written, found in the queue by the page's position in the
  // chain.
  if (page != nullptr) dialog_.Queue().SaveElement(dialog_.GetPageIndex(page), key.GetString());
}

void CFilterDialog2::SaveChainTo(const CString& key) {
  queue_.SaveChain(key.GetString());
  // Without a sheet or an active page no index is written, and one already stored under the key is
  // left alone.
  const int active = impl_->sheet->m_hWnd != nullptr ? impl_->sheet->GetActiveIndex() : -1;
  if (active >= 0) KbaSaveRegIntW(key.GetString(), L"selectedFilterIndex", active, 0);
}

void CFilterDialog2::FillChainPresets() {
  // The control may be subclassed only once, while Attach runs at each call.
  if (impl_->chainCombo.m_hWnd == nullptr) impl_->chainCombo.SubclassDlgItem(kChainCombo, this);
  impl_->chainPresets.Attach(this, &impl_->chainCombo, GetDlgItem(kChainDelete), kBaseKey, FALSE);
  // The entry whose key is the settings the dialog opened with, else the last used.
  impl_->chainCombo.SetCurSel(0);
  // Entries 0 and 1 are the last used settings and the defaults, so named presets start at 2. Key
  // names are compared without regard to case; if none matches, entry 0 stays selected.
  for (int i = 2; i < impl_->chainCombo.GetCount(); ++i) {
    const auto* keyName = reinterpret_cast<const std::wstring*>(impl_->chainCombo.GetItemDataPtr(i));
    if (keyName != nullptr && ::wcscasecmp(keyName->c_str(), settingsSubkey_.GetString()) == 0) {
      impl_->chainCombo.SetCurSel(i);
    }
  }
  impl_->chainPresets.EnableDeleteButton();
}

void CFilterDialog2::FillPagePresets(BOOL selectFirst) {
  CFilterPage2* page = GetActivePage();
  if (page == nullptr) return;
  if (impl_->pageCombo.m_hWnd == nullptr) impl_->pageCombo.SubclassDlgItem(kPageCombo, this);
  // Attached again at each call because the key belongs to the active page: after a switch of
  // pages the same combo box must list another filter's presets.
  impl_->pagePresets.Attach(this, &impl_->pageCombo, GetDlgItem(kPageDelete), page->GetKey().GetString(), FALSE);
  if (!selectFirst) impl_->pageCombo.SetCurSel(-1);
  impl_->pagePresets.EnableDeleteButton();
}

// TRUE means that the control belongs to the presets, even when nothing was done. The page presets
// need a page to work on and are skipped when the chain has none. The chain's own reset and delete
// work on an empty chain too, but saving one does nothing.
BOOL CFilterDialog2::OnPresetCommand(int id, int code) {
  const BOOL pages = !impl_->pages.empty();
  if (code == CBN_SELCHANGE && id == kChainCombo) {
    impl_->chainPresets.ApplySelected();
    return TRUE;
  }
  if (code == CBN_SELCHANGE && id == kPageCombo) {
    if (pages) impl_->pagePresets.ApplySelected();
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kChainReset:
      impl_->chainPresets.SelectDefault();
      return TRUE;
    case kChainSave:
      if (queue_.GetCount() > 0) impl_->chainPresets.SaveAs();
      return TRUE;
    case kChainDelete:
      impl_->chainPresets.DeleteSelected();
      return TRUE;
    case kPageReset:
      if (pages) impl_->pagePresets.SelectDefault();
      return TRUE;
    case kPageSave:
      if (pages) impl_->pagePresets.SaveAs();
      return TRUE;
    case kPageDelete:
      if (pages) impl_->pagePresets.DeleteSelected();
      return TRUE;
    default:
      return FALSE;
  }
}
