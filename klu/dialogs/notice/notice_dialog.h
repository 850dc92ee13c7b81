// SPDX-License-Identifier: GPL-3.0-or-later
// The notice dialog: a message, a web link that says more, and a check box that asks not to
// show the notice again, remembered as a boolean setting of the caller's choosing.
#pragma once

#include "klu/controls/hyperlink.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CInstallSomethingDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3217;
  static constexpr int kDontShowId = 3218;
  static constexpr int kMessageId = 3219;
  static constexpr int kLinkId = 3220;

  // Shows the notice modally and answers the dialog's result. Each text is a text or, below
  // 0x10000, a text id. With the box offered, a notice whose stored value (default TRUE) under
  // key and valueName is FALSE is not shown (the answer is 1), and the box's state is stored
  // there when the dialog closes.
  static INT_PTR Run(CWnd* parent, const wchar_t* message, const wchar_t* linkTarget, const wchar_t* linkText,
                     BOOL offerBox, const wchar_t* key, const wchar_t* valueName);

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CInstallSomethingDlg(CWnd* parent, const wchar_t* message, const wchar_t* linkTarget, const wchar_t* linkText,
                       BOOL offerBox);

  CString m_strMessage, m_strLinkTarget, m_strLinkText;
  BOOL m_bOfferBox;
  BOOL m_bShowNextTime = TRUE;
  CHyperLink m_link;
};
