// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/layer_shadow_dialog.h"

#include <string>

#include "klu/editor/blend_mode_names.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

// Edits a layer's shadow settings with the changes shown in the document while the dialog is open.
// The settings found at the start are kept in opening_ and fill the controls; each change starts a
// timer, whose message reads all controls back and writes them through the caller's edit
// transaction. Cancelling writes opening_ again. The document and the transaction are only
// borrowed and must outlive the dialog.
CEditor_LayerEffects_Shadow::CEditor_LayerEffects_Shadow(CWnd* parent, CKluImageDocument* document,
                                                         CKluImageDocument::EditTransaction* edit)
    : CDialog(kTemplate, parent), document_(document), edit_(edit) {}

BOOL CEditor_LayerEffects_Shadow::OnInitDialog() {
  CDialog::OnInitDialog();
  // Filling the controls can send the same notifications as the user's input, so writes stay
  // suspended until the controls are complete.
  suspended_ = 1;
  if (document_ != nullptr) document_->GetLayerEffects(opening_);
  FillControls(opening_);
  suspended_ = 0;
  return TRUE;
}

void CEditor_LayerEffects_Shadow::FillControls(const STIELayer_EffectsInfo& info) {
  ::CheckDlgButton(m_hWnd, kEnabled, info.bEnabled ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kRelative, info.bRelativeOpacity ? BST_CHECKED : BST_UNCHECKED);
  if (colour_.SubclassDlgItem(kColour, this)) {
    colour_.ModifyStyle(0, BS_OWNERDRAW);
    colour_.SetColor(info.crColor);
  }
  opacity_.CreateFromPlaceholder(kOpacity, this, 0, 100, 1.0f, 50, L"%.0f%%", ESF_EDIT);
  // The setting is a fraction and the control shows percent: 0.75 appears as 75, and FromControls
  // divides by 100 again.
  opacity_.SetValue(info.fOpacity * 100);
  FillBlendModes(static_cast<int>(info.eBlendMode));
  size_.CreateFromPlaceholder(kSize, this, 0, 50, 1.0f, 20, L"%.0f", ESF_EDIT);
  size_.SetValue(static_cast<float>(info.nSize));
  angle_.CreateFromPlaceholder(kAngle, this, 135.0f, 90, 1);
  angle_.SetAngle(info.fAngle);
  distance_.CreateFromPlaceholder(kDistance, this, 0, 150, 1.0f, 10, L"%.0f", ESF_EDIT);
  distance_.SetValue(static_cast<float>(info.nDistance));
}

// Each item carries the mode it selects, and the item of the layer's mode is chosen by that.
void CEditor_LayerEffects_Shadow::FillBlendModes(int mode) {
  const HWND combo = ::GetDlgItem(m_hWnd, kBlendMode);
  for (int data = 0; data < kBlendModeCount; ++data) {
    const std::wstring text = LoadText(kBlendModeNames[data]);
    const LRESULT item = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A negative result is CB_ERR or CB_ERRSPACE; that mode is left out and the others are still
    // added.
    if (item < 0) continue;
    ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), data);
  }
  const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  // The item is searched by its data, as its position may differ from the mode's number after a
  // skipped or sorted entry.
  for (LRESULT item = 0; item < count; ++item) {
    if (::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(item), 0) == mode) {
      ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    }
  }
}

// Starts from the opening settings, so fields without a control, or whose control is missing, keep
// their values.
STIELayer_EffectsInfo CEditor_LayerEffects_Shadow::FromControls() {
  STIELayer_EffectsInfo info = opening_;
  info.bEnabled = ::IsDlgButtonChecked(m_hWnd, kEnabled) == BST_CHECKED ? 1 : 0;
  info.bRelativeOpacity = ::IsDlgButtonChecked(m_hWnd, kRelative) == BST_CHECKED ? 1 : 0;
  if (colour_.m_hWnd != nullptr) info.crColor = colour_.GetColor();
  info.fOpacity = opacity_.GetValue() / 100.0f;
  const HWND combo = ::GetDlgItem(m_hWnd, kBlendMode);
  const LRESULT item = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // With no item selected the index is CB_ERR, which is -1, and the opening blend mode stays.
  if (item >= 0) {
    info.eBlendMode = static_cast<ETIEImageBlendMode>(::SendMessageW(combo, CB_GETITEMDATA, item, 0));
  }
  info.fAngle = angle_.GetAngle();
  // The conversion cuts off the fraction, so 12.7 becomes 12.
  info.nDistance = static_cast<int>(distance_.GetValue());
  info.nSize = static_cast<int>(size_.GetValue());
  return info;
}

HRESULT CEditor_LayerEffects_Shadow::Write(const STIELayer_EffectsInfo& info) {
  if (document_ == nullptr) return E_UNEXPECTED;
  document_->BeginUpdate();
  const HRESULT status = document_->TemporaryLayer_SetEffectsInfo(edit_, info);
  document_->EndUpdate();
  return status;
}

void CEditor_LayerEffects_Shadow::OnCancel() {
  // A pending write must be stopped first, or it could put the changed values back over the
  // restored ones.
  KillTimer(kWriteTimer);
  Write(opening_);
  CDialog::OnCancel();
}

// Any change restarts the write timer, so that a burst of changes writes once the queue is idle.
BOOL CEditor_LayerEffects_Shadow::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  const bool valueChanged = code == EN_CHANGE && (id == kOpacity || id == kDistance || id == kSize || id == kAngle);
  const bool clicked = code == BN_CLICKED && (id == kColour || id == kEnabled || id == kRelative);
  const bool chosen = code == CBN_SELCHANGE && id == kBlendMode;
  // Setting a timer with the same id replaces the pending one. Windows raises the zero interval to
  // its minimum and delivers WM_TIMER only when no other messages wait.
  if ((valueChanged || clicked || chosen) && !suspended_) SetTimer(kWriteTimer, 0, nullptr);
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CEditor_LayerEffects_Shadow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kWriteTimer) {
    // Window timers repeat until killed, so this makes it fire once per burst of changes.
    KillTimer(kWriteTimer);
    Write(FromControls());
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
