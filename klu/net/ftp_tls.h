// SPDX-License-Identifier: GPL-3.0-or-later
// TLS on a connection of the FTP client (explicit TLS: the control connection after AUTH TLS,
// each data connection after PROT P). It runs over the proxy socket, so it works through a
// SOCKS or HTTP proxy too, and its waits keep the thread's messages flowing like the socket's.
// The server's certificate must be trusted by the system's store (SSL_CERT_FILE and
// SSL_CERT_DIR as OpenSSL reads them) and name the host the user typed.
#pragma once

#include <memory>
#include <string>

#include "klu/utils/proxy_socket.h"

typedef struct ssl_st SSL;
typedef struct ssl_session_st SSL_SESSION;

class FtpTlsChannel {
 public:
  explicit FtpTlsChannel(CProxySocket& socket);
  FtpTlsChannel(const FtpTlsChannel&) = delete;
  FtpTlsChannel& operator=(const FtpTlsChannel&) = delete;
  ~FtpTlsChannel();

  // The client's handshake, checking the certificate against the host (a name or an address);
  // a data connection resumes the control connection's session when given. False when it
  // failed, the certificate included.
  bool Handshake(const std::string& host, SSL_SESSION* resume = nullptr);
  // Blocking, like the socket's own calls: the count, 0 once the peer closed, -1 on failure.
  // While waiting, `alsoDispatch` (a connection still being made) gets its notifications too.
  int Send(const void* data, int length);
  int Receive(void* buffer, int length, bool peek, CProxySocket* alsoDispatch = nullptr);
  // Says goodbye (close_notify), so that the peer knows the data is complete.
  void Shutdown();
  SSL_SESSION* Session() const;

 private:
  // One wait when the last call wants to read or write: false on any other failure, or when the
  // wait has used its cycles.
  bool WaitFor(int result, int& cycles, CProxySocket* alsoDispatch);

  struct Context;
  CProxySocket& m_socket;
  std::unique_ptr<Context> m_context;
  SSL* m_ssl = nullptr;
};
