// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/proxy_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "klu/utils/base64_coding.h"
#include "klu/utils/message_pump.h"

namespace {

// Handshake steps.
enum : int {
  kStepIdle = 0,
  kStepSocks4Reply,
  kStepSocks5Greeting,
  kStepSocks5Login,
  kStepSocks5ReplyHead,
  kStepSocks5ReplyRest,
  kStepHttpReply,
};

constexpr int kOperationConnect = 1;
constexpr int kSocks5ReplyHead = 5;

// The host as a dotted IPv4 address in network order, resolved when it is a name; 0 when it
// cannot be had.
uint32_t ResolveIPv4(const std::string& host) {
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) == 1) return address.s_addr;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return 0;
  const uint32_t resolved = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return resolved;
}

void AppendBytes(std::string& message, const void* bytes, size_t count) {
  message.append(static_cast<const char*>(bytes), count);
}

}  // namespace

int SocketErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return 0;
    case EWOULDBLOCK:
    case EINPROGRESS:
      return WSAEWOULDBLOCK;
    case EINVAL:
      return WSAEINVAL;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    default:
      return 10000 + error;
  }
}

CAsyncProxySocket::~CAsyncProxySocket() { Close(); }

bool CAsyncProxySocket::ConnectToAddress(const std::string& host, int port) {
  if (m_hSocket >= 0) {
    close(m_hSocket);
    m_hSocket = -1;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (port <= 0 || port > 65535 || getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
    SetLastError(WSAEINVAL);
    return false;
  }
  int error = EINVAL;
  for (const addrinfo* candidate = found; candidate != nullptr; candidate = candidate->ai_next) {
    m_hSocket = socket(candidate->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_hSocket < 0) {
      error = errno;
      continue;
    }
    const int one = 1;
    setsockopt(m_hSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(m_hSocket, candidate->ai_addr, candidate->ai_addrlen) == 0 || errno == EINPROGRESS) {
      error = 0;
      break;
    }
    error = errno;
    close(m_hSocket);
    m_hSocket = -1;
  }
  freeaddrinfo(found);
  if (error != 0) {
    SetLastError(SocketErrorFromErrno(error));
    return false;
  }
  // The end of the connect is always told by the connect notification, as the proxy handshake
  // starts there.
  m_bConnecting = true;
  SetLastError(WSAEWOULDBLOCK);
  return false;
}

bool CAsyncProxySocket::Connect(const std::string& host, int port) {
  m_nProxyError = kProxyErrorNone;
  if (host.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    SetLastError(WSAEINVAL);
    return false;
  }
  m_strPeerHost = host;
  if (m_nProxyType == kProxyNone) return ConnectToAddress(host, port);
  m_nProxyPeerPort = htons(static_cast<uint16_t>(port));
  m_nProxyPeerIp = ResolveIPv4(host);
  if (m_nProxyPeerIp == 0 && m_nProxyType == kProxySocks4) {
    m_nProxyError = kProxyErrorCannotResolve;
    SetLastError(WSAEINVAL);
    return false;
  }
  ConnectToAddress(m_strProxyHost, m_nProxyPort);
  if (GetLastError() != WSAEWOULDBLOCK) {
    m_nProxyError = kProxyErrorUnreachable;
    return false;
  }
  m_nProxyOpID = kOperationConnect;
  m_nProxyOpState = kStepIdle;
  return false;
}

int CAsyncProxySocket::Send(const void* data, int length, int flags) {
  m_nProxyError = kProxyErrorNone;
  if (m_nProxyOpID != 0 || m_bConnecting) {
    SetLastError(WSAEWOULDBLOCK);
    return -1;
  }
  const ssize_t sent = send(m_hSocket, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
  if (sent < 0) SetLastError(SocketErrorFromErrno(m_hSocket < 0 ? ENOTCONN : errno));
  return static_cast<int>(sent);
}

int CAsyncProxySocket::Receive(void* buffer, int length, int flags) {
  m_nProxyError = kProxyErrorNone;
  if (m_nProxyOpID != 0 || m_bConnecting) {
    SetLastError(WSAEWOULDBLOCK);
    return -1;
  }
  const ssize_t received = recv(m_hSocket, buffer, static_cast<size_t>(length), flags);
  if (received < 0) SetLastError(SocketErrorFromErrno(m_hSocket < 0 ? ENOTCONN : errno));
  return static_cast<int>(received);
}

void CAsyncProxySocket::Close() {
  m_strHttpReply.clear();
  m_pRecvBuffer.clear();
  m_nRecvBufferLen = m_nRecvBufferPos = 0;
  m_nProxyOpState = kStepIdle;
  m_nProxyOpID = 0;
  m_bConnecting = false;
  if (m_hSocket >= 0) close(m_hSocket);
  m_hSocket = -1;
}

std::string CAsyncProxySocket::ConnectedAddress() const {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (m_hSocket < 0 || getpeername(m_hSocket, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  const void* address = peer.ss_family == AF_INET6
                            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr)
                            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr);
  return inet_ntop(peer.ss_family, address, text, sizeof text) ? text : "";
}

void CAsyncProxySocket::DispatchEvents(int timeout_ms, short events) {
  if (m_hSocket < 0) {
    if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
    return;
  }
  const bool handshake = m_nProxyOpID != 0 && m_nProxyOpState != kStepIdle;
  if (m_bConnecting) events = POLLOUT;
  if (handshake) events = POLLIN;
  pollfd wait{m_hSocket, events, 0};
  if (poll(&wait, 1, timeout_ms) <= 0 || wait.revents == 0) return;
  if (m_bConnecting) {
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &error, &size);
    m_bConnecting = false;
    OnConnect(SocketErrorFromErrno(error));
  } else if (handshake) {
    OnReceive(0);
  }
}

void CAsyncProxySocket::OnConnect(int error) {
  if (m_nProxyOpID == 0) return;
  if (error != 0) {
    m_nProxyOpID = 0;
    return;
  }
  if (m_nProxyOpState == kStepIdle) StartHandshake();
}

void CAsyncProxySocket::StartHandshake() {
  std::string message;
  if (m_nProxyType == kProxySocks4 || m_nProxyType == kProxySocks4A) {
    // SOCKS4A asks the proxy to resolve the name by the address 0.0.0.1.
    const uint32_t address = m_nProxyPeerIp != 0 ? m_nProxyPeerIp : htonl(1);
    message = {4, 1};
    AppendBytes(message, &m_nProxyPeerPort, 2);
    AppendBytes(message, &address, 4);
    message.push_back('\0');  // the user id, empty
    if (m_nProxyPeerIp == 0) message.append(m_strPeerHost).push_back('\0');
    ExpectReply(8);
    m_nProxyOpState = kStepSocks4Reply;
  } else if (m_nProxyType == kProxySocks5) {
    message = m_bUseAuthentication ? std::string{5, 2, 2, 0} : std::string{5, 1, 0};
    ExpectReply(2);
    m_nProxyOpState = kStepSocks5Greeting;
  } else {
    const std::string target = m_strPeerHost + ":" + std::to_string(ntohs(m_nProxyPeerPort));
    message = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (m_bUseAuthentication) {
      std::string credentials;
      CBase64Coding().Encode(m_strProxyUser + ":" + m_strProxyPassword, credentials);
      message += "Authorization: Basic " + credentials + "\r\nProxy-Authorization: Basic " + credentials + "\r\n";
    }
    message += "\r\n";
    m_strHttpReply.clear();
    m_nProxyOpState = kStepHttpReply;
  }
  if (!SendHandshake(message)) ProxyFailed(kProxyErrorRequestFailed);
}

bool CAsyncProxySocket::SendHandshake(const std::string& message) {
  const ssize_t sent = send(m_hSocket, message.data(), message.size(), MSG_NOSIGNAL);
  return sent == static_cast<ssize_t>(message.size());
}

void CAsyncProxySocket::ExpectReply(int length) {
  m_pRecvBuffer.assign(static_cast<size_t>(length), 0);
  m_nRecvBufferLen = length;
  m_nRecvBufferPos = 0;
}

bool CAsyncProxySocket::ReadExpected() {
  while (m_nRecvBufferPos < m_nRecvBufferLen) {
    const ssize_t got = recv(m_hSocket, m_pRecvBuffer.data() + m_nRecvBufferPos,
                             static_cast<size_t>(m_nRecvBufferLen - m_nRecvBufferPos), 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (got <= 0) {
      ProxyFailed(kProxyErrorRequestFailed);
      return false;
    }
    m_nRecvBufferPos += static_cast<int>(got);
  }
  return true;
}

void CAsyncProxySocket::OnReceive(int error) {
  if (m_nProxyOpID == 0) return;
  if (error != 0) return ProxyFailed(kProxyErrorRequestFailed);
  if (m_nProxyOpState == kStepHttpReply) return OnHttpReply();
  if (!ReadExpected()) return;
  if (m_nProxyOpState == kStepSocks4Reply) return OnSocksReply();
  OnSocks5Reply();
}

void CAsyncProxySocket::OnSocksReply() {
  if (m_pRecvBuffer[0] != 0 || m_pRecvBuffer[1] != 90) return ProxyFailed(kProxyErrorRequestFailed);
  ProxySucceeded();
}

void CAsyncProxySocket::OnSocks5Reply() {
  const std::vector<uint8_t> reply = m_pRecvBuffer;
  std::string message;
  switch (m_nProxyOpState) {
    case kStepSocks5Greeting:
      if (reply[0] != 5) return ProxyFailed(kProxyErrorNotSocks5);
      if (reply[1] == 2) {
        if (!m_bUseAuthentication) return ProxyFailed(kProxyErrorNoCredentials);
        // The lengths are single bytes: longer texts cannot be sent, and the proxy refuses them.
        if (m_strProxyUser.size() > 255 || m_strProxyPassword.size() > 255) {
          return ProxyFailed(kProxyErrorAuthRefused);
        }
        message = {1, static_cast<char>(m_strProxyUser.size())};
        message += m_strProxyUser;
        message.push_back(static_cast<char>(m_strProxyPassword.size()));
        message += m_strProxyPassword;
        ExpectReply(2);
        m_nProxyOpState = kStepSocks5Login;
        break;
      }
      if (reply[1] != 0) return ProxyFailed(kProxyErrorAuthMethod);
      [[fallthrough]];
    case kStepSocks5Login:
      if (m_nProxyOpState == kStepSocks5Login && reply[1] != 0) return ProxyFailed(kProxyErrorAuthRefused);
      message = {5, 1, 0};
      if (m_nProxyPeerIp != 0) {
        message.push_back(1);
        AppendBytes(message, &m_nProxyPeerIp, 4);
      } else {
        if (m_strPeerHost.size() > 255) return ProxyFailed(kProxyErrorRequestFailed);
        message.push_back(3);
        message.push_back(static_cast<char>(m_strPeerHost.size()));
        message += m_strPeerHost;
      }
      AppendBytes(message, &m_nProxyPeerPort, 2);
      ExpectReply(kSocks5ReplyHead);
      m_nProxyOpState = kStepSocks5ReplyHead;
      break;
    case kStepSocks5ReplyHead: {
      if (reply[0] != 5 || reply[1] != 0) return ProxyFailed(kProxyErrorRequestFailed);
      // The bound address: four bytes, sixteen for IPv6, or a name after its length byte; then
      // the port.
      const int whole = reply[3] == 1 ? 10 : reply[3] == 4 ? 22 : 7 + reply[4];
      m_pRecvBuffer.resize(static_cast<size_t>(whole));
      m_nRecvBufferLen = whole;
      m_nProxyOpState = kStepSocks5ReplyRest;
      if (ReadExpected()) ProxySucceeded();
      return;
    }
    default:
      return ProxySucceeded();
  }
  if (!SendHandshake(message)) ProxyFailed(kProxyErrorRequestFailed);
}

void CAsyncProxySocket::OnHttpReply() {
  static constexpr char kStart[] = "HTTP/";
  for (;;) {
    char c = 0;
    const ssize_t got = recv(m_hSocket, &c, 1, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) return ProxyFailed(kProxyErrorRequestFailed);
    m_strHttpReply.push_back(c);
    const size_t checked = std::min(m_strHttpReply.size(), sizeof kStart - 1);
    if (m_strHttpReply.compare(0, checked, kStart, checked) != 0) return ProxyFailed(kProxyErrorRequestFailed);
    const size_t line_end = m_strHttpReply.find("\r\n");
    if (line_end != std::string::npos && m_strHttpReply.size() == line_end + 2) {
      const size_t space = m_strHttpReply.find(' ');
      if (space >= line_end || m_strHttpReply[space + 1] != '2') return ProxyFailed(kProxyErrorRequestFailed);
    }
    if (m_strHttpReply.size() >= 4 && m_strHttpReply.compare(m_strHttpReply.size() - 4, 4, "\r\n\r\n") == 0) {
      return ProxySucceeded();
    }
  }
}

void CAsyncProxySocket::ProxyFailed(int error) {
  const int operation = m_nProxyOpID;
  Close();
  m_nProxyError = error;
  OnProxyFailed(operation);
}

void CAsyncProxySocket::OnProxyFailed(int) {}

void CAsyncProxySocket::ProxySucceeded() {
  m_pRecvBuffer.clear();
  m_strHttpReply.clear();
  m_nRecvBufferLen = m_nRecvBufferPos = 0;
  m_nProxyOpState = kStepIdle;
  m_nProxyOpID = 0;
  OnProxyConnected();
}

bool CProxySocket::WaitCycle(int& cycles, short events) {
  if (++cycles > kBlockingWaitCycles) {
    SetLastError(WSAETIMEDOUT);
    return false;
  }
  PumpMessages();
  DispatchEvents(1, events);
  return true;
}

bool CProxySocket::ConnectBlocking(const std::string& host, int port, bool nonBlocking) {
  m_bConnectDone = false;
  if (Connect(host, port)) return true;
  if (nonBlocking || GetLastError() != WSAEWOULDBLOCK) return false;
  for (int cycles = 0; !m_bConnectDone || m_nLastError == WSAEWOULDBLOCK;) {
    if (!WaitCycle(cycles, POLLOUT)) {
      Close();
      return false;
    }
  }
  if (m_nLastError == 0 && GetProxyError() == kProxyErrorNone) return true;
  SetLastError(m_nLastError);
  return false;
}

void CProxySocket::OnConnect(int error) {
  m_bConnectDone = true;
  m_nLastError = error != 0 ? error : IsProxyBusy() ? WSAEWOULDBLOCK : 0;
  CAsyncProxySocket::OnConnect(error);
}

void CProxySocket::OnProxyFailed(int) { m_nLastError = 0; }

void CProxySocket::OnProxyConnected() { m_nLastError = 0; }

int CProxySocket::SendBlocking(const void* data, int length, int flags, bool nonBlocking) {
  for (int cycles = 0;;) {
    const int sent = Send(data, length, flags);
    if (sent >= 0 || nonBlocking || GetLastError() != WSAEWOULDBLOCK) return sent;
    if (!WaitCycle(cycles, POLLOUT)) return -1;
  }
}

int CProxySocket::ReceiveBlocking(void* buffer, int length, int flags, bool nonBlocking) {
  for (int cycles = 0;;) {
    const int received = Receive(buffer, length, flags);
    if (received >= 0 || nonBlocking || GetLastError() != WSAEWOULDBLOCK) return received;
    if (!WaitCycle(cycles, POLLIN)) return -1;
  }
}
