// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/archive_item.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "kba/archive.h"
#include "kba/catalog/archive_entry.h"
#include "kba/catalog/archive_folders.h"
#include "kba/catalog/archive_manager.h"
#include "kba/file_previews.h"
#include "kba/kim_info.h"
#include "kba/media_formats.h"
#include "kba/media_loader.h"
#include "kba/media/item_base.h"
#include "kba/media/image_requests.h"
#include "kba/media/media_context.h"
#include "kba/media/notify.h"
#include "kba/media/removable_media.h"
#include "kba/media/shell_item.h"
#include "kba/media_events.h"
#include "platform/com/malloc.h"
#include "platform/win/process.h"
#include "kba/media/util.h"

namespace {

// The names of an archive's database are outside input: a file name that is empty, "." or
// "..", or holds a separator or NUL, or a folder path that is not in its plain form (a ".."
// or empty folder name), would reach a file beside or above the archived one.
bool IsPlainArchivedFile(const std::wstring& path, const std::wstring& name) {
  const bool plainName = !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring::npos &&
                         name.find(L'\0') == std::wstring::npos;
  // For example, /m/a/../x.jpg has the plain form /m/x.jpg, so the two differ and the path is
  // refused.
  return plainName && std::filesystem::path(path).lexically_normal() == std::filesystem::path(path);
}

constexpr int32_t kItemKindImage = 1;
constexpr int32_t kItemKindFolder = 2;
constexpr int32_t kSourceKindArchive = 8;

// Detail flags: the value cannot be written, the item has no such value, the value has a size.
constexpr uint16_t kDetailReadOnly = 0x1;
constexpr uint16_t kDetailNotAvailable = 0x2;
constexpr uint16_t kDetailVariableSize = 0x4;

constexpr uint32_t kDetailKeywords = 9;
constexpr size_t kKeywordHashBuffer = 8192;

// The text of a detail into the caller's buffer (bounded by its size in bytes), or the bytes it needs.
void PutText(const std::wstring& text, void* buffer, InfoItemDetails* details) {
  details->type = kInfoTypeText;
  details->format = 0;
  details->flags |= kDetailVariableSize;
  // A null buffer asks for the size: abc needs four characters, the zero included, given in bytes.
  // With a buffer, details->size is the caller's limit and stays as it was.
  if (!buffer) {
    details->size = static_cast<uint32_t>((text.size() + 1) * sizeof(wchar_t));
    return;
  }
  KdaCopyItemText(text.c_str(), static_cast<wchar_t*>(buffer), details->size / sizeof(wchar_t));
}

void PutInteger(int32_t value, InfoItemDetails* details) {
  details->type = kInfoTypeInteger;
  details->format = 0;
  details->value.integer = value;
}

// A real value with its type word (format in the high byte).
void PutReal(float value, uint16_t typeWord, InfoItemDetails* details) {
  // The low byte is the type and the high byte the format: 771 is 0x303, type 3 with format 3, and
  // 1539 is 0x603, type 3 with format 6.
  details->type = static_cast<uint8_t>(typeWord);
  details->format = static_cast<uint8_t>(typeWord >> 8);
  details->value.real = value;
}

void PutTime(const FILETIME& time, InfoItemDetails* details) {
  details->type = kInfoTypeFileTime;
  details->format = 0;
  details->value.time = time;
}

// An image or folder of an archive seen as a browser item. Initialize fills entry_ from the
// manager, and most answers come from that copy; methods that need it report E_UNEXPECTED while it
// is null. The manager is asked again for what can change, such as keywords and the mount state,
// and Reconcile compares these with what was last seen. The picture itself comes from the file on
// a mounted medium or from a preview stored in the archive, depending on the load kind.
class CKluArchiveItem final : public CKluItem_Base {
 public:
  CKluArchiveItem(tagKdaContext* context, int32_t flags) : CKluItem_Base(context), flags_(flags) {}

  HRESULT Initialize(CKdaArchiveManager* manager, PCUIDLIST_RELATIVE list, ArchiveFolder* folder,
                     IKluPath* location);

  BOOL IsAlive() override { return entry_ != nullptr; }
  HRESULT GetPath(IKluPath** path) override;
  HRESULT GetKind(int32_t* kind) override;
  HRESULT TestFlags(uint32_t mask, uint32_t* flags) override;
  HRESULT GetFilePath(wchar_t* buffer, size_t length) override;
  HRESULT GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) override;
  HRESULT GetDisplayName(wchar_t* buffer, size_t length) override;
  HRESULT GetTypeName(wchar_t* buffer, size_t length) override;
  HRESULT GetFileSize(uint32_t* low, uint32_t* high) override;
  HRESULT GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                       uint32_t* previewFlags) override;
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override;
  HRESULT SetDetailValue(const void* value, InfoItemDetails* details) override;
  HRESULT CommitChanges() override;
  HRESULT DiscardChanges() override;
  HRESULT RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify, KdaOperation** operation) override;
  HRESULT LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) override;
  HRESULT Reconcile(IKluPath* path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes) override;
  HRESULT GetDriveType(int32_t* driveType) override;
  HRESULT RefreshInfo() override;
  HRESULT Rename(const wchar_t* newName, BOOL checkOnly) override;
  HRESULT CheckValid(uintptr_t host) override;
  HRESULT GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) override;
  HRESULT CopyToFolder(uintptr_t reason, const wchar_t* folder, wchar_t** newPath) override;

 private:
  using Lock = std::lock_guard<std::recursive_mutex>;
  bool ReadOnly() const { return (flags_ & kArchiveItemReadOnly) != 0; }
  // The value of a detail id: true when the entry has it.
  bool EntryValue(void* buffer, InfoItemDetails* details);
  // The image's file on its medium, when the medium is mounted and the file is there.
  bool ReachableFile(std::wstring& path);
  // The path of the entry's file (of a folder entry: its folder) on its medium, uncut.
  HRESULT FilePath(std::wstring& path);
  // A request of the worker for the file on the medium; null when none could be made.
  static KdaOperation* RequestFile(tagKdaContext* context, const std::wstring& file, int32_t loadKind,
                                   KdaNotify* notify);
  // A stored preview of the image's medium fitted to the thumbnail box; 0 for none.
  HIMAGE StoredPreview(int32_t previewId);
  // The path id of the item's folder: the entry's, or that of a folder entry's folder.
  int32_t PathId() const;
  // Item flag 0x200 follows whether the medium is mounted now.
  void FollowMountState();
  // The keywords' hash, 0 when the image has none.
  uint64_t KeywordHash();

  // Recursive because locked methods call each other: RequestImage reaches GetTargetPath through
  // ReachableFile, and GetDetailValue reaches TestFlags through EntryValue.
  std::recursive_mutex lock_;
  int32_t flags_;
  kp::ComPtr<CKdaArchiveManager> manager_;
  std::unique_ptr<KdaArchiveEntry> entry_;
  kp::ComPtr<ArchiveFolder> folder_;  // of a folder entry
  // The hash from Initialize or the last Reconcile. SetDetailValue leaves it alone, so a keyword
  // change made through this item is also reported by the next Reconcile.
  uint64_t keywordHash_ = 0;
};

HRESULT CKluArchiveItem::Initialize(CKdaArchiveManager* manager, PCUIDLIST_RELATIVE list, ArchiveFolder* folder,
                                    IKluPath* location) {
  Lock hold(lock_);
  // The item is emptied before anything can fail, so a failed call leaves it dead and not with an
  // old entry.
  entry_.reset();
  folder_.Reset();
  manager_.Reset();
  if (!manager || !list || !location) return E_INVALIDARG;
  if (!folder) folder = manager->browseRoot();
  ArchiveFolder* resolved = nullptr;
  const HRESULT resolution = CKdaArchiveManager::ResolveFolder(folder, list, &resolved);
  auto entry = std::make_unique<KdaArchiveEntry>();
  // A list that does not resolve to a folder is tried as an image: its id is taken from the list
  // and its row read from the archive.
  if (resolution != S_OK) {
    int32_t imageId = -1;
    if (CKdaArchiveManager::GetIdFromIdList(list, &imageId) != S_OK || imageId == -1) return E_FAIL;
    ADOBImageRecord row;
    if (FAILED(manager->GetImageRecord(imageId, row))) return E_FAIL;
    if (FAILED(KdaArchiveFillImageEntry(*entry, manager, row, location))) return E_FAIL;
  } else {
    if (!resolved) return E_UNEXPECTED;
    if (const HRESULT filled = KdaArchiveFillFolderEntry(*entry, resolved, location); FAILED(filled)) return filled;
    folder_ = kp::ComPtr<ArchiveFolder>(resolved);
  }
  entry_ = std::move(entry);
  manager_ = kp::ComPtr<CKdaArchiveManager>(manager);
  // Comes last because it reads the keywords through GetDetailValue, which needs both entry_ and
  // manager_.
  keywordHash_ = KeywordHash();
  return S_OK;
}

// Reads the keywords the way a caller would. Folders and images without keywords give 0, so 0 also
// serves as the sign for none.
uint64_t CKluArchiveItem::KeywordHash() {
  std::wstring list(kKeywordHashBuffer / sizeof(wchar_t), L'\0');
  InfoItemDetails details{};
  details.id = kDetailKeywords;
  details.size = kKeywordHashBuffer;
  details.type = kInfoTypeTextList;
  if (GetDetailValue(list.data(), &details) != S_OK) return 0;
  // The keywords with the zero after each, without the list's closing zero.
  const size_t characters = std::min<size_t>(details.size / sizeof(wchar_t), list.size());
  // For the keywords a and b the list is a, zero, b, zero, zero: five characters, of which four
  // are hashed. A single character is the closing zero alone.
  if (characters <= 1) return 0;
  return KdaUtilHash64(list.data(), (characters - 1) * sizeof(wchar_t), 0);
}

// Needs the lock held and an image entry, which GetDetailValue sees to. On false the caller marks
// the value as missing. Presence is told by a bit of entryFlags for some values, such as the flash
// type, and by a value other than zero for others, such as the aperture.
bool CKluArchiveItem::EntryValue(void* buffer, InfoItemDetails* details) {
  const KdaArchiveEntry& e = *entry_;
  const auto text = [&](const std::optional<std::wstring>& value) {
    if (value) PutText(*value, buffer, details);
    return value.has_value();
  };
  const auto integer = [&](int32_t value, bool given) {
    if (given) PutInteger(value, details);
    return given;
  };
  const auto real = [&](float value, uint16_t typeWord, bool given) {
    if (given) PutReal(value, typeWord, details);
    return given;
  };
  const uint32_t present = e.entryFlags;
  const uint32_t id = details->id;
  // These eleven ids map in order to mode[0] to mode[10], each with its own presence bit: id 26
  // reads mode[2] and tests the first mode bit shifted by 2.
  if (id >= 24 && id <= 34) {
    const int mode = static_cast<int>(id - 24);
    return integer(e.mode[mode], present & (kArchiveEntryFirstMode << mode));
  }
  switch (id) {
    case 1: return integer((e.itemFlags & kArchiveItemAudio) ? 1 : 0, true);
    case 2: return integer((e.itemFlags & kArchiveItemCamera) ? 1 : 0, true);
    case 3: return integer((e.itemFlags & kArchiveItemText) ? 1 : 0, true);
    case 4: return text(e.title);
    case 5: {
      ADOBAuthorRecord author;
      if (e.authorId == -1 || manager_->GetAuthorRecord(e.authorId, author) != S_OK) return false;
      return text(std::wstring(author.name));
    }
    case 6: {
      const std::wstring description = manager_->GetImageTextDescription(e.imageId);
      return text(description.empty() ? std::nullopt : std::optional<std::wstring>(description));
    }
    case 7: return text(e.editorCopyright);
    case 8: return text(e.photographCopyright);
    case kDetailKeywords: {
      std::wstring list;
      const size_t characters = manager_->GetImageKeywords(e.imageId, &list);
      if (characters == 0) return false;
      details->type = kInfoTypeTextList;
      details->format = 0;
      details->flags |= kDetailVariableSize;
      // GetDetailValue has set the read-only flag already; it is taken back here because keywords
      // of a writable archive can be changed.
      if (manager_->IsReadOnly() == S_FALSE) details->flags &= ~kDetailReadOnly;
      const uint32_t bytes = static_cast<uint32_t>(characters * sizeof(wchar_t));
      if (buffer) {
        std::memcpy(buffer, list.data(), std::min<uint32_t>(bytes, details->size));
      }
      // With a buffer the size becomes the bytes really copied, cut at the caller's limit; without
      // one it is the number needed.
      details->size = buffer ? std::min<uint32_t>(bytes, details->size) : bytes;
      return true;
    }
    case 12:
    case 174: PutTime(e.createTime, details); return true;
    case 14:
    case 175: PutTime(e.modifyTime, details); return true;
    case 15: return integer(e.flashType, present & kArchiveEntryFlash);
    case 16:
      if (!(present & kArchiveEntryExposureTime)) return false;
      details->type = 4;
      details->format = 7;
      details->value.rational = {static_cast<uint32_t>(e.exposureTimeNum), static_cast<uint32_t>(e.exposureTimeDenom)};
      return true;
    case 17: return real(e.aperture, 3, e.aperture != 0);
    case 18: return real(e.maxAperture, 3, e.maxAperture != 0);
    case 19: return real(e.focalLength, 771, e.focalLength != 0);
    case 20: return real(e.focalLength35mm, 771, e.focalLength35mm != 0);
    case 21: return integer(e.iso, e.iso != 0);
    case 22: return real(e.digitalZoom, 3, e.digitalZoom != 0);
    case 23: return real(e.exposureAdjustment, 1539, present & kArchiveEntryExposureAdjustment);
    case 35: return text(e.cameraMaker);
    case 36: return text(e.cameraModel);
    case 53: return integer(e.compression, present & kArchiveEntryCompression);
    case 54: return integer(e.colorModel, present & kArchiveEntryColorModel);
    case 55: return real(e.resolution, 3, e.resolution != 0);
    case 85:
    case 86: {
      // Both ids go through the path id to the medium's row: 86 gives its serial number, 85 its
      // display name.
      ADOBMediumRecord medium;
      if (e.pathId == -1 || manager_->GetMediumRowOfPathId(e.pathId, &medium) != S_OK) return false;
      if (id == 86) return integer(medium.volumeSerialNumber, true);
      return text(std::wstring(medium.displayName));
    }
    case 89: {
      uint32_t flags = 0;
      // Goes through TestFlags so that KdaArchiveEntryCheckKeywords runs before the bit is read.
      if (FAILED(TestFlags(kArchiveItemHasKeywords, &flags))) return false;
      return integer(flags ? 1 : 0, true);
    }
    default: return false;
  }
}

HRESULT CKluArchiveItem::GetDetailValue(void* buffer, InfoItemDetails* details) {
  Lock hold(lock_);
  if (!details) return E_INVALIDARG;
  if (!entry_) return E_UNEXPECTED;
  const HRESULT own = GetOwnDetailValue(buffer, details, 0);
  // S_FALSE from the base class lets the entry answer; any other result, an error included, is
  // final.
  if (own != S_FALSE) return own;
  // Set before EntryValue runs, since the keyword case may clear it again.
  details->flags |= kDetailReadOnly;
  if (!entry_->IsFolder() && EntryValue(buffer, details)) {
    details->flags &= ~kDetailNotAvailable;
    return S_OK;
  }
  details->flags |= kDetailNotAvailable;
  return S_FALSE;
}

// Keywords are the one detail that can be written here, and they go to the archive at once, so no
// pending state is left to commit or discard.
HRESULT CKluArchiveItem::SetDetailValue(const void* value, InfoItemDetails* details) {
  Lock hold(lock_);
  if (!entry_ || ReadOnly()) return E_UNEXPECTED;
  if (!details) return E_INVALIDARG;
  if (entry_->IsFolder() || details->id != kDetailKeywords) {
    details->flags |= kDetailNotAvailable;
    return E_INVALIDARG;
  }
  const HRESULT written = manager_->SetImageKeywords(entry_->imageId, static_cast<const wchar_t*>(value));
  if (SUCCEEDED(written)) {
    details->flags &= ~kDetailNotAvailable;
  } else {
    details->flags |= kDetailNotAvailable;
  }
  return written;
}

// Two tests in turn: the mounted flag kept in the item, then a look at the disk, as the medium or
// the file may have gone since the flag was set. The error_code form keeps a failed look from
// throwing; it counts as not there.
bool CKluArchiveItem::ReachableFile(std::wstring& path) {
  std::vector<wchar_t> buffer(4096);
  BOOL reachable = FALSE;
  if (FAILED(GetTargetPath(buffer.data(), buffer.size(), &reachable)) || !reachable) return false;
  path = buffer.data();
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

HIMAGE CKluArchiveItem::StoredPreview(int32_t previewId) {
  if (previewId == -1) return 0;
  return manager_->LoadPreview(manager_->GetMediumIdOfPathId(entry_->pathId), previewId, manager_->GetConnection(),
                               true);
}

KdaOperation* CKluArchiveItem::RequestFile(tagKdaContext* context, const std::wstring& file, int32_t loadKind,
                                           KdaNotify* notify) {
  kp::ComPtr<IKluPath> path;
  if (FAILED(KluCreateShellPathFromPath(file.c_str(), path.Put()))) return nullptr;
  return KdaThreadRequestItemImage(context, path.Get(), nullptr, loadKind, notify, TRUE, FALSE, FALSE);
}

// Starts a load and picks its source by kind. Full images come from the file alone; other large
// views from the file, then a stored preview; thumbnails from the stored preview, then the file.
// S_FALSE with a null operation means there is nothing to wait for.
HRESULT CKluArchiveItem::RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify,
                                      KdaOperation** operation) {
  Lock hold(lock_);
  if (operation) *operation = nullptr;
  if (!notify || !operation || !context) return E_INVALIDARG;
  if (const HRESULT thread = KdaContextCheckThread(context); FAILED(thread)) return thread;
  if (!entry_) return E_UNEXPECTED;
  if (entry_->IsFolder()) return S_FALSE;
  // Mapped before the range check, so its own value need not lie in the range.
  if (loadKind == KDA_LOAD_FULL_NO_RAW_THUMB) loadKind = KDA_LOAD_FULL;
  if (loadKind < 0 || loadKind > KDA_LOAD_BACKGROUND_THUMBNAIL) return E_INVALIDARG;
  const int32_t mediumId = manager_->GetMediumIdOfPathId(entry_->pathId);
  // The large preview if there is one, else the small one; used when the file for an image request
  // cannot be reached.
  const int32_t anyPreview = entry_->largePreviewId != -1 ? entry_->largePreviewId : entry_->previewId;
  if (loadKind == KDA_LOAD_SCREEN_PREVIEW) {
    if (entry_->largePreviewId != -1) {
      *operation = manager_->RequestLargePreview(notify, mediumId, entry_->largePreviewId);
      return *operation ? S_OK : S_FALSE;
    }
    // Without a large preview the request goes on as an ordinary image load, which tries the file
    // first.
    loadKind = KDA_LOAD_IMAGE;
  }
  if (loadKind == KDA_LOAD_LARGE_PREVIEW) loadKind = KDA_LOAD_IMAGE;
  // The medium is looked at only where the file itself may be read.
  std::wstring file;
  if (loadKind == KDA_LOAD_FULL || loadKind == KDA_LOAD_IMAGE) {
    if (ReachableFile(file)) {
      *operation = RequestFile(context, file, loadKind, notify);
    } else if (loadKind != KDA_LOAD_FULL) {
      *operation = manager_->RequestLargePreview(notify, mediumId, anyPreview);
    }
  } else if (entry_->previewId != -1) {
    *operation = manager_->RequestPreview(notify, mediumId, entry_->previewId, loadKind == KDA_LOAD_CACHED_THUMBNAIL);
  } else if (ReachableFile(file)) {
    *operation = RequestFile(context, file, loadKind, notify);
  }
  return *operation ? S_OK : S_FALSE;
}

// Loads at once, choosing between file and archive much as RequestImage does. The result is
// cleared before the checks, so an early return leaves no old content in it.
HRESULT CKluArchiveItem::LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) {
  Lock hold(lock_);
  if (image) *image = KdaLoadedImage{};
  if (!image || !context) return E_INVALIDARG;
  if (const HRESULT thread = KdaContextCheckThread(context); FAILED(thread)) return thread;
  if (!entry_) return E_UNEXPECTED;
  if (entry_->IsFolder()) return S_FALSE;
  if (loadKind == KDA_LOAD_FULL_NO_RAW_THUMB) loadKind = KDA_LOAD_FULL;
  if (loadKind < 0 || loadKind > KDA_LOAD_BACKGROUND_THUMBNAIL) return E_INVALIDARG;

  std::wstring file;
  const bool reachable = ReachableFile(file);
  HIMAGE loaded = 0;
  const bool thumbnail = loadKind == KDA_LOAD_THUMBNAIL || loadKind == KDA_LOAD_CACHED_THUMBNAIL ||
                         loadKind == KDA_LOAD_BACKGROUND_THUMBNAIL;
  if (thumbnail) {
    loaded = StoredPreview(entry_->previewId);
    if (!loaded && reachable) loaded = KdaGetFilePreviewW(context, file.c_str());
  } else if (loadKind == KDA_LOAD_SCREEN_PREVIEW && entry_->largePreviewId != -1) {
    loaded = StoredPreview(entry_->largePreviewId);
  } else if (reachable) {
    // The full image comes from the file on the mounted medium.
    int32_t type = -1, width = 0, height = 0, bits = 0;
    uint32_t format = 0;
    GetImageInfo(&type, &width, &height, &bits, &format);
    // Only type 1 with the lowest format bit is loaded from the file; anything else ends here with
    // S_FALSE. Through GetImageInfo, the type comes from the archive's entry and the bit from the
    // file's name.
    if (type != 1 || !(format & 1)) return S_FALSE;
    return KdaGetFileImageW(nullptr, file.c_str(), image) ? S_OK : S_FALSE;
  } else if (loadKind != KDA_LOAD_FULL) {
    // The file is out of reach: the large preview is tried first, then the small one. A full load
    // does not come here, as a preview would pass for the full image.
    loaded = StoredPreview(entry_->largePreviewId);
    if (!loaded) loaded = StoredPreview(entry_->previewId);
  }
  if (!loaded) return S_FALSE;
  *image = KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(loaded), GetCurrentThreadId()};
  return S_OK;
}

// Tells whether the item changed since it was last looked at. It updates itself in place and hands
// itself out as the replacement, with a reference added for the caller; S_FALSE means that flags
// and keywords are as before. The path and the parent play no part, and changes is set to 0.
HRESULT CKluArchiveItem::Reconcile(IKluPath*, IKdaItem** replacement, IKdaItem*, uint32_t* changes) {
  Lock hold(lock_);
  if (changes) *changes = 0;
  if (!replacement) return E_INVALIDARG;
  *replacement = nullptr;
  if (!entry_) return E_UNEXPECTED;
  // Kept before FollowMountState, so that a medium that came or went shows as a difference below.
  const uint32_t before = entry_->itemFlags;
  if (entry_->IsFolder() && !folder_) return E_UNEXPECTED;
  FollowMountState();
  const uint64_t hash = KeywordHash();
  const bool hashChanged = hash != keywordHash_;
  if (hashChanged) {
    keywordHash_ = hash;
    // A zero hash means no keywords and clears the bit; with a first keyword the hash goes from 0
    // to another value and the bit is set.
    entry_->itemFlags = hash ? entry_->itemFlags | kArchiveItemHasKeywords : entry_->itemFlags & ~kArchiveItemHasKeywords;
  }
  if (!hashChanged && entry_->itemFlags == before) return S_FALSE;
  *replacement = this;
  AddRef();
  return S_OK;
}

int32_t CKluArchiveItem::PathId() const {
  if (!entry_->IsFolder()) return entry_->pathId;
  return folder_ ? folder_->GetPathId() : -1;
}

void CKluArchiveItem::FollowMountState() {
  // A folder asks its medium and an image asks the manager by path id. The flag is a snapshot:
  // ReachableFile and CopyToFolder use it as it stands, so it can lag behind until Reconcile or
  // CheckValid runs again.
  const bool mounted = entry_->IsFolder() ? folder_ && folder_->IsMediumMounted() : manager_->IsPathIdMounted(PathId());
  entry_->itemFlags = mounted ? entry_->itemFlags | kArchiveItemMounted : entry_->itemFlags & ~kArchiveItemMounted;
}

// Checks that the medium is there and, if it is not, asks the host for it. Success depends on the
// mount state looked up after the request, not on the host's answer alone.
HRESULT CKluArchiveItem::CheckValid(uintptr_t host) {
  // Declared outside the block so that it outlives the lock and can be passed to the host.
  kp::ComPtr<IKdaMountMedium> mount;
  {
    Lock hold(lock_);
    if (!entry_) return E_UNEXPECTED;
    if (!host) return E_INVALIDARG;
    FollowMountState();  // the medium may have come or gone since the item was made
    if (entry_->itemFlags & kArchiveItemMounted) return S_OK;
    ADOBMediumRecord medium;
    if (const HRESULT found = manager_->GetMediumRowOfPathId(PathId(), &medium); FAILED(found)) return found;
    if (const HRESULT made = KdaArchiveCreateMountMedium(manager_.Get(), medium, mount.Put()); FAILED(made)) return made;
  }
  // The host's answer and the folders' pending events run without the item's lock: delivering
  // events takes a folder's lock and then its items' locks, and holding this one first would
  // take the two in the opposite order.
  const HRESULT asked = KdaNotifyFire(reinterpret_cast<KdaNotify*>(host), KDA_EVENT_ARCHIVE_MEDIUM_WANTED, nullptr,
                                      mount.Get());
  if (FAILED(asked)) return asked;
  KdaCheckForEvents(0);
  Lock hold(lock_);
  // Looked at again, since the item was unlocked in between and Initialize may have emptied it.
  if (!entry_) return E_UNEXPECTED;
  FollowMountState();
  return (entry_->itemFlags & kArchiveItemMounted) ? S_OK : KDA_E_ARCHIVE_MEDIUM_ABSENT;
}

HRESULT CKluArchiveItem::GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) {
  Lock hold(lock_);
  // Outputs get defaults before anything can fail; the overlay keeps them, as nothing below sets
  // it.
  for (int32_t* index : {icon, openIcon, overlayIcon}) {
    if (index) *index = -1;
  }
  if (overlayIndex) *overlayIndex = 0;
  if (!entry_) return E_UNEXPECTED;
  // Icons of made-up names: a medium by its kind, a folder, an image by its extension.
  std::wstring name = L"test";
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (entry_->IsFolder()) {
    const ArchiveMedium* medium = folder_ ? folder_->GetMedium() : nullptr;
    // A folder whose parent is the root, which has no parent itself, is a medium's top folder;
    // folders further down, and the root, get the plain folder icon.
    if (medium && folder_->parent() && !folder_->parent()->parent()) {
      name += medium->row.type == kKdaMediumCdRom ? L"._kdaoamedcd" : L"._kdaoameddef";
    } else {
      attributes = FILE_ATTRIBUTE_DIRECTORY;
    }
  } else {
    const size_t dot = entry_->name.find_last_of(L'.');
    const size_t separator = entry_->name.find_last_of(L"/\\");
    // A dot counts only after the last separator: a.b/c has no extension and gives test.txt, while
    // one.two.JPG gives test.JPG.
    const bool hasExtension = dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator);
    name += hasExtension ? entry_->name.substr(dot) : L".txt";
  }
  KdaIconsOfName(name.c_str(), attributes, icon, openIcon);
  return S_OK;
}

// Copies through a shell item made for the file on the medium, then writes changed keywords onto
// the copy. With a folder entry, a medium that is not mounted or a failed copy it returns early
// with newPath null, so the caller then has nothing to free.
HRESULT CKluArchiveItem::CopyToFolder(uintptr_t reason, const wchar_t* folder, wchar_t** newPath) {
  Lock hold(lock_);
  if (newPath) *newPath = nullptr;
  if (!entry_ || entry_->IsFolder()) return E_UNEXPECTED;
  // The file on the medium is copied as a file of the disk is, when its archived name and
  // folders name exactly one file in the medium's folder.
  std::wstring file;
  if (FAILED(FilePath(file))) return E_FAIL;
  if (!IsPlainArchivedFile(file, entry_->name)) return E_INVALIDARG;
  const bool reachable = (entry_->itemFlags & kArchiveItemMounted) != 0;
  kp::ComPtr<IKdaItem> source;
  *source.Put() = reachable ? KdaCreateShellItem(Context(), file.c_str(), 0) : nullptr;
  if (!source) return E_FAIL;
  wchar_t* copied = nullptr;
  if (const HRESULT copy = source->CopyToFolder(reason, folder, &copied); FAILED(copy)) return copy;
  HRESULT result = S_OK;
  // Keywords changed in the archive go onto the copy.
  if (manager_->ImageHasChangedKeywords(entry_->imageId)) {
    std::wstring keywords;
    const size_t characters = manager_->GetImageKeywords(entry_->imageId, &keywords);
    kp::ComPtr<IKdaItem> copy;
    *copy.Put() = KdaCreateShellItem(Context(), copied, KDA_ITEM_LOAD_INFO);
    if (!copy) {
      // The file is already copied at this point, so its path is still returned along with the
      // error.
      result = E_FAIL;
    } else {
      InfoItemDetails details{};
      details.id = kDetailKeywords;
      details.type = kInfoTypeTextList;
      details.size = static_cast<uint32_t>(characters * sizeof(wchar_t));
      if (SUCCEEDED(copy->SetDetailValue(keywords.c_str(), &details))) copy->CommitChanges();
    }
  }
  if (newPath) {
    *newPath = copied;
  } else {
    // The string passes to the caller if it was asked for, and otherwise is freed here.
    CoTaskMemFree(copied);
  }
  return result;
}

HRESULT CKluArchiveItem::GetPath(IKluPath** path) {
  Lock hold(lock_);
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  if (!entry_ || !entry_->location) return E_UNEXPECTED;
  *path = entry_->location.Get();
  (*path)->AddRef();
  return S_OK;
}

HRESULT CKluArchiveItem::GetKind(int32_t* kind) {
  Lock hold(lock_);
  if (!kind) return E_INVALIDARG;
  if (!entry_) return E_UNEXPECTED;
  *kind = entry_->IsFolder() ? kItemKindFolder : kItemKindImage;
  return S_OK;
}

HRESULT CKluArchiveItem::TestFlags(uint32_t mask, uint32_t* flags) {
  Lock hold(lock_);
  if (!flags) return E_INVALIDARG;
  *flags = 0;
  if (!entry_) return E_UNEXPECTED;
  // Asking for the keyword bit first runs KdaArchiveEntryCheckKeywords on the entry; adding the
  // top bit to the mask skips that and gives the bit as it stands.
  if ((mask & kArchiveItemHasKeywords) && !(mask & 0x80000000u)) {
    KdaArchiveEntryCheckKeywords(*entry_, manager_.Get());
  }
  *flags = entry_->itemFlags & mask;
  return S_OK;
}

HRESULT CKluArchiveItem::GetFilePath(wchar_t* buffer, size_t length) {
  Lock hold(lock_);
  if (!entry_) return E_UNEXPECTED;
  // An empty string is still written; GetTargetPath is the method that gives the place on the
  // medium.
  if (buffer && length) buffer[0] = L'\0';
  return S_FALSE;  // archive items have no file-system name
}

// Adds the entry's name even when the folder lookup failed, so the returned code must be checked
// before path is used. The separator is added only where the folder path lacks one: /m/a and /m/a/
// both lead to /m/a/x.jpg.
HRESULT CKluArchiveItem::FilePath(std::wstring& path) {
  const HRESULT found = manager_->GetFolderPathOfPathId(path, PathId());
  if (!entry_->IsFolder()) {
    if (path.empty() || path.back() != L'/') path += L'/';
    path += entry_->name;
  }
  return found;
}

HRESULT CKluArchiveItem::GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) {
  Lock hold(lock_);
  if (isFile) *isFile = FALSE;
  if (!entry_) return E_UNEXPECTED;
  std::wstring path;
  const HRESULT found = FilePath(path);
  // Says that the medium was mounted when last looked at, not that the file exists; the path is
  // given in both cases.
  if (isFile) *isFile = (entry_->itemFlags & kArchiveItemMounted) != 0;
  KdaCopyItemText(path.c_str(), buffer, length);
  return found;
}

HRESULT CKluArchiveItem::GetDisplayName(wchar_t* buffer, size_t length) {
  Lock hold(lock_);
  if (!entry_) return E_UNEXPECTED;
  return KdaCopyItemText(entry_->name.c_str(), buffer, length) == E_INVALIDARG ? E_INVALIDARG : S_OK;
}

HRESULT CKluArchiveItem::GetTypeName(wchar_t* buffer, size_t length) {
  Lock hold(lock_);
  if (!entry_) return E_UNEXPECTED;
  if (buffer && length) buffer[0] = L'\0';
  return S_OK;
}

HRESULT CKluArchiveItem::GetFileSize(uint32_t* low, uint32_t* high) {
  Lock hold(lock_);
  if (low) *low = 0;
  if (high) *high = 0;
  if (!entry_) return E_UNEXPECTED;
  if (entry_->IsFolder()) return S_FALSE;
  if (low) *low = static_cast<uint32_t>(entry_->fileSize);
  return S_OK;
}

HRESULT CKluArchiveItem::GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                                      uint32_t* previewFlags) {
  Lock hold(lock_);
  // Defaults come before the checks, so a folder or a dead item leaves type -1 and zeros behind
  // its S_FALSE or E_UNEXPECTED.
  if (imageType) *imageType = -1;
  if (width) *width = 0;
  if (height) *height = 0;
  if (bitsPerPixel) *bitsPerPixel = 0;
  if (previewFlags) *previewFlags = 0;
  if (!entry_) return E_UNEXPECTED;
  if (entry_->IsFolder()) return S_FALSE;
  if (imageType) *imageType = entry_->imageType;
  if (width) *width = entry_->width;
  if (height) *height = entry_->height;
  if (bitsPerPixel) *bitsPerPixel = entry_->bitsPerPixel;
  if (previewFlags) {
    // The file's own format flags by its name, with the stored thumbnail as the preview.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    DWORD capabilities = 0;
    KdaGetImageTypeExW(entry_->name.c_str(), FALSE, &attributes, FALSE, &capabilities);
    *previewFlags = (capabilities & ~KDA_CAN_PREVIEW) | (entry_->previewId != -1 ? KDA_CAN_PREVIEW : 0u);
  }
  return S_OK;
}

HRESULT CKluArchiveItem::CommitChanges() {
  Lock hold(lock_);
  if (!entry_ || ReadOnly()) return E_UNEXPECTED;
  return S_FALSE;  // keywords are written at once
}

HRESULT CKluArchiveItem::DiscardChanges() {
  Lock hold(lock_);
  if (!entry_ || ReadOnly()) return E_UNEXPECTED;
  // Keywords are in the archive already when SetDetailValue returns, so there is nothing here to
  // take back.
  return E_FAIL;
}

HRESULT CKluArchiveItem::GetDriveType(int32_t* driveType) {
  Lock hold(lock_);
  if (!driveType) return E_INVALIDARG;
  *driveType = kSourceKindArchive;
  return entry_ ? S_OK : E_UNEXPECTED;
}

HRESULT CKluArchiveItem::RefreshInfo() {
  Lock hold(lock_);
  return entry_ ? S_FALSE : E_UNEXPECTED;
}

// With checkOnly it just says whether a rename is possible, S_OK for yes and S_FALSE for no, and
// then needs no name.
HRESULT CKluArchiveItem::Rename(const wchar_t* newName, BOOL checkOnly) {
  Lock hold(lock_);
  if (!checkOnly && (!newName || !*newName)) return E_INVALIDARG;
  if (!manager_ || !entry_) return E_UNEXPECTED;
  if (!entry_->IsFolder()) return S_FALSE;  // only mediums can be renamed
  if (!folder_) return E_FAIL;
  const ArchiveFolder* parent = folder_->parent();
  // Lets through a folder directly under the root that belongs to a medium. The root has no
  // parent, deeper folders have a grandparent, and the folder of all images has the medium id -1.
  if (!parent || parent->parent() || folder_->GetMediumId() == -1) return S_FALSE;
  if (checkOnly) return S_OK;
  return manager_->RenameMedium(folder_.Get(), newName);
}

}  // namespace

HRESULT KdaArchiveCreateItem(tagKdaContext* context, CKdaArchiveManager* manager, PCUIDLIST_RELATIVE list,
                             ArchiveFolder* folder, IKluPath* location, int32_t flags, IKdaItem** item) {
  if (!item) return E_INVALIDARG;
  *item = nullptr;
  auto* created = new (std::nothrow) CKluArchiveItem(context, flags);
  if (!created) return E_OUTOFMEMORY;
  // held releases the object after a failed Initialize; on success the caller gets a reference of
  // its own before held lets go.
  kp::ComPtr<CKluArchiveItem> held(created);
  if (const HRESULT initialized = held->Initialize(manager, list, folder, location); FAILED(initialized)) {
    return initialized;
  }
  *item = held.Get();
  (*item)->AddRef();
  return S_OK;
}
