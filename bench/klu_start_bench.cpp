// SPDX-License-Identifier: GPL-3.0-or-later
// A returning user's warm start of klu to its mapped main window on the X server, beside a
// minimal Qt program that shows one window (the floor), in the same run. Each iteration starts
// each program in turn with the run's home (holding the session klu kept at the end of its first
// start) and a runtime folder in memory, waits for the X server to map its first top-level
// window and ends it; the run ends with the medians and their ratios. Run under
// a virtual X server:
// tools/with-xvfb build-release/bench/klu_start_bench. The goal is a start within twice the
// bare Qt window's. KELVO_KLU_BEFORE may name another build's klu, timed in the same run, so
// that a change is measured against what it changes, like for like.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "bench/median_times.h"
#include "tests/support/first_start_done.h"

namespace {

namespace fs = std::filesystem;

// Seconds from the start of the program to the map of its first top-level window, seen
// through the root window's substructure events; negative when none was mapped within 30 s.
double SecondsToFirstMap(const std::string& program, ProgramEnding ending = ProgramEnding::kKilled) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return -1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
  xcb_flush(connection);
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = SpawnProgram({program});
  double seconds = -1;
  while (child != 0) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection), &std::free);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!event) {
      if (xcb_connection_has_error(connection) || elapsed > 30) break;
      usleep(200);
      continue;
    }
    if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
    if (map->override_redirect) continue;
    seconds = elapsed;
    break;
  }
  if (child != 0) EndProgram(child, ending);
  xcb_disconnect(connection);
  return seconds;
}

// One program timed under a side's name.
struct Side {
  std::string name, program;
};

// The sides in the order each round starts them.
std::vector<Side>& Sides() {
  static std::vector<Side> sides;
  return sides;
}

// Each round starts every side once, in turn, so that the machine's load, which moves over a
// run, weighs on each side alike, and the rounds go through every order of the sides, so that no
// side always follows the same one (with three sides a plain rotation would always start klu
// right after the build before it); the iteration's time is klu's. The first start of each
// program warms the caches and ends as a user's session ends, so that every timed start is a
// returning user's, with the layout and folders klu keeps.
void BM_Starts(benchmark::State& state) {
  for (const Side& side : Sides()) {
    if (SecondsToFirstMap(side.program, ProgramEnding::kAsASessionEnds) < 0) {
      state.SkipWithError(("no window from " + side.program).c_str());
      return;
    }
  }
  std::vector<size_t> order(Sides().size());
  std::iota(order.begin(), order.end(), size_t{0});
  for (auto _ : state) {
    for (const size_t index : order) {
      const Side& side = Sides()[index];
      const double seconds = SecondsToFirstMap(side.program);
      if (seconds < 0) {
        state.SkipWithError(("no window from " + side.program).c_str());
        return;
      }
      SideTimes(side.name).push_back(seconds);
      if (side.name == "klu") state.SetIterationTime(seconds);
    }
    std::next_permutation(order.begin(), order.end());
  }
}

fs::path BenchBin() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A private folder of the run made from the mkdtemp pattern, removed when the run ends; empty
// when none could be made.
fs::path PrivateFolder(std::string pattern) {
  static std::vector<std::string> made;
  if (mkdtemp(pattern.data()) == nullptr) return {};
  if (made.empty()) {
    std::atexit([] {
      std::error_code error;
      for (const std::string& folder : made) fs::remove_all(folder, error);
    });
  }
  made.push_back(pattern);
  return pattern;
}

void PrintRatio() {
  PrintMedianRatio("klu to its first window", "klu", "a bare Qt window");
  PrintMedianRatio("klu to its first window", "klu", "klu before");
}

}  // namespace

int main(int argc, char** argv) {
  // The run's folder first: it points the data and settings folders into itself, and the
  // settings folder is then the home's own.
  BenchFolder();
  // Every start reads and writes the settings of a home of its own, never the user's. It lies
  // in the build's folder, not in the system's temporary folder: a returning user's start opens
  // each folder on the path to the browser's folder in the folder tree, and the kernel's watch
  // of a folder marks every name it holds in its cache under it, of which the test runs leave
  // hundreds of thousands in the temporary folder (its watch took 4.8 to 6.8 ms, that of / 0.02
  // ms), which a user's home and its parents never have.
  const fs::path home = PrivateFolder((BenchBin() / "klu-start-home-XXXXXX").string());
  if (home.empty() || !fs::create_directories(home / ".config")) {
    std::fprintf(stderr, "klu_start_bench: no home could be made beside the benchmark\n");
    return 1;
  }
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  // The runtime folder lies in memory, as a desktop session's does: the files klu makes there
  // at its start (the message service's class index) are forced to a disk nobody keeps them on.
  const fs::path runtime = PrivateFolder("/dev/shm/kelvo-bench-runtime-XXXXXX");
  if (runtime.empty()) {
    std::fprintf(stderr, "klu_start_bench: no runtime folder could be made in /dev/shm\n");
    return 1;
  }
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // The first-run wizard's window would be timed for the main window's.
  if (!fs::exists(home / ".config/kelvo/registry.db") && !kelvo::test::PlantFirstStartDone(home / ".config")) {
    std::fprintf(stderr, "klu_start_bench: sqlite3 could not write the settings store\n");
    return 1;
  }
  Sides() = {{"klu", (BenchBin().parent_path() / "bin/klu").string()},
             {"a bare Qt window", (BenchBin() / "qt_window_peer").string()}};
  if (const char* before = std::getenv("KELVO_KLU_BEFORE")) Sides().push_back({"klu before", before});
  benchmark::RegisterBenchmark("BM_Starts", BM_Starts)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(BenchIterations(10));
  return RunLibraryBenchmarks(argc, argv, nullptr, &PrintRatio);
}
