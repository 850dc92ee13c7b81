// SPDX-License-Identifier: GPL-3.0-or-later
// Creating folders, deleting files and reading a path's attributes with times and size, with
// the Windows semantics and last-error values, on POSIX paths ('/' separated).
#pragma once

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/files.h"
#include "platform/win/types.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0, GetFileExMaxInfoLevel = 1 };

// What GetFileAttributesExW reports at the standard level; the attributes, times and size are
// those FindFirstFileW reports for the same path (a folder's size is 0).
struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36);

using LPWIN32_FILE_ATTRIBUTE_DATA = WIN32_FILE_ATTRIBUTE_DATA*;

// Creates one folder (mode 0777 less the umask; the security attributes are ignored).
// ERROR_ALREADY_EXISTS when anything of that name exists, ERROR_PATH_NOT_FOUND when its
// parent does not.
extern "C" KPLATFORM_API BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);

// Deletes a file. A folder, or a file with the read-only attribute, is refused with
// ERROR_ACCESS_DENIED; a missing name fails as GetFileAttributesW does. A symbolic link is
// deleted itself, not its target.
extern "C" KPLATFORM_API BOOL DeleteFileW(LPCWSTR lpFileName);

// Removes an empty folder (ERROR_DIR_NOT_EMPTY otherwise; a file is refused with
// ERROR_DIRECTORY). A symbolic link to a folder is removed itself, not its target.
extern "C" KPLATFORM_API BOOL RemoveDirectoryW(LPCWSTR lpPathName);

// Attributes, times and size of a file or folder. Only the standard level exists; another
// level, a null argument or a name with '*' or '?' in its last component fails with
// ERROR_INVALID_PARAMETER or ERROR_INVALID_NAME; a missing path fails as GetFileAttributesW.
extern "C" KPLATFORM_API BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                                   LPVOID lpFileInformation);

// Flags of MoveFileExW.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;

// Moves or renames a file or folder. Without MOVEFILE_REPLACE_EXISTING a move never
// replaces anything (ERROR_ALREADY_EXISTS when the new name exists); with it, an existing
// file is replaced in one step unless it is read-only or a folder (ERROR_ACCESS_DENIED).
// With MOVEFILE_COPY_ALLOWED a file moves to another file system as a copy followed by the
// deletion of the source. A missing source fails as GetFileAttributesW does.
extern "C" KPLATFORM_API BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
// MoveFileExW with MOVEFILE_COPY_ALLOWED.
extern "C" KPLATFORM_API BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);

// Copies a file with its permissions and its access and last-write times. The copy is
// written to a hidden temporary file beside the target and renamed onto it, so the target
// is never left half written. With bFailIfExists an existing target fails with
// ERROR_FILE_EXISTS; otherwise a read-only target or a folder is refused with
// ERROR_ACCESS_DENIED. A folder as the source is refused with ERROR_ACCESS_DENIED.
extern "C" KPLATFORM_API BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);

// Times of an open file. The creation time is the file system's birth time where it
// records one, else the last-write time.
extern "C" KPLATFORM_API BOOL GetFileTime(HANDLE hFile, FILETIME* lpCreationTime, FILETIME* lpLastAccessTime,
                                          FILETIME* lpLastWriteTime);
// Sets the access and last-write times of a file opened for writing (else
// ERROR_ACCESS_DENIED). A null time, or one of 0 or all ones, leaves that time alone. The
// creation time cannot be set on Linux: it is accepted and ignored.
extern "C" KPLATFORM_API BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime,
                                          const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime);

// The temporary folder ($TMPDIR, else /tmp) with a trailing '/'. Answers its length without
// the terminator when it fits in nBufferLength characters, else the size needed (with the
// terminator) and leaves the buffer alone.
extern "C" KPLATFORM_API DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);

// Makes "<folder>/<up to 3 characters of prefix><4 upper-case hex digits>.tmp" in a buffer of
// 260 characters. With uUnique 0 the number is chosen so that the file can be created, and
// the empty file is created exclusively; otherwise the name is only formed from uUnique's
// low 16 bits. Answers the number used, or 0: the folder missing (ERROR_PATH_NOT_FOUND), the name
// too long (ERROR_FILENAME_EXCED_RANGE), every number taken (ERROR_FILE_EXISTS).
extern "C" KPLATFORM_API UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                               LPWSTR lpTempFileName);

// Sets the attributes of a file or folder. On a file FILE_ATTRIBUTE_READONLY removes every
// write permission, and its absence gives the owner write permission back. HIDDEN and SYSTEM
// (and READONLY on a folder, which stays writable) are kept in the extended attribute
// "user.kelvo.attributes". A file system without user extended attributes does not keep
// them: a file's call still succeeds, a folder's fails with the error the system gives. A
// missing path fails as GetFileAttributesW does.
extern "C" KPLATFORM_API BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
