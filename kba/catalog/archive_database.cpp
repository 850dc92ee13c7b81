// SPDX-License-Identifier: GPL-3.0-or-later
// The archive database file: its schema, its creation, and the opening of a manager on it.
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <vector>

#include "kba/catalog/archive_manager.h"
#include "kba/catalog/archive_records.h"
#include "kba/catalog/sqlite_transaction.h"
#include "kba/media/media_context.h"
#include "platform/shell/namespace.h"
#include "platform/win/text.h"

namespace {

// Counts the terminating null, so paths and names are cut to 259 characters.
constexpr size_t kPathCapacity = 260;
constexpr int kBusyTimeoutMs = 5000;

// The tables of the archive. Ids count up and are never reused, so a stale reference to a
// deleted row can never name a new one; text columns compare and sort without case, as the
// queries expect; times are FILETIME ticks; BIT columns hold 0 or -1.
constexpr const char* kSchema[] = {
    "CREATE TABLE Authors (AUT_ID INTEGER PRIMARY KEY AUTOINCREMENT, AUT_Name TEXT COLLATE NOCASE)",
    "CREATE TABLE ImageKeywordJoin (IKJ_ID INTEGER PRIMARY KEY AUTOINCREMENT, IKJ_KeywordID INTEGER DEFAULT -1, "
    "IKJ_ImageID INTEGER DEFAULT -1, IKJ_joinType INTEGER DEFAULT 0)",
    "CREATE INDEX Idx_IKJ_KeywordID ON ImageKeywordJoin (IKJ_KeywordID)",
    "CREATE INDEX Idx_IKJ_ImageID ON ImageKeywordJoin (IKJ_ImageID)",
    "CREATE TABLE Images (IMG_ID INTEGER PRIMARY KEY AUTOINCREMENT, IMG_PathID INTEGER DEFAULT -1, "
    "IMG_FileName TEXT COLLATE NOCASE, IMG_FileExtSort TEXT COLLATE NOCASE, IMG_FileUserSort INTEGER DEFAULT 0, "
    "IMG_FileSize INTEGER DEFAULT 0, IMG_CreateTime INTEGER, IMG_ModifyTime INTEGER, "
    "IMG_ImageType INTEGER DEFAULT 0, IMG_ImageWidth INTEGER DEFAULT 0, IMG_ImageHeight INTEGER DEFAULT 0, "
    "IMG_ImageBPP INTEGER DEFAULT 0, IMG_ImageCompression INTEGER DEFAULT 0, IMG_ImageColorModel INTEGER DEFAULT 0, "
    "IMG_ImageDPI REAL DEFAULT 0, IMG_ImagePreviewID INTEGER DEFAULT -1, IMG_ImageLargePreviewID INTEGER DEFAULT -1, "
    "IMG_AudioDataPresent INTEGER, IMG_CameraDataPresent INTEGER, IMG_TextDataPresent INTEGER, "
    "IMG_TextName TEXT COLLATE NOCASE, IMG_TextAuthorID INTEGER DEFAULT -1, IMG_TextDescription TEXT COLLATE NOCASE, "
    "IMG_TextEditorCopyright TEXT COLLATE NOCASE, IMG_TextPhotographCopyright TEXT COLLATE NOCASE, "
    "IMG_CamFlashType INTEGER DEFAULT 0, IMG_CamExposureTimeNum INTEGER DEFAULT 0, "
    "IMG_CamExposureTimeDenom INTEGER DEFAULT 0, IMG_CamExposureTimeSort REAL DEFAULT 0, "
    "IMG_CamAperture REAL DEFAULT 0, IMG_CamMaxAperture REAL DEFAULT 0, IMG_CamFocalLenght REAL DEFAULT 0, "
    "IMG_CamFocalLenght35mm REAL DEFAULT 0, IMG_CamISO INTEGER DEFAULT 0, IMG_CamDigitalZoom REAL DEFAULT 0, "
    "IMG_CamExposureAdjustment REAL DEFAULT 0, IMG_CamExposureMeteringMode INTEGER DEFAULT 0, "
    "IMG_CamExposureMode INTEGER DEFAULT 0, IMG_CamWhiteBalance INTEGER DEFAULT 0, IMG_CamModePSMA INTEGER DEFAULT 0, "
    "IMG_CamOrientation INTEGER DEFAULT 0, IMG_CamSharpness INTEGER DEFAULT 0, IMG_CamContrast INTEGER DEFAULT 0, "
    "IMG_CamStauration INTEGER DEFAULT 0, IMG_CamGainControl INTEGER DEFAULT 0, "
    "IMG_CamSceneCaptureType INTEGER DEFAULT 0, IMG_CamLightSource INTEGER DEFAULT 0, "
    "IMG_CamHwMaker TEXT COLLATE NOCASE, IMG_CamHwModel TEXT COLLATE NOCASE)",
    "CREATE INDEX Idx_IMG_PathID ON Images (IMG_PathID)",
    "CREATE INDEX Idx_IMG_ImagePreviewID ON Images (IMG_ImagePreviewID)",
    "CREATE INDEX Idx_IMG_ImageLargePreviewID ON Images (IMG_ImageLargePreviewID)",
    "CREATE INDEX Idx_IMG_TextAuthorID ON Images (IMG_TextAuthorID)",
    "CREATE TABLE Keywords (KEY_ID INTEGER PRIMARY KEY AUTOINCREMENT, KEY_Name TEXT COLLATE NOCASE)",
    "CREATE TABLE Mediums (MED_ID INTEGER PRIMARY KEY AUTOINCREMENT, MED_VolumeSerialNumber INTEGER DEFAULT 0, "
    "MED_VolumeLabel TEXT COLLATE NOCASE, MED_DisplayName TEXT COLLATE NOCASE, MED_Type INTEGER DEFAULT 0, "
    "MED_Path TEXT COLLATE NOCASE)",
    "CREATE TABLE Paths (PTH_ID INTEGER PRIMARY KEY AUTOINCREMENT, PTH_ParentID INTEGER DEFAULT -1, "
    "PTH_PathName TEXT COLLATE NOCASE, PTH_MediumID INTEGER DEFAULT -1)",
    "CREATE INDEX Idx_PTH_ParentID ON Paths (PTH_ParentID)",
    "CREATE INDEX Idx_PTH_MediumID ON Paths (PTH_MediumID)",
    "CREATE TABLE Previews (PRV_ID INTEGER PRIMARY KEY AUTOINCREMENT, PRV_Data BLOB)",
    "CREATE TABLE Version (VER_ID INTEGER PRIMARY KEY AUTOINCREMENT, VER_DBVersion INTEGER DEFAULT 0, "
    "VER_Creator TEXT COLLATE NOCASE, VER_CreatorVersion TEXT COLLATE NOCASE, VER_WriteTest INTEGER DEFAULT 0)",
};

// CheckVersion compares for equality: raising this number makes archives recorded with 1 fail to
// open unless CheckVersion learns to accept or convert them.
constexpr int32_t kArchiveVersion = 1;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::string Narrow(const std::wstring& path) { return kp::WideToUtf8(path); }

// A connection to the file, or null; with a busy time-out, since the preview worker reads
// over a second connection while the main one may write.
sqlite3* OpenConnection(const std::wstring& path, int flags) {
  sqlite3* db = nullptr;
  // FULLMUTEX makes SQLite serialize the calls on this connection, so threads may share it. The
  // flags decide whether a missing file is created: without SQLITE_OPEN_CREATE it is a failure.
  if (sqlite3_open_v2(Narrow(path).c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return db;
}

HRESULT FromSqlite(int32_t code) {
  return code == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL;
}

void Exec(sqlite3* db, const char* sql) {
  // A prepared statement covers just the first statement of its text, which is why kSchema holds
  // one per entry.
  KluSqliteStatement statement;
  archive_rows::Prepare(db, sql, statement);
  statement.Step();
}

// The name of the folder that holds the database file, or "#root" when it lies in none.
std::wstring RootNameOf(const std::wstring& databasePath) {
  const size_t last = databasePath.find_last_of(L"/\\");
  // A database directly under "/" has its separator at position 0 and no folder name before it.
  if (last == std::wstring::npos || last == 0) return L"#root";
  const size_t previous = databasePath.find_last_of(L"/\\", last - 1);
  if (previous == std::wstring::npos) return L"#root";
  // For /photos/2004/x.mdb the separators are at 7 and 12, so four characters from position 8 give
  // "2004". A relative photos/x.mdb has no earlier separator and has already answered "#root".
  return databasePath.substr(previous + 1, last - previous - 1).substr(0, kPathCapacity - 1);
}

std::wstring FolderOf(const std::wstring& databasePath) {
  // The separator itself is dropped: /photos/2004/x.mdb gives /photos/2004, and a path without a
  // separator gives an empty string.
  const size_t last = databasePath.find_last_of(L"/\\");
  return last == std::wstring::npos ? std::wstring() : databasePath.substr(0, last);
}

}  // namespace

std::wstring KdaArchiveDatabasePath(const wchar_t* folder) {
  if (!folder || !*folder) return std::wstring();
  std::wstring path = folder;
  // /photos and /photos/ lead to the same database path, since a separator is added only where the
  // folder does not end in one.
  if (!IsSeparator(path.back())) path += L'/';
  path += kArchiveDatabaseName;
  return path.substr(0, kPathCapacity - 1);
}

HRESULT KdaArchiveCreateDatabase(const wchar_t* folder) {
  std::error_code error;
  if (!folder || !*folder || !std::filesystem::is_directory(Narrow(folder), error)) return E_INVALIDARG;
  const std::wstring path = KdaArchiveDatabasePath(folder);
  // An existing file is reported as E_UNEXPECTED and left alone. This also keeps the removal at
  // the end from hitting a database that was there before the call.
  if (std::filesystem::exists(Narrow(path), error)) return E_UNEXPECTED;
  HRESULT result = S_OK;
  sqlite3* db = OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE);
  if (!db) return E_FAIL;
  try {
    // The schema is built in one transaction, so it stands complete or not at all. The Version
    // table stays empty here; CheckVersion writes its row when the archive is first opened.
    KluSqliteTransaction transaction(db, kKluTransactionExclusive, nullptr);
    for (const char* statement : kSchema) Exec(db, statement);
    transaction.Commit();
  } catch (const SqliteException& failure) {
    result = FromSqlite(failure.code());
  }
  sqlite3_close(db);
  // A half-made file must not stay behind, or the next attempt would stop at the existence check.
  // The connection is closed before the removal.
  if (FAILED(result)) std::filesystem::remove(Narrow(path), error);
  return result;
}

// ---- The manager's database work ----

BOOL CKdaArchiveManager::OpenDatabase(PCIDLIST_ABSOLUTE folder, const wchar_t* databasePath) {
  if (!folder || !databasePath || !*databasePath) return FALSE;
  const std::wstring path = std::wstring(databasePath).substr(0, kPathCapacity - 1);
  if (!Connect(folder, path.c_str(), RootNameOf(path).c_str())) return FALSE;
  // Set after Connect, because Connect calls CloseAll, which clears both members.
  // GetPreviewConnection opens nothing while databasePath_ is empty, so a preview connection needs
  // this step.
  databasePath_ = path;
  archiveFolderPath_ = FolderOf(path);
  return TRUE;
}

BOOL CKdaArchiveManager::Connect(PCIDLIST_ABSOLUTE folder, const wchar_t* databasePath, const wchar_t* rootName) {
  // CloseAll and ClosePreviewConnection take lock_ again on the same thread, so it has to be a
  // recursive mutex.
  std::lock_guard guard(lock_);
  if (!folder || !databasePath || !*databasePath) return FALSE;
  CloseAll();
  readOnly_ = false;
  main_ = OpenConnection(databasePath, SQLITE_OPEN_READWRITE);
  if (!main_) {
    // A file that cannot be opened for writing can still be browsed. CheckVersion settles
    // readOnly_ afterwards with a real write.
    readOnly_ = true;
    main_ = OpenConnection(databasePath, SQLITE_OPEN_READONLY);
  }
  // The manager keeps its own clone of the id list, freed in CloseAll, so the caller may free its
  // list after the call.
  if (main_) folderList_ = reinterpret_cast<PIDLIST_ABSOLUTE>(ILClone(folder));
  rootName_ = rootName && *rootName ? rootName : L"#root";
  // The order matters: the folders are read only after the version has been accepted. A failure at
  // any of these points closes everything, so no half-open manager remains.
  if (!main_ || !folderList_ || FAILED(CheckVersion()) || FAILED(RebuildFolders(false))) {
    CloseAll();
    return FALSE;
  }
  return TRUE;
}

HRESULT CKdaArchiveManager::CheckVersion() {
  if (!main_) return E_UNEXPECTED;
  try {
    KluSqliteStatement query;
    archive_rows::Prepare(main_, "SELECT VER_DBVersion FROM Version", query);
    // No row means a freshly created archive, which gets its version now. That takes a write, so
    // the first opening of a new archive fails on a read-only connection.
    if (query.Step() == SQLITE_DONE) {
      KluSqliteStatement insert;
      archive_rows::Prepare(main_, "INSERT INTO Version (VER_DBVersion,VER_Creator,VER_CreatorVersion) VALUES (?,?,?)",
                            insert);
      insert.BindInt(1, kArchiveVersion);
      // The texts are bound by reference, so they must stay alive until Step has run; the locals
      // and temporaries of a caller would need kCopy.
      insert.BindTextUtf8(2, kArchiveCreator, SqliteBinding::kReference);
      insert.BindTextUtf8(3, kArchiveCreatorVersion, SqliteBinding::kReference);
      insert.Step();
    } else {
      ADOBLongRecord version;
      version.Fetch(query);
      if (!version.IsValid() || version.value != kArchiveVersion) return E_FAIL;
    }
    // The SELECT is ended so that it holds no read open while the write test runs.
    query.Finalize();
    readOnly_ = false;
    try {
      // SQLite may open a write-protected file read-only although writing was asked for, so only a
      // real UPDATE tells. An SqliteException here does not refuse the archive but marks it
      // read-only.
      Exec(main_, "UPDATE Version SET VER_WriteTest=1");
    } catch (const SqliteException&) {
      readOnly_ = true;
    }
    return S_OK;
  } catch (const SqliteException& failure) {
    return FromSqlite(failure.code());
  }
}

sqlite3* CKdaArchiveManager::GetPreviewConnection() {
  std::lock_guard guard(lock_);
  // Opened on first request and then reused, in the mode the write test has settled. The answer is
  // null when the main connection is closed or this open fails; in the latter case the next call
  // tries again.
  if (!preview_ && main_ && !databasePath_.empty()) {
    preview_ = OpenConnection(databasePath_, readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  }
  return preview_;
}

void CKdaArchiveManager::ClosePreviewConnection() {
  std::lock_guard guard(lock_);
  // The member is null afterwards, so a second call does nothing and GetPreviewConnection can open
  // a new connection. Pointers it handed out earlier are no longer valid.
  sqlite3_close(std::exchange(preview_, nullptr));
}

void CKdaArchiveManager::CloseAll() {
  std::lock_guard guard(lock_);
  browseRoot_.Reset();
  pathTree_.Reset();
  mediums_.clear();
  mediumsLoaded_ = false;
  // The transaction is dropped while main_ is still open, since ending it needs the connection.
  // Calling CloseAll on a closed manager does no harm: the pointers are null and the containers
  // empty.
  transaction_.reset();
  ClosePreviewConnection();
  sqlite3_close(std::exchange(main_, nullptr));
  ILFree(reinterpret_cast<PIDLIST_RELATIVE>(std::exchange(folderList_, nullptr)));
  databasePath_.clear();
  rootName_.clear();
  archiveFolderPath_.clear();
}

// ---- Opening ----

CKdaArchiveManager* KdaArchiveGetManager(tagKdaContext* context, PCIDLIST_ABSOLUTE folder,
                                         const wchar_t* databasePath) {
  if (!context || !databasePath || !*databasePath) return nullptr;
  // A database that is already open gives back its existing manager; `folder` is not looked at in
  // that case.
  if (CKdaArchiveManager* open = CKdaArchiveManager::Find(databasePath)) return open;
  auto* manager = new (std::nothrow) CKdaArchiveManager(context);
  if (!manager) return nullptr;
  // A null folder is caught here, as OpenDatabase refuses it, and the new manager is deleted
  // again.
  if (!manager->OpenDatabase(folder, databasePath)) {
    delete manager;
    return nullptr;
  }
  return manager;
}

CKdaArchiveManager* KdaArchiveOpen(tagKdaContext* context, const wchar_t* folder) {
  if (!context || !folder || !*folder) return nullptr;
  PIDLIST_ABSOLUTE list = ILCreateFromPathW(folder);
  if (!list) return nullptr;
  CKdaArchiveManager* manager = KdaArchiveGetManager(context, list, KdaArchiveDatabasePath(folder).c_str());
  // This list can go whether or not opening succeeded, because Connect has cloned it.
  ILFree(reinterpret_cast<PIDLIST_RELATIVE>(list));
  return manager;
}
