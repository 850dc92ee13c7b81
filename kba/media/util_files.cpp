// SPDX-License-Identifier: GPL-3.0-or-later
// Existence tests, attributes, deleting by pattern, creating folder paths and finding the
// resources folder.
#include <cstdint>
#include <memory>
#include <string>

#include "kba/change_journal.h"
#include "kba/media/util.h"
#include "kba/media_util.h"
#include "kba/runtime/resource_modules.h"
#include "platform/win/files.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

using kba::media::ParentFolder;

// Large enough for any path the kernel accepts (PATH_MAX).
constexpr DWORD kProgramPathCapacity = 4096;

struct FindCloser {
  void operator()(void* search) const { FindClose(search); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

template <typename Char, typename Query>
BOOL ExistsWithAttributes(const Char* path, Query query, DWORD mask, DWORD wanted) {
  if (!path || !*path) return FALSE;
  const DWORD attributes = query(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & mask) == wanted ? TRUE : FALSE;
}

BOOL IsFolder(const wchar_t* path) {
  return ExistsWithAttributes(path, GetFileAttributesW, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
}

// Creates every folder from the first component below the root down to the whole path,
// reporting each folder it created to the change journal, so that open views show it; stops
// at the first failure other than an existing folder.
void CreateMissingFolders(std::wstring folder) {
  KdaUtilWStringAddBackslash(&folder);
  const wchar_t* separators = L"/\\";
  for (size_t end = folder.find_first_of(separators, kba::media::RootLength(folder)); end != std::wstring::npos;
       end = folder.find_first_of(separators, end + 1)) {
    const std::wstring part = folder.substr(0, end);
    if (CreateDirectoryW(part.c_str(), nullptr)) {
      KluJournalNotifyChangeOrAddFileOrFolder(part.c_str(), 0, nullptr);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      return;
    }
  }
}

// The folder that holds the program's folder; empty when the program's path has fewer than
// two separators.
std::wstring FolderAboveProgram() {
  std::wstring path(kProgramPathCapacity, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), kProgramPathCapacity);
  if (length == 0 || length >= kProgramPathCapacity) return std::wstring();
  path.resize(length);
  for (int level = 0; level < 2; ++level) {
    const size_t separator = path.find_last_of(L"/\\");
    if (separator == std::wstring::npos) return std::wstring();
    path.resize(separator);
  }
  return path;
}

// The user-interface language code set in the registry (at most nine characters), or empty.
std::wstring LanguageCode() {
  char code[10];
  return resGetLanguage(code, sizeof code) == 0 ? kp::Utf8ToWide(code) : std::wstring();
}

}  // namespace

BOOL KdaUtilFileExistsW(const wchar_t* path) {
  return ExistsWithAttributes(path, GetFileAttributesW, FILE_ATTRIBUTE_DIRECTORY, 0);
}

BOOL KdaUtilFileExistsA(const char* path) {
  return ExistsWithAttributes(path, GetFileAttributesA, FILE_ATTRIBUTE_DIRECTORY, 0);
}

BOOL KdaUtilFolderExistsW(const wchar_t* path, BOOL parentOnly) {
  if (!parentOnly || !path || !*path) return IsFolder(path);
  try {
    return IsFolder(ParentFolder(path).c_str());
  } catch (...) {
    return FALSE;
  }
}

BOOL KdaUtilPathExistsW(const wchar_t* path) { return ExistsWithAttributes(path, GetFileAttributesW, 0, 0); }

BOOL KdaUtilGetFileAttributesEx(const wchar_t* path, GET_FILEEX_INFO_LEVELS level, WIN32_FILE_ATTRIBUTE_DATA* data) {
  if (!GetFileAttributesExW(path, level, data)) return FALSE;
  if (level == GetFileExInfoStandard && (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    data->nFileSizeHigh = 0;
    data->nFileSizeLow = 0;
  }
  return TRUE;
}

BOOL KdaUtilDeleteFiles(const wchar_t* folder, const wchar_t* pattern) {
  if (!folder || !pattern) return FALSE;
  try {
    std::wstring search = folder;
    KdaUtilWStringAddBackslash(&search);
    search += pattern;
    WIN32_FIND_DATAW found;
    HANDLE first = FindFirstFileW(search.c_str(), &found);
    if (first == INVALID_HANDLE_VALUE) return FALSE;
    const FindHandle handle(first);
    // The entries lie in the folder of the search path, which the pattern may extend.
    const std::wstring entries = search.substr(0, search.rfind(L'/') + 1);
    do {
      DeleteFileW((entries + found.cFileName).c_str());
    } while (FindNextFileW(handle.get(), &found));
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

BOOL KdaUtilCreateDirectoryPath(const wchar_t* path, BOOL trim, BOOL pathNamesFile) {
  if (!path) return FALSE;
  try {
    std::wstring folder = path;
    std::wstring cleaned = folder;
    if (kba::media::CleanPathText(cleaned, SIZE_MAX, false, trim, true, true)) folder = std::move(cleaned);
    kba::media::RemoveTrailingSeparator(folder);
    if (pathNamesFile) folder = ParentFolder(folder);
    if (folder.empty()) return FALSE;
    if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return IsFolder(folder.c_str());
    CreateMissingFolders(folder);
    return IsFolder(folder.c_str());
  } catch (...) {
    return FALSE;
  }
}

void KdaUtilGetResourcesFolder(wchar_t* dst, int n, BOOL relative, BOOL noLanguage, BOOL addBackslash) {
  if (!dst || n <= 0) return;
  try {
    std::wstring folder = relative ? std::wstring() : FolderAboveProgram();
    if (folder.empty()) folder = L"..";
    folder += L"/Resources";
    if (!noLanguage) {
      const std::wstring language = LanguageCode();
      if (!language.empty()) folder += L"/" + language;
    }
    if (addBackslash) folder += L'/';
    KdaUtilWcsCopyN(dst, folder.c_str(), static_cast<size_t>(n));
  } catch (...) {
    dst[0] = L'\0';
  }
}

BOOL KdaUtilCreateDirectoryRecursiveW(void* /*reserved*/, const wchar_t* path, BOOL trim, BOOL pathNamesFile) {
  return KdaUtilCreateDirectoryPath(path, trim, pathNamesFile);
}
