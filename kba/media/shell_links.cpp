// SPDX-License-Identifier: GPL-3.0-or-later
// Links are symbolic links: the link names keep their ".lnk" ending, so the suite's naming
// rules and the browser's link handling hold for them.
#include "kba/shell_links.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <cwchar>
#include <string>
#include <string_view>

#include "kba/album.h"
#include "kba/folder_items.h"
#include "kba/kim_formats.h"
#include "kba/media/media_strings.h"
#include "kba/media/pattern_library.h"
#include "kba/media/util.h"
#include "kba/media_util.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

constexpr int kNamesTried = 1000;
constexpr std::wstring_view kLinkEnding = L".lnk";

enum class Naming { kPlain, kAlbum };

bool EndsWithLink(std::wstring_view name) {
  return name.size() >= kLinkEnding.size() &&
         KdaUtilEndsWithNoCase(std::wstring(name).c_str(), std::wstring(kLinkEnding).c_str());
}

std::wstring Counter(int n) { return n > 0 ? L" (" + std::to_wstring(n) + L")" : L""; }

// The n-th candidate name of a link to the target's name in the folder.
std::wstring LinkName(Naming naming, const std::wstring& folder, const std::wstring& name, int n) {
  std::wstring path = folder;
  KdaUtilWStringAddBackslash(&path);
  if (naming == Naming::kPlain) {
    const wchar_t* first = KdaMediaString(KdaMediaText::kLinkWordFirst);
    const wchar_t* second = KdaMediaString(KdaMediaText::kLinkWordSecond);
    return path + (first ? first : L"") + Counter(n) + L" " + (second ? second : L"") + L" " + name + L".lnk";
  }
  const size_t dot = name.find_last_of(L'.');
  const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot);
  return path + stem + Counter(n) + extension + L".lnk";
}

bool Exists(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != FALSE ||
         GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Makes a link to the target under the first free name; the link's path, or empty.
std::wstring CreateLink(Naming naming, const std::wstring& folder, const std::wstring& target) {
  const wchar_t* slash = KdaUtilFindLastSlash(target.c_str());
  if (!slash) return {};
  std::wstring name = slash + 1;
  if (EndsWithLink(name)) name.resize(name.size() - kLinkEnding.size());
  for (int n = 0; n < kNamesTried; ++n) {
    const std::wstring link = LinkName(naming, folder, name, n);
    if (link.size() >= MAX_PATH) return {};
    if (Exists(link)) continue;
    return symlink(kp::WideToUtf8(target).c_str(), kp::WideToUtf8(link).c_str()) == 0 ? link : std::wstring();
  }
  return {};
}

bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return EndsWithLink(path) ||
         (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

// The low 32 bits of the file's size; 0 when it cannot be read.
uint32_t SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

// The size an album gains by a file: its own (or its link target's), and for a raster file
// the sizes of its side files.
uint32_t AlbumShare(const std::wstring& file) {
  std::wstring counted = file;
  if (IsLink(file)) {
    wchar_t target[MAX_PATH];
    KdaUtilWcsCopyN(target, file.c_str(), MAX_PATH);
    if (KdaFolderResolveLinkW(nullptr, target)) counted = target;
  }
  uint32_t size = SizeOf(counted);
  if (KIMGetFormatFileNDAW(file.c_str()) == 0) return size;
  wchar_t side[MAX_PATH];
  for (int index = 0;;) {
    const int next = KimGetSupportFileName(index, file.c_str(), side, MAX_PATH);
    if (Exists(side)) size += SizeOf(side);
    if (next == 0) break;
    index = next;
  }
  return size;
}

class AlbumLinks {
 public:
  explicit AlbumLinks(uint64_t* size) : size_(size) {}

  bool Add(const std::wstring& folder, const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      return Mirror(folder, target);
    }
    if (CreateLink(Naming::kAlbum, folder, target).empty()) return false;
    if (size_) *size_ += AlbumShare(target);
    return true;
  }

 private:
  // Makes a folder of the source's name in the album folder with a link to each allowed file
  // and a mirror of each subfolder; refused when the album folder lies inside the source.
  bool Mirror(const std::wstring& albumFolder, std::wstring source) {
    KdaUtilRemoveTrailingSlash(source.data());
    source.resize(std::wcslen(source.c_str()));
    if (albumFolder.size() >= source.size() &&
        kp::EqualsNoCase(std::wstring_view(albumFolder).substr(0, source.size()), source)) {
      return false;
    }
    std::wstring prefix = source;
    KdaUtilWStringAddBackslash(&prefix);
    const wchar_t* slash = KdaUtilFindLastSlash(source.c_str());
    std::wstring mirror = albumFolder;
    KdaUtilWStringAddBackslash(&mirror);
    mirror += slash ? slash + 1 : source.c_str();
    if (!CreateDirectoryW(mirror.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW((prefix + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return true;
    bool ok = true;
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L".." || !KdaAlbumIsValidNameW(name.c_str(), FALSE)) continue;
      ok = Add(mirror, prefix + name);
    } while (ok && FindNextFileW(find, &found));
    FindClose(find);
    return ok;
  }

  uint64_t* size_;
};

void Rescan(void* rescan, std::wstring folder) {
  if (!rescan) return;
  KdaUtilRemoveTrailingSlash(folder.data());
  KdaFolderForceRescanFromPathW(rescan, folder.c_str());
}

BOOL LinksIntoAlbum(const std::wstring& folder, const wchar_t* targets) {
  wchar_t root[MAX_PATH];
  KdaUtilWcsCopyN(root, folder.c_str(), MAX_PATH);
  KdaAlbumIsolateRootW(root);
  tagKdaAlbumAttr attr{};
  attr.mask = KDA_ALBUM_CD_BURN | KDA_ALBUM_CD_BURN_SIZE;
  const bool recorded = KdaAlbumGetAlbumAttrW(root, &attr) && attr.cdBurnAlbum != 0;
  uint64_t size = attr.cdBurnSize;
  AlbumLinks links(recorded ? &size : nullptr);
  for (const wchar_t* target = targets; *target; target = KdaUtilNextMultiString(target)) {
    if (!links.Add(folder, target)) return FALSE;
  }
  if (!recorded) return TRUE;
  attr.mask = KDA_ALBUM_CD_BURN_SIZE;
  attr.cdBurnSize = size;
  return KdaAlbumSetAlbumAttrW(root, &attr);
}

}  // namespace

extern "C" KBA_API BOOL KdaUtilCreateSingleLinkW(void* rescan, const wchar_t* folder, const wchar_t* target) {
  if (!folder || !target) return FALSE;
  const Naming naming = KdaAlbumIsAlbumPathW(folder) ? Naming::kAlbum : Naming::kPlain;
  const std::wstring link = CreateLink(naming, folder, target);
  if (!link.empty()) Rescan(rescan, kba::media::ParentFolder(link));
  return link.empty() ? FALSE : TRUE;
}

extern "C" KBA_API BOOL KdaUtilCreateMultipleLinksW(void* rescan, const wchar_t* folder, const wchar_t* targets) {
  if (!folder || !targets) return FALSE;
  BOOL made = TRUE;
  if (KdaAlbumIsAlbumPathW(folder)) {
    made = LinksIntoAlbum(folder, targets);
  } else {
    for (const wchar_t* target = targets; *target && made; target = KdaUtilNextMultiString(target)) {
      made = CreateLink(Naming::kPlain, folder, target).empty() ? FALSE : TRUE;
    }
  }
  Rescan(rescan, folder);
  return made;
}

namespace {

// Libraries whose work the window layer does itself answer the version whose behaviour it
// gives.
struct StandIn {
  const wchar_t* name;
  DWORD version;
};
constexpr StandIn kStandIns[] = {{L"comctl32.dll", 0x60000}, {L"shell32.dll", 0x60000}};

// "x.dll" is the library file "libx.so" beside the program; other names are paths.
std::wstring LibraryFile(std::wstring name) {
  if (name.find(L'/') != std::wstring::npos || !KdaUtilEndsWithNoCase(name.c_str(), L".dll")) return name;
  name.resize(name.size() - 4);
  for (wchar_t& c : name) c = KdaUtilCharLower(c);
  return KdaProgramFolder() + L"/lib" + name + L".so";
}

}  // namespace

// A shared library carries its version in its file name ("libx.so.6.10.2"), reached through
// the links that name it ("libx.so", "libx.so.6").
extern "C" KBA_API DWORD KdaGetDllVersionW(const wchar_t* name) {
  if (!name || !name[0]) return 0;
  for (const StandIn& standIn : kStandIns) {
    if (kp::EqualsNoCase(name, standIn.name)) return standIn.version;
  }
  char real[PATH_MAX];
  if (!realpath(kp::WideToUtf8(LibraryFile(name)).c_str(), real)) return 0;
  const std::string file = real;
  const size_t so = file.rfind(".so.");
  if (so == std::string::npos || file.find('/', so) != std::string::npos) return 0;
  unsigned major = 0, minor = 0;
  const int parts = std::sscanf(file.c_str() + so + 4, "%u.%u", &major, &minor);
  if (parts < 1 || major > 0xFFFF || minor > 0xFFFF) return 0;
  return major << 16 | minor;
}

extern "C" KBA_API DWORD KdaGetCOMCTL32Version() { return KdaGetDllVersionW(L"comctl32.dll"); }
