// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/path_utilities.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include "kba/media/util.h"
#include "kba/paths.h"
#include "platform/win/file_handles.h"
#include "platform/win/files.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

constexpr std::wstring_view kProfileVariable = L"%USERPROFILE%";
constexpr size_t kPathLimit = MAX_PATH;
constexpr DWORD kNoTest = 0xFFFFFFFF;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The home folder that "%USERPROFILE%" stands for; empty when unset or too long.
std::wstring HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home) return {};
  std::wstring folder = kp::Utf8ToWide(home);
  return folder.size() > kPathLimit ? std::wstring() : folder;
}

// Copies the text into the caller's buffer when it fits with its terminator.
bool Store(const std::wstring& text, wchar_t* buffer, int capacity) {
  if (capacity <= 0 || text.size() >= static_cast<size_t>(capacity)) return false;
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

DWORD ReadAttributes(const wchar_t* path, DWORD* cache) {
  if (cache && *cache != INVALID_FILE_ATTRIBUTES) return *cache;
  const DWORD attributes = GetFileAttributesW(path);
  if (cache) *cache = attributes;
  return attributes;
}

// The reparse tag that the folder search reports for the path itself; 0 when it is none.
DWORD LookUpTag(const wchar_t* path) {
  std::wstring name(path);
  name.resize(std::wcslen(name.c_str()));
  KdaUtilRemoveTrailingSlash(name.data());
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? found.dwReserved0 : 0;
}

DWORD ReadTag(const wchar_t* path, DWORD* cache) {
  if (cache && *cache != 0) return *cache;
  const DWORD tag = LookUpTag(path);
  if (cache && tag) *cache = tag;
  return tag;
}

// A reparse point whose attributes have all of `needed` and whose tag is `tag`.
bool IsReparseOf(const wchar_t* path, DWORD needed, DWORD tag, DWORD* attributes, DWORD* tag_cache) {
  if (!path || !*path) return false;
  const DWORD found = ReadAttributes(path, attributes);
  if (found == INVALID_FILE_ATTRIBUTES || (found & needed) != needed) return false;
  return ReadTag(path, tag_cache) == tag;
}

// The final path of a folder that is a link (with every link resolved); empty when there is
// none or it is the path itself.
std::wstring FinalPathOf(const wchar_t* path) {
  HANDLE handle = KbaOpenForFinalPath(path, GENERIC_READ, kShareAll, OPEN_EXISTING, 0);
  if (handle == INVALID_HANDLE_VALUE) return {};
  wchar_t final_path[kPathLimit];
  const DWORD length = KbaGetFinalPathNameByHandle(handle, final_path, kPathLimit, 0);
  CloseHandle(handle);
  if (length == 0 || length >= kPathLimit) return {};
  std::wstring result(final_path, length);
  return result == path ? std::wstring() : result;
}

}  // namespace

DWORD KbaGetFinalPathNameByHandle(HANDLE handle, wchar_t* buffer, DWORD capacity, DWORD flags) {
  return GetFinalPathNameByHandleW(handle, buffer, capacity, flags);
}

HANDLE KbaOpenForFinalPath(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return CreateFileW(path, access, share, nullptr, disposition, flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

namespace Kba {

HANDLE PathOpenDirectory(const wchar_t* path, int writable) {
  return KbaOpenForFinalPath(path, GENERIC_READ | (writable ? GENERIC_WRITE : 0), kShareAll, OPEN_EXISTING, 0);
}

int PathResolvePathUsingEnv(wchar_t* path, int capacity) {
  if (!path || !*path || capacity == 0) return 0;
  if (path[0] != L'%') return 1;
  const std::wstring_view text(path);
  if (!kp::EqualsNoCase(text.substr(0, kProfileVariable.size()), kProfileVariable)) return 0;
  std::wstring resolved = HomeFolder();
  if (resolved.empty()) return 0;
  if (resolved.back() == L'/' || resolved.back() == L'\\') resolved.pop_back();
  resolved.append(text.substr(kProfileVariable.size()));
  resolved.resize(std::min(resolved.size(), kPathLimit));
  return Store(resolved, path, capacity) ? 1 : 0;
}

// The home folder's prefix compares with case: on this system two names that differ in case
// are two files.
int PathMakePathRelativeUsingEnv(wchar_t* path, int capacity) {
  if (!path) return 1;
  const std::wstring home = HomeFolder();
  const std::wstring_view text(path);
  if (home.empty() || !text.starts_with(home)) return 1;
  std::wstring relative(kProfileVariable);
  relative.append(text.substr(home.size()));
  relative.resize(std::min(relative.size(), kPathLimit));
  if (capacity > 0) {
    relative.resize(std::min(relative.size(), static_cast<size_t>(capacity) - 1));
    Store(relative, path, capacity);
  }
  return 1;
}

int PathCheckReparseTag(const wchar_t* path, DWORD required, DWORD forbidden, DWORD* attributes, DWORD* tag) {
  if (!path || !*path) return 0;
  const DWORD found = ReadAttributes(path, attributes);
  if (found == INVALID_FILE_ATTRIBUTES) return 0;
  if (required != kNoTest && (found & required) != required) return 0;
  if (forbidden != kNoTest && (found & forbidden) != 0) return 0;
  return ReadTag(path, tag) != 0 ? 1 : 0;
}

int PathIsVolumeMountOrJunctionPoint(const wchar_t* path, DWORD* attributes, DWORD* tag) {
  return IsReparseOf(path, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_MOUNT_POINT,
                     attributes, tag)
             ? 1
             : 0;
}

int PathIsSymbolicLink(const wchar_t* path, DWORD* attributes, DWORD* tag) {
  return IsReparseOf(path, FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, attributes, tag) ? 1 : 0;
}

int PathIsOnDifferentVolumeAsRoot(const wchar_t* path) {
  if (!path || !*path) return 0;
  std::wstring ancestor(path);
  while (true) {
    if (!ancestor.empty() && PathIsVolumeMountOrJunctionPoint(ancestor.c_str(), nullptr, nullptr)) return 1;
    const size_t separator = ancestor.find_last_of(L"/\\");
    if (separator == std::wstring::npos) return 0;
    ancestor.resize(separator);
  }
}

// Of the ways a path leads elsewhere only links to folders exist here: shell links and folder
// shortcuts do not, and a mount point has no other name than its own.
int PathResolveToFinalPath(wchar_t* path, int capacity, int use_final_path, DWORD* attributes, HWND) {
  if (!path || !*path) return 0;
  const DWORD found = ReadAttributes(path, attributes);
  if (found == INVALID_FILE_ATTRIBUTES || !use_final_path) return 0;
  const DWORD link_folder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if ((found & link_folder) != link_folder) return 0;
  const std::wstring final_path = FinalPathOf(path);
  return !final_path.empty() && Store(final_path, path, capacity) ? 1 : 0;
}

}  // namespace Kba
