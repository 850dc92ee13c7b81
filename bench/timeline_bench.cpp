// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's side of a timeline rebuild over 100,000 photos (capture dates spread over
// the days of 26 years, one in twenty undated, as the catalogue benchmark makes them) against
// one query that groups the same catalogue file by day. The rebuild reads the totals and the
// catalogue's counts per day and sums the months, years and span from them. Floor, checked in
// the same run: the rebuild takes at most four times the grouping query and less than 300 ms.
// Run from the optimised build: build-release/bench/timeline_bench.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/tests/catalogue_test_item.h"
#include "klu/browser/navigators/timeline_periods.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"

namespace {

int kPhotos = BenchWork(100000, 1000);  // a smaller number may be given on the command line, for profiling
const int kRuns = BenchWork(15, 1);
constexpr double kMaxRatio = 4.0;
constexpr double kMaxMilliseconds = 300.0;
void WriteCatalogue(IKluIndex& index) {
  std::mt19937_64 random(32);
  for (int i = 0; i < kPhotos; ++i) {
    const int year = 2000 + int(random() % 26), month = 1 + int(random() % 12), day = 1 + int(random() % 28);
    CatalogueTestItem item(kp::Utf8ToWide("/photos/" + std::to_string(year) + "/" + std::to_string(month) + "-" +
                                          std::to_string(day) + "/IMG_" + std::to_string(10000 + i) + ".JPG"));
    if (random() % 20) item.times[176] = CatalogueFileTime(year, month, day, int(random() % 24));
    if (index.WriteItem(&item) != S_OK) std::fprintf(stderr, "a write failed\n");
  }
}

// The median of the runs, in milliseconds; the last run's figure is kept in `result`.
template <typename Run>
double Median(Run run, int* result) {
  const std::vector<double> times = SortedTimesMs(kRuns, [&] { *result = run(); });
  return times[times.size() / 2];
}

int RebuildCounts(IKluIndex& index) {
  int periods = 0;
  CountTimelinePeriods(&index, [&](TimelineNodeType, const TimelinePeriod&, int) { return ++periods > 0; });
  return periods;
}

// Days with photos, every row read.
int GroupByDay(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT CIM_CaptureTime/864000000000, count(*) FROM CatImages WHERE CIM_CaptureTime NOTNULL "
                     "GROUP BY 1",
                     -1, &statement, nullptr);
  int rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) rows += sqlite3_column_int(statement, 1) > 0;
  sqlite3_finalize(statement);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) kPhotos = std::max(1000, std::atoi(argv[1]));
  const std::filesystem::path folder = BenchFolder() / "catalogue";
  std::filesystem::create_directories(folder);
  kp::ComPtr<IKluIndex> index;
  if (KluCreateIndex(index.Put(), folder.wstring().c_str()) != S_OK) {
    std::fprintf(stderr, "the catalogue could not be made\n");
    return 1;
  }
  WriteCatalogue(*index.Get());
  CKluIndex& ours = *static_cast<CKluIndex*>(index.Get());
  int periods = 0;
  int days = 0;
  const double rebuild = Median([&] { return RebuildCounts(ours); }, &periods);
  const double grouped = Median([&] { return GroupByDay(ours.connection()); }, &days);
  const double ratio = rebuild / grouped;
  const bool met = ratio <= kMaxRatio && rebuild < kMaxMilliseconds;
  std::printf("%d photos: rebuild counts %d periods in %.2f ms (median of %d); GROUP BY day gives %d days in %.2f ms\n"
              "ratio %.2f (floor: at most %.0f and under %.0f ms): %s\n",
              kPhotos, periods, rebuild, kRuns, days, grouped, ratio, kMaxRatio, kMaxMilliseconds, met ? "met" : "MISSED");
  index = nullptr;
  // The smallest-work mode's figures judge nothing.
  return met || BenchSmoke() ? 0 : 1;
}
