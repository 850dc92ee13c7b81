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

#include "platform/ui/user.h"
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

  // Replaces the list by the stored connections, in their stored order, every value but the
  // passwords, which are read only when a connection is asked for (GetConnection). The list ends
  // at the stored count or at the first position that holds no connection, whichever comes first.
  void Load();
  // Stores the whole list: a connection without an ID gets the next one ("LastConnectionID"),
  // each is written to the subkey of its position, and the subkeys past the new count are
  // deleted. The passwords go to the Secret Service only for the connections whose passwords
  // this list holds (added, copied or edited since the load): the others keep theirs.
  void Save();
  // Fills the record whose ID is set from the connection with that ID; FALSE, leaving the
  // record as it was, when no connection has it. Without the passwords.
  BOOL FindById(SFtpConnection& connection) const;
  // The same with the connection's two passwords.
  BOOL GetConnection(SFtpConnection& connection) const;

  // Binds the hosting dialog's list box and its Edit and Delete buttons, loads the list and
  // shows it with the connection of the ID selected.
  void Attach(HWND list, HWND editButton, HWND deleteButton, int selectId);
  // Fills the list box, selecting the entry of the ID, else the one at the position (the last
  // one past the end), else with position -1 the first.
  void FillList(int position, int selectId);
  void UpdateButtons();
  // The ID of the selected entry; -1 without a list box or a selection.
  int GetSelectedId() const;
  // The list box commands of the hosting dialog: a new connection edited and, on OK, appended
  // and selected; the selected connection edited in place; a copy of the selected connection
  // edited and, on OK, appended and selected; the selected connection deleted (with its
  // passwords) and the next selected. Each stores the whole list.
  void AddConnection();
  void EditConnection();
  void CopyConnection();
  void DeleteConnection();
  // The summary of a connection for the hosting dialog, in lines: its name, its login user,
  // server, port and folder, and its web address; never a password.
  static std::wstring FormatSummary(const SFtpConnection& connection);

 private:
  // Appends the edited record as a new connection, stores the list and selects it.
  void AppendEdited(SFtpConnection& connection);
  std::vector<SFtpConnection>::iterator FindSelected();

  std::vector<SFtpConnection> connections_;
  // Beside each connection: whether its passwords are held in it, to be stored by Save.
  std::vector<bool> passwordsHeld_;
  HWND list_ = nullptr;
  HWND editButton_ = nullptr;
  HWND deleteButton_ = nullptr;
};
