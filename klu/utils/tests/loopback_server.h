// SPDX-License-Identifier: GPL-3.0-or-later
// A server program that a test starts on loopback: it runs until the object goes, and its port
// is read from the first line of its standard output that holds the given marker followed by
// the number ("PORT 4711", "ACCEPT 127.0.0.1:4711"). Also a test certificate authority and a
// server certificate for 127.0.0.1, made with the openssl tool.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace klu::test {

class LoopbackServer {
 public:
  LoopbackServer() = default;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() { Stop(); }

  // FALSE when the program cannot start or names no port within ten seconds.
  bool Start(const std::vector<std::string>& argv, const std::string& marker, const std::filesystem::path& cwd = {}) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    output_ = out[0];
    return pid_ > 0 && ReadPort(marker);
  }

  // For a program that says nothing when it listens: starts it on a free port of 127.0.0.1 that
  // `argv` names as "{PORT}" (a configuration file's text too: `config`, written to that path),
  // then waits until the port accepts. FALSE when it does not within ten seconds.
  bool StartOnFreePort(std::vector<std::string> argv, const std::filesystem::path& config = {},
                       const std::string& config_text = {}) {
    port_ = FreePort();
    const std::string port = std::to_string(port_);
    for (std::string& arg : argv) ReplacePort(arg, port);
    if (!config.empty()) {
      std::string text = config_text;
      ReplacePort(text, port);
      kelvo::test::WriteFileBytes(config, text);
    }
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      if (Accepts(port_)) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      poll(nullptr, 0, 20);
    }
    return false;
  }

  int port() const { return port_; }

  // A port of 127.0.0.1 that nothing listens on now.
  static int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (output_ >= 0) close(output_);
    output_ = -1;
  }

 private:
  static void ReplacePort(std::string& text, const std::string& port) {
    for (size_t at; (at = text.find("{PORT}")) != std::string::npos;) text.replace(at, 6, port);
  }

  static bool Accepts(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool accepted = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return accepted;
  }

  bool ReadPort(const std::string& marker) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string seen;
    while (std::chrono::steady_clock::now() < end) {
      pollfd wait{output_, POLLIN, 0};
      if (poll(&wait, 1, 100) <= 0) continue;
      char chunk[256];
      const ssize_t n = read(output_, chunk, sizeof chunk);
      if (n <= 0) return false;
      seen.append(chunk, static_cast<size_t>(n));
      const size_t at = seen.find(marker);
      if (at == std::string::npos) continue;
      const size_t line_end = seen.find('\n', at);
      if (line_end == std::string::npos) continue;
      const size_t colon = seen.find_last_of(": ", line_end);
      port_ = std::atoi(seen.c_str() + colon + 1);
      return port_ > 0;
    }
    return false;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  int port_ = 0;
};

struct TestCertificates {
  std::filesystem::path authority;  // the authority's certificate, to trust
  std::filesystem::path certificate;  // the server's, for the address 127.0.0.1 only
  std::filesystem::path key;
};

// Made in `dir`; empty paths when the openssl tool fails.
inline TestCertificates MakeTestCertificates(const std::filesystem::path& dir) {
  const std::string d = dir.string() + "/";
  kelvo::test::WriteFileBytes(dir / "names.ext", "subjectAltName=IP:127.0.0.1\n");
  const std::vector<std::vector<std::string>> steps = {
      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "ca.key", "-out", d + "ca.pem", "-subj",
       "/CN=Loopback Test Authority", "-days", "2"},
      {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "server.key", "-out", d + "server.csr", "-subj",
       "/CN=127.0.0.1"},
      {"x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key", "-CAcreateserial",
       "-out", d + "server.pem", "-days", "2", "-extfile", d + "names.ext"},
  };
  for (const auto& step : steps) {
    if (kelvo::test::RunProgram("/usr/bin/openssl", step).exit_code != 0) return {};
  }
  return {dir / "ca.pem", dir / "server.pem", dir / "server.key"};
}

// The test web server of this folder, over TLS when certificates are given.
inline bool StartTestWebServer(LoopbackServer& server, const std::filesystem::path& cwd,
                               const TestCertificates* tls = nullptr) {
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   (kelvo::test::SourceDir() / "klu/utils/tests/web_test_server.py").string()};
  if (tls != nullptr) {
    argv.push_back(tls->certificate.string());
    argv.push_back(tls->key.string());
  }
  return server.Start(argv, "PORT ", cwd);
}

}  // namespace klu::test
