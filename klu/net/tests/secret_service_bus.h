// SPDX-License-Identifier: GPL-3.0-or-later
// A private session bus for a test, and a Secret Service on it: this process uses the bus from
// its start on; the service ends with the bus when the object goes.
#pragma once

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/test_support.h"

constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kSecretService[] = "/usr/bin/gnome-keyring-daemon";
constexpr char kGdbus[] = "/usr/bin/gdbus";
constexpr char kSecretServiceName[] = "org.freedesktop.secrets";

class SecretServiceBus {
 public:
  SecretServiceBus() = default;
  SecretServiceBus(const SecretServiceBus&) = delete;
  SecretServiceBus& operator=(const SecretServiceBus&) = delete;
  ~SecretServiceBus() {
    if (bus_pid_ > 0) ::kill(bus_pid_, SIGTERM);  // the service ends with its bus
  }

  // A private session bus in the test's own folder, which starts no services by itself; this
  // process uses it from now on. Its address, empty when it could not be started.
  std::string StartBus() {
    namespace fs = std::filesystem;
    using kelvo::test::RunProgram;
    using kelvo::test::RunResult;
    const fs::path dir = kelvo::test::MakeTempDir("bus");
    const fs::path config = dir / "session.conf";
    kelvo::test::WriteFileBytes(config, "<busconfig><type>session</type><listen>unix:dir=" + dir.string() +
                                            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                            "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                            "<allow own=\"*\"/></policy></busconfig>\n");
    const RunResult bus = RunProgram(kDbusDaemon, {"--config-file=" + config.string(), "--fork",
                                                   "--print-address=1", "--print-pid=1"});
    std::smatch printed;
    if (bus.exit_code != 0 || !std::regex_search(bus.out, printed, std::regex("^(\\S+)\\n(\\d+)\\n"))) return {};
    bus_pid_ = std::stoi(printed[2]);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", printed[1].str().c_str(), 1);
    return printed[1];
  }

  // A Secret Service on the bus whose default collection is created and unlocked; empty when it
  // came up, else what went wrong.
  std::string StartSecretService(const std::string& bus) {
    using kelvo::test::RunProgram;
    using kelvo::test::RunResult;
    const RunResult started =
        RunProgram("/bin/sh", {"-c", std::string("printf kelvo-keyring | exec ") + kSecretService +
                                         " --daemonize --unlock --components=secrets"},
                   {{"DBUS_SESSION_BUS_ADDRESS", bus}});
    const RunResult ready = RunProgram(kGdbus, {"wait", "--session", "--timeout", "30", kSecretServiceName},
                                       {{"DBUS_SESSION_BUS_ADDRESS", bus}});
    if (started.exit_code == 0 && ready.exit_code == 0) return {};
    return "the Secret Service did not come up: " + started.err + ready.err;
  }

 private:
  int bus_pid_ = -1;
};
