// SPDX-License-Identifier: GPL-3.0-or-later
// Other programs that the real-window programs start beside themselves (the suite's own
// program, a window manager, a peer that drags files): started without a shell with an
// environment and a folder of their own, their output read as they go, waited for with a
// patience, and ended when the test no longer needs them. Also the waiting on a condition that
// another program brings about, and the user folders that keep such programs away from the
// real settings, and the report of what failed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/first_start_done.h"

namespace window_program {

// Waits, looking every 100 ms, until `test` answers true or the patience runs out; answers the
// last answer.
inline bool WaitFor(std::chrono::milliseconds patience, const std::function<bool()>& test) {
  const auto end = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < end) {
    if (test()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return test();
}

// How a child program starts: variables set or replaced in the test's own environment, the
// folder it runs in (the test's when empty), and whether its standard output is kept.
struct ChildOptions {
  std::map<std::string, std::string> environment{};
  std::filesystem::path folder{};
  bool keepOutput = false;
};

// A program started without a shell (the arguments pass as they are, the first one searched on
// PATH); killed and reaped when it is still running as this goes.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv, const ChildOptions& options = {}) {
    if (argv.empty()) return;
    int pipeEnds[2] = {-1, -1};
    if (options.keepOutput && pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    if (options.keepOutput) {
      posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    }
    std::vector<std::string> envText = Environment(options.environment);
    std::vector<char*> args, envp;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (std::string& entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    if (options.keepOutput) {
      close(pipeEnds[1]);
      output_ = pipeEnds[0];
      fcntl(output_, F_SETFL, O_NONBLOCK);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0 || code_ != -1; }

  // The exit code once the program has ended (128 and the signal when a signal ended it); -1
  // while it runs or when it never started.
  int ExitCode() {
    if (pid_ <= 0) return code_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return -1;
    pid_ = 0;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return code_;
  }

  // The exit code once the program ended within `patience`; -1 when it did not.
  int ExitCodeWithin(std::chrono::milliseconds patience) {
    WaitFor(patience, [this] { return ExitCode() != -1; });
    return ExitCode();
  }

  // Asks the program to end (SIGTERM) and waits up to `patience` for it, then kills it; answers
  // whether it ended when asked.
  bool Stop(std::chrono::milliseconds patience) {
    if (pid_ <= 0) return true;
    kill(pid_, SIGTERM);
    if (ExitCodeWithin(patience) != -1) return true;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    code_ = 128 + SIGKILL;
    return false;
  }

  // Whether the running program has a file mapped whose name begins with `name` (the maps in
  // /proc name the file itself: "libfoo.so.6" is mapped as "libfoo.so.6.4.2"); false once it
  // has ended.
  bool HasMapped(const std::string& name) const {
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    std::string line;
    while (pid_ > 0 && std::getline(maps, line)) {
      const size_t slash = line.rfind('/');
      if (slash != std::string::npos && line.compare(slash + 1, name.size(), name) == 0) return true;
    }
    return false;
  }

  // What the program has written on its standard output so far (with `keepOutput`).
  const std::string& Output() {
    char buffer[4096];
    ssize_t got = 0;
    while (output_ >= 0 && (got = read(output_, buffer, sizeof buffer)) > 0) {
      text_.append(buffer, static_cast<size_t>(got));
    }
    return text_;
  }

 private:
  // The test's environment with `extra` set over it, as NAME=value entries.
  static std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text(*entry);
      const size_t equals = text.find('=');
      if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : extra) env[name] = value;
    std::vector<std::string> entries;
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    return entries;
  }

  pid_t pid_ = 0;
  int code_ = -1;
  int output_ = -1;
  std::string text_;
};

// Whether klu, started in fresh user folders, finds its first start behind it (the first-run
// wizard ran before) or ahead of it (it shows the wizard, which waits for the user).
enum class FirstStart { kDone, kAhead };

// User folders of their own below `root` (home, its configuration, data and cache, a private
// runtime folder and a temporary folder), made and answered as the variables that point at
// them, for a child's environment or the test's own. Unless `start` is kAhead the settings
// store says that the first start is done, so that no first-run wizard waits for an answer.
inline std::map<std::string, std::string> MakeUserFolders(const std::filesystem::path& root,
                                                          FirstStart start = FirstStart::kDone) {
  const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                         {"XDG_CONFIG_HOME", "home/.config"},
                                                         {"XDG_DATA_HOME", "home/.local/share"},
                                                         {"XDG_CACHE_HOME", "home/.cache"},
                                                         {"XDG_RUNTIME_DIR", "runtime"},
                                                         {"TMPDIR", "tmp"}};
  std::map<std::string, std::string> variables;
  for (const auto& [variable, folder] : folders) {
    std::filesystem::create_directories(root / folder);
    variables[variable] = (root / folder).string();
  }
  chmod((root / "runtime").c_str(), 0700);
  if (start == FirstStart::kDone && !kelvo::test::PlantFirstStartDone(root / "home/.config")) {
    std::fprintf(stderr, "sqlite3 could not write the settings store below %s\n", root.c_str());
  }
  return variables;
}

// A fresh folder "<TMPDIR or /tmp>/<stem>-XXXXXX" holding user folders of its own, which this
// process takes as its environment as well, so that the programs it starts and its own window
// searches meet there; empty when none can be made.
inline std::filesystem::path TakeOwnUserFolders(const std::string& stem, FirstStart start = FirstStart::kDone) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + stem + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  for (const auto& [variable, folder] : MakeUserFolders(pattern, start)) setenv(variable.c_str(), folder.c_str(), 1);
  return pattern;
}

// Prints each failure with the program's name; answers the exit status: 0 when none, else 1.
inline int ReportFailures(const char* name, const std::vector<std::string>& failures) {
  for (const std::string& failure : failures) std::fprintf(stderr, "%s: %s\n", name, failure.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace window_program
