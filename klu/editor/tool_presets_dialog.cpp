// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/tool_presets_dialog.h"

#include "klu/editor/editor_tools.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/button.h"
#include "platform/ui/listbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kPresetsKey[] = L"ToolPresets";
// Begins with a backslash because OnCancel appends it straight to key_, which makes it a subkey of
// the tool's presets key.
constexpr wchar_t kLastUsedKey[] = L"\\LastUsed";
// The application's image strip: save, delete and defaults.
constexpr int kSaveImage = 17, kDeleteImage = 36, kDefaultsImage = 34;

}  // namespace

CEditorToolPresetsDlg::CEditorToolPresetsDlg(CWnd* parent, CKluEditorTool* tool, POINT position)
    : CDialog(kTemplate, parent), tool_(tool), position_(position), key_(kPresetsKey) {
  // Without a tool the key stays the bare "ToolPresets". The subkey is joined with no separator
  // added here.
  if (tool_) {
    CString subkey;
    tool_->GetRegistrySubkey(subkey);
    key_ += subkey;
  }
}

void CEditorToolPresetsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kPresetList, list_);
  DDX_Control(pDX, kSaveButton, save_);
  DDX_Control(pDX, kDeleteButton, delete_);
  DDX_Control(pDX, kDefaultsButton, defaults_);
  DDX_Control(pDX, IDOK, ok_);
  DDX_Control(pDX, IDCANCEL, cancel_);
}

BOOL CEditorToolPresetsDlg::OnInitDialog() {
  // Must come first: the base call runs DoDataExchange, which binds list_, the buttons and their
  // windows that the lines below work on.
  CDialog::OnInitDialog();
  ::SetWindowPos(m_hWnd, nullptr, position_.x, position_.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  AttachList(this, &list_, &delete_, key_.GetString(), FALSE, FALSE);
  EnableDeleteButton();
  const struct {
    CKBitmapButton* button;
    int image;
  } images[] = {{&save_, kSaveImage}, {&delete_, kDeleteImage}, {&defaults_, kDefaultsImage}};
  for (const auto& entry : images) {
    entry.button->SetStockIcon(entry.image, TRUE);
    entry.button->flat = 1;
  }
  // Runs before the user can choose an entry; any later, a preset already applied could be taken
  // for the state Cancel returns to.
  SaveLastUsed();
  return TRUE;
}

void CEditorToolPresetsDlg::LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) {
  if (tool_) tool_->LoadSettings(key, useDefaults, isLastUsed);
}

void CEditorToolPresetsDlg::SaveSettings(CString key, BOOL isLastUsed) {
  if (tool_) tool_->SaveSettings(key, isLastUsed);
}

void CEditorToolPresetsDlg::RestoreDefaults() {
  // Deselecting from code sends no LBN_SELCHANGE, so ApplySelected does not run, and the Delete
  // button has to be disabled by hand.
  list_.SetCurSel(-1);
  ::EnableWindow(delete_.m_hWnd, FALSE);
  LoadSettings(CString(), TRUE, FALSE);
}

BOOL CEditorToolPresetsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kPresetList && code == LBN_SELCHANGE) ApplySelected();
  if (code == BN_CLICKED) {
    if (id == kSaveButton) SaveAs();
    if (id == kDeleteButton) DeleteSelected();
    if (id == kDefaultsButton) RestoreDefaults();
  }
  // IDOK and IDCANCEL are not handled above; the base class turns them into OnOK and OnCancel.
  return CDialog::OnCommand(wParam, lParam);
}

void CEditorToolPresetsDlg::OnCancel() {
  // Choosing a preset has already changed the tool, so cancelling has to load the earlier settings
  // back before the dialog ends.
  LoadSettings(key_ + kLastUsedKey, FALSE, TRUE);
  CDialog::OnCancel();
}

LRESULT CEditorToolPresetsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A parent gets WM_DESTROY before its child windows are destroyed, so the list box and its items
  // can still be reached here.
  if (message == WM_DESTROY) FreeItemData();
  return CDialog::WindowProc(message, wParam, lParam);
}
