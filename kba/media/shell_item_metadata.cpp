// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system item's metadata: the information image loaded on demand (from the disk
// cache when the options allow it), the flags it decides, detail values, rating and label,
// pending changes written back on commit, and the images it loads and requests.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string_view>
#include <vector>

#include "kba/album.h"
#include "kba/cache_manager.h"
#include "kba/kba_error.h"
#include "kba/kim_info.h"
#include "kba/kim_info_files.h"
#include "kba/kim_loading.h"
#include "kba/media/image_requests.h"
#include "kba/media/media_context.h"
#include "kba/media/media_loader.h"
#include "kba/media/prepared_listing.h"
#include "kba/media/shell_item.h"
#include "kba/media/shell_path.h"
#include "kba/media_context.h"
#include "kba/media_formats.h"
#include "kba/runtime/last_error.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace flags = kba::media::item_flags;

namespace {

constexpr UINT kInformationLoadFlags = 0x100193;
constexpr uint32_t kDetailRating = 91;
constexpr uint32_t kDetailLabel = 107;
constexpr size_t kLabelLength = 64;
constexpr uint32_t kDateTaken = 12;
constexpr uint32_t kDateDigitized = 13;
constexpr size_t kAlbumTitleLength = 1024;
constexpr size_t kAlbumDescriptionLength = 4096;
constexpr const wchar_t* kAlbumTextMissing = L"\n=";

bool IsThumbnail(int32_t kind) {
  return kind == KDA_LOAD_THUMBNAIL || kind == KDA_LOAD_CACHED_THUMBNAIL || kind == KDA_LOAD_BACKGROUND_THUMBNAIL;
}

bool Storable(int32_t kind) { return kind == KDA_LOAD_THUMBNAIL || kind == KDA_LOAD_BACKGROUND_THUMBNAIL; }

void SetInteger(InfoItemDetails* details, int32_t value) {
  details->flags = kInfoFlagPresent;
  details->type = kInfoTypeInteger;
  details->value.integer = value;
}

// A text value: copied into the buffer (its byte length given), or only measured without one.
void SetText(void* buffer, InfoItemDetails* details, const std::wstring& text) {
  details->flags = kInfoFlagPresent | kInfoFlagBuffered;
  details->type = kInfoTypeText;
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (!buffer) {
    details->size = static_cast<uint32_t>(bytes);
    return;
  }
  const size_t room = details->size / sizeof(wchar_t);
  if (room == 0) return;
  const size_t count = std::min(text.size(), room - 1);
  auto* out = static_cast<wchar_t*>(buffer);
  std::wmemcpy(out, text.data(), count);
  out[count] = L'\0';
}

std::wstring AlbumText(const std::wstring& folder, const wchar_t* key, size_t length) {
  std::wstring text(length, L'\0');
  KdaAlbumGetAttrW(folder.c_str(), L"HtmlSite", key, kAlbumTextMissing, text.data(), static_cast<int>(length));
  text.resize(std::wcslen(text.c_str()));
  return text == kAlbumTextMissing ? std::wstring() : text;
}

// The file systems that keep a folder's link count at two plus its sub-folders: on others it
// may be 1 or count something else, and only a read tells.
bool LinksCountSubfolders(const std::string& folder) {
  struct statfs system {};
  if (statfs(folder.c_str(), &system) != 0) return false;
  return system.f_type == EXT4_SUPER_MAGIC || system.f_type == TMPFS_MAGIC || system.f_type == XFS_SUPER_MAGIC;
}

// A link count above two tells of a real sub-folder without reading the folder, whose entries
// are most of the cost for a folder of many photos. A folder that cannot be read still has none
// to show. Links to folders are not counted there, so a count of two is no answer.
bool LinkCountShowsSubfolder(const std::string& folder) {
  struct stat status {};
  return stat(folder.c_str(), &status) == 0 && status.st_nlink > 2 && LinksCountSubfolders(folder) &&
         faccessat(AT_FDCWD, folder.c_str(), R_OK, AT_EACCESS) == 0;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

// By the listing's own type of the entry; a link, or an entry whose type the file system does
// not tell, by the status of what it names.
bool IsFolderEntry(int folder, const dirent64& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return fstatat(folder, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// The entries are read in blocks that start small and grow: a folder with a sub-folder among
// its first entries answers after a few of them, where a read of the usual size has the file
// system make many more that are never looked at (every process of /proc).
constexpr size_t kFirstEntryBlock = 1024;
constexpr size_t kLargestEntryBlock = 32768;

// Stops at the first sub-folder listed; the entries' names are only looked at, not copied.
bool ListingShowsSubfolder(const std::string& folder) {
  const std::unique_ptr<DIR, DirectoryCloser> listing(opendir(folder.c_str()));
  if (!listing) return false;
  const int descriptor = dirfd(listing.get());
  alignas(dirent64) char block[kLargestEntryBlock];
  for (size_t size = kFirstEntryBlock;; size = std::min(size * 4, kLargestEntryBlock)) {
    const ssize_t got = getdents64(descriptor, block, size);
    if (got <= 0) return false;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(block + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name != "." && name != ".." && IsFolderEntry(descriptor, *entry)) return true;
    }
  }
}

// A link to a folder counts as a sub-folder. The start folder's listing made ahead answers
// while it holds: a folder of many photos and no sub-folder is not read once more for it.
bool HasSubfolder(const std::wstring& folder) {
  if (std::vector<KluListedEntry> listed; KluPreparedListingFolders(folder, &listed)) return !listed.empty();
  const std::string path = kp::WideToUtf8(folder);
  return LinkCountShowsSubfolder(path) || ListingShowsSubfolder(path);
}

}  // namespace

void CKluShellItem::ReleaseInformation() {
  if (record_.information) KIMDeleteImage(record_.information);
  record_.information = 0;
}

void CKluShellItem::ReadBlockFlags() {
  record_.flags &= ~flags::kBlocks;
  record_.rating = 0;
  record_.label.clear();
  if (!record_.information) return;
  int text = 0, camera = 0, audio = 0, item89 = 0, item92 = 0, rating = 0, gps = 0;
  wchar_t label[kLabelLength] = {};
  KimDetectImageExtensionsNDAW(record_.information, &text, &camera, &audio, nullptr, &item89, &item92, &rating,
                               record_.Target().c_str(), &gps, label, static_cast<int>(kLabelLength));
  const std::pair<int, uint32_t> blocks[] = {{text, flags::kText},     {camera, flags::kCamera},
                                             {audio, flags::kAudio},   {item89, flags::kItem89},
                                             {item92, flags::kItem92}, {gps, flags::kGps}};
  for (const auto& [present, bit] : blocks) {
    if (present) record_.flags |= bit;
  }
  record_.rating = rating;
  record_.label = label;
}

HRESULT CKluShellItem::LoadInformation(HIMAGE handedIn) {
  if (record_.information) {
    const bool stale = (record_.flags & flags::kFromCache) && !(options_ & KDA_ITEM_CACHED_INFO_OK);
    if (!stale) return S_OK;
    ReleaseInformation();
    record_.flags = (record_.flags & ~flags::kFromCache) | flags::kLoadable;
  }
  if (!(record_.flags & flags::kLoadable) && !handedIn) return S_FALSE;
  if (!handedIn) {
    int32_t type = -1;
    GetImageInfo(&type, nullptr, nullptr, nullptr, nullptr);
    const bool kind = type == KDA_MEDIA_RASTER || type == KDA_MEDIA_ANIMATED_GIF || type == KDA_MEDIA_GIF_UNEXAMINED;
    if (!kind || !(record_.flags & flags::kMetadataReadable)) return S_FALSE;
    const DWORD attributes = GetFileAttributesW(record_.Target().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return KDA_E_FOLDER_MISSING;
    record_.flags &= ~(flags::kHiddenAttribute | flags::kSystemAttribute | flags::kReadOnlyAttribute);
    if (attributes & FILE_ATTRIBUTE_HIDDEN) record_.flags |= flags::kHiddenAttribute;
    if (attributes & FILE_ATTRIBUTE_SYSTEM) record_.flags |= flags::kSystemAttribute;
    if (attributes & FILE_ATTRIBUTE_READONLY) record_.flags |= flags::kReadOnlyAttribute;
  }
  tagKdaContext* context = Context();
  if (context) {
    if (const HRESULT hr = KdaContextCheckThread(context); FAILED(hr)) return hr;
  }
  IKluCacheManager* cache = context ? KdaContextCacheManager(context) : nullptr;
  const auto sizeLow = static_cast<DWORD>(record_.fileSize);
  const auto sizeHigh = static_cast<DWORD>(record_.fileSize >> 32);
  const wchar_t* target = record_.Target().c_str();
  bool fromCache = false;
  if (handedIn) {
    record_.information = KIMCreateImageFrom(handedIn, 1);
    fromCache = KimInfoHasCacheData(handedIn) != 0;
  } else if ((options_ & KDA_ITEM_CACHED_INFO_OK) && cache) {
    fromCache = cache->Get(target, &record_.modified, sizeLow, sizeHigh, nullptr, &record_.information) == S_OK;
    if (!fromCache) record_.information = 0;
  }
  if (!record_.information && record_.fileSize != 0) {
    record_.information = KimLoadImageFromFileW(target, 0, 0, kInformationLoadFlags, nullptr, nullptr, nullptr);
    if (!record_.information) {
      const int error = KbaGetLastError();
      if (error == kKbaCannotOpen) return E_ACCESSDENIED;
      if (error < 0) return E_FAIL;
      record_.flags &= ~flags::kLoadable;
      ReadBlockFlags();
      return S_FALSE;
    }
  }
  if (!record_.information) {
    ReadBlockFlags();
    return S_FALSE;
  }
  record_.flags |= flags::kLoadable;
  record_.flags = fromCache ? record_.flags | flags::kFromCache : record_.flags & ~flags::kFromCache;
  if (!fromCache && cache && !(options_ & KDA_ITEM_NEVER_CACHE) && !handedIn) {
    cache->Put(target, &record_.modified, sizeLow, sizeHigh, 0, record_.information);
  }
  ReadBlockFlags();
  return S_OK;
}

HRESULT CKluShellItem::RefreshInfo() { return LoadInformation(0); }

HRESULT CKluShellItem::TestFlags(uint32_t mask, uint32_t* out) {
  if (!out) return E_INVALIDARG;
  *out = 0;
  constexpr uint32_t kLoadingMask = KDA_ITEM_AUDIO_NOTE | KDA_ITEM_CAMERA_DATA | KDA_ITEM_TEXT_DESCRIPTION |
                                    KDA_ITEM_METADATA_89;
  if (!(mask & KDA_ITEM_NO_LOAD) && (mask & kLoadingMask)) LoadInformation(0);
  // Whether the metadata backup exists is read when first asked.
  if ((mask & KDA_ITEM_BACKUP_EXISTS) && !record_.backupSettled && (record_.flags & flags::kMetadataReadable)) {
    if (GetFileAttributesW((record_.Target() + L".exifbak").c_str()) != INVALID_FILE_ATTRIBUTES) {
      record_.flags |= flags::kBackupExists;
    }
    record_.backupSettled = true;
  }
  // Whether a disk folder has subfolders is read when first asked.
  if ((mask & KDA_ITEM_HAS_SUBFOLDERS) && !record_.subfoldersSettled && (record_.flags & flags::kFolder) &&
      !record_.Target().empty()) {
    if (HasSubfolder(record_.Target())) record_.flags |= flags::kHasSubfolders;
    record_.subfoldersSettled = true;
  }
  const uint32_t f = record_.flags;
  const std::pair<uint32_t, bool> answers[] = {
      {KDA_ITEM_LINK, (f & flags::kResolved) != 0},
      {KDA_ITEM_FOLDER, (f & flags::kFolder) != 0},
      {KDA_ITEM_HAS_SUBFOLDERS, (f & flags::kHasSubfolders) != 0},
      {KDA_ITEM_ALBUM, (f & flags::kAlbum) != 0},
      {KDA_ITEM_NO_FILE_PATH, (f & flags::kOfflineArchive) || record_.PathString().empty()},
      {KDA_ITEM_BACKUP_EXISTS, (f & flags::kBackupExists) != 0},
      {KDA_ITEM_HIDDEN, (f & flags::kHidden) != 0},
      {KDA_ITEM_METADATA_READABLE, (f & (flags::kMetadataReadable | flags::kMetadataWritable)) != 0},
      {KDA_ITEM_ANSWERS_FLAGS, true},
      {KDA_ITEM_METADATA_WRITABLE, (f & flags::kMetadataWritable) != 0},
      {KDA_ITEM_READ_ONLY_FILE, (f & flags::kReadOnlyAttribute) != 0},
      {KDA_ITEM_AUDIO_NOTE, (f & flags::kAudio) != 0},
      {KDA_ITEM_CAMERA_DATA, (f & flags::kCamera) != 0},
      {KDA_ITEM_TEXT_DESCRIPTION, (f & flags::kText) != 0},
      {KDA_ITEM_METADATA_89, (f & flags::kItem89) != 0},
      {KDA_ITEM_METADATA_92, (f & flags::kItem92) != 0},
      {KDA_ITEM_GPS, (f & flags::kGps) != 0},
  };
  for (const auto& [bit, set] : answers) {
    if ((mask & bit) && set) *out |= bit;
  }
  return S_OK;
}

HRESULT CKluShellItem::FallbackDetailValue(InfoItemDetails* details) {
  const uint32_t id = details->id;
  if (id == 92) {
    SetInteger(details, 0);
    return S_OK;
  }
  if (id >= 99 && id <= 101) {
    int32_t size[3] = {};
    GetImageInfo(nullptr, &size[0], &size[1], &size[2], nullptr);
    if (size[id - 99] > 0) {
      SetInteger(details, size[id - 99]);
      return S_OK;
    }
  }
  details->flags = kInfoFlagPresent | kInfoFlagNotAvailable;
  return S_FALSE;
}

HRESULT CKluShellItem::FolderDetailValue(void* buffer, InfoItemDetails* details) {
  if (!albumTextsLoaded_) {
    albumTitle_ = AlbumText(record_.Target(), L"Title", kAlbumTitleLength);
    albumDescription_ = AlbumText(record_.Target(), L"Description", kAlbumDescriptionLength);
    albumTextsLoaded_ = true;
  }
  switch (details->id) {
    case 1:
    case 2:
    case 89:
      SetInteger(details, 0);
      return S_OK;
    case 3:
      SetInteger(details, !albumTitle_.empty() || !albumDescription_.empty() ? 1 : 0);
      return S_OK;
    case 4:
      SetText(buffer, details, albumTitle_);
      return S_OK;
    case 6:
      SetText(buffer, details, albumDescription_);
      return S_OK;
    default:
      details->flags = kInfoFlagPresent | kInfoFlagNotAvailable;
      return S_FALSE;
  }
}

HRESULT CKluShellItem::GetDetailValue(void* buffer, InfoItemDetails* details) {
  if (!details) return E_INVALIDARG;
  const HRESULT own = GetOwnDetailValue(buffer, details, 0);
  if (FAILED(own) || own == S_OK) return own;
  const uint32_t id = details->id;
  if (id == static_cast<uint32_t>(KDA_DETAIL_ITEM_DATE) || id == static_cast<uint32_t>(KDA_DETAIL_MODIFIED)) {
    details->flags = kInfoFlagPresent;
    details->type = kInfoTypeFileTime;
    details->value.time = id == static_cast<uint32_t>(KDA_DETAIL_MODIFIED) ? record_.modified : record_.created;
    if (id == static_cast<uint32_t>(KDA_DETAIL_MODIFIED)) return S_OK;
    // The item's date is the capture date when the file's metadata has one, so a file's
    // metadata is read for it; the file's own time stands in for a photo without one.
    if (!(record_.flags & flags::kFolder) && LoadInformation(0) == S_OK && record_.information) {
      for (const uint32_t taken : {kDateTaken, kDateDigitized}) {
        InfoItemDetails metadata{};
        metadata.id = taken;
        if (KimInfoGetDataValue(record_.information, nullptr, &metadata)) {
          details->value = metadata.value;
          break;
        }
      }
    }
    return S_OK;
  }
  if (record_.flags & flags::kFolder) return FolderDetailValue(buffer, details);
  if (LoadInformation(0) != S_OK || !record_.information) return FallbackDetailValue(details);
  details->flags &= ~kInfoFlagNotAvailable;
  HRESULT hr = S_FALSE;
  if (KimHasInfo(record_.information)) {
    hr = KimInfoGetDataValue(record_.information, buffer, details) ? S_OK : S_FALSE;
  } else {
    hr = FallbackDetailValue(details);
  }
  const bool writable = (record_.flags & flags::kMetadataWritable) && !(record_.flags & flags::kReadOnlyAttribute);
  if (!writable) details->flags |= kInfoFlagPresent;
  return hr;
}

HRESULT CKluShellItem::SetDetailValue(const void* value, InfoItemDetails* details) {
  if (!details) return E_INVALIDARG;
  if (details->id >= static_cast<uint32_t>(KDA_DETAIL_ITEM_DATE) &&
      details->id <= static_cast<uint32_t>(KDA_DETAIL_TAKEN)) {
    return E_UNEXPECTED;
  }
  if (!(record_.flags & flags::kMetadataWritable)) return E_FAIL;
  if (options_ & (KDA_ITEM_CACHED_INFO_OK | KDA_ITEM_READ_ONLY)) return E_UNEXPECTED;
  details->flags &= ~kInfoFlagNotAvailable;
  if (LoadInformation(0) != S_OK) {
    details->flags |= kInfoFlagNotAvailable;
    return E_FAIL;
  }
  if (record_.flags & flags::kReadOnlyAttribute) {
    // Read again: the file may have become writable since.
    const DWORD attributes = GetFileAttributesW(record_.Target().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return E_FAIL;
    record_.flags &= ~flags::kReadOnlyAttribute;
  }
  if (!KimInfoSetDataValue(record_.information, value, details)) return E_FAIL;
  record_.flags |= flags::kChangesPending;
  return S_OK;
}

HRESULT CKluShellItem::CommitChanges() {
  if (!record_.information || !(record_.flags & flags::kChangesPending)) return S_FALSE;
  BOOL isFile = FALSE;
  wchar_t target[MAX_PATH] = {};
  if (FAILED(GetTargetPath(target, MAX_PATH, &isFile)) || !isFile) return E_FAIL;
  if (!KimInfoFlushW(record_.information, target)) return E_FAIL;
  record_.flags &= ~flags::kChangesPending;
  return S_OK;
}

HRESULT CKluShellItem::DiscardChanges() {
  if (!record_.information || !(record_.flags & flags::kChangesPending)) return S_FALSE;
  ReleaseInformation();
  record_.flags &= ~(flags::kChangesPending | flags::kFromCache | flags::kDimensionsKnown);
  record_.flags |= flags::kLoadable;
  record_.width = record_.height = record_.depth = -1;
  ApplyRawTable(&record_);
  return S_OK;
}

HRESULT CKluShellItem::GetRating(int32_t* rating, BOOL noRefresh) {
  if (!rating) return E_INVALIDARG;
  if (!noRefresh) LoadInformation(0);
  *rating = record_.rating;
  return record_.rating ? S_OK : S_FALSE;
}

HRESULT CKluShellItem::GetLabel(wchar_t* buffer, size_t length, BOOL noRefresh) {
  if (!buffer || length == 0) return E_INVALIDARG;
  if (!noRefresh) LoadInformation(0);
  return KdaCopyItemText(record_.label.c_str(), buffer, length);
}

HRESULT CKluShellItem::RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify,
                                    KdaOperation** operation) {
  if (operation) *operation = nullptr;
  if (!notify || !operation || !context) return E_INVALIDARG;
  if (const HRESULT hr = KdaContextCheckThread(context); FAILED(hr)) return hr;
  if (record_.Target().empty()) return S_FALSE;
  // The worker loads from its own copy of the item.
  kp::ComPtr<IKdaItem> clone;
  if (const HRESULT hr = Clone(clone.Put()); FAILED(hr)) return hr;
  if (const HRESULT hr = clone->DetachContext(); FAILED(hr)) return hr;
  *operation = KdaThreadRequestItemImage(context, record_.path.Get(), clone.Get(), loadKind, notify, TRUE, FALSE,
                                         (record_.flags & flags::kFolder) != 0);
  return *operation ? S_OK : S_FALSE;
}

// The cached thumbnail, and with it the cached information while the item has none and may
// use cached information: one read of the entry serves both, and the information then travels
// to the folder's own item with the thumbnail instead of being read when the cell is drawn.
HRESULT CKluShellItem::GetCachedThumbnail(IKluCacheManager* cache, HIMAGE* thumbnail) {
  const auto sizeLow = static_cast<DWORD>(record_.fileSize);
  const auto sizeHigh = static_cast<DWORD>(record_.fileSize >> 32);
  const wchar_t* target = record_.Target().c_str();
  const bool wanted =
      !record_.information && (options_ & KDA_ITEM_CACHED_INFO_OK) && (record_.flags & flags::kMetadataReadable);
  HIMAGE information = 0;
  const HRESULT found =
      cache->GetThumbnail(target, &record_.modified, sizeLow, sizeHigh, thumbnail, wanted ? &information : nullptr);
  if (information) {
    LoadInformation(information);
    KIMDeleteImage(information);
  }
  return found;
}

void CKluShellItem::AdoptInformation(HIMAGE information) {
  if (information && !record_.information && (options_ & KDA_ITEM_CACHED_INFO_OK)) LoadInformation(information);
}

HRESULT CKluShellItem::LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) {
  if (!image) return E_INVALIDARG;
  *image = KdaLoadedImage{};
  if (!context) return E_INVALIDARG;
  if (const HRESULT hr = KdaContextCheckThread(context); FAILED(hr)) return hr;
  const bool file = !(record_.flags & flags::kFolder);
  IKluCacheManager* cache = KdaContextCacheManager(context);
  const auto sizeLow = static_cast<DWORD>(record_.fileSize);
  const auto sizeHigh = static_cast<DWORD>(record_.fileSize >> 32);
  const wchar_t* target = record_.Target().c_str();
  if (file && IsThumbnail(loadKind) && cache) {
    HIMAGE cached = 0;
    if (GetCachedThumbnail(cache, &cached) == S_OK) {
      *image = KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(cached), GetCurrentThreadId()};
      return S_OK;
    }
  }
  if (loadKind == KDA_LOAD_CACHED_THUMBNAIL) return S_FALSE;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  int error = 0;
  uint64_t size = record_.fileSize;
  if (!KdaLoadMediaFileW(context, target, loadKind, image, &attributes, &error, &size)) {
    return error == kKbaCannotOpen ? E_ACCESSDENIED : S_FALSE;
  }
  const bool loadedImage = image->kind == KDA_LOADED_IMAGE;
  const HIMAGE loaded = loadedImage ? reinterpret_cast<HIMAGE>(image->object) : HIMAGE{0};
  // The metadata the loader read becomes the item's information when it has none yet.
  HIMAGE madeInformation = 0;
  if (file && loaded && !record_.information && KimHasInfo(loaded)) {
    madeInformation = KIMDuplicateDataImage(loaded);
    if (madeInformation && LoadInformation(madeInformation) != S_OK) {
      KIMDeleteImage(madeInformation);
      madeInformation = 0;
    }
  }
  if (Storable(loadKind) && file && cache && !(options_ & KDA_ITEM_NEVER_CACHE) && loaded) {
    const bool storeInformation = madeInformation && !(record_.flags & flags::kFromCache);
    cache->Put(target, &record_.modified, sizeLow, sizeHigh, loaded, storeInformation ? record_.information : 0);
  }
  if (madeInformation) KIMDeleteImage(madeInformation);
  if (file && !(options_ & (KDA_ITEM_NEVER_CACHE | KDA_ITEM_NEVER_INDEX)) && !(record_.flags & flags::kIndexed)) {
    KluContextMarkForIndexing(context, target);
    record_.flags |= flags::kIndexed;
  }
  return S_OK;
}
