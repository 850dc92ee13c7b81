// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP connections the user keeps: each one a server, a login, the folder on the server
// that transfers start in, the web address at which that folder is seen, and an optional
// proxy. They are stored below the application's registry root, under "Dialogs\FtpConnMan"
// ("CountOfConnections") with one subkey per position in the list ("Dialogs\FtpConnMan\0",
// "...\1"), whose value names are the record's field names. Other dialogs refer to a
// connection by its ID, which stays the same for the life of the connection.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

struct FtpFirewallType;

struct SFtpConnection {
  // A connection not stored yet: ID 0, the default name, port 21, URL type 2, no proxy (proxy
  // port 2121), every other text empty.
  SFtpConnection();
  ~SFtpConnection();

  // Fills the firewall-type record whose id is set from the built-in table of firewall types
  // (see ftp_firewall_types.h): 1 when the id is there, else 0 with the record unchanged.
  static BOOL LoadById(FtpFirewallType& record);

  int ID = 0;
  std::wstring Name;
  std::wstring Host;
  int Port = 21;
  std::wstring User;
  std::wstring Pass;
  std::wstring Root;
  int URLType = 2;
  std::wstring URL;
  int ProxyType = 0;
  std::wstring ProxyHost;
  int ProxyPort = 2121;
  std::wstring ProxyUser;
  std::wstring ProxyPass;
};

class CFtpConnMan {
 public:
  static constexpr wchar_t kKey[] = L"Dialogs\\FtpConnMan";

  CFtpConnMan();
  virtual ~CFtpConnMan();

  // Replaces the list by the stored connections, in their stored order: their identifiers,
  // names and web addresses. The passwords are never read here. The list ends at the stored
  // count or at the first position that holds no connection, whichever comes first.
  void Load();
  // Fills the record whose ID is set from the connection with that ID; FALSE, leaving the
  // record as it was, when no connection has it.
  BOOL FindById(SFtpConnection& connection) const;

 private:
  std::vector<SFtpConnection> connections_;
};
