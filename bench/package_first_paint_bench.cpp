// SPDX-License-Identifier: GPL-3.0-or-later
// A page package of 10,000 rectangles opened to the first complete paint of its page in a view
// (package_first_paint, on the headless host: the library and page engine started, the package
// read through the vector pack, the page drawn into an A4 window at 96 dots per inch), against
// pdftoppm rendering the same page from the PDF the engine exported, at 96 dots per inch. Both
// are whole processes on the same machine. Beside them the parts of the first: the library and
// the engine started alone, and the package opened without a view. Run from the optimised build: build-release/bench/package_first_paint_bench.
#include <string>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

namespace {

struct Files {
  std::string package, pdf, render;
};

// The package and its PDF, made once by the measured program.
const Files& TheFiles() {
  static const Files files = [] {
    Files made{(BenchFolder() / "grid.kvp").string(), (BenchFolder() / "grid.pdf").string(),
               (BenchFolder() / "render").string()};
    if (SpawnAndWait({ProgramBeside("package_first_paint"), "make", made.package, made.pdf}, false) != 0) made = {};
    return made;
  }();
  return files;
}

// Skips the benchmark when the files could not be made.
bool Ready(benchmark::State& state) {
  if (!TheFiles().package.empty()) return true;
  state.SkipWithError("the package was not made");
  return false;
}

void BM_PackageToFirstPaint(benchmark::State& state) {
  if (!Ready(state)) return;
  TimeProgramRuns(state, {ProgramBeside("package_first_paint"), "open", TheFiles().package},
                  "the package's page was not painted");
}
BENCHMARK(BM_PackageToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdftoppmFirstPage(benchmark::State& state) {
  if (!Ready(state)) return;
  TimeProgramRuns(state, {"pdftoppm", "-r", "96", "-f", "1", "-l", "1", "-singlefile", TheFiles().pdf, TheFiles().render},
                  "pdftoppm failed");
}
BENCHMARK(BM_PdftoppmFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackageLoadOnly(benchmark::State& state) {
  if (!Ready(state)) return;
  TimeProgramRuns(state, {ProgramBeside("package_first_paint"), "load", TheFiles().package}, "the package did not open");
}
BENCHMARK(BM_PackageLoadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineStartOnly(benchmark::State& state) {
  TimeProgramRuns(state, {ProgramBeside("package_first_paint"), "start"}, "the engine did not start");
}
BENCHMARK(BM_EngineStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
