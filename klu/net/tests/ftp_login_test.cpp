// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP client's login sequences against a peer that plays the firewall or the server byte
// for byte: what each firewall type sends after each kind of reply (after a refused AUTH TLS
// without a firewall), where it connects, which error a failure throws, and that the log masks
// every password.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "klu/net/ftp_client.h"
#include "klu/net/tests/ftp_test_server.h"
#include "klu/utils/tests/scripted_peer.h"

namespace {

using klu::test::PeerStep;
using klu::test::ReportRecorder;
using klu::test::ScriptedPeer;

// The remote server as the firewall is told of it; nothing listens there.
constexpr char kHost[] = "ftp.example.invalid";
// For the firewall types this port appears only in the text of commands, as in "SITE
// ftp.example.invalid:2100". The connection itself goes to the port of the scripted peer.
constexpr int kPort = 2100;

// One command and the reply it gets.
struct Exchange {
  // Command and reply are written without their line ends, which the test adds to both.
  std::string command;
  std::string reply;
};

// The exchanges stand in the order in which the client must send them, and the list ends where it
// has to give up or is logged in. The greeting carries its own line end, as it is sent before any
// command.
struct LoginCase {
  const char* name;
  int firewallType;
  std::string greeting;
  std::vector<Exchange> exchanges;
  int error;  // 0: logged in
};

// The cases show how the reply steers the sequence. "230" after USER ends a login at once, "331"
// leads to PASS and "332" to ACCT. The same class of reply can mean different things by type:
// after SITE a "331" goes on to the remote login, but "200" is a failure, and type 7 takes "230"
// to its combined USER as a failed proxy login. Failures up to the proxy's acceptance give
// kErrorProxyLogin, those of the remote login kErrorLogin.
std::vector<LoginCase> LoginCases() {
  const std::string ready = "220 ready\r\n";
  return {
      {"PlainUserAlone", 0, ready, {{"USER anna", "230 in"}}, 0},
      {"PlainUserPassAcct", 0, ready, {{"USER anna", "331 pass"}, {"PASS pw", "332 acct"}, {"ACCT acc", "230 in"}}, 0},
      {"PlainAcctAnswered3xx", 0, ready,
       {{"USER anna", "331 pass"}, {"PASS pw", "332 acct"}, {"ACCT acc", "331 more"}}, CFTPClient::kErrorLogin},
      {"PlainPassRefused", 0, ready, {{"USER anna", "331 pass"}, {"PASS pw", "530 no"}}, CFTPClient::kErrorLogin},
      {"PlainGreetingRefused", 0, "421 busy\r\n", {}, CFTPClient::kErrorLogin},
      {"SiteAfterProxyLogin", 1, ready,
       {{"USER pu", "331 pass"}, {"PASS ppw", "230 proxy in"}, {"SITE ftp.example.invalid:2100", "331 site"},
        {"USER anna", "331 pass"}, {"PASS pw", "230 in"}},
       0},
      {"SiteAnswered2xxFails", 1, ready,
       {{"USER pu", "230 proxy in"}, {"SITE ftp.example.invalid:2100", "200 ok"}}, CFTPClient::kErrorProxyLogin},
      {"ProxyGreetingRefused", 1, "500 no\r\n", {}, CFTPClient::kErrorProxyLogin},
      {"ProxyPasswordRefused", 2, ready, {{"USER pu", "331 pass"}, {"PASS ppw", "530 no"}},
       CFTPClient::kErrorProxyLogin},
      {"UserAtHostAfterProxyLogin", 2, ready,
       {{"USER pu", "230 proxy in"}, {"USER anna@ftp.example.invalid:2100", "331 pass"}, {"PASS pw", "230 in"}}, 0},
      {"ProxyOpen", 3, ready, {{"OPEN ftp.example.invalid:2100", "220 open"}, {"USER anna", "230 in"}}, 0},
      {"Transparent", 4, ready,
       {{"USER pu", "331 pass"}, {"PASS ppw", "230 proxy in"}, {"USER anna", "331 pass"}, {"PASS pw", "230 in"}}, 0},
      {"TransparentRemoteRefused", 4, ready,
       {{"USER pu", "230 proxy in"}, {"USER anna", "530 no"}}, CFTPClient::kErrorLogin},
      {"UserAtHostWithoutProxyLogin", 5, ready,
       {{"USER anna@ftp.example.invalid:2100", "331 pass"}, {"PASS pw", "230 in"}}, 0},
      {"ProxyUserAtHost", 6, ready,
       {{"USER pu@ftp.example.invalid:2100", "331 pass"}, {"PASS ppw", "230 proxy in"}, {"USER anna", "230 in"}}, 0},
      {"UserAtHostProxyUserAnswered2xx", 7, ready,
       {{"USER anna@ftp.example.invalid:2100 pu", "230 in"}}, CFTPClient::kErrorProxyLogin},
      {"UserAtHostProxyUser", 7, ready,
       {{"USER anna@ftp.example.invalid:2100 pu", "331 pass"}, {"PASS pw", "230 in"}}, 0},
      {"AllInOneUser", 8, ready,
       {{"USER anna@pu@ftp.example.invalid:2100", "331 pass"}, {"PASS pw@ppw", "230 in"}}, 0},
  };
}

// gtest finds this function by its name and prints the case by its label instead of the bytes of
// the struct.
void PrintTo(const LoginCase& c, std::ostream* out) { *out << c.name; }

class FtpLoginTest : public testing::TestWithParam<LoginCase> {};

// Builds the peer's script and the expected bytes from the same exchanges, so the two cannot drift
// apart. A command that is missing, added or out of order shows up as a difference in what the
// peer received.
TEST_P(FtpLoginTest, RunsTheFirewallTypesSequence) {
  const LoginCase& c = GetParam();
  // A step gives the number of bytes to wait for and then the reply. The greeting waits for none,
  // so its number is 0.
  std::vector<PeerStep> steps = {{0, c.greeting}};
  std::string expected;
  // Without a firewall the client asks for TLS first; this server has none.
  const bool asksTls = c.firewallType == 0 && c.greeting.front() == '2';
  if (asksTls) {
    // "AUTH TLS" with its CR LF is 10 bytes long.
    steps.push_back({10, "502 no TLS here\r\n"});
    expected = "AUTH TLS\r\n";
  }
  for (const Exchange& exchange : c.exchanges) {
    const std::string line = exchange.command + "\r\n";
    // The length includes the line end: "USER anna" makes the peer wait for 11 bytes before it
    // answers.
    steps.push_back({line.size(), exchange.reply + "\r\n"});
    expected += line;
  }
  ScriptedPeer peer(steps);
  ReportRecorder reports;
  CFTPClient client;
  client.SetCallback(&ReportRecorder::Record, &reports);
  // The firewall types connect to the proxy; the plain one to the server itself.
  const std::string host = c.firewallType == 0 ? "127.0.0.1" : kHost;
  const int port = c.firewallType == 0 ? peer.port() : kPort;
  int error = 0;
  try {
    client.Login(0, c.firewallType, "127.0.0.1", peer.port(), "pu", "ppw", host, port, "anna", "pw", "acc");
  } catch (const CFTPClient::CFTPErrorException& thrown) {
    error = thrown.code;
  }
  EXPECT_EQ(error, c.error);
  // After the close the client sends nothing more, so the bytes compared next are complete.
  client.CloseControl();
  EXPECT_EQ(peer.Received(), expected);
  const std::string log = reports.Joined();
  // Both passwords, "pw" and "ppw", end in "pw", so one search finds either at the end of a log
  // line. The search for "pw@" covers type 8, which sends the two joined as "pw@ppw".
  EXPECT_EQ(log.find("pw\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("pw@"), std::string::npos) << log;
  if (c.firewallType == 8) {
    // Each of the two joined passwords is masked for itself, and the "@" between them stays
    // readable.
    EXPECT_NE(log.find(">PASS *****@*****\n"), std::string::npos) << log;
  }
  if (c.firewallType != 0) {
    EXPECT_NE(log.find("PROXY: pu:***@127.0.0.1:"), std::string::npos) << log;
  }
  if (asksTls) {
    EXPECT_NE(log.find("TLS: refused by the server"), std::string::npos) << "the plain login is logged";
  }
}

// The label becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Sequences, FtpLoginTest, testing::ValuesIn(LoginCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The built-in types run from 0 to 8, and these two numbers lie just outside at either end. The
// general error, not one of the login errors, is what tells this case apart.
TEST(FtpLogin, AFirewallTypeOutsideTheTableThrowsBeforeConnecting) {
  for (const int type : {-1, 9}) {
    CFTPClient client;
    try {
      client.Login(0, type, "127.0.0.1", 1, "", "", "127.0.0.1", 1, "anna", "pw", "");
      ADD_FAILURE() << type;
    } catch (const CFTPClient::CFTPErrorException& error) {
      EXPECT_EQ(error.code, CFTPClient::kErrorGeneral);
    }
  }
}

// The peer refuses TLS, then asks for the password after the 11 bytes of USER. The line break in
// the password would end the PASS line early and make "DELE x" a command of its own, so the client
// has to fail before sending any part of it.
TEST(FtpLogin, APasswordWithALineBreakIsNeverSent) {
  ScriptedPeer peer({{0, "220 ready\r\n"}, {10, "500 what\r\n"}, {11, "331 pass\r\n"}});
  ReportRecorder reports;
  CFTPClient client;
  client.SetCallback(&ReportRecorder::Record, &reports);
  try {
    client.Login(0, 0, "", 0, "", "", "127.0.0.1", peer.port(), "anna", "pw\r\nDELE x", "");
    ADD_FAILURE() << "the login fails";
  } catch (const CFTPClient::CFTPErrorException& error) {
    EXPECT_EQ(error.code, CFTPClient::kErrorLogin);
  }
  client.CloseControl();
  // Nothing follows USER, not even the harmless start of the password line.
  EXPECT_EQ(peer.Received(), "AUTH TLS\r\nUSER anna\r\n");
  EXPECT_EQ(reports.Joined().find("DELE"), std::string::npos) << "the log shows the masked line only";
}

// A callback that returns 1 cancels the login at its first report. The same client then tries
// again without being reset, and has to throw the same error and still report itself as aborted.
TEST(FtpLogin, ACancelledLoginReportThrowsAndStaysAborted) {
  CFTPClient client;
  client.SetCallback([](int, const char*, void*) { return 1; }, nullptr);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      client.Login(0, 0, "", 0, "", "", "127.0.0.1", 1, "anna", "pw", "");
      ADD_FAILURE();
    } catch (const CFTPClient::CFTPErrorException& error) {
      EXPECT_EQ(error.code, CFTPClient::kErrorCancelled);
    }
    EXPECT_TRUE(client.IsAborted());
  }
}

}  // namespace
