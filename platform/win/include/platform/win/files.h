// SPDX-License-Identifier: GPL-3.0-or-later
// File-system calls with Windows semantics on POSIX paths ('/' separated). Wide paths become
// UTF-8 only inside these calls; failures set the last error.
#pragma once

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Attributes as this platform derives them: a folder is DIRECTORY; a file without write
// permission for its owner is READONLY; a name that starts with '.' is HIDDEN; a file with
// none of these is NORMAL. The bits without a POSIX meaning (READONLY on a folder, where it
// marks a customised folder and never forbids new files; HIDDEN and SYSTEM on anything) come
// from the extended attribute "user.kelvo.attributes" that SetFileAttributesW keeps.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
// A symbolic link, or a folder that the mount table lists as a mount point (the root folder
// excepted); the find data's dwReserved0 then holds the reparse tag.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD IO_REPARSE_TAG_MOUNT_POINT = 0xA0000003u;
constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000Cu;

// One entry found by FindFirstFile/FindNextFile. The creation time is the file's birth time
// where the file system keeps one, else its last write time. There are no short names:
// cAlternateFileName is empty.
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};

static_assert(sizeof(WIN32_FIND_DATAA) == 320 && offsetof(WIN32_FIND_DATAA, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44);

using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND when the name is missing from an
// existing folder, ERROR_PATH_NOT_FOUND when the folder itself is missing.
extern "C" KPLATFORM_API DWORD GetFileAttributesW(LPCWSTR lpFileName);
extern "C" KPLATFORM_API DWORD GetFileAttributesA(LPCSTR lpFileName);

// The pattern is a folder path followed by one name. A name with '*' or '?' is matched
// case-insensitively with the Windows wildcard rules ("*.*" matches every name, "*." names
// without an extension); "." and ".." are found like any other entry except in "/". A
// name without wildcards finds exactly that entry. Entries come in a stable order: "." and
// "..", then by upper-case name. Nothing found: INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND when the folder is missing).
extern "C" KPLATFORM_API HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
extern "C" KPLATFORM_API HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
enum FINDEX_INFO_LEVELS { FindExInfoStandard = 0, FindExInfoBasic = 1, FindExInfoMaxInfoLevel = 2 };
enum FINDEX_SEARCH_OPS {
  FindExSearchNameMatch = 0,
  FindExSearchLimitToDirectories = 1,
  FindExSearchLimitToDevices = 2
};
// FindFirstFileW with a search operation: FindExSearchLimitToDirectories leaves out the
// entries the folder listing itself shows to be no folders, without reading their status; a
// symbolic link is still reported whatever it leads to, so the caller checks the attributes,
// as the limit is only a hint. Both information levels fill the same data (there are no short
// names). The search filter must be null; no additional flags are known.
// ERROR_INVALID_PARAMETER for other levels, operations, a filter or flags.
extern "C" KPLATFORM_API HANDLE FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId,
                                                 LPVOID lpFindFileData, FINDEX_SEARCH_OPS fSearchOp,
                                                 LPVOID lpSearchFilter, DWORD dwAdditionalFlags);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
extern "C" KPLATFORM_API BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
extern "C" KPLATFORM_API BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
extern "C" KPLATFORM_API BOOL FindClose(HANDLE hFindFile);

// Free bytes for the caller, total bytes and free bytes of the file system holding the
// path (a null path: the current folder's). Any of the results may be null.
extern "C" KPLATFORM_API BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                                                  ULARGE_INTEGER* lpTotalNumberOfBytes,
                                                  ULARGE_INTEGER* lpTotalNumberOfFreeBytes);
extern "C" KPLATFORM_API BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                                                  ULARGE_INTEGER* lpTotalNumberOfBytes,
                                                  ULARGE_INTEGER* lpTotalNumberOfFreeBytes);
