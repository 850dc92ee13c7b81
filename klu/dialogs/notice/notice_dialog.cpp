// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/notice/notice_dialog.h"

#include "kba/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

// Shows a modal notice and carries the state of its check box from one showing to the next. Run
// consults the stored setting, builds the dialog on the stack and saves m_bShowNextTime once
// DoModal returns. The constructor resolves the texts, OnInitDialog puts them into the controls,
// and WindowProc reads the box as the window goes.
constexpr UINT kApplicationNameText = 100;

}  // namespace

CInstallSomethingDlg::CInstallSomethingDlg(CWnd* parent, const wchar_t* message, const wchar_t* linkTarget,
                                           const wchar_t* linkText, BOOL offerBox)
    : CDialog(kTemplate, parent),
      // A text pointer below 0x10000 is a text id, which the string loads.
      m_strMessage(message),
      m_strLinkTarget(linkTarget),
      m_strLinkText(linkText),
      m_bOfferBox(offerBox) {}

INT_PTR CInstallSomethingDlg::Run(CWnd* parent, const wchar_t* message, const wchar_t* linkTarget,
                                  const wchar_t* linkText, BOOL offerBox, const wchar_t* key,
                                  const wchar_t* valueName) {
  if (offerBox && !KbaLoadRegBOOLW(key, valueName, TRUE, 0)) return 1;
  CInstallSomethingDlg dialog(parent, message, linkTarget, linkText, offerBox);
  const INT_PTR result = dialog.DoModal();
  // Stored whatever the result, so a box ticked before cancelling counts too.
  if (offerBox) KbaSaveRegBOOLW(key, valueName, dialog.m_bShowNextTime, 0);
  return result;
}

BOOL CInstallSomethingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString title;
  title.LoadStringW(AfxGetResourceHandle(), kApplicationNameText);
  SetWindowText(title.GetString());
  SetDlgItemText(kMessageId, m_strMessage.GetString());
  // The link must be attached to its control before its address and text are set.
  m_link.SubclassDlgItem(kLinkId, this);
  m_link.SetURL(m_strLinkTarget);
  m_link.SetLinkText(m_strLinkText.GetString());
  ::ShowWindow(::GetDlgItem(m_hWnd, kDontShowId), m_bOfferBox ? SW_SHOW : SW_HIDE);
  return TRUE;
}

LRESULT CInstallSomethingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The box still exists during WM_DESTROY but is gone when DoModal returns. A ticked box gives
  // FALSE, which makes the next Run answer 1 at once.
  if (message == WM_DESTROY) m_bShowNextTime = ::IsDlgButtonChecked(m_hWnd, kDontShowId) != BST_CHECKED;
  return CDialog::WindowProc(message, wParam, lParam);
}
