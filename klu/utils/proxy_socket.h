// SPDX-License-Identifier: GPL-3.0-or-later
// Stream sockets that reach their peer directly or through a SOCKS4, SOCKS4A, SOCKS5 or HTTP/1.1
// CONNECT proxy. `CAsyncProxySocket` is non-blocking: a connect starts and comes back at once,
// and the proxy handshake runs in its notification handlers, which `DispatchEvents` calls when
// the socket is ready; no byte beyond a proxy's reply is read, so what the peer sends next stays
// in the socket. `CProxySocket` makes connect, send and receive blocking: each wait runs in
// cycles that dispatch the calling thread's window messages (so windows stay alive) and the
// socket's notifications, and gives up after `kBlockingWaitCycles` cycles of at least a
// millisecond with WSAETIMEDOUT. A socket is used by the thread that created it only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Socket errors as the Windows socket layer numbers them; others are 10000 plus the errno value.
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAETIMEDOUT = 10060;
int SocketErrorFromErrno(int error);

// The proxy kinds.
enum : int { kProxyNone = 0, kProxySocks4 = 1, kProxySocks4A = 2, kProxySocks5 = 3, kProxyHttp = 4 };

// Why a proxy connection failed (`CAsyncProxySocket::GetProxyError`).
enum : int {
  kProxyErrorNone = 0,
  kProxyErrorUnreachable = 1,      // the connect to the proxy failed at once
  kProxyErrorRequestFailed = 2,    // the proxy refused the request or its reply is malformed
  kProxyErrorNotSocks5 = 3,        // the SOCKS5 greeting reply is not version 5
  kProxyErrorAuthMethod = 4,       // the SOCKS5 proxy asks for an unknown authentication method
  kProxyErrorAuthRefused = 5,      // the SOCKS5 proxy refused the user and password
  kProxyErrorNoCredentials = 6,    // the SOCKS5 proxy asks for a user and password and none are set
  kProxyErrorCannotResolve = 7,    // the host does not resolve here and SOCKS4 cannot pass a name
};

class CAsyncProxySocket {
 public:
  CAsyncProxySocket() = default;
  CAsyncProxySocket(const CAsyncProxySocket&) = delete;
  CAsyncProxySocket& operator=(const CAsyncProxySocket&) = delete;
  virtual ~CAsyncProxySocket();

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

  // Starts a connection to the host (a name or a dotted address) and port, through the proxy
  // when one is set. False with WSAEWOULDBLOCK while it (and the proxy handshake) is under way:
  // its end always comes through the connect notification; false with another error when it
  // failed. A host text holding CR, LF or NUL is refused with WSAEINVAL, as it would end the
  // proxy's request line early. Through a proxy the host is resolved here first; a name that
  // does not resolve is left to the proxy, except for SOCKS4, which fails with proxy error 7 and
  // WSAEINVAL.
  virtual bool Connect(const std::string& host, int port);
  // The plain calls, -1 with the error set on failure; WSAEWOULDBLOCK while a proxy handshake is
  // under way. `flags` as for recv and send (MSG_PEEK).
  virtual int Send(const void* data, int length, int flags = 0);
  virtual int Receive(void* buffer, int length, int flags = 0);
  // Drops any handshake and closes the socket; the proxy error stays as it was.
  virtual void Close();

  int GetProxyError() const { return m_nProxyError; }
  int GetProxyType() const { return m_nProxyType; }
  // The error of the last call that failed.
  int GetLastError() const { return m_nSocketError; }
  bool IsOpen() const { return m_hSocket >= 0; }
  // Whether a proxy handshake is under way.
  bool IsProxyBusy() const { return m_nProxyOpID != 0; }
  // The host text the connection was asked for.
  const std::string& PeerHost() const { return m_strPeerHost; }
  // The numeric address of the machine at the other end of the socket (the proxy's through a
  // proxy); empty when not connected.
  std::string ConnectedAddress() const;

  // Waits up to `timeout_ms` for the socket to become ready for `events` (poll's POLLIN,
  // POLLOUT), and delivers the notifications that are due: the end of a connect, and a proxy's
  // reply during a handshake.
  void DispatchEvents(int timeout_ms, short events = 0);

 protected:
  // The connect has ended with `error` (0 when it is up); through a proxy this starts the
  // handshake.
  virtual void OnConnect(int error);
  // Bytes have come for a proxy handshake.
  virtual void OnReceive(int error);
  // The proxy handshake failed (the socket is closed and the proxy error set).
  virtual void OnProxyFailed(int operation);
  // The proxy handshake succeeded: the connection to the peer is up.
  virtual void OnProxyConnected() {}
  void SetLastError(int error) { m_nSocketError = error; }
  int Handle() const { return m_hSocket; }

 private:
  bool ConnectToAddress(const std::string& host, int port);
  void StartHandshake();
  bool SendHandshake(const std::string& message);
  // Reads towards the expected reply length: true once it is all there.
  bool ReadExpected();
  void OnSocksReply();
  void OnSocks5Reply();
  void OnHttpReply();
  void ExpectReply(int length);
  void ProxyFailed(int error);
  void ProxySucceeded();

  std::string m_strPeerHost;
  std::vector<uint8_t> m_pRecvBuffer;
  int m_nRecvBufferLen = 0;  // expected reply length
  int m_nRecvBufferPos = 0;  // received so far
  std::string m_strHttpReply;
  int m_nProxyOpState = 0;  // handshake step, 0 when idle
  int m_nProxyOpID = 0;     // 0 none, 1 connect
  uint16_t m_nProxyPeerPort = 0;  // network order
  uint32_t m_nProxyPeerIp = 0;    // network order; 0 when the proxy resolves the name
  int m_nProxyError = 0;
  int m_nProxyType = 0;
  std::string m_strProxyHost;
  int m_nProxyPort = 0;
  std::string m_strProxyUser;
  std::string m_strProxyPassword;
  bool m_bUseAuthentication = false;

  int m_hSocket = -1;
  bool m_bConnecting = false;
  int m_nSocketError = 0;
};

// How many cycles a blocking wait runs before it gives up.
constexpr int kBlockingWaitCycles = 60000;

class CProxySocket : public CAsyncProxySocket {
 public:
  // Each takes a last flag that makes it the plain non-blocking call. Failures leave the socket
  // error set (GetLastError).
  // True once connected (through the proxy, once its handshake succeeded).
  bool ConnectBlocking(const std::string& host, int port, bool nonBlocking = false);
  // The count sent or received, or -1; a receive of 0 means the peer closed.
  int SendBlocking(const void* data, int length, int flags = 0, bool nonBlocking = false);
  int ReceiveBlocking(void* buffer, int length, int flags = 0, bool nonBlocking = false);

 protected:
  void OnConnect(int error) override;
  void OnProxyFailed(int operation) override;
  void OnProxyConnected() override;
  // One cycle of a blocking wait for `events`: false once the wait has used its cycles, with
  // WSAETIMEDOUT set.
  bool WaitCycle(int& cycles, short events);

 private:
  bool m_bConnectDone = false;
  int m_nLastError = 0;
};
