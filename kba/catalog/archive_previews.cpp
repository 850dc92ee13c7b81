// SPDX-License-Identifier: GPL-3.0-or-later
// Stored previews of archived images (a block in the Previews row, or a JPEG file in the
// medium's subfolder of the archive folder) and mounting a medium by its id.
#include <filesystem>
#include <string>
#include <system_error>

#include "kba/catalog/archive_manager.h"
#include "kba/kim_effects.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/media/media_context.h"
#include "kba/media/preview_blob.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kJpegFormat = 90;
constexpr UINT kJpegCompression = 16;
constexpr UINT kFallbackLoader = 8;

// The two sizes differ in suffix alone: medium 3 with preview 12 gives 3/12.lp.jpg when large and
// 3/12.jpg otherwise. StorePreview and LoadPreview both build names here, so a change of pattern
// hides files already stored.
fs::path PreviewFile(const std::wstring& archiveFolder, int32_t mediumId, int32_t previewId, bool large) {
  return fs::path(kp::WideToUtf8(archiveFolder)) / std::to_string(mediumId) /
         (std::to_string(previewId) + (large ? ".lp.jpg" : ".jpg"));
}

}  // namespace

bool KdaArchiveSaveJpeg(HIMAGE image, const wchar_t* file, int quality) {
  const tagKbaFormatInfo settings = {kJpegFormat, kJpegCompression, static_cast<double>(quality), 0, 0, 0, 0};
  return KimSaveImageToFileW(file, image, &settings, nullptr, nullptr, nullptr) != 0;
}

// Returns 1 when no loaded medium has this id. That value passes SUCCEEDED, so a caller has to
// compare with S_OK to know that the mount took place. A medium that is already mounted keeps its
// path and gives E_FAIL.
HRESULT CKdaArchiveManager::MountMediumById(const wchar_t* mountPath, int32_t mediumId) {
  if (mediumId == -1 || !mountPath) return E_INVALIDARG;
  if (!mediumsLoaded_) return E_UNEXPECTED;
  ArchiveMedium* medium = FindMedium(mediumId);
  if (!medium) return 1;
  if (medium->IsMounted()) return E_FAIL;
  medium->SetMountPath(mountPath);
  NotifyListeners(kArchiveMountChanged, 0);
  return S_OK;
}

HRESULT CKdaArchiveManager::StorePreview(HIMAGE image, const tagKdaArchivePreviewSpec& spec, int32_t mediumId,
                                         int32_t* previewId, bool large, bool asFile) {
  // Set before the checks, so each early return leaves -1. S_OK alone doesn't mean that a preview
  // was stored; the caller has to look at the id as well.
  if (previewId) *previewId = -1;
  if (!image) return S_OK;
  if (!main_ || !previewId) return E_POINTER;
  try {
    KluSqliteStatement insert;
    // The row is inserted empty first because its id is needed for the file name and for the later
    // UPDATE.
    archive_rows::Prepare(main_, "INSERT INTO Previews (PRV_Data) VALUES (NULL)", insert);
    insert.Step();
    const auto id = static_cast<int32_t>(sqlite3_last_insert_rowid(main_));
    if (asFile && !archiveFolderPath_.empty()) {
      const fs::path file = PreviewFile(archiveFolderPath_, mediumId, id, large);
      // The error-code overloads keep filesystem failures from throwing, as the handler below
      // catches SqliteException alone. The result of the creation is ignored; the directory test
      // after it decides, and it also accepts a folder that existed before.
      std::error_code error;
      fs::create_directories(file.parent_path(), error);
      if (fs::is_directory(file.parent_path(), error)) {
        if (fs::exists(file, error)) return E_FAIL;
        if (KdaArchiveSaveJpeg(image, file.wstring().c_str(), spec.quality)) {
          *previewId = id;
          return S_OK;
        }
      }
    }
    // Reached when no file was asked for, no archive folder is set, the subfolder can't be made or
    // the JPEG can't be saved: the image then goes into the row itself.
    size_t length = 0;
    HGLOBAL block = KdaSavePreviewBlob(static_cast<uint32_t>(spec.format), spec.quality, image, &length);
    if (!block) return S_OK;  // the row stays without data, as a preview that gives no image
    KluSqliteStatement update;
    archive_rows::Prepare(main_, "UPDATE Previews SET PRV_Data=? WHERE PRV_ID=?", update);
    // The binding has to copy the bytes, since the block is unlocked and freed before Step reads
    // them.
    update.BindBlob(1, GlobalLock(block), length, SqliteBinding::kCopy);
    GlobalUnlock(block);
    GlobalFree(block);
    update.BindInt(2, id);
    update.Step();
    *previewId = id;
    return S_OK;
  } catch (const SqliteException& failure) {
    return failure.code() == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL;
  }
}

HIMAGE CKdaArchiveManager::LoadPreview(int32_t mediumId, int32_t previewId, sqlite3* db, bool fit) {
  if (!db) return 0;
  HIMAGE image = 0;
  try {
    KluSqliteStatement row;
    archive_rows::Prepare(db, "SELECT PRV_Data FROM Previews WHERE PRV_ID=?", row);
    row.BindInt(1, previewId);
    // Without a row the answer is 0, even if a file of that name exists.
    if (row.Step() != SQLITE_ROW) return 0;
    const auto* bytes = static_cast<const BYTE*>(sqlite3_column_blob(row.handle(), 0));
    const int size = sqlite3_column_bytes(row.handle(), 0);
    // Data in the row wins over a file. A blob that can't be decoded gives 0 and no file is tried.
    if (bytes && size > 0) {
      image = KdaLoadPreviewBlob(bytes, static_cast<size_t>(size));
    } else if (main_ && !archiveFolderPath_.empty()) {
      // The row doesn't record which size was written, so the large name is tried first, then the
      // small one.
      for (const bool large : {true, false}) {
        const fs::path file = PreviewFile(archiveFolderPath_, mediumId, previewId, large);
        std::error_code error;
        if (!fs::is_regular_file(file, error)) continue;
        image = KimLoadImageFromFileW(file.wstring().c_str(), 0, 0, kFallbackLoader, nullptr, nullptr, nullptr);
        if (image) break;
      }
    }
  } catch (const SqliteException&) {
    // What was loaded so far is the answer.
  }
  if (image && fit) {
    int width = 0;
    int height = 0;
    KdaContextGetThumbnailSize(context_, &width, &height);
    image = KbaNormalizePreviewSize(image, width, height, TRUE);
  }
  return image;
}
