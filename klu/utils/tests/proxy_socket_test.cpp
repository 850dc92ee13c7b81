// SPDX-License-Identifier: GPL-3.0-or-later
// Proxy sockets: the settings, the handshakes of each proxy kind against a peer that plays the
// proxy's part byte for byte (what is sent, how each reply ends the handshake, that what the
// server says next stays in the socket), the failures that end before any byte goes out, the
// waits that keep the thread's messages flowing, and real proxy servers on loopback.
#include "klu/utils/proxy_socket.h"

#include <gtest/gtest.h>

#include <atomic>

#include "klu/utils/tests/scripted_peer.h"
#include "klu/utils/tests/test_proxies.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

using klu::test::kUntilEmptyLine;
using klu::test::PeerStep;
using klu::test::ScriptedPeer;

// What the server behind the proxy says first.
const std::string kGreeting = "220 ready\r\n";
// A name that no resolver here knows: the proxy gets it as a name.
const std::string kName = "ftp.example.invalid";
constexpr int kPort = 2121;

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

std::string PortBytes(int port) { return Bytes({port >> 8, port & 255}); }

// Reads until the greeting's length is there or the peer closes.
std::string ReceiveGreeting(CProxySocket& socket) {
  std::string text;
  char buffer[64];
  while (text.size() < kGreeting.size()) {
    const int got = socket.ReceiveBlocking(buffer, static_cast<int>(sizeof buffer));
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

TEST(ProxySocket, TheSameProxyWithoutCredentialsStopsSendingThem) {
  CAsyncProxySocket socket;
  socket.SetProxy(2, "proxy.example", 1080, "user", "secret");
  EXPECT_TRUE(socket.UsesAuthentication());
  socket.SetProxy(2, "proxy.example", 1080);
  EXPECT_FALSE(socket.UsesAuthentication());
  EXPECT_EQ("user", socket.ProxyUser());
  EXPECT_EQ("secret", socket.ProxyPassword());
}

TEST(ProxySocket, TheTypeAloneChangesNothingElse) {
  CAsyncProxySocket socket;
  socket.SetProxy(1, "proxy.example", 3128, "user", "secret");
  socket.SetProxy(4);
  EXPECT_EQ(4, socket.ProxyType());
  EXPECT_EQ("proxy.example", socket.ProxyHost());
  EXPECT_EQ(3128, socket.ProxyPort());
  EXPECT_EQ("user", socket.ProxyUser());
  EXPECT_EQ("secret", socket.ProxyPassword());
  EXPECT_TRUE(socket.UsesAuthentication());
}

struct HandshakeCase {
  const char* name;
  int type;
  std::string host;
  std::string user;  // empty: no credentials
  std::string password;
  std::vector<PeerStep> steps;
  std::string request;  // everything the proxy is to read
  int proxy_error;      // 0: the connect succeeds and the greeting follows intact
};

std::vector<HandshakeCase> HandshakeCases() {
  const std::string socks5_name_request = Bytes({5, 1, 0, 3, static_cast<int>(kName.size())}) + kName + PortBytes(kPort);
  const std::string socks5_address_request = Bytes({5, 1, 0, 1, 127, 0, 0, 1}) + PortBytes(kPort);
  const std::string socks5_granted = Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 21});
  const std::string login = Bytes({1, 4}) + "user" + Bytes({6}) + "secret";
  const std::string http_request = "CONNECT " + kName + ":2121 HTTP/1.1\r\nHost: " + kName + ":2121\r\n";
  const std::string established = "HTTP/1.1 200 Connection established\r\nProxy-agent: test\r\n\r\n";
  const std::string socks4_granted = Bytes({0, 90, 0, 0, 0, 0, 0, 0});
  const std::string socks4_name_request = Bytes({4, 1}) + PortBytes(kPort) + Bytes({0, 0, 0, 1, 0}) + kName + Bytes({0});
  return {
      {"Socks4ByAddress", 1, "127.0.0.1", "", "", {{9, socks4_granted + kGreeting}},
       Bytes({4, 1}) + PortBytes(kPort) + Bytes({127, 0, 0, 1, 0}), 0},
      {"Socks4ANameAfterAddressOne", 2, kName, "", "", {{socks4_name_request.size(), socks4_granted + kGreeting}},
       socks4_name_request, 0},
      {"Socks4ARejected", 2, kName, "", "", {{socks4_name_request.size(), Bytes({0, 91, 0, 0, 0, 0, 0, 0})}},
       socks4_name_request, kProxyErrorRequestFailed},
      {"Socks5NameReplyOf27Bytes", 3, kName, "", "",
       {{3, Bytes({5, 0})},
        {socks5_name_request.size(), Bytes({5, 0, 0, 3, 20}) + "bound.proxy.example." + PortBytes(21) + kGreeting}},
       Bytes({5, 1, 0}) + socks5_name_request, 0},
      {"Socks5Ipv6BoundAddress", 3, "127.0.0.1", "", "",
       {{3, Bytes({5, 0})},
        {socks5_address_request.size(), Bytes({5, 0, 0, 4}) + std::string(15, '\0') + Bytes({1, 0, 21}) + kGreeting}},
       Bytes({5, 1, 0}) + socks5_address_request, 0},
      {"Socks5Login", 3, "127.0.0.1", "user", "secret",
       {{4, Bytes({5, 2})}, {login.size(), Bytes({1, 0})}, {socks5_address_request.size(), socks5_granted + kGreeting}},
       Bytes({5, 2, 2, 0}) + login + socks5_address_request, 0},
      {"Socks5LoginOfferedButNotAsked", 3, "127.0.0.1", "user", "secret",
       {{4, Bytes({5, 0})}, {socks5_address_request.size(), socks5_granted + kGreeting}},
       Bytes({5, 2, 2, 0}) + socks5_address_request, 0},
      {"Socks5NotVersion5", 3, kName, "", "", {{3, Bytes({4, 0})}}, Bytes({5, 1, 0}), kProxyErrorNotSocks5},
      {"Socks5UnknownMethod", 3, kName, "", "", {{3, Bytes({5, 255})}}, Bytes({5, 1, 0}), kProxyErrorAuthMethod},
      {"Socks5LoginWithoutCredentials", 3, kName, "", "", {{3, Bytes({5, 2})}}, Bytes({5, 1, 0}),
       kProxyErrorNoCredentials},
      {"Socks5LoginRefused", 3, kName, "user", "secret", {{4, Bytes({5, 2})}, {login.size(), Bytes({1, 1})}},
       Bytes({5, 2, 2, 0}) + login, kProxyErrorAuthRefused},
      {"Socks5RequestRefused", 3, kName, "", "",
       {{3, Bytes({5, 0})}, {socks5_name_request.size(), Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}},
       Bytes({5, 1, 0}) + socks5_name_request, kProxyErrorRequestFailed},
      {"Socks5ClosedMidReply", 3, kName, "", "",
       {{3, Bytes({5, 0})}, {socks5_name_request.size(), Bytes({5, 0, 0, 1, 127}), true}},
       Bytes({5, 1, 0}) + socks5_name_request, kProxyErrorRequestFailed},
      {"HttpEstablished", 4, kName, "", "", {{kUntilEmptyLine, established + kGreeting}}, http_request + "\r\n", 0},
      // "abc:de" is six bytes: no padding; "abc:def" one more: two "=".
      {"HttpCredentialsUnpadded", 4, kName, "abc", "de", {{kUntilEmptyLine, established + kGreeting}},
       http_request + "Authorization: Basic YWJjOmRl\r\nProxy-Authorization: Basic YWJjOmRl\r\n\r\n", 0},
      {"HttpCredentialsPaddedTwice", 4, kName, "abc", "def", {{kUntilEmptyLine, established + kGreeting}},
       http_request + "Authorization: Basic YWJjOmRlZg==\r\nProxy-Authorization: Basic YWJjOmRlZg==\r\n\r\n", 0},
      {"Http407", 4, kName, "", "", {{kUntilEmptyLine, "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n"}},
       http_request + "\r\n", kProxyErrorRequestFailed},
      {"HttpNotHttp", 4, kName, "", "", {{kUntilEmptyLine, "SSH-2.0-server\r\n"}}, http_request + "\r\n",
       kProxyErrorRequestFailed},
      {"HttpNoStatus", 4, kName, "", "", {{kUntilEmptyLine, "HTTP/1.1\r\n\r\n"}}, http_request + "\r\n",
       kProxyErrorRequestFailed},
      {"HttpClosedBeforeTheEmptyLine", 4, kName, "", "", {{kUntilEmptyLine, "HTTP/1.1 200 OK\r\n", true}},
       http_request + "\r\n", kProxyErrorRequestFailed},
  };
}

TEST(ProxySocket, HandshakesAgainstAScriptedProxy) {
  for (const HandshakeCase& c : HandshakeCases()) {
    SCOPED_TRACE(c.name);
    ScriptedPeer proxy(c.steps);
    CProxySocket socket;
    if (c.user.empty()) {
      socket.SetProxy(c.type, "127.0.0.1", proxy.port());
    } else {
      socket.SetProxy(c.type, "127.0.0.1", proxy.port(), c.user, c.password);
    }
    const bool connected = socket.ConnectBlocking(c.host, kPort);
    EXPECT_EQ(c.proxy_error, socket.GetProxyError());
    if (c.proxy_error == 0) {
      EXPECT_TRUE(connected);
      EXPECT_EQ(kGreeting, ReceiveGreeting(socket));
    } else {
      EXPECT_FALSE(connected);
      EXPECT_FALSE(socket.IsOpen());
    }
    EXPECT_EQ(c.request, proxy.Received());
  }
}

TEST(ProxySocket, FailuresBeforeAnyByteIsSent) {
  const struct {
    const char* name;
    int type;
    std::string proxy_host;
    std::string host;
    int proxy_error;
  } cases[] = {
      {"Socks4CannotPassAName", 1, "127.0.0.1", kName, kProxyErrorCannotResolve},
      {"ProxyNameUnknown", 3, "proxy.example.invalid", "127.0.0.1", kProxyErrorUnreachable},
      {"LineBreakInTheHost", 4, "127.0.0.1", "peer\r\nX-Extra: 1", kProxyErrorNone},
      {"NulInTheHost", 2, "127.0.0.1", std::string("peer\0.example", 13), kProxyErrorNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CProxySocket socket;
    socket.SetProxy(c.type, c.proxy_host, 1080);
    EXPECT_FALSE(socket.ConnectBlocking(c.host, kPort));
    EXPECT_EQ(c.proxy_error, socket.GetProxyError());
    if (c.proxy_error != kProxyErrorUnreachable) EXPECT_EQ(WSAEINVAL, socket.GetLastError());
    EXPECT_FALSE(socket.IsOpen());
  }
}

TEST(ProxySocket, DataWaitsUntilTheHandshakeIsOver) {
  ScriptedPeer proxy({{3, Bytes({5, 0})}, {10, Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 21}) + kGreeting}});
  CAsyncProxySocket socket;
  socket.SetProxy(kProxySocks5, "127.0.0.1", proxy.port());
  EXPECT_FALSE(socket.Connect("127.0.0.1", kPort));
  EXPECT_EQ(WSAEWOULDBLOCK, socket.GetLastError());
  char buffer[64];
  EXPECT_EQ(-1, socket.Send("x", 1));
  EXPECT_EQ(WSAEWOULDBLOCK, socket.GetLastError());
  EXPECT_EQ(-1, socket.Receive(buffer, sizeof buffer));
  EXPECT_EQ(WSAEWOULDBLOCK, socket.GetLastError());
  for (int cycle = 0; socket.IsProxyBusy() && cycle < 10000; ++cycle) socket.DispatchEvents(10);
  EXPECT_FALSE(socket.IsProxyBusy());
  EXPECT_EQ(0, socket.GetProxyError());
  EXPECT_EQ("127.0.0.1", socket.ConnectedAddress());
}

TEST(ProxySocket, DirectConnectionPeeksAndReceives) {
  ScriptedPeer server({{0, kGreeting}, {4, ""}});
  CProxySocket socket;
  ASSERT_TRUE(socket.ConnectBlocking("127.0.0.1", server.port()));
  char buffer[64];
  const int peeked = socket.ReceiveBlocking(buffer, 3, MSG_PEEK);
  ASSERT_EQ(3, peeked);
  EXPECT_EQ("220", std::string(buffer, 3));
  EXPECT_EQ(kGreeting, ReceiveGreeting(socket));
  EXPECT_EQ(4, socket.SendBlocking("QUIT", 4));
  EXPECT_EQ("QUIT", server.Received());
}

std::atomic<bool> g_timer_ran{false};
void NoteTimer(HWND, UINT, UINT_PTR, DWORD) { g_timer_ran = true; }

TEST(ProxySocket, BlockingWaitsDispatchTheThreadsMessages) {
  // The proxy answers only once a timer of this thread has run: the connect can only end when
  // its wait dispatches the thread's messages.
  g_timer_ran = false;
  PeerStep step{9, Bytes({0, 90, 0, 0, 0, 0, 0, 0})};
  step.gate = &g_timer_ran;
  ScriptedPeer proxy({step});
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, NoteTimer);
  ASSERT_NE(0u, timer);
  CProxySocket socket;
  socket.SetProxy(kProxySocks4, "127.0.0.1", proxy.port());
  EXPECT_TRUE(socket.ConnectBlocking("127.0.0.1", kPort));
  KillTimer(nullptr, timer);
  EXPECT_TRUE(g_timer_ran);
}

// Real proxy servers between this socket and a server that greets.
class RealProxy : public ::testing::Test {
 protected:
  // Connects through the proxy to a greeting server: the greeting, or empty.
  std::string GreetingThrough(int type, int proxy_port, const std::string& user, const std::string& password) {
    ScriptedPeer server({{0, kGreeting}});
    CProxySocket socket;
    if (user.empty()) {
      socket.SetProxy(type, "127.0.0.1", proxy_port);
    } else {
      socket.SetProxy(type, "127.0.0.1", proxy_port, user, password);
    }
    last_proxy_error_ = -1;
    const bool connected = socket.ConnectBlocking("127.0.0.1", server.port());
    last_proxy_error_ = socket.GetProxyError();
    return connected ? ReceiveGreeting(socket) : std::string();
  }

  std::filesystem::path dir_ = kelvo::test::MakeTempDir("proxy");
  klu::test::LoopbackServer proxy_;
  int last_proxy_error_ = -1;
};

TEST_F(RealProxy, Socks5WithUserAndPassword) {
  ASSERT_TRUE(klu::test::StartMicrosocks(proxy_, "kelvo", "s3cret:pw"));
  EXPECT_EQ(kGreeting, GreetingThrough(kProxySocks5, proxy_.port(), "kelvo", "s3cret:pw"));
  EXPECT_EQ("", GreetingThrough(kProxySocks5, proxy_.port(), "kelvo", "wrong"));
  EXPECT_EQ(kProxyErrorAuthRefused, last_proxy_error_);
  // Offered no method but "none", the proxy accepts none of them.
  EXPECT_EQ("", GreetingThrough(kProxySocks5, proxy_.port(), "", ""));
  EXPECT_EQ(kProxyErrorAuthMethod, last_proxy_error_);
}

TEST_F(RealProxy, Socks4AndSocks4AByAddress) {
  ASSERT_TRUE(klu::test::StartDante(proxy_, dir_));
  EXPECT_EQ(kGreeting, GreetingThrough(kProxySocks4, proxy_.port(), "", ""));
  EXPECT_EQ(kGreeting, GreetingThrough(kProxySocks4A, proxy_.port(), "", ""));
}

TEST_F(RealProxy, HttpConnectWithBasicAuthentication) {
  ASSERT_TRUE(klu::test::StartTinyproxy(proxy_, dir_, "kelvo", "s3cret"));
  EXPECT_EQ(kGreeting, GreetingThrough(kProxyHttp, proxy_.port(), "kelvo", "s3cret"));
  EXPECT_EQ("", GreetingThrough(kProxyHttp, proxy_.port(), "kelvo", "wrong"));
  EXPECT_EQ(kProxyErrorRequestFailed, last_proxy_error_);
}

}  // namespace
