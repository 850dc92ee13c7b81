// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/exif_backup/exif_backup_files.h"

#include "kba/kim_jpeg_markers.h"
#include "platform/win/files.h"

namespace {

// Derives the backup's path by appending the suffix to the photo's path. The other functions go
// through that derivation first, so a path that is too long fails before any file is looked at or
// written.
constexpr wchar_t kSuffix[] = L".exifbak";
constexpr size_t kNameCapacity = 260;  // with the terminating zero

}  // namespace

bool ExifBackupName(const std::wstring& photo, std::wstring& backup) {
  // The suffix has 8 characters: a 251-character path gives 259 and passes, one of 252 gives 260
  // and is refused. On refusal backup keeps its old content.
  if (photo.empty() || photo.size() + std::wstring(kSuffix).size() >= kNameCapacity) return false;
  backup = photo + kSuffix;
  return true;
}

bool HasExifBackup(const std::wstring& photo) {
  std::wstring backup;
  return ExifBackupName(photo, backup) && GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool BackUpExif(const std::wstring& photo) {
  std::wstring backup;
  return ExifBackupName(photo, backup) && KbaJPGMarkerBackupW(photo.c_str(), backup.c_str()) != 0;
}

bool RestoreExif(const std::wstring& photo, bool all) {
  std::wstring backup;
  return ExifBackupName(photo, backup) && KbaJPGMarkerRestoreW(photo.c_str(), backup.c_str(), all ? 1 : 0) != 0;
}
