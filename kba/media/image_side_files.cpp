// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/image_side_files.h"

#include <algorithm>
#include <initializer_list>

#include "kba/kim_audio_notes.h"
#include "kba/kim_formats.h"
#include "kba/media/util.h"
#include "platform/win/text.h"

namespace {

// An owner table: slots of five characters (four and the terminator), ended by an empty slot.
using ExtensionSlot = wchar_t[5];

constexpr ExtensionSlot kExifBackupOwners[] = {
    L"jpg", L"jpeg", L"jpe", L"jps", L"tif", L"tiff", L"png", L"crw", L"cr2", L"dng", L"raw", L"orf",
    L"nef", L"mrw", L"pef", L"raf", L"arw", L"wdp", L"hdp", L"sr2", L"kdc", L"erf", L"mef", L"3fr",
    L"srf", L"x3f", L"rw2", L"nrw", L"fff", L"rwz", L"rwl", L"cs1", L"jxr", L"srw", L""};
constexpr ExtensionSlot kXmpSideCarOwners[] = {
    L"crw", L"cr2", L"dng", L"raw", L"orf", L"nef", L"mrw", L"pef", L"raf", L"arw", L"sr2", L"kdc",
    L"erf", L"mef", L"3fr", L"srf", L"x3f", L"rw2", L"nrw", L"fff", L"rwz", L"rwl", L"cs1", L"srw", L""};
constexpr ExtensionSlot kThumbnailFileOwners[] = {
    L"crw", L"cr2", L"dng", L"raw", L"orf", L"nef", L"mrw", L"pef", L"raf", L"arw", L"avi", L"mov", L"sr2",
    L"kdc", L"erf", L"mef", L"3fr", L"srf", L"x3f", L"rw2", L"nrw", L"fff", L"rwz", L"rwl", L"srw", L""};
constexpr ExtensionSlot kAudioByNameOwners[] = {
    L"pcx", L"gif", L"bmp", L"dib", L"rle", L"wpg", L"ico", L"mac", L"tga", L"png", L"bmi", L"pcd", L"psd", L"mdm",
    L"mpo", L"raw", L"orf", L"crw", L"nef", L"mrw", L"psp", L"thm", L"cr2", L"pef", L"dng", L"raf", L"arw", L"wdp",
    L"hdp", L"pnm", L"ppm", L"pbm", L"pgm", L"pam", L"wbm", L"wbmp", L"psb", L"sr2", L"kdc", L"erf", L"mef", L"3fr",
    L"pns", L"bms", L"dcm", L"srf", L"x3f", L"rw2", L"nrw", L"fff", L"rwz", L"rwl", L"cs1", L"jxr", L"srw", L""};
constexpr ExtensionSlot kAudioByMetadataOwners[] = {L"tif", L"tiff", L"jpg", L"jpe", L"jpeg", L"jps", L""};

const ExtensionSlot* TableSlots(KdaSideFileTable table) {
  switch (table) {
    case KdaSideFileTable::ExifBackup: return kExifBackupOwners;
    case KdaSideFileTable::XmpSideCar: return kXmpSideCarOwners;
    case KdaSideFileTable::ThumbnailFile: return kThumbnailFileOwners;
    case KdaSideFileTable::AudioByName: return kAudioByNameOwners;
    case KdaSideFileTable::AudioByMetadata: return kAudioByMetadataOwners;
  }
  return nullptr;
}

bool InTable(KdaSideFileTable table, const std::wstring& extension) {
  return KdaSideFileTableIndex(table, extension.c_str()) >= 0;
}

bool SameNoCase(std::wstring_view a, std::wstring_view b) { return kp::CompareNoCase(a, b) == 0; }

// A path taken apart: the folder with its trailing separator, the base name and the
// extension without its dot (empty when the name has none).
struct PathParts {
  std::wstring folder;
  std::wstring base;
  std::wstring extension;
};

PathParts SplitPath(const std::wstring& path) {
  PathParts parts;
  const wchar_t* slash = KdaUtilFindLastSlash(path.c_str());
  const size_t name_start = slash ? static_cast<size_t>(slash - path.c_str()) + 1 : 0;
  parts.folder = path.substr(0, name_start);
  const wchar_t* dot = KdaUtilFindExtension(path.c_str());
  const size_t name_end = dot ? static_cast<size_t>(dot - path.c_str()) : path.size();
  parts.base = path.substr(name_start, name_end - name_start);
  if (dot) parts.extension = dot + 1;
  return parts;
}

// Calls `visit` with every directory entry that the pattern finds, folders and the "." and
// ".." entries left out.
template <typename Visit>
void ForEachFileFound(const std::wstring& pattern, Visit&& visit) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) visit(found);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Adds the side file named `stem` (a path without extension) with `extension` when a
// directory search finds it. The stem must match exactly (a name may hold '*' or '?', which
// the search takes as wildcards); the extension, as everywhere, compares without case.
void AddWhenFound(const std::wstring& stem, std::wstring_view extension, KdaSideFileList* list) {
  const PathParts wanted = SplitPath(stem + L".x");
  ForEachFileFound(stem + L".*", [&](const WIN32_FIND_DATAW& found) {
    const PathParts name = SplitPath(found.cFileName);
    if (name.base == wanted.base && SameNoCase(name.extension, extension)) {
      list->entries.push_back({wanted.folder + found.cFileName, found});
    }
  });
}

// The same for a whole path.
void AddWhenFound(const std::wstring& path, KdaSideFileList* list) {
  const PathParts parts = SplitPath(path);
  AddWhenFound(parts.folder + parts.base, parts.extension, list);
}

bool IsFolder(const wchar_t* path) { return KdaUtilFolderExistsW(path, FALSE) != FALSE; }

// The audio note that the image's metadata names; empty when it names none.
std::wstring AudioNoteFromMetadata(const std::wstring& imagePath) {
  wchar_t audio[MAX_PATH] = {};
  if (!KimGetAssociatedAudioNameW(imagePath.c_str(), audio, MAX_PATH)) return {};
  return audio;
}

// Every file of the image's folder named like the image with another extension.
void CollectSameNameFiles(const PathParts& parts, KdaSideFileList* list) {
  const std::wstring own_extension = L"." + parts.extension;
  ForEachFileFound(parts.folder + parts.base + L".*", [&](const WIN32_FIND_DATAW& found) {
    const std::wstring_view name = found.cFileName;
    if (name.size() <= own_extension.size() || name.ends_with(own_extension)) return;
    list->entries.push_back({parts.folder + found.cFileName, found});
  });
}

// The owners of a side car of the given extension: the files named like it whose extension
// stands in the owner tables. False when the path is not such a side car.
bool CollectOwnersOf(const PathParts& parts, const wchar_t* sideCar, std::initializer_list<KdaSideFileTable> tables,
                     KdaSideFileList* list) {
  if (!SameNoCase(parts.extension, sideCar)) return false;
  ForEachFileFound(parts.folder + parts.base + L".*", [&](const WIN32_FIND_DATAW& found) {
    const std::wstring extension = SplitPath(found.cFileName).extension;
    if (extension.empty() || SameNoCase(extension, sideCar)) return;
    if (std::none_of(tables.begin(), tables.end(), [&](KdaSideFileTable t) { return InTable(t, extension); })) return;
    list->entries.push_back({parts.folder + parts.base + L"." + extension, found});
  });
  return true;
}

}  // namespace

int KdaSideFileTableIndex(KdaSideFileTable table, const wchar_t* extension) {
  const ExtensionSlot* slots = TableSlots(table);
  if (!slots || !extension) return -1;
  for (int i = 0; slots[i][0]; ++i) {
    if (SameNoCase(slots[i], extension)) return i;
  }
  return -1;
}

void KdaCollectSideFiles(const wchar_t* imagePath, KdaSideFileList* list, const tagKdaSideFileKinds* kinds) {
  if (!imagePath || !list || !KdaUtilPathExistsW(imagePath) || IsFolder(imagePath)) return;
  const tagKdaSideFileKinds first_four{TRUE, TRUE, TRUE, TRUE, FALSE};
  const tagKdaSideFileKinds& wanted = kinds ? *kinds : first_four;
  const std::wstring path = imagePath;
  const PathParts parts = SplitPath(path);
  const std::wstring stem = parts.folder + parts.base;

  if (wanted.exifBackup && InTable(KdaSideFileTable::ExifBackup, parts.extension)) {
    AddWhenFound(path, L"exifbak", list);
  }
  if (wanted.xmpSideCar && InTable(KdaSideFileTable::XmpSideCar, parts.extension) && KimCanHaveExternalXMP(imagePath)) {
    AddWhenFound(stem, L"xmp", list);
  }
  if (wanted.thumbnailFile && InTable(KdaSideFileTable::ThumbnailFile, parts.extension)) {
    AddWhenFound(stem, L"thm", list);
  }
  if (wanted.audioNote) {
    if (InTable(KdaSideFileTable::AudioByName, parts.extension)) {
      AddWhenFound(stem, L"wav", list);
    } else if (InTable(KdaSideFileTable::AudioByMetadata, parts.extension)) {
      const std::wstring audio = AudioNoteFromMetadata(path);
      if (!audio.empty()) AddWhenFound(audio, list);
    }
  }
  if (wanted.sameNameFiles) CollectSameNameFiles(parts, list);
}

void KdaCollectSideFileOwners(const wchar_t* path, KdaSideFileList* list, BOOL mayBeGone) {
  if (!path || !list) return;
  if (!mayBeGone && IsFolder(path)) return;
  const std::wstring side_file = path;
  const PathParts parts = SplitPath(side_file);
  if (SameNoCase(parts.extension, L"exifbak")) {
    const std::wstring owner = parts.folder + parts.base;
    if (KdaUtilPathExistsW(owner.c_str())) AddWhenFound(owner, list);
    return;
  }
  CollectOwnersOf(parts, L"xmp", {KdaSideFileTable::XmpSideCar}, list) ||
      CollectOwnersOf(parts, L"thm", {KdaSideFileTable::ThumbnailFile}, list) ||
      CollectOwnersOf(parts, L"wav", {KdaSideFileTable::AudioByName, KdaSideFileTable::AudioByMetadata}, list);
}

int RemoveDuplicateSideFiles(KdaSideFileList* list) {
  if (!list) return 0;
  auto& entries = list->entries;
  int removed = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::wstring& path = entries[i].path;
    const auto later = std::remove_if(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end(),
                                      [&](const KdaSideFileEntry& e) { return e.path == path; });
    removed += static_cast<int>(entries.end() - later);
    entries.erase(later, entries.end());
  }
  return removed;
}

void FreeSideFileEntries(KdaSideFileList* list) {
  if (list) list->entries.clear();
}
