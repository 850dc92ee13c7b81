// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/path_helpers.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "kba/media_util.h"
#include "klu/utils/text_helpers.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/stdio_files.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace {

// Takes paths apart, checks and joins them, and works on the files they name. Many functions
// forward to the support library, and the others build on these wrappers. Validation and resolving
// run on normalised local copies, so the caller's text is not changed; unique naming tries
// candidates through IsFreeName; the list functions edit a double-zero list in place through
// RemoveEntriesIf. Failures come back as return values or as an emptied output buffer.
bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool IsControl(wchar_t c) { return c < 32; }

// The first character after the path's root (the run of leading separators).
size_t RootLength(const wchar_t* path) { return static_cast<size_t>(SkipPathRoot(path, FALSE) - path); }

// A normalised copy for validation: blanks and trailing dots dropped, levels resolved.
bool NormalizedCopy(const wchar_t* path, wchar_t (&copy)[MAX_PATH], BOOL addSlash) {
  SafeWcsNCpy(copy, path, MAX_PATH);
  // A path of nothing but blanks can normalise to an empty text, which counts as a failure.
  // Callers may therefore rely on at least one character.
  return NormalizePath(copy, MAX_PATH, addSlash, TRUE, TRUE, TRUE) && copy[0];
}

using File = kp::OwnedFile;

File OpenForReading(const wchar_t* path) { return File(std::fopen(kp::WideToUtf8(path).c_str(), "rb")); }

// Whether the candidate is free; with reserve it is created exclusively. A failure to create it
// that is not a taken name sets failed.
bool IsFreeName(const std::wstring& candidate, bool reserve, bool& failed) {
  if (!reserve) return !PathExists(candidate.c_str());
  // CREATE_NEW makes testing and taking the name one step, so two programs reserving at the same
  // time cannot both get it.
  const HANDLE file =
      CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return true;
  }
  const DWORD error = GetLastError();
  // Access denied is first treated as a taken name; the test below turns it into a failure when
  // nothing has that name, as in a folder that may not be written. Without that, the search would
  // try number after number in vain.
  failed = error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED;
  // A folder of that name refuses access: the name is taken, the search goes on.
  if (error == ERROR_ACCESS_DENIED) failed = !PathExists(candidate.c_str());
  return false;
}

// Splits "name (n)" into its name and n; n stays 2 without such a suffix.
void SplitCounter(std::wstring& name, int& n) {
  n = 2;
  if (name.size() < 4 || name.back() != L')') return;
  const size_t open = name.rfind(L" (");
  // At least one digit must stand between the brackets: in "a ()" open is 1, and 4 exceeds the
  // last index 3, so the name stays whole.
  if (open == std::wstring::npos || open + 3 > name.size() - 1) return;
  int value = 0;
  for (size_t i = open + 2; i < name.size() - 1; ++i) {
    // The limit is tested before the multiplication: the largest value let through, 100000000,
    // grows to at most 1000000009, which still fits an int.
    if (name[i] < L'0' || name[i] > L'9' || value > 100000000) return;
    value = value * 10 + (name[i] - L'0');
  }
  // The outputs change only after every character has passed: "photo (7)" becomes "photo" and 7,
  // while "photo (7x)" stays whole with 2.
  n = value;
  name.resize(open);
}

}  // namespace

const wchar_t* FindLastSlash(const wchar_t* path) { return KdaUtilFindLastSlash(path); }

const char* FindLastSlashA(const char* path) {
  const char* slash = FindLastCharA(path, '/');
  const char* backslash = FindLastBackslashA(path);
  return slash > backslash ? slash : backslash;
}

int FindLastSlashIndex(const wchar_t* path) {
  const wchar_t* slash = FindLastSlash(path);
  return slash ? static_cast<int>(slash - path) : -1;
}

const wchar_t* FindExtension(const wchar_t* path) { return KdaUtilFindExtension(path); }

BOOL EndsWithSlash(const wchar_t* path) {
  // A path without any separator gives null, which is tested before the character after it is
  // read.
  const wchar_t* slash = FindLastSlash(path);
  return slash && slash[1] == L'\0';
}

BOOL IsJpegFileName(const wchar_t* path) { return KdaUtilIsJpegExtension(path); }

bool IsAcceptableItemName(std::wstring_view name) {
  // The explicit length of 2 puts the NUL into the searched set; without it the view would end
  // before the NUL and hold just the slash.
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(std::wstring_view(L"/\0", 2)) == std::wstring_view::npos;
}

const wchar_t* SkipPathRoot(const wchar_t* path, BOOL skipShare) { return KdaUtilSkipRoot(path, skipShare); }

void GetFolderOfPath(const wchar_t* path, wchar_t* out) {
  out[0] = L'\0';
  const wchar_t* slash = FindLastSlash(path);
  // The 2 covers the separator itself and the terminator: in "/a/b.jpg" the slash is at 2, so 4
  // characters hold "/a/" and its end.
  if (slash) SafeWcsNCpy(out, path, std::min<size_t>(static_cast<size_t>(slash - path) + 2, MAX_PATH));
}

void GetFileNameOfPath(const wchar_t* path, wchar_t* out) {
  const wchar_t* slash = FindLastSlash(path);
  SafeWcsNCpy(out, slash ? slash + 1 : path, MAX_PATH);
}

BOOL FileExists(const wchar_t* path) { return KdaUtilFileExistsW(path); }

BOOL DirectoryExists(const wchar_t* path, BOOL isFilePath) { return KdaUtilFolderExistsW(path, isFilePath); }

BOOL PathExists(const wchar_t* path) { return KdaUtilPathExistsW(path); }

void AppendSlash(wchar_t* path, size_t size) { KdaUtilAddBackslash(path, size); }

void AddTrailingBackslash(std::wstring& str) {
  // An empty text stays empty, because a separator added to it would turn it into the root.
  if (!str.empty()) KdaUtilWStringAddBackslash(&str);
}

void RemoveTrailingSlash(wchar_t* path) { KdaUtilCutTrailingSlash(path); }

void RemoveTrailingSlashKeepRoot(wchar_t* path) { KdaUtilRemoveTrailingSlash(path); }

BOOL RemoveLastPathComponent(wchar_t* path, BOOL skipShare) { return KdaUtilRemoveLastComponent(path, skipShare); }

BOOL NormalizePath(wchar_t* path, size_t size, BOOL addSlash, BOOL trimBlanks, BOOL dropTrailingDots,
                   BOOL canonicalize) {
  return KdaUtilCleanPath(path, size, addSlash, trimBlanks, dropTrailingDots, canonicalize);
}

// The path must lie in a buffer of MAX_PATH characters, as that size is what is passed on.
BOOL CanonicalizePath(wchar_t* path) { return KdaUtilCleanPath(path, MAX_PATH, FALSE, FALSE, FALSE, TRUE); }

BOOL IsValidPath(const wchar_t* path, BOOL* isAbsolute, BOOL* endsWithName) {
  if (!path || !*path) return FALSE;
  wchar_t copy[MAX_PATH];
  if (!NormalizedCopy(path, copy, FALSE)) return FALSE;
  const size_t root = RootLength(copy);
  // The leading separators belong to the root and are not judged. After them, a separator followed
  // by another means an empty name, so "a//b" in the copy fails, while the single one ending
  // "a/b/" passes.
  for (size_t i = root; copy[i]; ++i) {
    if (IsControl(copy[i]) || (IsSeparator(copy[i]) && (i == root || IsSeparator(copy[i + 1])))) return FALSE;
  }
  // The optional outputs are written on success alone; after FALSE they keep what the caller put
  // there.
  if (isAbsolute) *isAbsolute = root > 0;
  if (endsWithName) {
    // The index cannot fall below 0, since NormalizedCopy refuses an empty result.
    const wchar_t last = copy[std::wcslen(copy) - 1];
    *endsWithName = !IsSeparator(last) && last != L'.';
  }
  return TRUE;
}

BOOL ResolvePath(const wchar_t* base, const wchar_t* path, wchar_t* out, void* /*reserved*/, BOOL addSlashToPath) {
  if (!base || !path || !out) return FALSE;
  wchar_t folder[MAX_PATH] = {};
  wchar_t relative[MAX_PATH];
  // The base gets a trailing separator here so that the two texts can simply be joined later: "/a"
  // becomes "/a/", and "b.jpg" gives "/a/b.jpg". An empty base is let through, as an absolute path
  // does not need one.
  if (*base && !NormalizedCopy(base, folder, TRUE)) return FALSE;
  if (!NormalizedCopy(path, relative, addSlashToPath)) return FALSE;
  BOOL absolute = FALSE;
  if (!IsValidPath(relative, &absolute)) return FALSE;
  if (absolute) {
    SafeWcsNCpy(out, relative, MAX_PATH);
    return TRUE;
  }
  BOOL base_absolute = FALSE;
  if (!*base || !IsValidPath(folder, &base_absolute) || !base_absolute) return FALSE;
  // The joining is done in a local buffer, so out is untouched when it fails.
  wchar_t joined[MAX_PATH];
  SafeWcsNCpy(joined, folder, MAX_PATH);
  SafeWcsNCat(joined, relative, MAX_PATH);
  // Levels of a relative path can be resolved only once the base stands before it: "/a/b/" and
  // "../c" give "/a/c".
  if (!CanonicalizePath(joined)) return FALSE;
  SafeWcsNCpy(out, joined, MAX_PATH);
  return TRUE;
}

BOOL CreateFolderPath(const wchar_t* path, BOOL trimBlanks, BOOL isFilePath) {
  return KdaUtilCreateDirectoryRecursiveW(nullptr, path, trimBlanks, isFilePath);
}

BOOL CreateFolderPathEx(const wchar_t* path, BOOL trimBlanks, BOOL isFilePath) {
  return CreateFolderPath(path, trimBlanks, isFilePath);
}

BOOL MakeUniqueFileName(const wchar_t* path, BOOL asFolder, wchar_t* out, size_t size, BOOL reserve) {
  SafeWcsNCpy(out, path, size);
  // Reserving creates a file, so for a folder the name is merely tested and the caller has to
  // create it.
  const bool exclusive = reserve && !asFolder;
  bool failed = false;
  if (IsFreeName(path, exclusive, failed)) return TRUE;
  if (failed) return FALSE;
  const std::wstring whole = path;
  const wchar_t* slash = FindLastSlash(path);
  const size_t name_start = slash ? static_cast<size_t>(slash - path) + 1 : 0;
  const wchar_t* dot = asFolder ? nullptr : FindExtension(path);
  // "/d/a (3).jpg" splits into "/d/", "a (3)" and ".jpg". SplitCounter then leaves "a" and 3, so
  // "/d/a (3).jpg" is tried once more, found taken, and "/d/a (4).jpg" follows. Without a dot, the
  // extension is empty.
  const size_t name_end = dot ? static_cast<size_t>(dot - path) : whole.size();
  std::wstring name = whole.substr(name_start, name_end - name_start);
  const std::wstring folder = whole.substr(0, name_start);
  const std::wstring extension = whole.substr(name_end);
  int n = 2;
  SplitCounter(name, n);
  for (;; ++n) {
    wchar_t numbered[MAX_PATH];
    SafeFormatW(numbered, MAX_PATH, L"%ls (%i)", name.c_str(), n);
    const std::wstring candidate = folder + numbered + extension;
    if (IsFreeName(candidate, exclusive, failed)) {
      SafeWcsNCpy(out, candidate.c_str(), size);
      return TRUE;
    }
    // Stopping at INT_MAX keeps the loop's increment from overflowing.
    if (failed || n == INT_MAX) return FALSE;
  }
}

BOOL IsFolderWritable(const wchar_t* folder) {
  wchar_t name[MAX_PATH];
  // With 0 as its number, GetTempFileNameW creates the file under a name not yet in use, which
  // already proves that files can be made here.
  if (!folder || !GetTempFileNameW(folder, L"KLUtest", 0, name)) return FALSE;
  const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool opened = file != INVALID_HANDLE_VALUE;
  if (opened) CloseHandle(file);
  // The deletion comes first in the condition so that the test file is removed even when opening
  // it failed.
  return DeleteFileW(name) && opened;
}

BOOL FilesAreIdentical(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return FALSE;
  const File first = OpenForReading(a);
  const File second = OpenForReading(b);
  if (!first || !second) return FALSE;
  constexpr size_t kBlock = 0x80000;
  std::vector<char> one(kBlock), two(kBlock);
  for (;;) {
    const size_t got = std::fread(one.data(), 1, kBlock, first.get());
    // Files of different size show here, when one read yields fewer bytes than the other.
    if (std::fread(two.data(), 1, kBlock, second.get()) != got) return FALSE;
    if (!std::equal(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(got), two.begin())) return FALSE;
    // A short block is the end of both files or a read error, and an error must not count as
    // equality. Files of exactly 0x80000 bytes take a second round that reads 0 bytes from each.
    if (got < kBlock) return std::ferror(first.get()) == 0 && std::ferror(second.get()) == 0;
  }
}

namespace {

// Removes every entry of a double-zero list the predicate holds for; the list's first character.
template <typename Predicate>
wchar_t RemoveEntriesIf(wchar_t* list, Predicate removes) {
  if (!list) return L'\0';
  wchar_t* entry = list;
  while (*entry) {
    wchar_t* next = NextMultiString(entry);
    if (removes(entry)) {
      const size_t rest = MultiStringLength(next) + 1;
      // The entries behind move down over the removed one, and entry stays where it is so that the
      // one moved in is tested next. When none follows, a single terminator is moved, which ends
      // the list.
      std::wmemmove(entry, next, *next ? rest : 1);
    } else {
      entry = next;
    }
  }
  return list[0];
}

// The path without its trailing separators ("/" stays).
std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

}  // namespace

wchar_t RemoveRootPaths(wchar_t* list) {
  return RemoveEntriesIf(list, [](wchar_t* entry) { return *SkipPathRoot(entry, TRUE) == L'\0'; });
}

wchar_t RemoveRootPathsFromList(wchar_t* list) {
  std::set<std::wstring> kept;
  // Separators at the end are cut here and from the tested entry alike, so "/mnt/usb/" matches the
  // mount point "/mnt/usb". The set is built anew on each call, so it follows what is mounted now.
  for (const kp::MountedVolume& volume : kp::CurrentMountedVolumes()) kept.insert(WithoutTrailingSeparators(volume.root));
  // An unset or empty HOME adds nothing to the set.
  if (const char* home = std::getenv("HOME"); home && *home) kept.insert(WithoutTrailingSeparators(kp::Utf8ToWide(home)));
  return RemoveEntriesIf(list, [&](wchar_t* entry) {
    return *SkipPathRoot(entry, TRUE) == L'\0' || kept.count(WithoutTrailingSeparators(entry)) != 0;
  });
}

BOOL GetFileNameFromHandle(HANDLE file, wchar_t* out) {
  out[0] = L'\0';
  wchar_t path[MAX_PATH];
  const DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH, 0);
  // 0 means failure, and a length of MAX_PATH or more means the buffer was too small and holds no
  // usable path; out stays empty in both cases.
  if (length == 0 || length >= MAX_PATH) return FALSE;
  SafeWcsNCpy(out, path, MAX_PATH);
  return TRUE;
}

void FileTimeToLocal(FILETIME* ft) { KdaUtilFileTimeToLocalBias(ft); }

void FileTimeToLocalByZone(FILETIME* ft) { KdaUtilFileTimeToLocal(ft); }

UINT WinExecW(const wchar_t* commandLine, UINT show) {
  if (!commandLine) return 0;
  // CreateProcessW may write into its command line, so it is given a copy of its own.
  std::wstring line = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag wShowWindow would be ignored.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    const DWORD error = GetLastError();
    // Errors other than these three are reported as 0, so no failure code can be taken for success
    // by its size.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_FORMAT ? error : 0;
  }
  // Closing the handles does not end the new program; it gives up the means to wait for it, which
  // nothing here needs.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 33;
}

std::wstring ProgramFolderPath() {
  std::wstring folder = kp::ProgramDirectory();
  // The size test keeps a lone "/" from becoming an empty text.
  if (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  return folder;
}

void GetProgramFolder(wchar_t* out) { SafeWcsNCpy(out, ProgramFolderPath().c_str(), MAX_PATH); }

void GetCurrentFolder(wchar_t* out) {
  out[0] = L'\0';
  char buffer[4096];
  // getcwd returns null when the folder is gone or its path exceeds the buffer; out then stays
  // empty.
  if (getcwd(buffer, sizeof buffer)) SafeWcsNCpy(out, kp::Utf8ToWide(buffer).c_str(), MAX_PATH);
}

void GetResourcesFolder(wchar_t* out, int size, BOOL relative, BOOL noLanguage, BOOL addSlash) {
  KdaUtilGetResourcesFolder(out, size, relative, noLanguage, addSlash);
}

void CompanionFileList::FreePaths() { FreeSideFileEntries(this); }

int CompanionFileList::RemoveDuplicates() { return RemoveDuplicateSideFiles(this); }

void FindCompanionFiles(const wchar_t* path, CompanionFileList* list, const CompanionFileOptions* options) {
  KdaCollectSideFiles(path, list, options);
}

// The list must have been created with new, and must not be used afterwards; null is ignored.
void DeleteCompanionFileList(CompanionFileList* list) { delete list; }
