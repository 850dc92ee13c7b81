// SPDX-License-Identifier: GPL-3.0-or-later
// The login of the online vehicle-tracking service: the user types the access key of the
// account each time. The key is neither stored nor shown, and the connection is always secure,
// so the dialog's secure box stays ticked and cannot be cleared.
#pragma once

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CRCSystemLoginDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3021;
  static constexpr int kSecureId = 20161, kKeyId = 20162;

  explicit CRCSystemLoginDialog(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

  // After IDOK: the access key typed, and the secure switch (always set).
  CString m_strKey;
  BOOL m_bSecure = TRUE;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};
