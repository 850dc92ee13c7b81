// SPDX-License-Identifier: GPL-3.0-or-later
// The login of the online vehicle-tracking service: the access key of the account, remembered
// in the desktop's Secret Service (never in the settings store or a log), and a link to the
// service's public site. The connection is always secure, whatever the stored switch says: the
// secure box stays ticked and cannot be cleared. A key that an earlier version left in the
// settings store in plain text is shown once and removed from there at the next OK.
#pragma once

#include "klu/controls/hyperlink.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CRCSystemLoginDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3021;
  static constexpr int kSecureId = 20161, kKeyId = 20162, kLinkId = 20163;
  static constexpr wchar_t kSettingsKey[] = L"Dialogs\\RCSystem";
  // The name of the key's item in the Secret Service.
  static constexpr char kKeySecret[] = "tracking-service-key";

  explicit CRCSystemLoginDialog(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

  // After IDOK: the access key typed. The stored switch as read (unclamped), set after OK.
  CString m_strKey;
  BOOL m_bSecure = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CHyperLink m_link;
};
