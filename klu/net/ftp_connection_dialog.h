// SPDX-License-Identifier: GPL-3.0-or-later
// The editor of one stored FTP connection: its name, server, port, login, start folder, the web
// address of that folder (typed, or derived from the server, user and folder by the chosen URL
// type) and its proxy or firewall, whose fields are enabled as the chosen type uses them. A URL
// typed into the server field is split into the fields when the field loses the focus.
#pragma once

#include <string>

#include "klu/net/ftp_connections.h"
#include "platform/ui/afx/afxdlg.h"

class CFtpConnManDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3174;
  enum : int {
    kProxyTypeId = 21242,
    kUrlTypeId = 21243,
    kHostId = 21244,
    kNameId = 21245,
    kPassId = 21246,
    kPortId = 21247,
    kProxyHostId = 21248,
    kProxyPassId = 21249,
    kProxyPortId = 21250,
    kProxyUserId = 21251,
    kRootId = 21252,
    kUrlId = 21253,
    kUserId = 21254,
  };

  explicit CFtpConnManDlg(SFtpConnection& connection, CWnd* parent = nullptr);

  // Runs the editor modally on the record; 1 when it ended with OK (the record then holds the
  // fields' values, trimmed).
  static INT_PTR Edit(SFtpConnection& connection, CWnd* parent = nullptr);

  // The web address that a URL type 1 to 5 derives from the server, user and folder ("ftp." is
  // dropped from the server, a leading "\" from the folder); empty for any other type.
  static std::wstring DeriveUrl(int urlType, std::wstring host, const std::wstring& user, std::wstring root);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void OnProxyTypeChange();
  void UpdateUrlAndOk();
  void OnHostKillFocus();
  std::wstring Text(int id) const;
  void SetText(int id, const std::wstring& text);
  void Enable(int id, bool enable);
  int SelectedUrlType() const;

  SFtpConnection& m_connection;
};
