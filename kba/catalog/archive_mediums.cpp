// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's mediums: counting, listing, naming, renaming and deleting them, and dropping
// their large previews. Every change runs as one transaction; files beside the database go
// only after it was committed.
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "kba/catalog/archive_manager.h"
#include "kba/catalog/archive_path.h"
#include "kba/media/media_context.h"
#include "kba/media/media_strings.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// Deletes the files of the folder whose names end with the suffix; with `removeFolder` the
// folder goes too when it is empty then.
void DeleteFiles(const fs::path& folder, const std::string& suffix, bool removeFolder) {
  // The iterator takes an error code, so a folder that is missing or cannot be opened gives an
  // empty range and nothing is deleted.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The size test comes before the subtraction, which would wrap for a name shorter than the
    // suffix. Case is ignored: ".lp.jpg" matches "12.LP.JPG", and ".jpg" matches "12.lp.jpg" as
    // well.
    if (entry.is_regular_file(error) && name.size() >= suffix.size() &&
        kp::EqualsNoCase(kp::Utf8ToWide(name.substr(name.size() - suffix.size())), kp::Utf8ToWide(suffix))) {
      fs::remove(entry.path(), error);
    }
  }
  // Removing a directory this way works only when it is empty. If other files remain, the call
  // fails into the ignored error code and the folder stays.
  if (removeFolder) fs::remove(folder, error);
}

// Lets two spellings of a folder compare equal: "D:\Arc\" and "D:\Arc" both give "D:\Arc". A lone
// separator is kept and an empty path stays empty.
std::wstring WithoutTrailingSeparator(std::wstring path) {
  while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  return path;
}

// An image reaches its medium through its path row (IMG_PathID to PTH_ID to PTH_MediumID), so this
// and the two statements below find nothing once the Images or Paths rows are gone.
constexpr const char* kDeleteJoins =
    "DELETE FROM ImageKeywordJoin WHERE IKJ_ImageID IN (SELECT IMG_ID FROM Images,Paths WHERE IMG_PathID=PTH_ID AND "
    "PTH_MediumID=?)";
// The second parameter is bound to -1, the id that stands for no preview. Rows with a NULL id drop
// out too, since a comparison with NULL is not true in SQL.
constexpr const char* kDeletePreviews =
    "DELETE FROM Previews WHERE PRV_ID IN (SELECT IMG_ImagePreviewID FROM Images,Paths WHERE IMG_PathID=PTH_ID AND "
    "PTH_MediumID=? AND IMG_ImagePreviewID<>?)";
constexpr const char* kDeleteMediumLargePreviews =
    "DELETE FROM Previews WHERE PRV_ID IN (SELECT IMG_ImageLargePreviewID FROM Images,Paths WHERE IMG_PathID=PTH_ID "
    "AND PTH_MediumID=? AND IMG_ImageLargePreviewID<>?)";

}  // namespace

// Runs the statements in the order given, all or none. Each pair is the SQL text and the integers
// for its placeholders. A failure is thrown on after the rollback, so callers turn it into their
// result and skip the work that follows a commit.
void CKdaArchiveManager::RunChange(const std::vector<std::pair<const char*, std::vector<int32_t>>>& statements) {
  BeginTransaction();
  try {
    for (const auto& [sql, values] : statements) {
      KluSqliteStatement statement;
      archive_rows::Prepare(main_, sql, statement);
      // SQLite numbers parameters from 1: {mediumId, -1} puts mediumId in the first placeholder
      // and -1 in the second.
      for (size_t i = 0; i < values.size(); ++i) statement.BindInt(static_cast<int>(i + 1), values[i]);
      statement.Step();
    }
    EndTransaction(false);
  } catch (...) {
    transaction_.reset();  // rolls the change back
    throw;
  }
}

HRESULT CKdaArchiveManager::GetMediumCount(int32_t* count) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!count) return E_INVALIDARG;
  *count = 0;
  if (!main_) return E_UNEXPECTED;
  try {
    KluSqliteStatement row;
    archive_rows::Prepare(main_, "SELECT COUNT(*) FROM Mediums", row);
    // COUNT(*) yields one row even for an empty table, so the result of the step needs no test.
    row.Step();
    ADOBLongRecord value;
    value.Fetch(row);
    if (value.IsValid()) *count = value.value;
    return S_OK;
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
}

// Fills the array with medium ids in the order of their display names. With capacity 5 and three
// readable mediums the caller gets three ids and then two -1; mediums beyond the capacity are left
// out without an error.
HRESULT CKdaArchiveManager::GetMediumIds(int32_t* ids, int32_t capacity) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!ids) return E_INVALIDARG;
  for (int32_t i = 0; i < capacity; ++i) ids[i] = -1;
  if (!main_) return E_UNEXPECTED;
  try {
    KluSqliteStatement rows;
    archive_rows::Prepare(main_, "SELECT * FROM Mediums ORDER BY MED_DisplayName ASC", rows);
    int32_t taken = 0;
    // The capacity is tested first, so no further row is read once the array is full.
    while (taken < capacity && rows.Step() == SQLITE_ROW) {
      ADOBMediumRecord medium;
      medium.Fetch(rows);
      // A row that cannot be read completely is skipped without leaving a gap, as the index moves
      // only when an id is stored.
      if (medium.CompleteRead()) ids[taken++] = medium.mediumId;
    }
    return S_OK;
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
}

HRESULT CKdaArchiveManager::GetMediumName(int32_t mediumId, wchar_t** name) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!name || mediumId == -1) return E_INVALIDARG;
  *name = nullptr;
  if (!main_) return E_UNEXPECTED;
  try {
    KluSqliteStatement row;
    archive_rows::Prepare(main_, "SELECT * FROM Mediums WHERE MED_ID=?", row);
    row.BindInt(1, mediumId);
    // An unknown id and a row that is read only in part both end in E_INVALIDARG, with the name
    // left null.
    if (row.Step() != SQLITE_ROW) return E_INVALIDARG;
    ADOBMediumRecord medium;
    medium.Fetch(row);
    if (!medium.CompleteRead()) return E_INVALIDARG;
    return KdaArchiveCopyText(medium.displayName, name);
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
}

// Answers 1 when the name is free and 0 when it is taken. Both are success codes, so a caller must
// compare the value after ruling out failures, as RenameMedium does. The id is optional and stays
// -1 unless a medium with this name was read.
HRESULT CKdaArchiveManager::IsMediumNameFree(const wchar_t* name, int32_t* mediumId) {
  if (mediumId) *mediumId = -1;
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!main_) return E_UNEXPECTED;
  if (!name) return E_INVALIDARG;
  const wchar_t* allImages = KdaMediaString(KdaMediaText::kArchiveFlatFolder);
  // The archive's own text for the flat folder counts as taken in any case of letters. No medium
  // holds it, so the id stays -1.
  if (allImages && *allImages && kp::EqualsNoCase(name, allImages)) return 0;
  try {
    KluSqliteStatement rows;
    archive_rows::Prepare(main_, "SELECT * FROM Mediums WHERE MED_DisplayName=?", rows);
    rows.BindText(1, name);
    bool taken = false;
    while (rows.Step() == SQLITE_ROW) {
      // Set before the record is read: a matching row blocks the name even when its id cannot be
      // read.
      taken = true;
      ADOBMediumRecord medium;
      medium.Fetch(rows);
      if (medium.CompleteRead()) {
        if (mediumId) *mediumId = medium.mediumId;
        break;
      }
    }
    return taken ? 0 : 1;
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
}

HRESULT CKdaArchiveManager::RenameMedium(const ArchiveFolder* mediumFolder, const wchar_t* name) {
  if (!main_) return E_UNEXPECTED;
  // Accepts only a direct child of the root: the folder must have a parent, and that parent must
  // have none.
  if (!name || !mediumFolder || !mediumFolder->parent() || mediumFolder->parent()->parent()) return E_INVALIDARG;
  if (readOnly_) return KDA_E_ARCHIVE_READ_ONLY;
  // This call also makes the thread check for the rename. A medium's present name counts as taken
  // too, because its own row matches.
  const HRESULT free = IsMediumNameFree(name, nullptr);
  if (FAILED(free)) return free;
  if (free == 0) return KDA_E_ARCHIVE_NAME_TAKEN;
  // The id is taken now, and the folder is not touched again after the trees are rebuilt below.
  const int32_t mediumId = mediumFolder->GetMediumId();
  if (mediumId == -1) return E_UNEXPECTED;
  try {
    BeginTransaction();
    // The inner block rolls back on any exception; the outer one turns database failures into a
    // result. Beginning the transaction stays outside the inner block, since a failure there
    // leaves nothing to undo.
    try {
      KluSqliteStatement update;
      archive_rows::Prepare(main_, "UPDATE Mediums SET MED_DisplayName=? WHERE MED_ID=?", update);
      // At most 259 characters are stored; a shorter name is kept whole, because substr stops at
      // its end.
      update.BindText(1, std::wstring(name).substr(0, 259));
      update.BindInt(2, mediumId);
      update.Step();
      EndTransaction(false);
    } catch (...) {
      transaction_.reset();
      throw;
    }
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
  // The new name is already committed here, so listeners are told even when rebuilding fails; the
  // caller still gets that failure.
  const HRESULT rebuilt = RebuildFolders(true);
  NotifyListeners(kArchiveMediumRenamed, 0);
  return rebuilt;
}

HRESULT CKdaArchiveManager::DeleteMedium(int32_t mediumId) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (mediumId == -1 || !FindMedium(mediumId)) return E_INVALIDARG;
  if (readOnly_) return KDA_E_ARCHIVE_READ_ONLY;
  try {
    // Dependent rows go first. Joins and previews are found through Images and Paths, and Images
    // through Paths, so deleting either table's rows earlier would leave orphans behind.
    RunChange({{kDeleteJoins, {mediumId}},
               {kDeletePreviews, {mediumId, -1}},
               {kDeleteMediumLargePreviews, {mediumId, -1}},
               {"DELETE FROM Images WHERE IMG_PathID IN (SELECT PTH_ID FROM Paths WHERE PTH_MediumID=?)", {mediumId}},
               {"DELETE FROM Paths WHERE PTH_MediumID=?", {mediumId}},
               {"DELETE FROM Mediums WHERE MED_ID=?", {mediumId}}});
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
  // With an empty archive path the medium's folder name would be relative and point below the
  // current directory.
  if (!archiveFolderPath_.empty()) {
    // Medium 7 keeps its files in the subfolder "7". The suffix ".jpg" covers the large previews
    // (".lp.jpg") as well.
    DeleteFiles(fs::path(kp::WideToUtf8(archiveFolderPath_)) / std::to_string(mediumId), ".jpg", true);
  }
  // The medium is gone once its rows are: the result says so even when the folder trees cannot
  // be read anew, which the next use of them reports.
  RebuildFolders(true);
  NotifyListeners(kArchiveMediumDeleted, 0);
  return S_OK;
}

HRESULT CKdaArchiveManager::RemoveAllLargePreviews() {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!main_) return E_UNEXPECTED;
  if (readOnly_) return KDA_E_ARCHIVE_READ_ONLY;
  try {
    // The previews must go before the update, which clears the very ids that the subquery reads.
    RunChange({{"DELETE FROM Previews WHERE PRV_ID IN (SELECT IMG_ImageLargePreviewID FROM Images WHERE "
                "IMG_ImageLargePreviewID<>?)",
                {-1}},
               {"UPDATE Images SET IMG_ImageLargePreviewID=NULL", {}}});
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(kp::WideToUtf8(archiveFolderPath_), error)) {
    // Handles the folders directly below the archive folder and keeps them: "5.lp.jpg" goes,
    // "5.jpg" stays.
    if (entry.is_directory(error)) DeleteFiles(entry.path(), ".lp.jpg", false);
  }
  NotifyListeners(kArchiveLargePreviewsRemoved, 0);
  return S_OK;
}

HRESULT CKdaArchiveManager::RemoveMediumLargePreviews(int32_t mediumId) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!main_) return E_UNEXPECTED;
  if (readOnly_) return KDA_E_ARCHIVE_READ_ONLY;
  try {
    // An id without images matches no rows; the call then still succeeds and listeners are
    // notified.
    RunChange({{kDeleteMediumLargePreviews, {mediumId, -1}},
               {"UPDATE Images SET IMG_ImageLargePreviewID=NULL WHERE IMG_PathID IN (SELECT PTH_ID FROM Paths WHERE "
                "PTH_MediumID=?)",
                {mediumId}}});
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
  if (!archiveFolderPath_.empty()) {
    DeleteFiles(fs::path(kp::WideToUtf8(archiveFolderPath_)) / std::to_string(mediumId), ".lp.jpg", false);
  }
  NotifyListeners(kArchiveLargePreviewsRemoved, 0);
  return S_OK;
}

// Finds the medium in two ways: the list may name a folder of the browse tree, or else end in an
// image id, whose record leads through its path id to the medium.
HRESULT CKdaArchiveManager::GetPathMediumId(IKluPath* path, int32_t* mediumId) {
  if (mediumId) *mediumId = -1;
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!path || !mediumId) return E_INVALIDARG;
  const wchar_t* folder = nullptr;
  PCUIDLIST_RELATIVE list = nullptr;
  // The folder comparison respects case, and only trailing separators are ignored. Both pointers
  // point into the path object and hold only while it lives.
  if (!KdaArchivePathParts(path, &folder, &list) ||
      WithoutTrailingSeparator(folder) != WithoutTrailingSeparator(archiveFolderPath_)) {
    return KDA_E_ARCHIVE_FOREIGN_PATH;
  }
  ArchiveFolder* found = nullptr;
  if (browseRoot_ && ResolveFolder(browseRoot_.Get(), list, &found) == S_OK && found) {
    *mediumId = found->GetMediumId();
    // A folder that belongs to no medium is reported as a failure, with the id left at -1.
    return *mediumId == -1 ? E_FAIL : S_OK;
  }
  int32_t imageId = -1;
  if (GetIdFromIdList(list, &imageId) != S_OK) return KDA_E_ARCHIVE_FOREIGN_PATH;
  ADOBImageRecord image;
  if (const HRESULT read = GetImageRecord(imageId, image); FAILED(read)) return read;
  *mediumId = GetMediumIdOfPathId(image.pathId);
  return *mediumId == -1 ? E_FAIL : S_OK;
}
