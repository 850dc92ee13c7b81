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

// Attributes, times and size of a file or folder. Only the standard level exists; another
// level, a null argument or a name with '*' or '?' in its last component fails with
// ERROR_INVALID_PARAMETER or ERROR_INVALID_NAME; a missing path fails as GetFileAttributesW.
extern "C" KPLATFORM_API BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                                   LPVOID lpFileInformation);
