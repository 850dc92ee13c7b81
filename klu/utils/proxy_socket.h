// SPDX-License-Identifier: GPL-3.0-or-later
// The proxy settings of a socket that can tunnel its connection through a proxy. The
// connection code fills them after creating the socket and before connecting; the transfer
// code reads them when it speaks to the proxy. The socket keeps its own copies of the texts.
// Only the thread that owns the socket touches them.
#pragma once

#include <string>

class CAsyncProxySocket {
 public:
  CAsyncProxySocket() = default;
  virtual ~CAsyncProxySocket() = default;

  // The kind of proxy alone; host, port, user, password and authentication keep their values.
  void SetProxy(int type) { m_nProxyType = type; }
  // A proxy without authentication: user and password stay stored but are no longer sent.
  void SetProxy(int type, const std::string& host, int port) {
    m_nProxyType = type;
    m_strProxyHost = host;
    m_nProxyPort = port;
    m_bUseAuthentication = false;
  }
  // A proxy with user and password, which are then sent.
  void SetProxy(int type, const std::string& host, int port, const std::string& user, const std::string& password) {
    SetProxy(type, host, port);
    m_strProxyUser = user;
    m_strProxyPassword = password;
    m_bUseAuthentication = true;
  }

  int ProxyType() const { return m_nProxyType; }
  const std::string& ProxyHost() const { return m_strProxyHost; }
  int ProxyPort() const { return m_nProxyPort; }
  const std::string& ProxyUser() const { return m_strProxyUser; }
  const std::string& ProxyPassword() const { return m_strProxyPassword; }
  // Whether user and password are to be sent.
  bool UsesAuthentication() const { return m_bUseAuthentication; }

 private:
  int m_nProxyType = 0;
  std::string m_strProxyHost;
  int m_nProxyPort = 0;
  std::string m_strProxyUser;
  std::string m_strProxyPassword;
  bool m_bUseAuthentication = false;
};
