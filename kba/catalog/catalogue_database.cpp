// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_database.h"

#include <unicode/uloc.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

#include "kba/catalog/catalogue_sql_functions.h"
#include "kba/catalog/sqlite_transaction.h"
#include "kba/catalog/tokenizers.h"
#include "kba/media/util.h"
#include "kba/media_util.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "platform/win/library_functions.h"
#include "platform/win/text.h"

namespace {

constexpr size_t kLongestPath = 260;
constexpr int kBusyTimeoutMilliseconds = 10000;
constexpr char kCreatorString[] = "KLU13";
// A neutral tokenizer stands for SQLite's plain one, whose words the catalogue cannot stem.
constexpr std::string_view kPlainTokenizer = "simple";
constexpr char kNeutralTokenizer[] = "kelvo_neutral";

// Write-ahead logging with normal syncing: a crash or a power loss can lose the last
// transactions but never leaves a damaged file. Every commit stays a commit; the log is
// copied into the file (and both synced) once it holds 10,000 pages, a few hundred photos,
// rather than every forty photos at SQLite's default.
constexpr char kPragmas[] =
    "PRAGMA journal_mode=WAL;PRAGMA synchronous=NORMAL;PRAGMA cache_size=20000;PRAGMA wal_autocheckpoint=10000;";

// One connection serves every thread of the process, but each operation holds the index's lock
// from start to end, so SQLite need not lock the connection again on every call.
constexpr int kConnectionThreading = SQLITE_OPEN_NOMUTEX;

constexpr const char* kFullTextTables[] = {"CatImageFTS", "CatImageSimpleFTS"};

// The columns that queries sort or filter by, or join on. Every index costs each write a page
// or so, so the dimension and camera columns, which no query asks for, have none, and the
// unique paths use the index of their UNIQUE constraint alone.
constexpr const char* kIndexedColumns[] = {
    "CIM_DisplayNameWithExt", "CIM_Extension", "CIM_Size", "CIM_CaptureTime", "CIM_CreationTime",
    "CIM_ImageDimesionsSort", "CIM_ImageSizeSort", "CIM_DataRating", "CIM_DataLabel",
    "CIM_FTS_ID", "CIM_SimpleFTS_ID", "CIM_GPS_ID", "CIM_CIP_ID",
};

std::string SchemaText() {
  std::string text =
      "CREATE TABLE ActiveTokenizer(AT_ID INTEGER NOT NULL PRIMARY KEY,AT_Tokenizer TEXT);"
      "CREATE TABLE Version(VER_ID INTEGER NOT NULL PRIMARY KEY,VER_Version TEXT NOT NULL,"
      "VER_IndexInstanceCookie INTEGER NOT NULL,VER_ConfigVersion INTEGER NOT NULL,VER_CreatorString TEXT);"
      "CREATE TABLE CatConfigFolders(CCF_ID INTEGER NOT NULL PRIMARY KEY,"
      "CCF_PathWithBackslash TEXT(260) NOT NULL UNIQUE,CCF_BehaviorMode INTEGER);"
      "CREATE TABLE CatImagePaths(CIP_ID INTEGER NOT NULL PRIMARY KEY,CIP_NormalizedPath TEXT(260) NOT NULL UNIQUE);"
      "CREATE VIRTUAL TABLE CatImageGPS USING rtree(CIG_ID INTEGER NOT NULL PRIMARY KEY,CIG_LongitudeMin REAL,"
      "CIG_LongitudeMax REAL,CIG_LatitudeMin REAL,CIG_LatitudeMax REAL);"
      "CREATE TABLE CatImages(CIM_ID INTEGER NOT NULL PRIMARY KEY,CIM_Path TEXT(260) NOT NULL UNIQUE,"
      "CIM_OriginalPath TEXT(260) NOT NULL,CIM_DisplayNameWithExt TEXT COLLATE klu_coll_lwcsicmp_num,"
      "CIM_Extension TEXT,CIM_Size INTEGER DEFAULT 0,CIM_CaptureTime INTEGER DEFAULT 0,"
      "CIM_CreationTime INTEGER DEFAULT 0,CIM_LastWriteTime INTEGER DEFAULT 0,CIM_ImageWidth INTEGER,"
      "CIM_ImageHeight INTEGER,CIM_ImageBpp INTEGER,CIM_ImageDimesionsSort INTEGER,CIM_ImageSizeSort INTEGER,"
      "CIM_ImageDPI REAL,CIM_ExifExposureTime REAL,CIM_ExifAperture REAL,CIM_ExifISO INTEGER,"
      "CIM_ExifExpositionAdj REAL,CIM_ExifFocalLength REAL,CIM_ExifFocalLength35mm REAL,CIM_ExifFocalRange TEXT,"
      "CIM_DataRating INTEGER,CIM_DataLabel TEXT COLLATE klu_coll_lwcsicmp_num,"
      "CIM_FTS_ID INTEGER REFERENCES CatImageFTS(rowid),CIM_SimpleFTS_ID INTEGER REFERENCES CatImageSimpleFTS(rowid),"
      "CIM_GPS_ID INTEGER REFERENCES CatImageGPS(CIG_ID),CIM_CIP_ID INTEGER REFERENCES CatImagePaths(CIP_ID));";
  for (const char* column : kIndexedColumns) {
    text += std::string("CREATE INDEX Index_") + column + " ON CatImages (" + column + ");";
  }
  return text;
}

void DeleteDatabaseFiles(const std::wstring& path) {
  const std::string file = kp::WideToUtf8(path);
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file + suffix, ignored);
}

bool IsPrefixWithoutCase(const std::wstring& prefix, const std::wstring& text) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (KdaUtilCharUpper(prefix[i]) != KdaUtilCharUpper(text[i])) return false;
  }
  return true;
}

// ICU's default locale loads with the first index version a catalogue asks for.
#define KBA_ICU_LOCALE_FUNCTIONS(X) X(uloc_getDefault) X(uloc_getLCID)
struct IcuLocaleFunctions {
  KBA_ICU_LOCALE_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(IcuLocaleFunctions, IcuLocale, KBA_ICU_LOCALE_FUNCTIONS, L"" KBA_ICU_UC_FILE)

// The LCID of ICU's default locale; 0, as for a locale without one, when ICU is not present.
uint32_t DefaultLocaleLcid() {
  const IcuLocaleFunctions* icu = IcuLocale();
  return icu ? icu->uloc_getLCID(icu->uloc_getDefault()) : 0;
}

}  // namespace

std::string KluIndexVersionText(const char* tokenizer_version) {
  return "IndexVersion:21;CollationLCID:" + std::to_string(DefaultLocaleLcid()) + ";" +
         (tokenizer_version ? tokenizer_version : "");
}

int32_t KluFindFolderSkip(const KluIndexConfigState& state, const std::wstring& folder) {
  const KluFolderRule* best = nullptr;
  for (const KluFolderRule& rule : state.rules) {
    const std::wstring path = rule.path.substr(0, kLongestPath);
    if (IsPrefixWithoutCase(path, folder) && (!best || path.size() > best->path.size())) best = &rule;
  }
  return best ? best->skip : state.default_skip;
}

std::vector<std::wstring> KluDefaultExcludedFolders() {
  std::vector<std::wstring> folders;
  auto add = [&folders](const std::wstring& folder) {
    if (folder.empty()) return;
    const std::wstring path = kba::media::WithTrailingSeparator(folder);
    for (const std::wstring& known : folders) {
      if (known == path) return;
    }
    folders.push_back(path);
  };
  wchar_t temporary[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, temporary)) add(temporary);
  add(L"/usr");
  add(L"/opt");
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) {
    add(kp::Utf8ToWide(cache));
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    add(kp::Utf8ToWide(home) + L"/.cache");
  }
  return folders;
}

HRESULT CKluIndex::Create(const wchar_t* folder, CKluIndex** out) {
  *out = nullptr;
  if (!folder || !folder[0]) return E_INVALIDARG;
  CKluIndex* index = new (std::nothrow) CKluIndex();
  if (!index) return E_OUTOFMEMORY;
  index->AddRef();
  index->folder_ = folder;
  const HRESULT opened = index->Open();
  if (FAILED(opened)) {
    index->Release();
    return opened;
  }
  *out = index;
  return S_OK;
}

CKluIndex::~CKluIndex() { Close(); }

std::wstring CKluIndex::FilePath() const { return kba::media::WithTrailingSeparator(folder_) + kKluIndexFileName; }

HRESULT CKluIndex::Open() {
  const std::wstring path = FilePath();
  if (path.size() > kLongestPath) return E_FAIL;
  std::error_code ignored;
  std::filesystem::create_directories(kp::WideToUtf8(folder_), ignored);
  // A second pass covers another process that created the file while this one tried to.
  for (int pass = 0; pass < 2; ++pass) {
    tokenizer_ = KluGetTokenizerForLanguage(nullptr);  // no language module names a language
    version_text_ = KluIndexVersionText(KluGetTokenizerVersion(tokenizer_.c_str()));
    cookie_ = 0;
    bool busy = false;
    if (!MatchesStoredVersion(busy)) {
      Close();
      // A file that another process keeps locked is not ours to throw away.
      if (busy) return E_FAIL;
      DeleteDatabaseFiles(path);
    }
    try {
      active_tokenizer_ = tokenizer_;
      if (!db_) {
        const int result = sqlite3_open_v2(kp::WideToUtf8(path).c_str(), &db_,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kConnectionThreading, nullptr);
        if (result != SQLITE_OK) throw SqliteException(result);
      }
      ConfigureConnection();
      if (cookie_ == 0) CreateSchema();
      return S_OK;
    } catch (const SqliteException&) {
      Close();
      cookie_ = 0;
    }
  }
  return E_FAIL;
}

bool CKluIndex::MatchesStoredVersion(bool& busy) {
  if (sqlite3_open_v2(kp::WideToUtf8(FilePath()).c_str(), &db_, SQLITE_OPEN_READWRITE | kConnectionThreading,
                      nullptr) != SQLITE_OK) {
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
  try {
    KluSqliteStatement tokenizer;
    tokenizer.Prepare(db_, "SELECT AT_Tokenizer From ActiveTokenizer WHERE AT_ID=1");
    if (tokenizer.Step() == SQLITE_ROW) {
      std::string stored = tokenizer.ColumnTextUtf8(0);
      if (stored == kPlainTokenizer) stored = kNeutralTokenizer;
      // A stored name without a version text cannot be rebuilt with: the default stays.
      if (stored != tokenizer_ && KluGetTokenizerVersion(stored.c_str())) {
        tokenizer_ = stored;
        version_text_ = KluIndexVersionText(KluGetTokenizerVersion(tokenizer_.c_str()));
      }
    }
    KluSqliteStatement version;
    version.Prepare(db_, "SELECT VER_Version, VER_IndexInstanceCookie FROM Version WHERE VER_ID=1");
    if (version.Step() != SQLITE_ROW || version.ColumnTextUtf8(0) != version_text_) return false;
    cookie_ = version.ColumnInt(1);
    return cookie_ != 0;
  } catch (const SqliteException& error) {
    busy = (error.code() & 0xFF) == SQLITE_BUSY || (error.code() & 0xFF) == SQLITE_LOCKED;
    return false;
  }
}

void CKluIndex::ConfigureConnection() {
  sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
  if (const int result = KluRegisterIndexFunctions(db_); result != SQLITE_OK) throw SqliteException(result);
  KluSqlExec(db_, kPragmas);
  if (KluRegisterTokenizers(db_) != S_OK) throw SqliteException(SQLITE_ERROR);
}

void CKluIndex::CreateSchema() {
  KluSqliteTransaction transaction(db_, kKluTransactionExclusive, &broken_);
  KluSqlExec(db_, ("CREATE VIRTUAL TABLE CatImageFTS USING fts3(Name TEXT,Author TEXT,Description TEXT,"
                   "Keywords TEXT,Path TEXT,tokenize=" + tokenizer_ + ")").c_str());
  KluSqlExec(db_,
             "CREATE VIRTUAL TABLE CatImageSimpleFTS USING fts3(Name TEXT,Author TEXT,Description TEXT,"
             "Keywords TEXT,Path TEXT,tokenize=simple)");
  // Each write adds an index segment; merging them as they build up keeps searches from
  // reading one segment per photo written.
  for (const char* table : kFullTextTables) {
    KluSqlExec(db_, ("INSERT INTO " + std::string(table) + "(" + table + ") VALUES('automerge=8')").c_str());
  }
  KluSqlExec(db_, SchemaText().c_str());
  int32_t cookie = static_cast<int32_t>(GetTickCount());
  if (cookie == 0) cookie = 1;  // 0 means "not open"
  KluSqliteStatement version;
  version.Prepare(db_,
                  "INSERT OR FAIL INTO Version (VER_ID,VER_Version,VER_IndexInstanceCookie,VER_ConfigVersion,"
                  "VER_CreatorString) VALUES (1,?,?,1,?)");
  version.BindTextUtf8(1, version_text_, SqliteBinding::kReference);
  version.BindInt64(2, cookie);
  version.BindTextUtf8(3, kCreatorString, SqliteBinding::kReference);
  version.Step();
  KluSqliteStatement tokenizer;
  tokenizer.Prepare(db_, "INSERT OR FAIL INTO ActiveTokenizer (AT_ID,AT_Tokenizer) VALUES (1,?)");
  tokenizer.BindTextUtf8(1, tokenizer_, SqliteBinding::kReference);
  tokenizer.Step();
  KluSqliteStatement folder;
  folder.Prepare(db_, "INSERT OR FAIL INTO CatConfigFolders (CCF_PathWithBackslash,CCF_BehaviorMode) VALUES (?,0)");
  for (const std::wstring& path : KluDefaultExcludedFolders()) {
    folder.Reset();
    folder.BindText(1, path);
    folder.Step();
  }
  transaction.Commit();
  cookie_ = cookie;
}

void CKluIndex::Close() {
  statements_.Clear();
  queries_.Clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool CKluIndex::EnsureOpen() {
  if (!broken_) return db_ != nullptr;
  Close();
  cookie_ = 0;
  config_ = {};
  if (FAILED(Open())) return false;
  broken_ = false;
  return true;
}

HRESULT CKluIndex::Locked(const std::function<HRESULT()>& body, bool writer) {
  const std::lock_guard hold(lock_);
  if (!EnsureOpen()) return E_UNEXPECTED;
  try {
    return body();
  } catch (const SqliteException& error) {
    if (error.code() == SQLITE_NOMEM) return E_OUTOFMEMORY;
    return writer && (error.code() & 0xFF) == SQLITE_BUSY ? KLU_E_INDEX_BUSY : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CKluIndex::MergeFullTextSegments(int per_level) {
  for (const char* table : kFullTextTables) {
    const std::string merge = "INSERT INTO " + std::string(table) + "(" + table + ") VALUES('merge=1000," +
                              std::to_string(per_level) + "')";
    // A slice that changes fewer than two rows found nothing more to merge.
    for (int changed = 2; changed >= 2;) {
      const HRESULT merged = Locked(
          [&]() -> HRESULT {
            KluSqliteTransaction transaction(db_, kKluTransactionImmediate, &broken_);
            const int before = sqlite3_total_changes(db_);
            KluSqlExec(db_, merge.c_str());
            changed = sqlite3_total_changes(db_) - before;
            transaction.Commit();
            return S_OK;
          },
          true);
      if (FAILED(merged)) return merged;
    }
  }
  return S_OK;
}

HRESULT CKluIndex::MergeAfterIndexingPass(int written) {
  // A pass that indexed this many files is a bulk load.
  constexpr int kBulkLoad = 1000;
  return MergeFullTextSegments(written >= kBulkLoad ? 2 : kKluMergedLevel);
}

std::wstring CKluIndex::NoticeText(const std::wstring& rest) const {
  return L"IndexCookie=" + std::to_wstring(cookie_) + rest;
}

void CKluIndex::LoadConfigState() {
  KluSqliteStatement version;
  // Asked before every photo written: prepared once.
  version.Prepare(statements_, db_, "SELECT VER_ConfigVersion FROM Version WHERE VER_ID=1");
  if (version.Step() != SQLITE_ROW) throw SqliteException(SQLITE_ERROR);
  const int64_t stored = version.ColumnInt64(0);
  if (stored == config_.version) return;
  KluIndexConfigState loaded;
  KluSqliteStatement rules;
  rules.Prepare(db_, "SELECT CCF_ID,CCF_PathWithBackslash,CCF_BehaviorMode FROM CatConfigFolders");
  while (rules.Step() == SQLITE_ROW) {
    KluFolderRule rule{rules.ColumnInt64(0), 1, rules.ColumnText(1)};
    if (rule.path.empty()) continue;
    if (rules.ColumnInt(2) == 1) {
      rule.skip = 0;
      loaded.default_skip = 1;
    }
    loaded.rules.push_back(std::move(rule));
  }
  loaded.version = stored;
  config_ = std::move(loaded);
  config_.tokenizer = active_tokenizer_.c_str();
}

HRESULT CKluIndex::GetCookie(int32_t* cookie) {
  if (!cookie) return E_INVALIDARG;
  const std::lock_guard hold(lock_);
  *cookie = cookie_;
  return cookie_ ? S_OK : S_FALSE;
}

HRESULT KluCreateIndex(IKluIndex** index, const wchar_t* cacheFolder) {
  if (!index) return E_INVALIDARG;
  CKluIndex* created = nullptr;
  const HRESULT result = CKluIndex::Create(cacheFolder, &created);
  *index = created;
  return result;
}
