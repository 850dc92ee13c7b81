// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/warning/warning_dialog.h"

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

CString LoadText(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

}  // namespace

CWarningDlg::CWarningDlg(CWnd* owner, UINT heading, UINT body, const wchar_t* valueName, BOOL informationOnly,
                         UINT templateId)
    : CWarningDlg(owner, LoadText(heading).GetString(), LoadText(body).GetString(), valueName, informationOnly,
                  templateId) {}

CWarningDlg::CWarningDlg(CWnd* owner, const wchar_t* heading, const wchar_t* body, const wchar_t* valueName,
                         BOOL informationOnly, UINT templateId)
    : CDialog(templateId, owner),
      strHeading(heading ? heading : L""),
      strBody(body ? body : L""),
      strValueName(valueName ? valueName : L""),
      bInformationOnly(informationOnly) {}

BOOL CWarningDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kHeadingId, strHeading.GetString());
  SetDlgItemText(kBodyId, strBody.GetString());
  if (const HFONT bold = theThemeManager.GetBoldDialogFont()) {
    ::SendMessageW(::GetDlgItem(m_hWnd, kHeadingId), WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE);
  }
  if (bInformationOnly) {
    // A notice has one button, in the place of the second.
    const HWND ok = ::GetDlgItem(m_hWnd, IDOK), cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    RECT place{};
    ::GetWindowRect(cancel, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    ::ShowWindow(cancel, SW_HIDE);
    ::SetWindowPos(ok, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

void CWarningDlg::OnOK() {
  if (!strValueName.IsEmpty()) {
    KbaSaveRegIntW(kShowOnceKey, strValueName.GetString(), IsDlgButtonChecked(kDontShowId) == BST_CHECKED ? 1 : 0, 0);
  }
  CDialog::OnOK();
}
