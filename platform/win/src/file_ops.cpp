// SPDX-License-Identifier: GPL-3.0-or-later
// Folder creation, file deletion and extended attributes. Wide paths become UTF-8 here; the
// attribute and search rules are those of files.cpp, reached through its calls.
#include "platform/win/file_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win/text.h"

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL FailFromErrno() {
  kp::SetLastErrorFromErrno();
  return FALSE;
}

// The path without trailing '/' (a path of only '/' becomes "/."), so that its last
// component names the entry itself for a search.
std::wstring SearchPathFor(std::wstring path) {
  const size_t last = path.find_last_not_of(L'/');
  if (last == std::wstring::npos) return path.empty() ? path : std::wstring(L"/.");
  path.resize(last + 1);
  return path;
}

bool LastComponentHasWildcards(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  return path.find_first_of(L"*?", start) != std::wstring::npos;
}

// The entry that a search for exactly this path reports.
bool FindEntry(const std::wstring& search_path, WIN32_FIND_DATAW& data) {
  HANDLE search = FindFirstFileW(search_path.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
  if (!*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  try {
    if (mkdir(kp::WideToUtf8(lpPathName).c_str(), 0777) == 0) return TRUE;
    // The folder itself is what is missing, so a missing name is a missing parent.
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return FailFromErrno();
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD attributes = GetFileAttributesW(lpFileName);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return Fail(ERROR_ACCESS_DENIED);
  try {
    if (unlink(kp::WideToUtf8(lpFileName).c_str()) == 0) return TRUE;
    return FailFromErrno();
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (!lpFileName || !lpFileInformation || fInfoLevelId != GetFileExInfoStandard) return Fail(ERROR_INVALID_PARAMETER);
  try {
    const std::wstring search_path = SearchPathFor(lpFileName);
    if (LastComponentHasWildcards(search_path)) return Fail(ERROR_INVALID_NAME);
    // The plain query decides whether the path exists (and sets its errors); the search
    // adds the times and the size.
    const DWORD attributes = GetFileAttributesW(lpFileName);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
    WIN32_FIND_DATAW found;
    if (!FindEntry(search_path, found)) return FALSE;
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    data->dwFileAttributes = attributes;
    data->ftCreationTime = found.ftCreationTime;
    data->ftLastAccessTime = found.ftLastAccessTime;
    data->ftLastWriteTime = found.ftLastWriteTime;
    data->nFileSizeHigh = found.nFileSizeHigh;
    data->nFileSizeLow = found.nFileSizeLow;
    return TRUE;
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}
