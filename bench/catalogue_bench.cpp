// SPDX-License-Identifier: GPL-3.0-or-later
// A generated catalogue of 100,000 photos (captions, descriptions and keywords drawn from
// Zipf-distributed vocabularies, authors, capture dates with some photos undated, GPS
// positions around twenty places, ratings and labels) written one photo at a time through
// the catalogue writer, counting the pages each adds to the write-ahead log, and closed by the
// merge the indexing thread runs after such a pass, then a mix of catalogue queries on the
// catalogue as indexed (no other merge is asked for), each run many times and every result
// row read. Two peers in the same run: the same rows written one photo a transaction into
// plain SQLite tables of the catalogue's own schema with FTS5 tables for the texts (the
// writing rate), and the same texts in an FTS5 table written in one transaction and
// optimized, where the same text queries run side by side, ranked by bm25 as the
// catalogue's rank each row (and unranked, for reference). One run; prints the figures as
// a table.
// Run from the optimised build: build-rel/bench/catalogue_bench.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/catalogue_query_execution.h"
#include "kba/catalog/catalogue_sql_functions.h"
#include "kba/catalog/tests/catalogue_test_item.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"

namespace {

int kPhotos = BenchWork(100000, 1000);  // a smaller number may be given on the command line, for profiling
constexpr int kWords = 20000;
constexpr int kKeywords = 2000;
const int kRuns = BenchWork(41, 1);
using Clock = std::chrono::steady_clock;

// Word i of a vocabulary: syllables spelled from its digits in base 16, so every word is distinct.
std::string Word(int i, const char* tail = "") {
  static const char* const syllables[16] = {"ka", "lo", "mi", "nu", "re", "sa", "to", "vi",
                                            "be", "do", "fa", "gu", "ho", "ji", "pe", "zo"};
  std::string word;
  for (int n = i + 16; n > 0; n /= 16) word += syllables[n % 16];
  return word + tail;
}

class Zipf {
 public:
  explicit Zipf(int size) : cumulative_(size) {
    double sum = 0;
    for (int k = 0; k < size; ++k) cumulative_[k] = sum += 1.0 / (k + 1);
  }
  int operator()(std::mt19937_64& random) const {
    const double target = std::uniform_real_distribution<double>(0, cumulative_.back())(random);
    return int(std::lower_bound(cumulative_.begin(), cumulative_.end(), target) - cumulative_.begin());
  }

 private:
  std::vector<double> cumulative_;
};

struct Photo {
  std::wstring path, title, author, description, keywords, label;
  int rating = 0;
  uint64_t taken = 0;  // FILETIME, 0 when undated
  bool gps = false;
  double latitude = 0, longitude = 0;
};

const double kPlaces[20][2] = {{50.08, 14.42}, {48.86, 2.35},   {51.51, -0.13},  {40.71, -74.01}, {35.68, 139.69},
                               {-33.87, 151.21}, {55.75, 37.62}, {41.90, 12.50},  {52.52, 13.40},  {37.77, -122.42},
                               {-22.91, -43.17}, {19.43, -99.13}, {64.15, -21.94}, {1.35, 103.82},  {30.04, 31.24},
                               {-1.29, 36.82},  {59.91, 10.75},  {45.46, 9.19},   {39.90, 116.40}, {-34.60, -58.38}};

std::wstring Words(const Zipf& zipf, std::mt19937_64& random, int count, wchar_t separator = L' ') {
  std::wstring text;
  for (int i = 0; i < count; ++i) {
    if (i) text += separator;
    text += kp::Utf8ToWide(Word(zipf(random)));
  }
  return text;
}

std::vector<Photo> MakePhotos() {
  std::mt19937_64 random(32);
  const Zipf words(kWords), keywords(kKeywords), authors(60);
  const wchar_t* const labels[] = {L"Red", L"Yellow", L"Green", L"Blue", L"Purple"};
  std::vector<Photo> photos(kPhotos);
  for (int i = 0; i < kPhotos; ++i) {
    Photo& p = photos[i];
    const int year = 2000 + int(random() % 26), month = 1 + int(random() % 12), day = 1 + int(random() % 28);
    p.path = kp::Utf8ToWide("/photos/" + std::to_string(year) + "/" + std::to_string(month) + "-" +
                            std::to_string(day) + "/IMG_" + std::to_string(10000 + i) + ".JPG");
    p.title = Words(words, random, 2 + int(random() % 6));
    if (random() % 2) p.description = Words(words, random, 4 + int(random() % 10));
    p.keywords = Words(keywords, random, 1 + int(random() % 5), L'\0') + L'\0';
    if (random() % 3) p.author = kp::Utf8ToWide(Word(authors(random), "son"));
    if (random() % 20) p.taken = CatalogueFileTime(year, month, day, int(random() % 24));
    p.rating = int(random() % 6);
    if (random() % 3 == 0) p.label = labels[random() % 5];
    if (random() % 5 < 3) {
      const double* place = kPlaces[random() % 20];
      p.gps = true;
      p.latitude = place[0] + std::uniform_real_distribution<double>(-0.3, 0.3)(random);
      p.longitude = place[1] + std::uniform_real_distribution<double>(-0.3, 0.3)(random);
    }
  }
  return photos;
}

void SetPosition(CatalogueTestItem& item, uint32_t id, double degrees, char positive, char negative) {
  const double value = std::fabs(degrees);
  const double minutes = (value - std::floor(value)) * 60;
  item.SetPosition(id, uint32_t(value), uint32_t(minutes), uint32_t(std::lround((minutes - std::floor(minutes)) * 60000)),
                   degrees < 0 ? negative : positive);
}

// Pages written to the write-ahead log, counted at every commit. A log hook takes the place of
// SQLite's own checkpointing, so it checkpoints as that does, at the connection's threshold.
struct LogPages {
  long in_log = 0, written = 0;
  int threshold = 1000;
  static int Count(void* data, sqlite3* db, const char* name, int pages) {
    auto* count = static_cast<LogPages*>(data);
    count->written += pages >= count->in_log ? pages - count->in_log : pages;  // fewer: a checkpoint emptied it
    count->in_log = pages;
    if (count->threshold > 0 && pages >= count->threshold) sqlite3_wal_checkpoint(db, name);
    return SQLITE_OK;
  }
};

// Writes every photo through WriteItem, one write (and transaction) each; the rate in photos a second.
double WriteCatalogue(CKluIndex& index, const std::vector<Photo>& photos, LogPages& pages) {
  sqlite3_stmt* threshold = nullptr;
  sqlite3_prepare_v2(index.connection(), "PRAGMA wal_autocheckpoint", -1, &threshold, nullptr);
  if (sqlite3_step(threshold) == SQLITE_ROW) pages.threshold = sqlite3_column_int(threshold, 0);
  sqlite3_finalize(threshold);
  sqlite3_wal_hook(index.connection(), &LogPages::Count, &pages);
  const auto start = Clock::now();
  for (const Photo& p : photos) {
    CatalogueTestItem item(p.path);
    item.texts[4] = p.title;
    if (!p.author.empty()) item.texts[5] = p.author;
    if (!p.description.empty()) item.texts[6] = p.description;
    item.texts[9] = p.keywords;
    if (p.rating) item.integers[91] = p.rating;
    if (!p.label.empty()) item.texts[107] = p.label;
    if (p.taken) item.times[176] = p.taken;
    if (p.gps) {
      SetPosition(item, 83, p.latitude, 'N', 'S');
      SetPosition(item, 82, p.longitude, 'E', 'W');
    }
    if (index.WriteItem(&item) != S_OK) std::fprintf(stderr, "a write failed\n");
  }
  if (index.MergeAfterIndexingPass(int(photos.size())) != S_OK) std::fprintf(stderr, "the merge failed\n");
  const double rate = photos.size() / std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_wal_autocheckpoint(index.connection(), pages.threshold);
  return rate;
}

// The same texts in a plain FTS5 table of its own file, in one transaction; its rate.
double WriteFts5(sqlite3* db, const std::vector<Photo>& photos) {
  const auto start = Clock::now();
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE VIRTUAL TABLE texts USING fts5(Name,Author,Description,Keywords,Path); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO texts VALUES (?,?,?,?,?)", -1, &insert, nullptr);
  for (const Photo& p : photos) {
    std::wstring keywords = p.keywords;
    std::replace(keywords.begin(), keywords.end(), L'\0', L',');
    const std::string fields[] = {kp::WideToUtf8(p.title), kp::WideToUtf8(p.author), kp::WideToUtf8(p.description),
                                  kp::WideToUtf8(keywords), kp::WideToUtf8(p.path)};
    for (int c = 0; c < 5; ++c) sqlite3_bind_text(insert, c + 1, fields[c].c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) std::fprintf(stderr, "fts5: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT; INSERT INTO texts(texts) VALUES('optimize')", nullptr, nullptr, nullptr);
  return photos.size() / std::chrono::duration<double>(Clock::now() - start).count();
}

// The catalogue's own tables and indexes, read from its file, in a peer file of their own with
// FTS5 tables in place of the full-text ones, the same pragmas (checkpoints at the same log
// size) and the same collation.
sqlite3* OpenPlainPeer(sqlite3* catalogue, int checkpoint_pages) {
  sqlite3* db = nullptr;
  sqlite3_open((BenchFolder() / "plain.db").c_str(), &db);
  KluRegisterIndexFunctions(db);
  sqlite3_wal_autocheckpoint(db, checkpoint_pages);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL;PRAGMA synchronous=NORMAL;PRAGMA cache_size=20000;"
               "CREATE VIRTUAL TABLE CatImageFTS USING fts5(Name,Author,Description,Keywords,Path);"
               "CREATE VIRTUAL TABLE CatImageSimpleFTS USING fts5(Name,Author,Description,Keywords,Path)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* schema = nullptr;
  sqlite3_prepare_v2(catalogue,
                     "SELECT sql FROM sqlite_master WHERE sql NOT NULL AND name NOT LIKE '%FTS%' AND "
                     "name NOT LIKE 'CatImageGPS_%' ORDER BY rowid",
                     -1, &schema, nullptr);
  while (sqlite3_step(schema) == SQLITE_ROW) {
    const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(schema, 0));
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::fprintf(stderr, "peer: %s\n", sqlite3_errmsg(db));
  }
  sqlite3_finalize(schema);
  return db;
}

// The writer's statements of one photo, prepared once.
struct PlainStatements {
  static constexpr const char* kTexts[] = {
      "BEGIN IMMEDIATE",
      "COMMIT",
      "SELECT CIM_ID,CIM_Size,CIM_LastWriteTime,CIM_CaptureTime FROM CatImages WHERE CIM_Path=?",
      "SELECT CIP_ID FROM CatImagePaths WHERE CIP_NormalizedPath=?",
      "INSERT INTO CatImagePaths (CIP_NormalizedPath) VALUES (?)",
      "INSERT INTO CatImageFTS (Name,Author,Description,Keywords,Path) VALUES (?,?,?,?,?)",
      "INSERT INTO CatImageSimpleFTS (Name,Author,Description,Keywords,Path) VALUES (?,?,?,?,?)",
      "INSERT INTO CatImageGPS (CIG_LongitudeMin,CIG_LongitudeMax,CIG_LatitudeMin,CIG_LatitudeMax) VALUES (?,?,?,?)",
      "INSERT INTO CatImages (CIM_Path,CIM_OriginalPath,CIM_DisplayNameWithExt,CIM_Extension,CIM_Size,"
      "CIM_LastWriteTime,CIM_CaptureTime,CIM_ImageWidth,CIM_ImageHeight,CIM_ImageBpp,CIM_ImageDimesionsSort,"
      "CIM_ImageSizeSort,CIM_DataRating,CIM_DataLabel,CIM_FTS_ID,CIM_SimpleFTS_ID,CIM_GPS_ID,CIM_CIP_ID) "
      "VALUES (?,?,?,?,?,?,?,640,480,24,307200,7372800,?,?,?,?,?,?)",
  };
  enum { kBegin, kCommit, kLookup, kFolder, kNewFolder, kFts, kSimpleFts, kGps, kImage, kCount };
  sqlite3_stmt* at[kCount] = {};
  explicit PlainStatements(sqlite3* db) {
    for (int i = 0; i < kCount; ++i) sqlite3_prepare_v2(db, kTexts[i], -1, &at[i], nullptr);
  }
  ~PlainStatements() {
    for (sqlite3_stmt* statement : at) sqlite3_finalize(statement);
  }
  // Runs statement i to its end; the row id it inserted.
  int64_t Run(sqlite3* db, int i) {
    while (sqlite3_step(at[i]) == SQLITE_ROW) {
    }
    sqlite3_reset(at[i]);
    return sqlite3_last_insert_rowid(db);
  }
};

void BindUtf16(sqlite3_stmt* statement, int index, const std::wstring& text) {
  if (text.empty()) {
    sqlite3_bind_null(statement, index);
    return;
  }
  const std::u16string units = kp::WideToUtf16(text);
  sqlite3_bind_text16(statement, index, units.data(), int(units.size() * 2), SQLITE_TRANSIENT);
}

// One transaction a photo, as the writer commits them: the path looked up, the folder found or
// added, the two full-text rows, the GPS row and the image row. The rate in photos a second.
double WritePlainPeer(CKluIndex& index, const std::vector<Photo>& photos, int checkpoint_pages) {
  sqlite3* db = OpenPlainPeer(index.connection(), checkpoint_pages);
  PlainStatements sql(db);
  const auto start = Clock::now();
  for (const Photo& p : photos) {
    std::wstring upper = p.path;
    for (wchar_t& c : upper) c = std::towupper(c);
    const std::wstring folder = upper.substr(0, upper.find_last_of(L'/') + 1);
    const std::wstring name = p.path.substr(p.path.find_last_of(L'/') + 1);
    std::wstring keywords = p.keywords;
    if (!keywords.empty()) keywords.pop_back();
    std::replace(keywords.begin(), keywords.end(), L'\0', L',');
    sql.Run(db, PlainStatements::kBegin);
    BindUtf16(sql.at[PlainStatements::kLookup], 1, upper);
    sql.Run(db, PlainStatements::kLookup);
    BindUtf16(sql.at[PlainStatements::kFolder], 1, folder);
    int64_t folder_id = 0;
    if (sqlite3_step(sql.at[PlainStatements::kFolder]) == SQLITE_ROW) {
      folder_id = sqlite3_column_int64(sql.at[PlainStatements::kFolder], 0);
      sqlite3_reset(sql.at[PlainStatements::kFolder]);
    } else {
      sqlite3_reset(sql.at[PlainStatements::kFolder]);
      BindUtf16(sql.at[PlainStatements::kNewFolder], 1, folder);
      folder_id = sql.Run(db, PlainStatements::kNewFolder);
    }
    int64_t fts_ids[2] = {};
    for (int table = 0; table < 2; ++table) {
      sqlite3_stmt* insert = sql.at[PlainStatements::kFts + table];
      const std::wstring* texts[] = {&p.title, &p.author, &p.description, &keywords, &upper};
      for (int c = 0; c < 5; ++c) BindUtf16(insert, c + 1, *texts[c]);
      fts_ids[table] = sql.Run(db, PlainStatements::kFts + table);
    }
    int64_t gps_id = 0;
    if (p.gps) {
      sqlite3_stmt* gps = sql.at[PlainStatements::kGps];
      const double values[] = {p.longitude, p.longitude, p.latitude, p.latitude};
      for (int c = 0; c < 4; ++c) sqlite3_bind_double(gps, c + 1, values[c] * 3.141592653589793 / 180);
      gps_id = sql.Run(db, PlainStatements::kGps);
    }
    sqlite3_stmt* image = sql.at[PlainStatements::kImage];
    BindUtf16(image, 1, upper);
    BindUtf16(image, 2, p.path);
    BindUtf16(image, 3, name);
    BindUtf16(image, 4, L".JPG");
    sqlite3_bind_int64(image, 5, 1);
    sqlite3_bind_int64(image, 6, 130000000000000000);
    if (p.taken) sqlite3_bind_int64(image, 7, int64_t(p.taken)); else sqlite3_bind_null(image, 7);
    if (p.rating) sqlite3_bind_int64(image, 8, p.rating); else sqlite3_bind_null(image, 8);
    BindUtf16(image, 9, p.label);
    sqlite3_bind_int64(image, 10, fts_ids[0]);
    sqlite3_bind_int64(image, 11, fts_ids[1]);
    sqlite3_bind_int64(image, 12, gps_id);
    sqlite3_bind_int64(image, 13, folder_id);
    sql.Run(db, PlainStatements::kImage);
    sql.Run(db, PlainStatements::kCommit);
  }
  const double rate = photos.size() / std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_close(db);
  return rate;
}

struct Timing {
  double median = 0, p99 = 0;
  int rows = 0;
};

template <typename Run>
Timing Time(Run run) {
  Timing timing;
  const std::vector<double> times = SortedTimesMs(kRuns, [&] { timing.rows = run(); });
  timing.median = times[times.size() / 2];
  timing.p99 = times[std::min(times.size() - 1, size_t(std::ceil(times.size() * 0.99)) - 1)];
  return timing;
}

int RunOurs(CKluIndex& index, const std::wstring& text) {
  int rows = 0;
  KluRunIndexQuery(
      index, nullptr,
      [&](CKluIndex&, KluSqliteStatement& statement, bool, const std::wstring&) {
        while (statement.Step() == SQLITE_ROW) {
          rows += statement.ColumnText(1).empty() ? 0 : 1;
        }
      },
      (L"index://" + text).c_str(), 0);
  return rows;
}

int RunFts5(sqlite3* db, const std::string& match, bool ranked) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, ranked ? "SELECT rowid,Path,bm25(texts) FROM texts WHERE texts MATCH ?"
                                : "SELECT rowid,Path FROM texts WHERE texts MATCH ?",
                     -1, &select, nullptr);
  sqlite3_bind_text(select, 1, match.c_str(), -1, SQLITE_TRANSIENT);
  int rows = 0;
  while (sqlite3_step(select) == SQLITE_ROW) rows += sqlite3_column_bytes(select, 1) ? 1 : 0;
  sqlite3_finalize(select);
  return rows;
}

struct Query {
  const char* kind;
  std::wstring ours;
  std::string fts5;  // empty for conditions FTS5 has no counterpart of
};

std::vector<Query> Queries() {
  const auto w = [](int rank) { return Word(rank); };
  const auto ww = [](int rank) { return kp::Utf8ToWide(Word(rank)); };
  return {
      {"rare word", L"ft:" + ww(15000), w(15000)},
      {"medium word", L"ft:" + ww(500), w(500)},
      {"common word", L"ft:" + ww(20), w(20)},
      {"most common word", L"ft:" + ww(0), w(0)},
      {"prefix", L"ft:" + ww(300).substr(0, 4) + L"*", w(300).substr(0, 4) + "*"},
      {"phrase", L"ft:\"" + ww(1) + L" " + ww(2) + L"\"", "\"" + w(1) + " " + w(2) + "\""},
      {"two words", L"ft:" + ww(40) + L" " + ww(70), w(40) + " " + w(70)},
      {"per field: name", L"ft-name:" + ww(30), "Name:" + w(30)},
      {"per field: keywords", L"ft-keywords:" + ww(10), "Keywords:" + w(10)},
      {"per field: author", L"ft-author:" + kp::Utf8ToWide(Word(3, "son")), "Author:" + Word(3, "son")},
      {"date range, a month", L"ct: 2010-3-1 2010-3-31", ""},
      {"date, a day", L"ct: 2015-6-15", ""},
      {"undated", L"ct: none", ""},
      {"rating", L"rating: >=5", ""},
      {"label", L"label:red", ""},
      {"GPS circle 5 km", L"gps:50-4-48-N,14-25-12-E,5km", ""},
      {"GPS circle 50 km", L"gps:48-51-36-N,2-21-0-E,50km", ""},
      {"text, rating, date", L"ft:" + ww(20) + L";rating: >=4;ct: 2005-1-1 2015-12-31", ""},
      {"folder and label", L"folder: /photos/2012/*;label:blue", ""},
      {"text and GPS", L"ft:" + ww(5) + L";gps:51-30-36-N,0-7-48-W,20km", ""},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) kPhotos = std::max(1000, std::atoi(argv[1]));
  const std::vector<Photo> photos = MakePhotos();
  const std::filesystem::path folder = BenchFolder() / "catalogue";
  std::filesystem::create_directories(folder);
  kp::ComPtr<IKluIndex> index;
  if (KluCreateIndex(index.Put(), folder.wstring().c_str()) != S_OK) {
    std::fprintf(stderr, "the catalogue could not be made\n");
    return 1;
  }
  CKluIndex& ours = *static_cast<CKluIndex*>(index.Get());
  LogPages pages;
  const double rate = WriteCatalogue(ours, photos, pages);
  const double plain_rate = WritePlainPeer(ours, photos, pages.threshold);

  sqlite3* peer = nullptr;
  sqlite3_open((BenchFolder() / "fts5.db").c_str(), &peer);
  const double peer_rate = WriteFts5(peer, photos);

  std::printf("%d photos: %.0f a second through WriteItem, one transaction each, %.1f log pages a photo\n"
              "  the same rows into plain SQLite tables and FTS5, one transaction each: %.0f a second (our "
              "rate / the peer's %.2f)\n  the texts into one FTS5 table in one transaction: %.0f a second\n\n",
              kPhotos, rate, double(pages.written) / kPhotos, plain_rate, rate / plain_rate, peer_rate);
  std::printf("%-22s %7s %9s %9s | %9s %9s %7s | %9s %7s\n", "query", "rows", "median ms", "p99 ms", "FTS5 med",
              "FTS5 p99", "ours/FTS5", "unranked", "ratio");
  std::vector<double> text_medians;
  for (const Query& query : Queries()) {
    const Timing mine = Time([&] { return RunOurs(ours, query.ours); });
    std::printf("%-22s %7d %9.3f %9.3f", query.kind, mine.rows, mine.median, mine.p99);
    if (!query.fts5.empty()) {
      const Timing theirs = Time([&] { return RunFts5(peer, query.fts5, true); });
      const Timing unranked = Time([&] { return RunFts5(peer, query.fts5, false); });
      text_medians.push_back(mine.median);
      std::printf(" | %9.3f %9.3f %7.2f | %9.3f %7.2f%s", theirs.median, theirs.p99, mine.median / theirs.median,
                  unranked.median, mine.median / unranked.median,
                  theirs.rows == mine.rows ? "" : "  (FTS5 rows differ)");
      if (theirs.rows != mine.rows) std::printf(" %d", theirs.rows);
    }
    std::printf("\n");
  }
  std::sort(text_medians.begin(), text_medians.end());
  std::printf("\nmedian of the text queries' medians: %.3f ms\n", text_medians[text_medians.size() / 2]);
  sqlite3_close(peer);
  index = nullptr;
  return 0;
}
