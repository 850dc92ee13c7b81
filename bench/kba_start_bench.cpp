// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's start and stop in a fresh process beside the floor of any fresh process,
// whole processes in the same run: each iteration of BM_KbaInitDone starts kba_start_child,
// which loads libkba.so with dlopen and calls KbaInit and KbaDone; each of BM_TrueProcess starts
// /bin/true. Beside them the floor of a decoding child: BM_EmptyKbaChild starts an empty program
// linked with the support library, BM_EmptyJpegChild one linked with libjpeg alone, as djpeg
// is. Counters: the shared objects each child has mapped and its peak resident set; the run
// ends with the difference and the ratio of the medians of each pair. The goal is the start
// and stop within 10 ms.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/median_times.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ChildRun {
  bool ok = false;
  double seconds = 0;
  std::string output;
};

// Runs the program with its arguments and waits for it; its output is kept when `keep_output`.
ChildRun RunChild(std::vector<std::string> args, bool keep_output) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipe_ends[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (keep_output && pipe(pipe_ends) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  }
  ChildRun run;
  const auto begin = std::chrono::steady_clock::now();
  pid_t child = 0;
  const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  if (started && pipe_ends[0] >= 0) {
    char buffer[256];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(got));
  }
  if (pipe_ends[0] >= 0) close(pipe_ends[0]);
  int status = 0;
  run.ok = started && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return run;
}

fs::path BenchBin() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Times whole runs of `args`; the first run (not timed) warms the caches and gives the counters.
void TimeProcess(benchmark::State& state, const std::string& name, std::vector<std::string> args,
                 std::vector<std::string> count_args) {
  const ChildRun first = RunChild(count_args.empty() ? args : count_args, !count_args.empty());
  if (!first.ok) {
    state.SkipWithError(("cannot run " + args[0]).c_str());
    return;
  }
  for (auto _ : state) {
    const ChildRun run = RunChild(args, false);
    if (!run.ok) {
      state.SkipWithError(("cannot run " + args[0]).c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
    SideTimes(name).push_back(run.seconds);
  }
  if (!count_args.empty()) {
    std::istringstream counts(first.output);
    double objects = 0, peak_kb = 0;
    counts >> objects >> peak_kb;
    state.counters["objects"] = objects;
    state.counters["peak_kb"] = peak_kb;
  }
}

void BM_KbaInitDone(benchmark::State& state) {
  const std::string child = (BenchBin() / "kba_start_child").string();
  const std::string library = (BenchBin().parent_path() / "bin/libkba.so").string();
  TimeProcess(state, "libkba.so", {child, library}, {child, library, "--count"});
}

void BM_TrueProcess(benchmark::State& state) { TimeProcess(state, "/bin/true", {"/bin/true"}, {}); }

// An empty child of the benchmark's folder, timed under its own name.
void TimeEmptyChild(benchmark::State& state, const std::string& name) {
  const std::string child = (BenchBin() / name).string();
  TimeProcess(state, name, {child}, {child, "--count"});
}

void BM_EmptyKbaChild(benchmark::State& state) { TimeEmptyChild(state, "kba_empty_child"); }
void BM_EmptyJpegChild(benchmark::State& state) { TimeEmptyChild(state, "jpeg_empty_child"); }

BENCHMARK(BM_KbaInitDone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK(BM_TrueProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK(BM_EmptyKbaChild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));
BENCHMARK(BM_EmptyJpegChild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

void PrintRatio() {
  PrintMedianRatio("KbaInit+KbaDone in a fresh process", "libkba.so", "/bin/true");
  PrintMedianRatio("An empty program linked with the support library", "kba_empty_child", "jpeg_empty_child");
}

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, nullptr, &PrintRatio); }
