// SPDX-License-Identifier: GPL-3.0-or-later
// A stored FTP connection to a test's server on loopback, written as the connection editor
// stores one, with its password kept as the editor keeps it.
#pragma once

#include <string>

#include "kba/registry.h"
#include "klu/net/ftp_connections.h"
#include "klu/net/ftp_passwords.h"
#include "platform/win/text.h"

// The only stored connection: its ID, the server's port on 127.0.0.1, the login and the folder
// that transfers start in.
inline void StoreTestConnection(int id, int port, const char* user, const char* password, const wchar_t* root) {
  const std::wstring key = std::wstring(CFtpConnMan::kKey) + L"\\0";
  KbaSaveRegIntW(CFtpConnMan::kKey, L"CountOfConnections", 1, 0);
  KbaSaveRegIntW(CFtpConnMan::kKey, L"LastConnectionID", id, 0);
  KbaSaveRegIntW(key.c_str(), L"ID", id, 0);
  KbaSaveRegStringW(key.c_str(), L"Name", L"Loopback server", 0);
  KbaSaveRegStringW(key.c_str(), L"Host", L"127.0.0.1", 0);
  KbaSaveRegIntW(key.c_str(), L"Port", port, 0);
  KbaSaveRegStringW(key.c_str(), L"User", kp::Utf8ToWide(user).c_str(), 0);
  KbaSaveRegStringW(key.c_str(), L"Root", root, 0);
  KbaSaveRegIntW(key.c_str(), L"URLType", 2, 0);
  KbaSaveRegIntW(key.c_str(), L"ProxyType", 0, 0);
  StoreFtpPassword(id, FtpPassword::kAccount, kp::Utf8ToWide(password));
}
