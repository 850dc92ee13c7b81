// SPDX-License-Identifier: GPL-3.0-or-later
// A twelve-month calendar of 2027 from 12 photos (1600 x 1200 JPEGs made by ImageMagick): the
// print publisher's wizard chooses its month calendar template and first month, and its model
// lays out a month a page, places the photos and exports the calendar through the page engine's
// PDF writer, beside ImageMagick's montage making a PNG page of each photo with its month's
// name and img2pdf joining the 12 pages (ImageMagick itself writes no PDF here). Both sides are
// whole processes reading the same JPEGs and writing one PDF: the suite's side runs as
// calendar_book_tool. Each reports its time and peak resident memory. Run from the optimised
// build: build-rel/bench/calendar_book_bench.
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "bench/book_photos.h"

namespace {

const int kMonths = BenchWork(12, 2);
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

const std::vector<std::string>& Photos() {
  static const std::vector<std::string> files = MakeBookPhotos(kMonths, "1600x1200");
  return files;
}

void BM_CalendarBook(benchmark::State& state) {
  std::vector<std::string> command{CALENDAR_BOOK_TOOL, "2027",
                                   (BenchFolder() / "calendar.pdf").string()};
  for (const std::string& photo : Photos()) command.push_back(photo);
  TimeProgramRuns(state, command, "the calendar was not made");
  state.counters["months"] = kMonths;
}

// montage's pages, each photo above its month's name in 8-bit RGB (img2pdf takes no deeper
// PNG), then img2pdf fitting them to A4: one shell run of both, as a user would script it.
void BM_MontageImg2PdfPeer(benchmark::State& state) {
  std::string script;
  std::string pages;
  for (int month = 0; month < kMonths; ++month) {
    const std::string page = (BenchFolder() / ("montage-" + std::to_string(month) + ".png")).string();
    script += "montage -label '" + std::string(kMonthNames[month]) + " 2027' '" + Photos()[month] +
              "' -tile 1x1 -geometry 1140x855+30+30 -pointsize 48 -background white -alpha off -depth 8 'PNG24:" +
              page + "' && ";
    pages += " '" + page + "'";
  }
  script += "img2pdf --pagesize A4 -o '" + (BenchFolder() / "montage.pdf").string() + "'" + pages;
  TimeProgramRuns(state, {"/bin/sh", "-c", script}, "montage and img2pdf made no calendar");
  state.counters["months"] = kMonths;
}

// The children run outside this process's CPU time: both are timed by the clock.
BENCHMARK(BM_CalendarBook)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(BM_MontageImg2PdfPeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
