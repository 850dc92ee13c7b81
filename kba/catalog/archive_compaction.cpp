// SPDX-License-Identifier: GPL-3.0-or-later
// Compaction of an archive database: the previews move out into JPEG files, the database is
// copied compacted beside itself (".defrag.mdb") and put in place of the old file, which waits
// as ".backup.mdb" until the new one stands. Also the copy of a database that may be open.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <system_error>
#include <utility>
#include <vector>

#include "kba/archive.h"
#include "kba/catalog/archive_manager.h"
#include "kba/catalog/archive_records.h"
#include "kba/catalog/sqlite_transaction.h"
#include "kba/kim.h"
#include "kba/media/preview_blob.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCompactionQuality = 80;

// One round of ExportPreviews. The query yields preview id and medium id in that column order, and
// the suffix keeps the two kinds of file apart inside a medium's folder.
struct PreviewPass {
  const char* query;
  const char* suffix;
};

// Thumbnails, then large previews, of images on a recorded medium.
constexpr PreviewPass kPasses[] = {
    {"SELECT PRV_ID, MED_ID FROM Previews, Mediums, Images, Paths WHERE MED_ID=PTH_MediumID AND PTH_ID=IMG_PathID "
     "AND PRV_ID=IMG_ImagePreviewID AND PRV_Data IS NOT NULL",
     ".jpg"},
    {"SELECT PRV_ID, MED_ID FROM Previews, Mediums, Images, Paths WHERE MED_ID=PTH_MediumID AND PTH_ID=IMG_PathID "
     "AND PRV_ID=IMG_ImageLargePreviewID AND PRV_Data IS NOT NULL",
     ".lp.jpg"},
};

// Paths arrive as wide strings and are held as UTF-8, so c_str() of such a path can go straight to
// sqlite3_open_v2, which expects UTF-8.
fs::path Native(const std::wstring& path) { return fs::path(kp::WideToUtf8(path)); }

// Just the out-of-memory code stays distinguishable: a disk that fills up during the copy comes
// back as E_FAIL, not as KDA_E_ARCHIVE_DISK_FULL.
HRESULT FromSqlite(int32_t code) { return code == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL; }

// Saves the stored preview of the id as a file; false when it does not decode (it then stays).
// Throws SqliteException; a preview that decodes but cannot be written sets E_FAIL.
bool ExportOne(sqlite3* db, int32_t previewId, const fs::path& file, int quality, HRESULT& failure) {
  KluSqliteStatement row;
  archive_rows::Prepare(db, "SELECT PRV_Data FROM Previews WHERE PRV_ID=?", row);
  row.BindInt(1, previewId);
  if (row.Step() != SQLITE_ROW) return false;
  const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(row.handle(), 0));
  const int size = sqlite3_column_bytes(row.handle(), 0);
  // A preview already set to NULL, for instance one listed twice because two images refer to it,
  // ends here without setting a failure.
  if (!bytes || size <= 0) return false;
  // The blob pointer belongs to the statement and dies when that is stepped or finalized, so the
  // decoding has to come before row.Finalize().
  HIMAGE image = KdaLoadPreviewBlob(bytes, static_cast<size_t>(size));
  if (!image) return false;
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  const bool saved = KdaArchiveSaveJpeg(image, file.wstring().c_str(), quality);
  KIMDeleteImage(image);
  if (!saved) {
    failure = E_FAIL;
    return false;
  }
  // The blob is cleared only after its file has been written. The SELECT ends first, so it no
  // longer reads the row that the UPDATE changes.
  row.Finalize();
  KluSqliteStatement clear;
  archive_rows::Prepare(db, "UPDATE Previews SET PRV_Data=NULL WHERE PRV_ID=?", clear);
  clear.BindInt(1, previewId);
  clear.Step();
  return true;
}

HRESULT ExportPreviews(sqlite3* db, const fs::path& folder, int quality) {
  // Both passes share one immediate transaction, which takes the write lock up front. A failed
  // save or an exception brings back the blobs cleared so far, but JPEG files already written stay
  // on disk.
  KluSqliteTransaction transaction(db, kKluTransactionImmediate, nullptr);
  for (const PreviewPass& pass : kPasses) {
    // The ids are collected first because ExportOne changes PRV_Data, the column the query filters
    // on, and a SELECT still running over changed rows has no defined result.
    std::vector<std::pair<int32_t, int32_t>> previews;
    KluSqliteStatement rows;
    archive_rows::Prepare(db, pass.query, rows);
    while (rows.Step() == SQLITE_ROW) {
      ADOBLong2Record ids;
      ids.Fetch(rows);
      if (!ids.IsValid()) break;
      previews.emplace_back(ids.first, ids.second);
    }
    rows.Finalize();
    for (const auto& [previewId, mediumId] : previews) {
      HRESULT failure = S_OK;
      // Preview 17 on medium 3 becomes 3/17.jpg in the first pass; large preview 18 becomes
      // 3/18.lp.jpg in the second.
      const fs::path file = folder / std::to_string(mediumId) / (std::to_string(previewId) + pass.suffix);
      // A false result alone is no error: a preview that does not decode keeps its blob and the
      // loop goes on. What stops it is `failure`.
      ExportOne(db, previewId, file, quality, failure);
      if (FAILED(failure)) return failure;  // the transaction rolls back
    }
  }
  transaction.Commit();
  return S_OK;
}

// Moves the compacted copy into place, keeping the old file until the new one stands.
HRESULT ReplaceWithCopy(const fs::path& database, const fs::path& copy, const fs::path& backup) {
  std::error_code error;
  fs::rename(database, backup, error);
  if (error) {
    fs::remove(copy, error);
    return E_FAIL;
  }
  fs::rename(copy, database, error);
  if (error) {
    // The old file gets its name back. If that fails too, backup and copy both stay on disk, so
    // nothing is deleted while the database's own path is empty.
    std::error_code back;
    fs::rename(backup, database, back);
    if (!back) fs::remove(copy, back);
    return E_FAIL;
  }
  SetFileAttributesW(database.wstring().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  // A backup that cannot be deleted does not fail the compaction; the next run removes it before
  // copying.
  fs::remove(backup, error);
  return S_OK;
}

}  // namespace

// Archives are reached through SQLite, so the answer depends on no installed component.
BOOL KdaArchiveIsADOInstaled() { return TRUE; }

HRESULT KdaArchiveExportPreviews(const wchar_t* databasePath, int quality) {
  std::error_code error;
  if (!databasePath || !*databasePath) return E_INVALIDARG;
  const std::wstring path = databasePath;
  const size_t separator = path.find_last_of(L"/\\");
  // A bare file name is refused because the export folder is cut from the path: /a/b/x.mdb exports
  // into /a/b/.
  if (separator == std::wstring::npos || !fs::is_regular_file(Native(path), error)) return E_INVALIDARG;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(kp::WideToUtf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite can hand out a handle even when opening fails, and that handle must be closed;
    // closing null does nothing.
    sqlite3_close(db);
    return E_FAIL;
  }
  HRESULT result = S_OK;
  try {
    result = ExportPreviews(db, Native(path.substr(0, separator + 1)), quality);
  } catch (const SqliteException& failure) {
    result = FromSqlite(failure.code());
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  sqlite3_close(db);
  return result;
}

HRESULT KdaArchiveADOCompactJetDatabase(void* /*reserved*/, const wchar_t* databasePath) {
  if (!databasePath || !*databasePath) return E_INVALIDARG;
  try {
    const fs::path database = Native(databasePath);
    const fs::path backup = Native(std::wstring(databasePath) + L".backup.mdb");
    const fs::path copy = Native(std::wstring(databasePath) + L".defrag.mdb");
    std::error_code error;
    // Without the database the backup may be the only copy left: it is kept.
    if (!fs::is_regular_file(database, error)) return E_FAIL;
    fs::remove(backup, error);
    // VACUUM INTO refuses a target that exists and is not empty, so a leftover copy has to go
    // first.
    fs::remove(copy, error);
    const uintmax_t size = fs::file_size(database, error);
    const fs::space_info space = fs::space(database.parent_path(), error);
    if (error || space.available == static_cast<uintmax_t>(-1)) return E_FAIL;
    // Twice the database's size must be free: a 300 MB file needs 600 MB, and exactly 600 MB is
    // enough.
    if (2 * size > space.available) return KDA_E_ARCHIVE_DISK_FULL;

    // Clearing the previews frees pages that the vacuum then leaves out of the copy. The export is
    // committed on return, so it lasts even if a later step fails.
    if (const HRESULT exported = KdaArchiveExportPreviews(databasePath, kCompactionQuality); FAILED(exported)) {
      return exported;
    }
    sqlite3* db = nullptr;
    HRESULT result = S_OK;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      result = E_FAIL;
    } else {
      try {
        // The statement's scope ends before sqlite3_close, which refuses a connection that still
        // has unfinalized statements.
        KluSqliteStatement vacuum;
        archive_rows::Prepare(db, "VACUUM INTO ?", vacuum);
        // copy.string() is a temporary that is gone before Step runs, so the text must be bound as
        // a copy.
        vacuum.BindTextUtf8(1, copy.string(), SqliteBinding::kCopy);
        vacuum.Step();
      } catch (const SqliteException& failure) {
        result = FromSqlite(failure.code());
      }
    }
    sqlite3_close(db);
    if (FAILED(result)) {
      fs::remove(copy, error);
      return result;
    }
    return ReplaceWithCopy(database, copy, backup);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT KdaArchiveCopyDatabase(const wchar_t* source, const wchar_t* destination) {
  if (!source || !*source || !destination || !*destination) return E_INVALIDARG;
  try {
    const fs::path target = Native(destination);
    // The copy grows under the ".part" name and is renamed when complete, so a failed backup
    // leaves an existing destination as it was.
    const fs::path part = Native(std::wstring(destination) + L".part");
    std::error_code error;
    fs::remove(part, error);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    int result = sqlite3_open_v2(Native(source).c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (result == SQLITE_OK) result = sqlite3_open_v2(part.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
      sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
      result = backup ? SQLITE_OK : sqlite3_errcode(to);
      // A writer of the source holds it for a moment: the copy waits for it, 10 s at most.
      for (int tries = 0; backup && tries < 200; ++tries) {
        // -1 copies all remaining pages in one step. Success is SQLITE_DONE; busy and locked may
        // be retried, and other codes end the loop.
        result = sqlite3_backup_step(backup, -1);
        if (result != SQLITE_BUSY && result != SQLITE_LOCKED) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      // Finishing releases the backup and can still report an error, which must void SQLITE_DONE;
      // an earlier error code is kept.
      if (backup && sqlite3_backup_finish(backup) != SQLITE_OK && result == SQLITE_DONE) result = SQLITE_ERROR;
    }
    sqlite3_close(to);
    sqlite3_close(from);
    if (result == SQLITE_DONE) fs::rename(part, target, error);
    if (result != SQLITE_DONE || error) {
      fs::remove(part, error);
      return result == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
