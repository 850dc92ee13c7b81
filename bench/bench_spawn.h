// SPDX-License-Identifier: GPL-3.0-or-later
// Running another program from a benchmark: found through PATH or beside the benchmark,
// waited for.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

// Starts a program (found through PATH) with its arguments without waiting for it; its
// process id, 0 when it did not start.
inline pid_t SpawnProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  return posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? child : 0;
}

// How a started program is ended: killed at once, or asked to end as a desktop session's end
// asks it (SIGTERM, waited for up to 30 s, then killed), so that it keeps its session.
enum class ProgramEnding { kKilled, kAsASessionEnds };

inline void EndProgram(pid_t child, ProgramEnding ending) {
  if (ending == ProgramEnding::kAsASessionEnds) {
    kill(child, SIGTERM);
    for (int waited = 0; waited < 3000; ++waited) {
      if (waitpid(child, nullptr, WNOHANG) == child) return;
      usleep(10000);
    }
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// Runs a program with its arguments and waits for it, with its output thrown away when
// `quiet`; its wait status, or -1 when it did not start or could not be waited for. `usage`,
// when given, receives the child's resource use (its peak resident size among it).
inline int SpawnAndWait(std::vector<std::string> args, bool quiet, rusage* usage = nullptr) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t child = 0;
  int status = 0;
  const bool ran = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                   wait4(child, &status, 0, usage) == child;
  posix_spawn_file_actions_destroy(&actions);
  return ran ? status : -1;
}

// Runs a reference program (found through PATH) with its arguments and waits for it; true
// when it started and ended with status 0.
inline bool RunReference(std::vector<std::string> args) { return SpawnAndWait(std::move(args), false) == 0; }

// The path of a program that lies beside this benchmark (the suite's side of a whole-process
// comparison).
inline std::string ProgramBeside(const char* name) {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) std::abort();
  return (std::filesystem::path(std::string(path, static_cast<size_t>(length))).parent_path() / name).string();
}

// Times each of the state's iterations as one whole run of the program (clocked, as the child's
// time is not this process's), stopping with `failure` when a run fails; the counter "peak_MiB"
// gives the child's peak resident memory.
inline void TimeProgramRuns(benchmark::State& state, const std::vector<std::string>& command, const char* failure) {
  rusage usage{};
  for (auto _ : state) {
    if (SpawnAndWait(command, true, &usage) != 0) state.SkipWithError(failure);
  }
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
