// SPDX-License-Identifier: GPL-3.0-or-later
// Real proxy servers on 127.0.0.1 for the socket tests: microsocks (SOCKS5 with a user
// and password), Dante (SOCKS4; it takes no names, so SOCKS4A reaches it by address only) and
// tinyproxy (HTTP CONNECT with basic authentication). Each runs until its server object goes.
#pragma once

#include <filesystem>
#include <string>

#include "klu/utils/tests/loopback_server.h"

namespace klu::test {

inline bool StartMicrosocks(LoopbackServer& server, const std::string& user, const std::string& password) {
  return server.StartOnFreePort({"microsocks", "-i", "127.0.0.1", "-p", "{PORT}", "-u", user, "-P", password});
}

inline bool StartDante(LoopbackServer& server, const std::filesystem::path& dir) {
  const std::filesystem::path config = dir / "danted.conf";
  return server.StartOnFreePort({"/usr/sbin/danted", "-f", config.string(), "-p", (dir / "danted.pid").string()},
                                config,
                                "logoutput: " + (dir / "danted.log").string() + "\n"
                                "internal: 127.0.0.1 port = {PORT}\n"
                                "external: 127.0.0.1\n"
                                "clientmethod: none\n"
                                "socksmethod: none\n"
                                "user.privileged: root\n"
                                "user.unprivileged: nobody\n"
                                "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 protocol: tcp }\n");
}

inline bool StartTinyproxy(LoopbackServer& server, const std::filesystem::path& dir, const std::string& user,
                           const std::string& password) {
  const std::filesystem::path config = dir / "tinyproxy.conf";
  return server.StartOnFreePort({"tinyproxy", "-d", "-c", config.string()}, config,
                                "Port {PORT}\nListen 127.0.0.1\nTimeout 60\nAllow 127.0.0.1\nMaxClients 20\n"
                                "LogLevel Critical\nBasicAuth " + user + " " + password + "\n");
}

}  // namespace klu::test
