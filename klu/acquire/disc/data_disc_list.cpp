// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/disc/data_disc_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>

#include "kba/album.h"
#include "kba/kim_formats.h"
#include "kba/shell_links.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kLinkExtension[] = L".lnk";
constexpr size_t kLinkExtensionLength = 4;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) { return a.size() == b.size() && Lower(a) == Lower(b); }

bool Fits(std::wstring_view text) { return text.size() < MAX_PATH; }

std::string Native(const std::wstring& path) { return kp::WideToUtf8(path); }

// The status of the path itself (a link is not followed); false when it does not exist.
bool StatusOf(const std::wstring& path, struct stat& status) { return lstat(Native(path).c_str(), &status) == 0; }

// The size of the file the path names, following links; 0 when there is none.
uint64_t FoundSize(const std::wstring& path) {
  struct stat status {};
  return stat(Native(path).c_str(), &status) == 0 && S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
}

bool IsFile(const std::wstring& path) {
  struct stat status {};
  return stat(Native(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The reserved names of the albums, "." and ".."; the user sort-order file is not among them.
bool IsReservedName(std::wstring_view name) {
  if (name == L"." || name == L"..") return true;
  return !KdaAlbumIsValidNameW(std::wstring(name).c_str(), TRUE);
}

std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

SCDFile MakeEntry(const std::wstring& source, const std::wstring& name, uint64_t size) {
  SCDFile entry{};
  std::wcsncpy(entry.source, source.c_str(), MAX_PATH - 1);
  std::wcsncpy(entry.name, name.c_str(), MAX_PATH - 1);
  entry.size = size;
  return entry;
}

// The name on the disc counted from the base (empty for the base itself); false when the path
// does not fit an entry.
bool DiscName(const std::wstring& path, const wchar_t* base, std::wstring& name) {
  if (!Fits(path)) return false;
  wchar_t buffer[MAX_PATH] = {};
  std::wcsncpy(buffer, path.c_str(), MAX_PATH - 1);
  StripPathPrefix(buffer, base);
  name = buffer;
  return true;
}

void AddFolder(HWND owner, CDataDiscList& list, const std::wstring& source, const wchar_t* base) {
  // The base folder itself has an empty name: the disc album's command takes that entry out
  // again, so that the album's content lands in the disc's root.
  std::wstring name;
  if (!DiscName(source, base, name)) return;
  list.Append(MakeEntry(kFolderEntrySource, name, 0));
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(Native(source).c_str()), closedir);
  if (!listing) return;
  while (const dirent* found = readdir(listing.get())) {
    const std::wstring child = kp::Utf8ToWide(found->d_name);
    if (IsReservedName(child)) continue;
    AddDataDiscEntry(owner, list, (source + L"/" + child).c_str(), base);
  }
}

// The side files of a photo (its voice note, a RAW file's XMP file, ...) that exist, each named
// after the photo's final disc name.
void AddCompanions(CDataDiscList& list, const std::wstring& target, const std::wstring& name) {
  if (KIMGetFormatFileNDAW(target.c_str()) == 0) return;
  for (int index = 0;;) {
    wchar_t companion[MAX_PATH] = {}, companionName[MAX_PATH] = {};
    const int next = KimGetSupportFileName(index, target.c_str(), companion, MAX_PATH);
    KimGetSupportFileName(index, name.c_str(), companionName, MAX_PATH);
    if (companion[0] != L'\0' && companionName[0] != L'\0' && IsFile(companion)) {
      const SCDFile entry = MakeEntry(companion, companionName, FoundSize(companion));
      if (!list.HasEqual(entry)) list.Append(entry);
    }
    if (next == 0) return;
    index = next;
  }
}

void AddFile(HWND owner, CDataDiscList& list, const std::wstring& source, const wchar_t* base) {
  if (!Fits(source)) return;
  std::wstring discPath = source;
  wchar_t resolved[MAX_PATH] = {};
  std::wcsncpy(resolved, source.c_str(), MAX_PATH - 1);
  std::wstring target = source;
  if (KdaFolderResolveLinkW(owner, resolved)) {
    struct stat status {};
    // A link to a folder is not entered: the tree it leads to may hold the link itself.
    if (stat(Native(resolved).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
    target = resolved;
    if (discPath.size() > kLinkExtensionLength &&
        EqualNoCase(std::wstring_view(discPath).substr(discPath.size() - kLinkExtensionLength), kLinkExtension)) {
      discPath.resize(discPath.size() - kLinkExtensionLength);
    }
  }
  std::wstring name;
  if (!DiscName(discPath, base, name)) return;
  if (IsReservedName(FileNameOf(target)) || name.empty() || target.empty()) return;
  const std::wstring unique = list.UniqueName(name);
  if (!Fits(unique)) return;
  list.Append(MakeEntry(target, unique, FoundSize(target)));
  AddCompanions(list, target, unique);
}

}  // namespace

bool IsFolderEntry(const SCDFile& entry) { return std::wcscmp(entry.source, kFolderEntrySource) == 0; }

void CDataDiscList::Append(const SCDFile& entry) {
  entries_.push_back(entry);
  Count(entry, 1);
}

void CDataDiscList::RemoveFirst() {
  if (entries_.empty()) return;
  Count(entries_.front(), -1);
  entries_.pop_front();
}

bool CDataDiscList::HasName(const std::wstring& name) const { return names_.count(name) != 0; }

bool CDataDiscList::HasEqual(const SCDFile& entry) const { return equal_.count(EqualityKey(entry)) != 0; }

std::wstring CDataDiscList::UniqueName(const std::wstring& name) const {
  const size_t dot = name.rfind(L'.');
  const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
  std::wstring candidate = name;
  for (int counter = 2; HasName(candidate); ++counter) {
    candidate = stem + L" (" + std::to_wstring(counter) + L")" + extension;
  }
  return candidate;
}

std::wstring CDataDiscList::EqualityKey(const SCDFile& entry) {
  return Lower(entry.source) + L'\0' + Lower(entry.name) + L'\0' + std::to_wstring(entry.size);
}

void CDataDiscList::Count(const SCDFile& entry, int change) {
  for (auto [index, key] : {std::pair{&names_, std::wstring(entry.name)}, std::pair{&equal_, EqualityKey(entry)}}) {
    const int count = ((*index)[key] += change);
    if (count <= 0) index->erase(key);
  }
}

BOOL StripPathPrefix(wchar_t* path, const wchar_t* base) {
  if (path == nullptr || base == nullptr) return FALSE;
  const size_t length = std::wcslen(path);
  if (base[0] != L'\0') {
    const size_t n = std::min<size_t>(std::wcslen(base), MAX_PATH);
    if (length < n || !EqualNoCase(std::wstring_view(path, n), std::wstring_view(base, n))) return FALSE;
    std::wmemmove(path, path + n, length - n + 1);
    return TRUE;
  }
  for (size_t i = length; i-- > 0;) {
    if (!IsSeparator(path[i])) continue;
    std::wmemmove(path, path + i, length - i + 1);
    return TRUE;
  }
  return FALSE;
}

void AddDataDiscEntry(HWND owner, CDataDiscList& list, const wchar_t* source, const wchar_t* base) {
  if (source == nullptr || base == nullptr) return;
  struct stat status {};
  const std::wstring path = source;
  if (!StatusOf(path, status)) return;
  if (S_ISDIR(status.st_mode)) {
    AddFolder(owner, list, path, base);
  } else {
    AddFile(owner, list, path, base);
  }
}
