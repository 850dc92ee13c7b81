// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/shadow_dialog.h"

#include "platform/ui/button.h"
#include "platform/ui/messages.h"

// Edits a shadow record owned by the caller, which must be non-null and outlive the dialog. The
// constructor copies the record before any edit, OnInitDialog loads the controls from it, and each
// control command writes one field back at once. Every stored change restarts a timer on this
// window, and WindowProc passes its ticks to the notifier that informs the owner.
CKmoShadowDlg::CKmoShadowDlg(CWnd* parent, SKmoShadowParams* settings)
    : CDialog(kTemplate, parent), shadow(settings), snapshot(*settings) {}

void CKmoShadowDlg::SetNotifyTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  notify.Set(window, message, wParam, lParam);
}

BOOL CKmoShadowDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Setting the controls' start values can send change commands; while this is set, OnCommand
  // neither stores them nor starts the timer.
  updating = 1;
  if (colour.SubclassDlgItem(kColour, this)) colour.SetColor(shadow->clColor);
  if (angle.CreateFromPlaceholder(kAngle, this, 135, 90, 1)) angle.SetAngle(static_cast<float>(shadow->dAngle));
  // The record holds opacity as a fraction and the slider shows percent: 0.35 is shown as 35 and
  // stored again as 0.35.
  if (opacity.CreateFromPlaceholder(kOpacity, this, 0, 100, 1, 50, L"%.0f%%", ESF_EDIT)) {
    opacity.SetValue(static_cast<float>(shadow->dAlpha * 100));
  }
  if (blur.CreateFromPlaceholder(kBlur, this, 0, 50, 1, 20, L"%.0f", ESF_EDIT)) {
    blur.SetValue(static_cast<float>(shadow->iBlur));
  }
  if (offset.CreateFromPlaceholder(kOffset, this, 0, 50, 1, 10, L"%.0f", ESF_EDIT)) {
    offset.SetValue(static_cast<float>(shadow->iOffset));
  }
  updating = 0;
  return TRUE;
}

bool CKmoShadowDlg::OnControlChange(UINT id, UINT code) {
  if (id == kColour && code == BN_CLICKED) {
    shadow->clColor = colour.GetColor();
  } else if (id == kAngle && code == EN_CHANGE) {
    shadow->dAngle = angle.GetAngle();
  } else if (id == kOpacity && code == EN_CHANGE) {
    shadow->dAlpha = opacity.GetValue() / 100.0;
  } else if (id == kBlur && code == EN_CHANGE) {
    // The record keeps whole numbers, so a fraction is dropped: 12.7 becomes 12.
    shadow->iBlur = static_cast<int>(blur.GetValue());
  } else if (id == kOffset && code == EN_CHANGE) {
    shadow->iOffset = static_cast<int>(offset.GetValue());
  } else {
    return false;
  }
  return true;
}

BOOL CKmoShadowDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == kColour || id == kAngle || id == kOpacity || id == kBlur || id == kOffset) {
    if (!updating && OnControlChange(id, HIWORD(wParam))) CKmoChangeNotify::Restart(m_hWnd);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CKmoShadowDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) notify.OnTimer(m_hWnd, wParam);
  return CDialog::WindowProc(message, wParam, lParam);
}

void CKmoShadowDlg::OnCancel() {
  *shadow = snapshot;
  // The record is already restored when the dialog ends, so the caller reads the old values after
  // a cancel.
  CDialog::OnCancel();
}
