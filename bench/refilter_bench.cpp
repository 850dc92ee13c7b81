// SPDX-License-Identifier: GPL-3.0-or-later
// The refilter of a catalogue query: a catalogue of 14,000 photos of one folder (files on the
// disk, ratings one to five), opened first as the query of the whole folder, then refiltered
// to "at most three stars", which finds 10,000 of them. Timed: from binding the refiltered
// query's folder until its source has finished and every listed item has been walked ("folder
// ready"; the folder is released after the clock stops). Beside it, the same rows read with
// SQLite directly from the same catalogue file in the same run, on a connection that SQLite does
// not lock, as the catalogue's, and for comparison on one in its default locking mode. One run;
// prints the median and slowest of the rounds in milliseconds, the ratios, and whether the
// refilter stays within three times the unlocked direct read and under 100 ms.
// Run from the optimised build: build-rel/bench/refilter_bench.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bench/bench_run.h"
#include "kba/cache_manager.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/catalog/catalogue_query_path.h"
#include "kba/catalog/tests/catalogue_test_item.h"
#include "kba/folder_items.h"
#include "kba/media/media_context.h"
#include "kba/media_context.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 14000;
constexpr int kFound = 10000;  // the photos of one to three stars
const int kRounds = BenchWork(21, 1);
constexpr double kFloorRatio = 3.0;
constexpr double kFloorMs = 100.0;

// The stars of photo i: the first kFound have one to three, the rest four or five.
int StarsOf(int i) { return i < kFound ? 1 + i % 3 : 4 + i % 2; }

// Empty files under the folder and a catalogue row for each, written through the catalogue.
void FillCatalogue(IKluIndex* index, const fs::path& folder) {
  fs::create_directories(folder);
  for (int i = 0; i < kPhotos; ++i) {
    const fs::path file = folder / ("IMG_" + std::to_string(10000 + i) + ".jpg");
    std::ofstream(file) << 'x';
    CatalogueTestItem item(file.wstring());
    item.texts[4] = L"photo " + std::to_wstring(i);
    item.integers[91] = StarsOf(i);
    const HRESULT written = index->WriteItem(&item);
    if (written != S_OK) std::fprintf(stderr, "a catalogue write failed: %08x\n", static_cast<unsigned>(written));
  }
}

// Binds the query's folder into `folder`, waits until its source has finished and walks every
// listed item; answers how many were listed. The caller releases the folder.
int OpenQueryFolder(tagKdaContext* context, const std::wstring& text, kp::ComPtr<IKdaFolder>& folder) {
  kp::ComPtr<IKluPath> path;
  if (FAILED(KluCreateIndexQueryPath(text.c_str(), path.Put())) ||
      FAILED(path->BindToObject(context, IID_IKdaFolder, folder.PutVoid()))) {
    return -1;
  }
  // Each refresh lets the next event check carry the listing on, as the browser's checks do.
  do {
    folder->Refresh();
    folder->CheckForEvents();
    if (!folder->IsSourceComplete()) std::this_thread::yield();
  } while (!folder->IsSourceComplete());
  folder->CheckForEvents();
  int listed = 0;
  kp::ComPtr<IKdaFolderEnum> walk;
  folder->EnumItems(KDA_LIST_ITEMS, TRUE, walk.Put());
  for (KDAITEM item = nullptr; walk && walk->Next(&item) == S_OK;) ++listed;
  return listed;
}

// The same photos' rows read straight from the catalogue file: every column the listing shows.
int ReadRowsDirectly(sqlite3* db) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT CIM_ID,CIM_Path,CIM_DisplayNameWithExt,CIM_Size,CIM_LastWriteTime,CIM_DataRating "
                     "FROM CatImages WHERE CIM_DataRating<=3",
                     -1, &select, nullptr);
  int rows = 0;
  size_t bytes = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    bytes += static_cast<size_t>(sqlite3_column_bytes(select, 1)) + static_cast<size_t>(sqlite3_column_bytes(select, 2));
    rows += sqlite3_column_int64(select, 3) >= 0 ? 1 : 0;
  }
  sqlite3_finalize(select);
  return bytes > 0 ? rows : 0;
}

// The median and slowest of the rounds' times, and the rows the work answered.
struct Figures {
  double median = 0, slowest = 0;
  int rows = 0;
};

Figures Time(const std::function<int()>& work) {
  int rows = 0;
  const std::vector<double> sorted = SortedTimesMs(kRounds, [&] { rows = work(); });
  return {sorted[sorted.size() / 2], sorted.back(), rows};
}

// The direct reads of the catalogue file on a connection opened read-only with `flags`.
Figures TimeDirectRead(const std::string& file, int flags) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | flags, nullptr);
  const Figures figures = Time([&] { return ReadRowsDirectly(db); });
  sqlite3_close(db);
  return figures;
}

// The times to folder ready of `rounds` openings of the query. Each folder is released after its clock has
// stopped: its teardown is not part of being ready.
Figures TimeOpening(tagKdaContext* context, const std::wstring& text, int rounds) {
  int rows = 0;
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    kp::ComPtr<IKdaFolder> folder;
    const auto start = std::chrono::steady_clock::now();
    rows = OpenQueryFolder(context, text, folder);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back(), rows};
}

// A folder for the photos outside the temporary folder, which the catalogue never indexes.
fs::path PhotoFolder() {
  const char* home = std::getenv("HOME");
  std::string pattern = (fs::path(home && *home ? home : ".") / ".kelvo-refilter-bench-XXXXXX").string();
  return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// The photo folder, removed however the run ends.
struct OwnedFolder {
  fs::path path;
  ~OwnedFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

}  // namespace

int main() {
  // The library starts first: a run whose resources cannot be loaded ends there, before it
  // has made a photo folder that it would leave behind.
  const fs::path cache = BenchFolder() / "cache";
  const OwnedFolder owned{PhotoFolder()};
  const fs::path& photos = owned.path;
  if (photos.empty()) return 1;
  fs::create_directories(cache);
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  kp::ComPtr<IKluIndex> index;
  if (KdaContextEnableIndex(context) != S_OK || KdaContextCacheManager(context)->Open(cache.wstring().c_str(), FALSE, 10) != S_OK ||
      KdaContextGetIndex(context, index.Put()) != S_OK) {
    std::fprintf(stderr, "the catalogue could not be opened\n");
    return 1;
  }
  FillCatalogue(index.Get(), photos);
  const std::wstring whole = L"index://folder: " + photos.wstring();
  const std::wstring refiltered = L"index://rating: <=3;folder: " + photos.wstring();
  const int before = TimeOpening(context, whole, 1).rows;
  const Figures refilter = TimeOpening(context, refiltered, kRounds);

  // Like the catalogue's connection, one that SQLite need not lock, since one thread uses it at
  // a time; beside it, for comparison with earlier runs, one in SQLite's default locking mode.
  const std::string file = (cache / "data.kelvo-index-cache").string();
  const Figures direct = TimeDirectRead(file, SQLITE_OPEN_NOMUTEX);
  const Figures locked = TimeDirectRead(file, 0);
  index.Reset();
  KdaContextClose(context);
  KdaDone();

  const double ratio = refilter.median / direct.median;
  std::printf("refilter of a catalogue query, %d photos, %d of them at most three stars; %d rounds, milliseconds\n",
              kPhotos, kFound, kRounds);
  std::printf("  whole folder listed                  %6d rows\n", before);
  std::printf("  refilter to folder ready  median %8.2f  slowest %8.2f  (%d rows)\n", refilter.median, refilter.slowest,
              refilter.rows);
  std::printf("  SQLite read directly      median %8.2f  slowest %8.2f  (%d rows)\n", direct.median, direct.slowest,
              direct.rows);
  std::printf("  SQLite read, default lock median %8.2f  slowest %8.2f  (%d rows): refilter %.2f x\n", locked.median,
              locked.slowest, locked.rows, refilter.median / locked.median);
  std::printf("  refilter / direct read    %.2f x; within %.0f x and under %.0f ms: %s\n", ratio, kFloorRatio, kFloorMs,
              ratio <= kFloorRatio && refilter.median < kFloorMs ? "yes" : "no");
  return refilter.rows == kFound && direct.rows == kFound && locked.rows == kFound ? 0 : 1;
}
