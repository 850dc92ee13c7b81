// SPDX-License-Identifier: GPL-3.0-or-later
// Move, copy and delete of image files with safe replacement, side files and change reports.
#include "kba/kim/file_operations.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "kba/change_journal.h"
#include "kba/kim_files.h"
#include "kba/kim/format_recognition.h"
#include "kba/kim/temp_files.h"
#include "kba/kim_formats.h"
#include "kba/kim_streams.h"
#include "kba/media/util.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// What a move and a copy do differently.
struct Transfer {
  // Asked before anything on disk is touched; 0 ends the transfer.
  int (*has_room)(const wchar_t* source, const wchar_t* target);
  BOOL (*place)(const wchar_t* source, const wchar_t* target);  // never replaces an existing target
  // When set, the source is reported to the journal as removed once the target is in place.
  bool source_goes;
  // The exported function of the same operation, called with with_side_files 0, so that a side
  // file never looks for side files of its own.
  int (*side_file)(const wchar_t* source, const wchar_t* target, int temp_beside_target, int with_side_files);
};

BOOL MoveOnto(const wchar_t* source, const wchar_t* target) { return MoveFileW(source, target); }
BOOL CopyOnto(const wchar_t* source, const wchar_t* target) { return CopyFileW(source, target, FALSE); }

// True for folders as well as files, since only the attributes are asked for.
bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool TempFolder(wchar_t* folder) {
  const DWORD length = GetTempPathW(kKimPathLength, folder);
  // GetTempPathW returns the needed size when the buffer is too small, so a length of 260 or more
  // means that the folder was not written.
  return length != 0 && length < kKimPathLength;
}

// A free temporary name for setting the target aside: "KDA????.tmp" in the target's folder
// or in the temporary folder. The empty file that reserved the name is deleted at once.
bool AsideName(const wchar_t* target, bool beside_target, wchar_t* name) {
  wchar_t folder[kKimPathLength] = {};
  if (beside_target) {
    KimGetPathFolder(target, folder);
    if (!*folder) KdaUtilWcsCopyN(folder, L"./", kKimPathLength);
  } else if (!TempFolder(folder)) {
    return false;
  }
  // The 0 lets GetTempFileNameW pick a number and create the file, which proves the name was free.
  if (GetTempFileNameW(folder, L"KDA", 0, name) == 0) return false;
  // The name must be free again, because ReplaceTarget moves the old target onto it and MoveFileW
  // does not replace a file.
  DeleteFileW(name);
  return true;
}

void ReportChange(const wchar_t* path) { KluJournalNotifyChangeOrAddFileOrFolder(path, 0, nullptr); }

// Clears the read-only mark and deletes the file.
BOOL ForceDelete(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass for read-only, so it is ruled out
  // before the bit is tested.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(path);
}

// The existing target goes aside, the source is placed again; on failure the old target
// comes back. An old target that stays under its temporary name is reported, so that the
// folder views show it.
bool ReplaceTarget(const Transfer& transfer, const wchar_t* source, const wchar_t* target, const wchar_t* aside) {
  // If this first step fails, nothing has changed yet and there is nothing to undo.
  if (!MoveFileW(target, aside)) return false;
  if (!transfer.place(source, target)) {
    // Reached with the new file not in place. The old target is reported under its temporary name
    // only if moving it back failed and it is still there.
    if (!MoveFileW(aside, target) && Exists(aside)) ReportChange(aside);
    return false;
  }
  // The new file is already in place, so an old target that cannot be deleted does not turn the
  // result into a failure.
  if (!ForceDelete(aside)) ReportChange(aside);
  return true;
}

// Moves or copies each side file of the source that exists onto the target's side file.
bool TransferSideFiles(const Transfer& transfer, const wchar_t* source, const wchar_t* target,
                       int temp_beside_target) {
  // A source whose extension names no known format has no side files to look for, which counts as
  // success.
  if (KimFormatFromExtension(source) == 0) return true;
  bool all = true;
  // KimGetSupportFileName fills in the name for an index and returns the next index, with 0 after
  // the last. Both names are built from the same index, so each side file lands on its
  // counterpart.
  for (int index = 0;;) {
    wchar_t from[kKimPathLength];
    wchar_t to[kKimPathLength];
    const int next = KimGetSupportFileName(index, source, from, kKimPathLength);
    KimGetSupportFileName(index, target, to, kKimPathLength);
    // A side file that fails is remembered, but the remaining ones are still tried.
    if (*from && *to && KdaUtilFileExistsW(from) && !transfer.side_file(from, to, temp_beside_target, 0)) all = false;
    if (next == 0) return all;
    index = next;
  }
}

int TransferFile(const Transfer& transfer, const wchar_t* source, const wchar_t* target, int temp_beside_target,
                 int with_side_files) {
  if (!source || !target) return 0;
  // Must be read before placing, since afterwards the target exists in either case.
  const bool target_exists = Exists(target);
  if (!transfer.has_room(source, target)) return 0;
  wchar_t aside[kKimPathLength] = {};
  // The aside name is chosen up front, so that failing to get one ends the transfer while source
  // and target are untouched.
  if (target_exists && !AsideName(target, temp_beside_target != 0, aside)) return 0;
  if (!transfer.place(source, target)) {
    // Without an earlier target the first failure is final; with one, it is set aside and the
    // placing is tried a second time.
    if (!target_exists || !ReplaceTarget(transfer, source, target, aside)) return 0;
  }
  if (transfer.source_goes) KluJournalNotifyRemoveFileOrFolder(source, 0, nullptr);
  ReportChange(target);
  // The main file stays transferred and reported even when a side file fails; the 0 then speaks of
  // the side files alone.
  if (with_side_files && !TransferSideFiles(transfer, source, target, temp_beside_target)) return 0;
  return 1;
}

const Transfer kMove = {KimCanMoveFile, MoveOnto, true, KMoveFileW};
const Transfer kCopy = {KimCanCopyFile, CopyOnto, false, KCopyFileW};

bool SourceSize(const wchar_t* source, uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(source, GetFileExInfoStandard, &data)) return false;
  // The size comes in two 32-bit halves: high 1 and low 0 give 4294967296 bytes. Widening before
  // the shift keeps the high half from being lost.
  size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return true;
}

// The folder the target goes into ("./" for a bare name), where its free space is asked.
std::wstring TargetFolder(const wchar_t* target) {
  wchar_t folder[kKimPathLength] = {};
  KimGetPathFolder(target, folder);
  return *folder ? folder : L"./";
}

int HasRoomFor(const wchar_t* source, const wchar_t* target) {
  uint64_t size = 0;
  if (!SourceSize(source, size)) return 0;
  ULARGE_INTEGER free_bytes{};
  if (!GetDiskFreeSpaceExW(TargetFolder(target).c_str(), &free_bytes, nullptr, nullptr)) return 1;
  // A file exactly as large as the free space still fits.
  return size <= free_bytes.QuadPart ? 1 : 0;
}

bool OnSameFileSystem(const wchar_t* source, const wchar_t* target) {
  struct stat from {};
  struct stat to {};
  // The target may not exist yet, so its folder is asked for the device instead. If either stat
  // fails the answer is false, and KimCanMoveFile falls back to comparing sizes.
  return stat(kp::WideToUtf8(source).c_str(), &from) == 0 &&
         stat(kp::WideToUtf8(TargetFolder(target)).c_str(), &to) == 0 && from.st_dev == to.st_dev;
}

// Closes a file handle when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  // Copying is ruled out because two owners would close the same handle twice.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// A narrow path as a wide one of at most 260 characters.
struct WidePath {
  // The buffer is zeroed by its member initialiser before this body runs. Callers rule out a null
  // path first.
  explicit WidePath(const char* path) { KdaUtilMultiByteToWide(path, text, kKimPathLength, CP_ACP, 0); }
  wchar_t text[kKimPathLength] = {};
};

// Writes the bytes through the chosen kind of file; answers whether all were written.
bool WriteWhole(const std::wstring& path, const void* data, int length, bool plain) {
  if (plain) {
    FILE* file = std::fopen(kp::WideToUtf8(path).c_str(), "wb");
    if (!file) return false;
    const size_t written = length > 0 ? std::fwrite(data, 1, static_cast<size_t>(length), file) : 0;
    // The file is closed first, so it is closed even after a short write. A failing close counts
    // as a failed write, because buffered bytes may reach the disk only then. Length 0 succeeds
    // and leaves an empty file.
    return (std::fclose(file) == 0) && written == static_cast<size_t>(length);
  }
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path.c_str(), L"wb", 0, &stream, 0)) return false;
  const int32_t written = stream.write(&stream, data, length);
  KimCloseFileStream(&stream, 0);
  return written == length;
}

// The new temporary file with the bytes, reported as added; empty when anything failed.
std::wstring WriteTempFile(const void* data, int length, bool plain) {
  // Null data is accepted together with length 0, which makes an empty file.
  if (length < 0 || (!data && length > 0)) return {};
  std::wstring name = KimReserveTempFile();
  if (name.empty()) return {};
  DeleteFileW(name.c_str());
  if (!WriteWhole(name, data, length, plain)) {
    // A partly written file is not left behind.
    DeleteFileW(name.c_str());
    return {};
  }
  ReportChange(name.c_str());
  return name;
}

}  // namespace

void KimGetPathFolder(const wchar_t* path, wchar_t* folder) {
  folder[0] = L'\0';
  if (!path) return;
  const wchar_t* slash = KdaUtilFindLastSlash(path);
  if (!slash) return;
  // The 2 covers the separator and the terminator: in "/photos/a.jpg" the last slash is at index
  // 7, so the count is 9, for the 8 characters of "/photos/" and the terminator.
  KdaUtilWcsCopyN(folder, path, std::min<size_t>(static_cast<size_t>(slash - path) + 2, kKimPathLength));
}

int KimCanMoveFile(const wchar_t* source, const wchar_t* target) {
  if (!source || !target) return 0;
  try {
    // Renaming within one file system moves no data, so the size matters only across file systems.
    if (OnSameFileSystem(source, target)) return 1;
    return HasRoomFor(source, target);
  } catch (...) {
    return 0;
  }
}

int KimCanCopyFile(const wchar_t* source, const wchar_t* target) {
  if (!source || !target) return 0;
  try {
    return HasRoomFor(source, target);
  } catch (...) {
    return 0;
  }
}

int KMoveFileW(const wchar_t* source, const wchar_t* target, int temp_beside_target, int with_side_files) {
  return TransferFile(kMove, source, target, temp_beside_target, with_side_files);
}

int KMoveFileA(const char* source, const char* target, int temp_beside_target, int with_side_files) {
  if (!source || !target) return 0;
  const WidePath wide_source(source);
  const WidePath wide_target(target);
  return KMoveFileW(wide_source.text, wide_target.text, temp_beside_target, with_side_files);
}

int KCopyFileW(const wchar_t* source, const wchar_t* target, int temp_beside_target, int with_side_files) {
  return TransferFile(kCopy, source, target, temp_beside_target, with_side_files);
}

int KDeleteFileW(const wchar_t* path, int notify) {
  if (!path) return 0;
  // A file that is already gone counts as deleted, but no removal is reported for it.
  if (!KdaUtilFileExistsW(path)) return 1;
  if (!ForceDelete(path)) return 0;
  if (notify) KluJournalNotifyRemoveFileOrFolder(path, 0, nullptr);
  return 1;
}

int KDeleteFileA(const char* path, int notify) {
  if (!path) return 1;
  const WidePath wide(path);
  return KDeleteFileW(wide.text, notify);
}

int KimTransferFileTimeW(const wchar_t* source, const wchar_t* target) {
  if (!source || !target) return 0;
  FILETIME creation{};
  FILETIME last_write{};
  {
    // The inner block closes the source before the target is opened for writing, so the two
    // handles never overlap, even when both paths name the same file.
    const FileHandle from(CreateFileW(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!from.valid()) return 0;
    // The last access time is neither read here nor set on the target.
    GetFileTime(from.get(), &creation, nullptr, &last_write);
  }
  const FileHandle to(CreateFileW(target, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!to.valid()) return 0;
  SetFileTime(to.get(), &creation, nullptr, &last_write);
  ReportChange(target);
  return 1;
}

wchar_t* KimWriteDataToTempFileW(const void* data, int length, int plain) {
  try {
    const std::wstring path = WriteTempFile(data, length, plain != 0);
    if (path.empty()) return nullptr;
    // The caller takes over this array, which comes from new[] and has the full kKimPathLength
    // characters however short the path is.
    auto* result = new wchar_t[kKimPathLength]();
    KdaUtilWcsCopyN(result, path.c_str(), kKimPathLength);
    return result;
  } catch (...) {
    return nullptr;
  }
}

char* KimWriteDataToTempFileA(const void* data, int length, int plain) {
  try {
    const std::wstring path = WriteTempFile(data, length, plain != 0);
    if (path.empty()) return nullptr;
    const std::string narrow = kp::WideToUtf8(path);
    // UTF-8 can need more bytes than the wide path has characters: 130 two-byte letters already
    // take 260 bytes and leave no room for the terminator. The file is then deleted, since a
    // cut-off name would not lead the caller to it.
    if (narrow.size() >= kKimPathLength) {
      DeleteFileW(path.c_str());
      return nullptr;
    }
    auto* result = new char[kKimPathLength]();
    KdaUtilStrCopyN(result, narrow.c_str(), kKimPathLength);
    return result;
  } catch (...) {
    return nullptr;
  }
}
