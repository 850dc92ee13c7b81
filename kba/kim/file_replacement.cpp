// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/file_replacement.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "kba/catalog/indexing_delete_queue.h"
#include "kba/change_journal.h"
#include "kba/kim/crash_points.h"
#include "kba/kim/file_operations.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

constexpr int64_t kBackupNumberRange = 0x100000;

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// An existing folder or read-only file cannot take new content.
bool CanBeReplaced(const wchar_t* target) {
  const DWORD attributes = GetFileAttributesW(target);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

// Copies an existing target to its backup; an empty name when there is no target, or when
// the copy failed (then *failed is set).
std::wstring MakeBackup(const wchar_t* target, bool* failed) {
  *failed = false;
  if (!Exists(target)) return {};
  std::wstring backup = KimBackupName(target, kp::ProcessMilliseconds());
  if (!CopyFileW(target, backup.c_str(), FALSE)) {
    *failed = true;
    return {};
  }
  SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return backup;
}

// A new empty "kim????.tmp" in the target's folder; empty when it cannot be made.
std::wstring MakeTemporaryBeside(const wchar_t* target) {
  wchar_t folder[kKimPathLength] = {};
  KimGetPathFolder(target, folder);
  wchar_t temporary[kKimPathLength] = {};
  if (!GetTempFileNameW(folder[0] ? folder : L".", L"kim", 0, temporary)) return {};
  return temporary;
}

// The temporary file is made for its owner alone; the file it replaces keeps the permissions it
// had, so that a photo others could read stays readable after its content changed.
void TakePermissionsOf(const wchar_t* target, const std::wstring& temporary) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::perms mode = fs::status(kp::WideToUtf8(target), error).permissions();
  if (!error && mode != fs::perms::unknown) fs::permissions(kp::WideToUtf8(temporary), mode, error);
}

// A file saved under a new name gets the permissions of any file made anew: reading and writing
// for all, less the process's file mode mask as the system reports it (the usual 022 when it
// does not), and not the owner-only ones of the temporary file it was written as.
void GiveNewFilePermissions(const std::wstring& temporary) {
  std::ifstream status("/proc/self/status");
  unsigned mask = 022;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) != 0) continue;
    mask = static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
    break;
  }
  std::error_code error;
  std::filesystem::permissions(kp::WideToUtf8(temporary), std::filesystem::perms(0666 & ~mask), error);
}

// Deletes a file even when it is read-only; true when no file of that name is left.
bool RemoveFile(const std::wstring& path) {
  if (path.empty() || !Exists(path.c_str())) return true;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path.c_str());
}

}  // namespace

std::wstring KimBackupName(const wchar_t* target, int64_t process_milliseconds) {
  const auto number = static_cast<unsigned>(process_milliseconds % kBackupNumberRange);
  return kp::FormatW(L"%s.%x.kbk", target, number);
}

void KimRemoveBackup(const std::wstring& backup) {
  if (RemoveFile(backup)) return;
  if (SUCCEEDED(KluQueueFileDeletion(backup.c_str()))) return;
  KluJournalNotifyChangeOrAddFileOrFolder(backup.c_str(), 0, nullptr);
}

KimReplaceResult KimReplaceFileContent(const wchar_t* target, const std::function<bool(const wchar_t*)>& write) {
  if (!CanBeReplaced(target)) return KimReplaceResult::kCannotOpen;
  bool backup_failed = false;
  const std::wstring backup = MakeBackup(target, &backup_failed);
  if (backup_failed) return KimReplaceResult::kCannotOpen;
  KimCrashPoint(kKimStepBackedUp);
  const std::wstring temporary = MakeTemporaryBeside(target);
  if (temporary.empty()) {
    KimRemoveBackup(backup);
    return KimReplaceResult::kCannotOpen;
  }
  const bool written = write(temporary.c_str());
  if (written && !backup.empty()) TakePermissionsOf(target, temporary);
  if (written && backup.empty()) GiveNewFilePermissions(temporary);
  KimCrashPoint(kKimStepWritten);
  if (!written || !MoveFileExW(temporary.c_str(), target, MOVEFILE_REPLACE_EXISTING)) {
    RemoveFile(temporary);
    KimRemoveBackup(backup);
    return KimReplaceResult::kWriteFailed;
  }
  KimCrashPoint(kKimStepReplaced);
  KimRemoveBackup(backup);
  KluJournalNotifyChangeOrAddFileOrFolder(target, 0, nullptr);
  return KimReplaceResult::kReplaced;
}
