// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's rebar and its commands that replace or keep the settings as a whole: the
// preset list filled from the presets folder, applied, saved and deleted; the settings copied
// to the clipboard file for the chosen groups; the open photo's settings made the defaults or
// the built-in defaults brought back; and the queue counter.
#include <cwchar>
#include <string>

#include "kba/registry.h"
#include "kdrk/app/groups_dialog.h"
#include "kdrk/app/kdrk_dlg.h"
#include "kdrk/settings/presets.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace kdrk {

namespace {

constexpr UINT kDefaultEntryText = kDefaultPresetText, kBadPresetNameText = 62000, kConverterCaption = 31749;
constexpr wchar_t kKey[] = L"Dialogs\\Kdrk";

}  // namespace

void CKdrkDlg::MakeRebar() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT place{client.left, kMenuStripHeight, client.right, kMenuStripHeight + rebar_.ButtonHeight() + 6};
  if (!rebar_.Create(place, this, CKdrkReBar::kControlId)) return;
  if (hosted_) {
    rebar_.ShowWindow(SW_HIDE);
    rebar_.SetLargeIcons(KbaLoadRegIntW(L"Preferences\\General", L"LargeIcons", 0, 0, 1, 0));
  }
}

int CKdrkDlg::RebarHeight() const {
  if (!rebar_.m_hWnd || hosted_) return 0;
  RECT bar{};
  ::GetWindowRect(rebar_.m_hWnd, &bar);
  return bar.bottom - bar.top;
}

void CKdrkDlg::OnRebarNotice(const NMHDR& notice) {
  if (!host_ || notice.hwndFrom != rebar_.m_hWnd || notice.code != RBN_HEIGHTCHANGE) return;
  // Still inside this window (made, not yet taken) the rebar is none of the host's bars.
  if (::IsChild(m_hWnd, rebar_.m_hWnd)) return;
  ::PostMessageW(host_, WM_KDRK_HOST_LINK, kHostRebarHeightChanged, reinterpret_cast<LPARAM>(m_hWnd));
}

void CKdrkDlg::UpdateQueueCount() {
  const HWND counter = rebar_.FindLabel(CKdrkReBar::kQueueCounter);
  if (!counter) return;
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"%3d", architect_.GetQueueLength());
  ::SetWindowTextW(counter, text);
  ::UpdateWindow(counter);
}

CComboBox* CKdrkDlg::PresetList() const { return rebar_.FindCombo(ID_PRESET_COMBO); }

void CKdrkDlg::FillPresets() {
  CComboBox* list = PresetList();
  if (!list) return;
  presets_folder_ = GetPresetsFolder();
  list->ResetContent();
  list->AddString(LoadText(kDefaultEntryText).c_str());
  CPresetFileFinder finder(presets_folder_);
  std::wstring name;
  while (finder.Next(name)) list->AddString(name.c_str());
  list->SetCurSel(-1);
}

void CKdrkDlg::ClearPresetSelection() {
  if (CComboBox* list = PresetList()) list->SetCurSel(-1);
}

int CKdrkDlg::PresetSelection() const {
  const CComboBox* list = PresetList();
  return list ? list->GetCurSel() : -1;
}

std::wstring CKdrkDlg::PresetText(int index) const {
  CComboBox* list = PresetList();
  if (!list || index < 0) return {};
  CString text;
  list->GetLBText(index, text);
  return text.GetString();
}

void CKdrkDlg::ApplySelectedPreset() {
  const int index = PresetSelection();
  if (index < 0 || open_slot_ == -1) return;
  if (!ApplyPreset(presets_folder_.c_str(), &params_, PresetText(index).c_str())) {
    ClearPresetSelection();
    return;
  }
  SettingsReplaced();
  // The replacement's own step keeps the preset shown as the one applied.
  if (CComboBox* list = PresetList()) list->SetCurSel(index);
}

void CKdrkDlg::SavePresetAs() {
  CPresetSaveDialog ask(this, L"");
  if (ask.DoModal() != IDOK) return;
  const std::wstring name = ask.strName.GetString();
  if (!IsValidPresetName(name.c_str())) {
    ::MessageBoxW(m_hWnd, LoadText(kBadPresetNameText).c_str(), LoadText(kConverterCaption).c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  const int mask = RunGroupsDialog(this, kKey);
  if (mask == 0) return;
  if (!SavePreset(presets_folder_.c_str(), &params_, name.c_str(), static_cast<UINT>(mask))) return;
  CComboBox* list = PresetList();
  if (!list) return;
  // File names differ by case, so the entries are compared exactly; the default entry is no preset.
  int index = -1;
  for (int i = 1; i < list->GetCount() && index < 0; ++i) {
    if (PresetText(i) == name) index = i;
  }
  list->SetCurSel(index >= 0 ? index : list->AddString(name.c_str()));
}

void CKdrkDlg::RemoveSelectedPreset() {
  const int index = PresetSelection();
  if (index <= 0) return;
  if (DeletePreset(presets_folder_.c_str(), PresetText(index).c_str())) PresetList()->DeleteString(index);
}

void CKdrkDlg::CopySettings() {
  const int mask = RunGroupsDialog(this, kKey);
  if (mask != 0) history_.CopyToClipboard(params_, static_cast<UINT>(mask));
}

void CKdrkDlg::StoreCurrentAsDefaults() { default_exists_ = StoreAsDefaults(params_) ? TRUE : FALSE; }

void CKdrkDlg::ForgetDefaults() {
  const bool was_default = params_.IsDefault() != FALSE;
  const bool removed = RemoveDefaultFile();
  default_exists_ = FALSE;
  // Settings that were the user's defaults start again from the built-in ones, with a fresh history.
  if (!was_default || !removed || history_.GetCount() != 1) return;
  params_.LoadDefaults(kAllGroups);
  params_.ApplyOutputPreferences();
  history_.Truncate(0);
  history_.AddStep(kStepInitial, params_, nullptr);
  side_panel_.Panels().Reload(1);
  preview_.ReloadCrop();
  HistoryChanged();
  RedevelopForZoom();
}

}  // namespace kdrk
