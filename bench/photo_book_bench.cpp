// SPDX-License-Identifier: GPL-3.0-or-later
// A 50-page photo book from 200 photos (1600 x 1200 JPEGs made by ImageMagick): the print
// publisher's model lays them out four to a page with titles, headers and footers, places them by
// its automatic placement and exports the book through the page engine's PDF writer, beside
// img2pdf putting the same photos into a PDF, one to a page. Both are whole processes reading the same JPEGs and writing one PDF: the
// suite's side runs as photo_book_tool. The suite's side also lays out, expands its fields and
// draws each page, so the goal is within three times img2pdf. Each reports its time and peak
// resident memory. Run from the optimised build: build-rel/bench/photo_book_bench.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "bench/book_photos.h"

namespace {

namespace fs = std::filesystem;

const int kPhotos = BenchWork(200, 8);

const std::vector<std::string>& Photos() {
  static const std::vector<std::string> files = MakeBookPhotos(kPhotos, "1600x1200");
  return files;
}

void BM_PhotoBook(benchmark::State& state) {
  std::vector<std::string> command{ProgramBeside("photo_book_tool"), (BenchFolder() / "book.pdf").string()};
  for (const std::string& photo : Photos()) command.push_back(photo);
  TimeProgramRuns(state, command, "the book was not made");
  state.counters["photos"] = kPhotos;
}

void BM_Img2PdfPeer(benchmark::State& state) {
  std::vector<std::string> command{"img2pdf", "-o", (BenchFolder() / "img2pdf.pdf").string()};
  for (const std::string& photo : Photos()) command.push_back(photo);
  TimeProgramRuns(state, command, "img2pdf made no book");
  state.counters["photos"] = kPhotos;
}

// The children run outside this process's CPU time: both are timed by the clock.
BENCHMARK(BM_PhotoBook)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_Img2PdfPeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
