// SPDX-License-Identifier: GPL-3.0-or-later
// The login of the FTP client: the connection (to the server, or to the firewall that stands in
// front of it), the greeting, and the firewall type's sequence of login commands.
#include <array>
#include <vector>

#include "klu/net/ftp_client.h"

namespace {

// The login commands.
enum : int {
  kUser,                    // USER user
  kPass,                    // PASS password
  kAcct,                    // ACCT account
  kProxyUser,               // USER proxy user
  kProxyPass,               // PASS proxy password
  kSiteHost,                // SITE host:port
  kUserAtHost,              // USER user@host:port
  kOpenHost,                // OPEN host:port
  kProxyUserAtHost,         // USER proxy user@host:port
  kUserAtHostProxyUser,     // USER user@host:port proxy user
  kUserAtProxyUserAtHost,   // USER user@proxy user@host:port
  kPassAtProxyPass,         // PASS password@proxy password
};

// The sentinels of a step's next step.
constexpr int kLoggedIn = -2;
constexpr int kFailed = -3;

// One step of a login sequence: the command, then the next step after a 2xx and after a 3xx
// reply. Steps are numbered 0, 3, 6, ... by their position.
struct LoginStep {
  int command;
  int after2xx;
  int after3xx;
};

const std::array<std::vector<LoginStep>, 9> kLoginSequences = {{
    {{kUser, kLoggedIn, 3}, {kPass, kLoggedIn, 6}, {kAcct, kLoggedIn, kFailed}},
    {{kProxyUser, 6, 3}, {kProxyPass, 6, kFailed}, {kSiteHost, kFailed, 9}, {kUser, kLoggedIn, 12},
     {kPass, kLoggedIn, 15}, {kAcct, kLoggedIn, kFailed}},
    {{kProxyUser, 6, 3}, {kProxyPass, 6, kFailed}, {kUserAtHost, kLoggedIn, 9}, {kPass, kLoggedIn, 12},
     {kAcct, kLoggedIn, kFailed}},
    {{kOpenHost, 3, 3}, {kUser, kLoggedIn, 6}, {kPass, kLoggedIn, 9}, {kAcct, kLoggedIn, kFailed}},
    {{kProxyUser, 6, 3}, {kProxyPass, 6, kFailed}, {kUser, kLoggedIn, 9}, {kPass, kLoggedIn, 12},
     {kAcct, kLoggedIn, kFailed}},
    {{kUserAtHost, kLoggedIn, 3}, {kPass, kLoggedIn, 6}, {kAcct, kLoggedIn, kFailed}},
    {{kProxyUserAtHost, 6, 3}, {kProxyPass, 6, kFailed}, {kUser, kLoggedIn, 9}, {kPass, kLoggedIn, 12},
     {kAcct, kLoggedIn, kFailed}},
    {{kUserAtHostProxyUser, kFailed, 3}, {kPass, kLoggedIn, 6}, {kAcct, kLoggedIn, kFailed}},
    {{kUserAtProxyUserAtHost, kLoggedIn, 3}, {kPassAtProxyPass, kLoggedIn, 6}, {kAcct, kLoggedIn, kFailed}},
}};

constexpr char kMasked[] = "*****";

struct LoginLine {
  std::string command;
  std::string logText;  // what the log shows: the command with its passwords masked
};

}  // namespace

struct FtpLoginValues {
  const std::string& host;
  int port;
  const std::string& user;
  const std::string& password;
  const std::string& account;
  const std::string& proxyUser;
  const std::string& proxyPassword;
};

namespace {

LoginLine MakeLoginLine(int command, const FtpLoginValues& v) {
  const std::string at = v.host + ":" + std::to_string(v.port);
  switch (command) {
    case kUser:
      return {"USER " + v.user, {}};
    case kPass:
      return {"PASS " + v.password, std::string("PASS ") + kMasked};
    case kAcct:
      return {"ACCT " + v.account, {}};
    case kProxyUser:
      return {"USER " + v.proxyUser, {}};
    case kProxyPass:
      return {"PASS " + v.proxyPassword, std::string("PASS ") + kMasked};
    case kSiteHost:
      return {"SITE " + at, {}};
    case kUserAtHost:
      return {"USER " + v.user + "@" + at, {}};
    case kOpenHost:
      return {"OPEN " + at, {}};
    case kProxyUserAtHost:
      return {"USER " + v.proxyUser + "@" + at, {}};
    case kUserAtHostProxyUser:
      return {"USER " + v.user + "@" + at + " " + v.proxyUser, {}};
    case kUserAtProxyUserAtHost:
      return {"USER " + v.user + "@" + v.proxyUser + "@" + at, {}};
    default:
      return {"PASS " + v.password + "@" + v.proxyPassword, std::string("PASS ") + kMasked + "@" + kMasked};
  }
}

}  // namespace

bool CFTPClient::Login(int proxyType, int firewallType, const std::string& proxyHost, int proxyPort,
                       const std::string& proxyUser, const std::string& proxyPassword, const std::string& host,
                       int port, const std::string& user, const std::string& password, const std::string& account) {
  m_bAborted = false;
  Report(-1, nullptr);
  m_nProxyType = proxyType;
  m_nFirewallType = firewallType;
  m_strProxyHost = proxyHost;
  m_nProxyPort = proxyPort;
  m_strProxyUser = proxyUser;
  m_strProxyPassword = proxyPassword;
  const std::string proxyAt = proxyHost + ":" + std::to_string(proxyPort);
  if (proxyType != 0 || firewallType != 0) {
    Report(0, ("PROXY: " + (proxyUser.empty() ? proxyAt : proxyUser + ":***@" + proxyAt)).c_str());
  }
  Report(0, ("FTP: ftp://" + user + ":***@" + host + ":" + std::to_string(port)).c_str());
  if (firewallType < 0 || firewallType >= static_cast<int>(kLoginSequences.size())) {
    throw CFTPErrorException{kErrorGeneral};
  }
  if (firewallType != 0) {
    ConnectControl(proxyHost, proxyPort);
  } else {
    ConnectControl(host, port);
  }
  Poll();
  if (!Command(std::string_view())) {
    throw CFTPErrorException{kLoginSequences[firewallType].front().command != kUser ? kErrorProxyLogin : kErrorLogin};
  }
  Poll();
  // Through a firewall the login goes to the firewall, which has no certificate for the host.
  if (firewallType == 0) StartTls(host);
  RunLoginSequence(firewallType, {host, port, user, password, account, proxyUser, proxyPassword});
  ProtectData();
  return true;
}

void CFTPClient::RunLoginSequence(int firewallType, const FtpLoginValues& values) {
  const std::vector<LoginStep>& sequence = kLoginSequences[firewallType];
  bool userSent = false;
  for (int step = 0;;) {
    const LoginStep& current = sequence[step / 3];
    const LoginLine line = MakeLoginLine(current.command, values);
    const bool sent = SendLine(line.command, line.logText);
    userSent = userSent || current.command == kUser;
    const int failure = userSent ? kErrorLogin : kErrorProxyLogin;
    Poll();
    if (!sent) throw CFTPErrorException{failure};
    ReadReply();
    if (m_nReplyClass != 2 && m_nReplyClass != 3) throw CFTPErrorException{failure};
    step = m_nReplyClass == 2 ? current.after2xx : current.after3xx;
    if (step == kLoggedIn) return;
    if (step == kFailed) throw CFTPErrorException{failure};
  }
}
