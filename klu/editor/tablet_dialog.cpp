// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/tablet_dialog.h"

#include "platform/ui/button.h"
#include "platform/ui/user.h"

// Copies the caller's flags into check boxes and writes them back only on OK; both arrays are
// borrowed and must outlive the dialog.
CDlgEditorBrushesTablet::CDlgEditorBrushesTablet(CWnd* parent, int* settings, const int* available)
    : CDialog(kTemplate, parent), settings_(settings), available_(available) {}

BOOL CDlgEditorBrushesTablet::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < kOptionCount; ++i) {
    // A disabled box still gets its check mark below, so an unavailable option keeps its on or off
    // state through OK.
    if (available_ != nullptr) ::EnableWindow(::GetDlgItem(m_hWnd, kBoxes[i]), available_[i] ? TRUE : FALSE);
    ::CheckDlgButton(m_hWnd, kBoxes[i], settings_[i] ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

void CDlgEditorBrushesTablet::OnOK() {
  // Stores strictly 0 or 1, so a flag that came in as 5 leaves as 1.
  for (int i = 0; i < kOptionCount; ++i) settings_[i] = ::IsDlgButtonChecked(m_hWnd, kBoxes[i]) == BST_CHECKED ? 1 : 0;
  CDialog::OnOK();
}
