// SPDX-License-Identifier: GPL-3.0-or-later
// Album folders: the search for the album root above a path, the suite's reserved file names,
// and the creation of new folders of each kind.
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kba/album.h"
#include "kba/catalog/archive_manager.h"
#include "kba/media/album_data.h"
#include "kba/media/util.h"
#include "kba/res/resource_ids.h"
#include "kba/runtime/library_frame.h"
#include "kba/strings.h"
#include "platform/shell/system_folder.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/file_ops.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

using kba::media::IsPathSeparator;

// ---- Album root ----

// The folder of the disc viewer on exported discs counts as marked.
bool IsDiscViewerFolder(std::wstring_view path) {
  const size_t separator = path.find_last_of(L"/\\");
  return separator != std::wstring_view::npos && kp::EqualsNoCase(path.substr(separator + 1), L"KCDViewer");
}

bool IsolateRoot(std::wstring& path) {
  for (;;) {
    if (path.empty() || kba::media::IsRootPath(path) || path == L"\\\\") return false;
    // One query tells whether the folder exists and whether it is marked.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (kba::media::IsAlbumRoot(path, attributes)) return true;
    const size_t separator = path.find_last_of(L"/\\");
    if (separator == std::wstring::npos) return false;
    path.resize(separator);
  }
}

// ---- Reserved names ----

constexpr std::array<std::wstring_view, 10> kReservedNames = {
    L".",
    L"..",
    L"desktop.ini",
    L"_@KdaAlbum.ico",
    L"_@KdaArchive.ico",
    L"_@KdaCDBurn.ico",
    L"_@KdaHtmlSite.ico",
    L"_@KdaSearchResult.ico",
    kba::media::kAlbumDataFileName,
    L"_@KdaSortData.kda",  // the user sort-order file: reserved in the first list only
};

// ---- New folders ----

struct FolderKind {
  int kind;
  const wchar_t* icon;
  UINT tooltip;
  uint32_t mask;
  int32_t disc_album;
  int32_t html_site;
  bool archive;  // an offline archive: its database is created in the new folder
};

constexpr std::array<FolderKind, 4> kAlbumKinds = {{
    {1, L"_@KdaAlbum.ico", IDS_ALBUM_TIP_ALBUM, KDA_ALBUM_SEARCH_RESULT_MODE, 0, 0, false},
    {3, L"_@KdaArchive.ico", IDS_ALBUM_TIP_ARCHIVE, KDA_ALBUM_NAMESPACE_EXTENSION, 0, 0, true},
    {5, L"_@KdaCDBurn.ico", IDS_ALBUM_TIP_DISC_ALBUM, KDA_ALBUM_SEARCH_RESULT_MODE | KDA_ALBUM_CD_BURN, 1, 0, false},
    {6, L"_@KdaHtmlSite.ico", IDS_ALBUM_TIP_HTML_SITE, KDA_ALBUM_SEARCH_RESULT_MODE | KDA_ALBUM_HTML_SITE, 0, 1,
     false},
}};

const FolderKind* FindKind(int kind) {
  for (const FolderKind& entry : kAlbumKinds) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

constexpr int kLastNumber = 999;
constexpr size_t kNameCapacity = 260;

// The first free name: base, else "base (1)" up to "base (999)".
std::optional<std::wstring> FreeName(const std::wstring& folder, const std::wstring& base) {
  for (int number = 0; number <= kLastNumber; ++number) {
    std::wstring name = base;
    if (number > 0) name += L" (" + std::to_wstring(number) + L")";
    if (!KdaUtilPathExistsW((folder + name).c_str())) return name;
  }
  return std::nullopt;
}

std::wstring ProgramFolder() {
  wchar_t path[4096];
  const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
  if (length == 0 || length >= 4096) return std::wstring();
  const std::wstring_view program(path, length);
  return std::wstring(program.substr(0, program.find_last_of(L"/\\") + 1));
}

std::wstring Tooltip(UINT id) {
  wchar_t text[256] = {};
  Kba::LoadStringExW(KbaGetResourceModule(), id, text, 256);
  return text;
}

// "desktop.ini" as the shell reads it, with the line ends Windows writes in text mode.
void WriteDesktopIni(const std::wstring& folder, const FolderKind& kind) {
  const std::wstring path = folder + L"/desktop.ini";
  const std::string text = "[.ShellClassInfo]\r\nIconFile=" + kp::WideToUtf8(kind.icon) +
                           "\r\nIconIndex=0\r\nInfoTip=" + kp::WideToUtf8(Tooltip(kind.tooltip));
  FILE* file = fopen(kp::WideToUtf8(path).c_str(), "wb");
  if (!file) return;
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

bool MakeAlbumFolder(const std::wstring& folder, const FolderKind& kind) {
  const std::wstring icon_source = ProgramFolder() + kind.icon;
  if (!KdaUtilCreateDirectoryPath(folder.c_str(), TRUE, FALSE)) return false;
  PathMakeSystemFolderW(folder.c_str());
  const std::wstring icon = folder + L"/" + kind.icon;
  if (!CopyFileW(icon_source.c_str(), icon.c_str(), FALSE)) {
    std::error_code ignored;
    std::filesystem::remove(kp::WideToUtf8(folder), ignored);
    return false;
  }
  SetFileAttributesW(icon.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  WriteDesktopIni(folder, kind);
  tagKdaAlbumAttr attr{};
  attr.mask = kind.mask;
  attr.cdBurnAlbum = kind.disc_album;
  attr.htmlSiteAlbum = kind.html_site;
  attr.namespaceExtension = kKdaOfflineArchiveNamespace;
  KdaAlbumSetAlbumAttrW(folder.c_str(), &attr);
  if (kind.archive && FAILED(KdaArchiveCreateDatabase(folder.c_str()))) {
    // The new folder holds only what was made here: it goes again.
    std::error_code ignored;
    std::filesystem::remove_all(kp::WideToUtf8(folder), ignored);
    return false;
  }
  return true;
}

bool CreateNewFolder(const wchar_t* parent, wchar_t* out_name, const wchar_t* base_name, int kind) {
  if (!parent || !base_name || kba::media::TextLength(parent) <= 2) return false;
  const FolderKind* album_kind = FindKind(kind);
  if (kind != 0 && !album_kind) return false;
  std::wstring folder = parent;
  if (!IsPathSeparator(folder.back())) folder.push_back(L'/');
  const std::optional<std::wstring> name = FreeName(folder, base_name);
  if (!name) return false;
  folder += *name;
  const bool made = album_kind ? MakeAlbumFolder(folder, *album_kind)
                               : KdaUtilCreateDirectoryPath(folder.c_str(), TRUE, FALSE) != FALSE;
  if (made && out_name) kp::CopyTerminated(*name, out_name, kNameCapacity);
  return made;
}

}  // namespace

namespace kba::media {

bool IsAlbumRoot(const std::wstring& folder, uint32_t attributes) {
  const bool marked = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  return (marked || IsDiscViewerFolder(folder)) && KdaUtilFileExistsW(AlbumDataPath(folder).c_str());
}

}  // namespace kba::media

BOOL KdaAlbumIsolateRootW(wchar_t* path) {
  if (!path) return FALSE;
  try {
    std::wstring root = path;
    const bool found = IsolateRoot(root);
    path[root.size()] = L'\0';
    return found ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL KdaAlbumIsAlbumPathW(const wchar_t* path) {
  if (!path) return FALSE;
  try {
    std::wstring copy = path;
    return IsolateRoot(copy) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL KdaAlbumIsValidNameW(const wchar_t* name, BOOL secondList) {
  if (!name) return TRUE;
  const size_t count = kReservedNames.size() - (secondList ? 1 : 0);
  for (size_t i = 0; i < count; ++i) {
    if (kp::EqualsNoCase(name, kReservedNames[i])) return FALSE;
  }
  return TRUE;
}

BOOL KdaAlbumMakeSystemFolderW(const wchar_t* folder) { return PathMakeSystemFolderW(folder); }

BOOL KdaUtilCreateNewFolderW(void* /*reserved*/, const wchar_t* parent, wchar_t* outName, const wchar_t* baseName,
                             int kind) {
  try {
    return CreateNewFolder(parent, outName, baseName, kind) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL KdaUtilCreateNewFolderA(void* reserved, const char* parent, char* outName, const char* baseName, int kind) {
  if (!parent || !baseName) return FALSE;
  try {
    wchar_t name[kNameCapacity] = {};
    const BOOL made = KdaUtilCreateNewFolderW(reserved, kp::Utf8ToWide(parent).c_str(), outName ? name : nullptr,
                                              kp::Utf8ToWide(baseName).c_str(), kind);
    if (made && outName) kp::CopyTerminatedUtf8(kp::WideToUtf8(name), outName, kNameCapacity);
    return made;
  } catch (...) {
    return FALSE;
  }
}
