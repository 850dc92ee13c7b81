// SPDX-License-Identifier: GPL-3.0-or-later
// The support dialog: the support page in an embedded browser (when one can be shown) and a
// button that opens a new mail to the support address in the user's mail program, with the
// report of the computer's configuration attached while the check box asks for it.
#pragma once

#include <string>

#include "klu/publish/simple_browser.h"
#include "platform/ui/afx/afxdlg.h"

// The address the mail goes to when the message-centre content names none.
constexpr char kDefaultSupportAddress[] = "support@kelvo.org";

class CMSgCenterHotlineDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3232;
  static constexpr int kPlaceholderId = 21551;
  static constexpr int kSendId = 21552;
  static constexpr int kAttachReportId = 21553;

  // The support page's path (null: none) and the support address (null: the default one).
  explicit CMSgCenterHotlineDlg(CWnd* parent, const wchar_t* pagePath = nullptr, const char* address = nullptr);

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Mails the support address; the dialog stays open for another try.
  void OnSendMail();

  SimpleBrowser m_browser;
  std::wstring m_strPagePath;
  std::string m_strAddress;
  int m_bAttachReport = 1;
};
