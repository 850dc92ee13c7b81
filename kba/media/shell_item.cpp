// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system item's record: built once from the file system, names, icons, sizes and
// the kind of media, and the fresh copy that reconciling with the disk makes.
#include "kba/media/shell_item.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <new>
#include <string_view>

#include "kba/album.h"
#include "kba/kim_formats.h"
#include "kba/kim/format_file_names.h"
#include "kba/kim_info_support.h"
#include "kba/kim_settings.h"
#include "kba/media/album_data.h"
#include "kba/media/folder_handles.h"
#include "kba/media/media_context.h"
#include "kba/media/removable_media.h"
#include "kba/media/shell_path.h"
#include "kba/media/util.h"
#include "kba/media_context.h"
#include "kba/media_formats.h"
#include "kba/paths.h"
#include "platform/win/file_handles.h"
#include "platform/win/files.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace flags = kba::media::item_flags;

namespace {

// Extensions of camera RAW files, in order: such a file carries camera data before its metadata
// is read.
constexpr std::wstring_view kRawExtensions[] = {L".3fr", L".arw", L".cr2", L".crw", L".dng", L".erf", L".fff", L".kdc",
                                                L".mef", L".mrw", L".nef", L".nrw", L".orf", L".pef", L".raf", L".raw",
                                                L".rw2", L".rwl", L".rwz", L".sr2", L".srf", L".srw", L".thm", L".x3f"};
static_assert(std::is_sorted(std::begin(kRawExtensions), std::end(kRawExtensions)));
constexpr size_t kRawExtensionLength = 4;
static_assert(std::all_of(std::begin(kRawExtensions), std::end(kRawExtensions),
                          [](std::wstring_view entry) { return entry.size() == kRawExtensionLength; }));

uint32_t AttributeFlags(DWORD attributes) {
  uint32_t answer = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? flags::kFolder : 0;
  if (attributes & FILE_ATTRIBUTE_HIDDEN) answer |= flags::kHidden | flags::kHiddenAttribute;
  if (attributes & FILE_ATTRIBUTE_SYSTEM) {
    answer |= flags::kSystemAttribute;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) answer |= flags::kHidden;  // system files never show
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) answer |= flags::kReadOnlyAttribute;
  return answer;
}

// The file a link finally names (the link itself when it cannot be followed).
std::wstring FinalTarget(const std::wstring& link) {
  const HANDLE file = CreateFileW(link.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return link;
  wchar_t target[MAX_PATH] = {};
  const DWORD length = GetFinalPathNameByHandleW(file, target, MAX_PATH, 0);
  CloseHandle(file);
  return length > 0 && length < MAX_PATH ? std::wstring(target, length) : link;
}

// The extension from the last dot of the name on, or empty.
std::wstring_view Extension(std::wstring_view name) {
  const size_t dot = name.find_last_of(L'.');
  return dot == std::wstring_view::npos || dot == 0 ? std::wstring_view() : name.substr(dot);
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// Whether the extension, lowered by the simple case mapping, is in the RAW table. The mapping
// keeps the length, so only an extension of the entries' length can be one; it is lowered into
// a buffer of the stack.
bool IsRawExtension(std::wstring_view extension) {
  if (extension.size() != kRawExtensionLength) return false;
  wchar_t lowered[kRawExtensionLength];
  std::transform(extension.begin(), extension.end(), lowered, [](wchar_t c) { return kp::ToLowerSimple(c); });
  return std::binary_search(std::begin(kRawExtensions), std::end(kRawExtensions),
                            std::wstring_view(lowered, kRawExtensionLength));
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view end) {
  return text.size() >= end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

// The last component of the path (the path itself for a root); for a plain file without a
// final ".lnk", and without its extension when the shell hides them.
std::wstring DisplayName(const std::wstring& path, bool plainFile) {
  const size_t root = kba::media::RootLength(path);
  const size_t slash = path.find_last_of(L"\\/");
  std::wstring name = path.substr(slash == std::wstring::npos || slash < root ? root : slash + 1);
  if (!plainFile) return name.empty() ? path : name;
  if (EndsWithNoCase(name, L".lnk")) name.resize(name.size() - 4);
  if (KdaHideFileExtensionInShell()) {
    if (const size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0) name.resize(dot);
  }
  return name.empty() ? path : name;
}

// The flags a plain file's name gives: side files hidden, metadata readable or writable by the
// extension (camera RAW names writable only while XMP data are read).
uint32_t FileNameFlags(const std::wstring& target, bool readFromXmp) {
  uint32_t answer = 0;
  const std::wstring_view extension = Extension(target);
  if (EqualsNoCase(extension, L".exifbak") || EqualsNoCase(extension, L".xmp")) answer |= flags::kHidden;
  if (KimIsExifWritableByName(target.c_str(), readFromXmp)) {
    answer |= flags::kMetadataWritable | flags::kMetadataReadable;
  } else if (IsExifCompatibleByNameForRead(target.c_str())) {
    answer |= flags::kMetadataReadable;
  }
  return answer;
}

// The camera flag of a file whose metadata can be read and whose name is a camera RAW file's.
uint32_t CameraFlag(std::wstring_view target, uint32_t itemFlags) {
  const bool camera = (itemFlags & flags::kMetadataReadable) && IsRawExtension(Extension(target));
  return camera ? flags::kCamera : 0;
}

// The album attributes that mark a folder in an album: an offline-archive medium, another
// album, hidden.
uint32_t AlbumFlags(const std::wstring& folder, bool inAlbum) {
  if (!inAlbum) return 0;
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_NAMESPACE_EXTENSION | KDA_ALBUM_FORCE_HIDE;
  if (!KdaAlbumGetAlbumAttrW(folder.c_str(), &attributes)) return 0;
  uint32_t answer = 0;
  if (IsEqualGUID(attributes.namespaceExtension, kKdaOfflineArchiveNamespace)) {
    answer |= flags::kOfflineArchive | flags::kHasSubfolders;
  } else if (attributes.namespaceExtension != GUID{}) {
    answer |= flags::kAlbum;
  }
  if (attributes.forceHide) answer |= flags::kHidden;
  return answer;
}

}  // namespace

HRESULT CKluShellItem::Build(CKluPath_Shell* path, int32_t mediumHint, Record* record) {
  *record = Record{};
  record->flags = flags::kLoadable;
  record->path = kp::ComPtr<CKluPath_Shell>(path);
  if (record->PathString().empty()) return BuildShellFolder(path->IdList(), record);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  bool parentInAlbum = false;
  const bool listed = path->TakeListedAttributes(&data, &parentInAlbum);
  if (listed && TakeBuiltAhead(path, data, record)) {
    record->medium = mediumHint;
    return S_OK;
  }
  bool known = listed || GetFileAttributesExW(record->Target().c_str(), GetFileExInfoStandard, &data) != FALSE;
  // A symbolic link is resolved: the item shows what it finally names. Only a path read as a
  // reparse point (or not read at all: a dangling link) can be one.
  const bool mayBeLink = !known || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (mayBeLink && Kba::PathIsSymbolicLink(record->PathString().c_str(), nullptr, nullptr)) {
    record->resolved = FinalTarget(record->PathString());
    record->flags |= flags::kResolved;
    known = GetFileAttributesExW(record->Target().c_str(), GetFileExInfoStandard, &data) != FALSE;
  }
  const bool folder = known && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  if (known) TakeStatus(data, record);
  // An entry whose attributes cannot be read (a name that is not UTF-8, a dangling link) still
  // makes an item, so that it lists beside the rest of its folder.
  if (folder) {
    // A link to a folder is followed, not tracked: only links to files are link items.
    // A listed folder that names itself lies in an album when its listed folder does or when it
    // is a root; anything else walks up from its path.
    const bool inAlbum = listed && !(record->flags & flags::kResolved)
                             ? parentInAlbum || kba::media::IsAlbumRoot(record->Target(), data.dwFileAttributes)
                             : KdaAlbumIsAlbumPathW(record->Target().c_str()) != FALSE;
    record->flags &= ~flags::kResolved;
    record->flags |= AlbumFlags(record->Target(), inAlbum);
  }
  record->displayName = DisplayName(record->PathString(), known && !folder);
  if (!folder) {
    record->flags |= FileNameFlags(record->Target(), KimGetReadFromAdobeXMP() != 0);
    record->medium = mediumHint;
  }
  ApplyRawTable(record);
  return S_OK;
}

void CKluShellItem::TakeStatus(const WIN32_FILE_ATTRIBUTE_DATA& data, Record* record) {
  record->flags |= AttributeFlags(data.dwFileAttributes);
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    record->fileSize = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  record->modified = data.ftLastWriteTime;
  record->created = data.ftCreationTime;
}

bool CKluShellItem::TakeBuiltAhead(CKluPath_Shell* path, const WIN32_FILE_ATTRIBUTE_DATA& listed, Record* record) {
  CKluShellItem* const ahead = path->ItemAhead();
  if (!ahead || !ahead->builtAhead_ || std::memcmp(&ahead->aheadListing_, &listed, sizeof listed) != 0) return false;
  ahead->builtAhead_ = false;
  *record = std::move(ahead->record_);
  record->path = kp::ComPtr<CKluPath_Shell>(path);
  if (KimGetReadFromAdobeXMP()) record->flags = ahead->aheadFlagsReadingXmp_;
  return true;
}

// A folder of the shell that has no path (the computer folder): named by the shell. Its type
// name is asked when first wanted, as a file's is: the description comes from the desktop's
// type database, which the navigator's first listing would otherwise load.
HRESULT CKluShellItem::BuildShellFolder(PCIDLIST_ABSOLUTE list, Record* record) {
  record->flags |= flags::kFolder | flags::kHasSubfolders;
  record->medium = KDA_MEDIUM_SHELL_FOLDER;
  SHFILEINFOW info{};
  if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof(info), SHGFI_PIDL | SHGFI_DISPLAYNAME)) {
    return E_FAIL;
  }
  record->displayName = info.szDisplayName;
  return S_OK;
}

// The shell's answer about this item for `flags`: asked by its ID list for a folder of the shell
// (which has no path), else by its path and the attributes it was built with.
DWORD_PTR CKluShellItem::AskShell(UINT flags, SHFILEINFOW* info) const {
  if (record_.PathString().empty()) {
    return SHGetFileInfoW(reinterpret_cast<LPCWSTR>(record_.path->IdList()), 0, info, sizeof(*info),
                          flags | SHGFI_PIDL);
  }
  const DWORD attributes = (record_.flags & flags::kFolder) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  return SHGetFileInfoW(record_.Target().c_str(), attributes, info, sizeof(*info), flags | SHGFI_USEFILEATTRIBUTES);
}

void CKluShellItem::ApplyRawTable(Record* record) {
  if (!record->information) {
    record->flags &= ~flags::kBlocks;
    record->rating = 0;
    record->label.clear();
  }
  record->flags |= CameraFlag(record->Target(), record->flags);
}

kp::ComPtr<CKluShellItem> CKluShellItem::MakeAhead(const std::wstring& path, const WIN32_FILE_ATTRIBUTE_DATA& listed) {
  kp::ComPtr<CKluShellItem> item(new (std::nothrow) CKluShellItem(nullptr, 0, Record{}));
  // A folder asks whether it lies in an album, and a link is followed, when its item is made.
  if (!item || (listed.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) return item;
  Record& record = item->record_;
  record.flags = flags::kLoadable;
  TakeStatus(listed, &record);
  record.displayName = DisplayName(path, true);
  // The XMP option may still be set while the start goes on: the flags are made for both values.
  const uint32_t status = record.flags;
  const auto flagsFor = [&](bool readFromXmp) {
    const uint32_t named = status | FileNameFlags(path, readFromXmp);
    return named | CameraFlag(path, named);
  };
  record.flags = flagsFor(false);
  item->aheadFlagsReadingXmp_ = flagsFor(true);
  item->aheadListing_ = listed;
  item->builtAhead_ = true;
  return item;
}

// An item made ahead is one that no one else holds, without a context or an information source:
// it takes the context as a new item would (on the context's thread), or is dropped.
kp::ComPtr<CKluShellItem> CKluShellItem::Made(tagKdaContext* context, CKluPath_Shell* path, int32_t options,
                                              Record record) {
  kp::ComPtr<CKluShellItem> ahead = path->TakeItemAhead();
  if (ahead && !path->InfoSource() && (!context || SUCCEEDED(ahead->AttachContext(context)))) {
    ahead->options_ = options;
    ahead->record_ = std::move(record);
    return ahead;
  }
  return kp::ComPtr<CKluShellItem>(new (std::nothrow)
                                       CKluShellItem(context, options, std::move(record), path->InfoSource()));
}

HRESULT CKluShellItem::Create(tagKdaContext* context, CKluPath_Shell* path, int32_t options, int32_t mediumHint,
                              IKdaItem** out) {
  Record record;
  if (const HRESULT hr = Build(path, mediumHint, &record); FAILED(hr)) return hr;
  CKluShellItem* item = Made(context, path, options, std::move(record)).Detach();
  if (!item) return E_OUTOFMEMORY;
  if (options & KDA_ITEM_LOAD_INFO) {
    if (const HRESULT hr = item->LoadInformation(0); FAILED(hr)) {
      item->Release();
      return hr;
    }
  }
  *out = item;
  return S_OK;
}

CKluShellItem::~CKluShellItem() {
  if (record_.information && (record_.flags & flags::kChangesPending)) CommitChanges();
  ReleaseInformation();
}

bool CKluShellItem::IsFile() const { return !(record_.flags & flags::kFolder) && !record_.PathString().empty(); }

HRESULT CKluShellItem::Reconcile(IKluPath* path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes) {
  if (replacement) *replacement = nullptr;
  if (changes) *changes = 0;
  if (!replacement) return E_INVALIDARG;
  if (record_.flags & flags::kChangesPending) return E_UNEXPECTED;
  int32_t mediumHint = 0;
  if (parent) parent->GetDriveType(&mediumHint);
  CKluPath_Shell* location = KluShellPathOf(path);
  if (!location || location->PathString().empty()) location = record_.path.Get();
  Record fresh;
  if (const HRESULT hr = Build(location, mediumHint, &fresh); FAILED(hr)) return hr;
  const bool wasHidden = (record_.flags & flags::kHidden) != 0;
  const bool isHidden = (fresh.flags & flags::kHidden) != 0;
  if (changes && wasHidden != isHidden) *changes = isHidden ? 0x1 : 0x2;
  // Flags settled only when asked are left out: a fresh record has not been asked yet.
  constexpr uint32_t kComparedFlags = 0xFFF & ~(flags::kHasSubfolders | flags::kBackupExists);
  const bool same = (fresh.flags & kComparedFlags) == (record_.flags & kComparedFlags) &&
                    fresh.fileSize == record_.fileSize && CompareFileTime(&fresh.modified, &record_.modified) == 0 &&
                    CompareFileTime(&fresh.created, &record_.created) == 0 &&
                    fresh.PathString() == record_.PathString() && fresh.displayName == record_.displayName &&
                    fresh.Target() == record_.Target();
  // An unchanged file still counts as changed when its side files did.
  if (same && !(record_.information &&
                KimInfoCheckExternalDataFilesChanged(record_.Target().c_str(), record_.information, 0))) {
    return S_FALSE;
  }
  auto* made = new (std::nothrow) CKluShellItem(Context(), options_, std::move(fresh));
  if (!made) return E_OUTOFMEMORY;
  made->AddRef();
  *replacement = made;
  return S_OK;
}

void CKluShellItem::SettleDimensions() {
  if (record_.flags & flags::kDimensionsKnown) return;
  if (record_.information) {
    int32_t* values[] = {&record_.width, &record_.height, &record_.depth};
    bool all = true;
    for (uint32_t id = 99; id <= 101; ++id) {
      InfoItemDetails details{};
      details.id = id;
      if (KimInfoGetDataValue(record_.information, nullptr, &details)) {
        *values[id - 99] = details.value.integer;
      } else {
        all = false;
      }
    }
    if (all) {
      record_.flags |= flags::kDimensionsKnown;
      return;
    }
  }
  tagKimFileInfo info{};
  if (KIMGetInfoFileW(record_.Target().c_str(), &info)) {
    record_.width = info.width;
    record_.height = info.height;
    record_.depth = static_cast<int32_t>(info.bits_per_pixel);
    record_.flags |= flags::kDimensionsKnown;
  }
}

HRESULT CKluShellItem::GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                                    uint32_t* subtype) {
  for (int32_t* out : {width, height, bitsPerPixel}) {
    if (out) *out = 0;
  }
  if (record_.imageType < 0) {
    if (record_.flags & flags::kFolder) {
      record_.imageType = KDA_MEDIA_NONE;
      record_.subtype = KDA_CAN_PREVIEW;  // folders get composed previews
    } else {
      DWORD capabilities = 0;
      record_.imageType = KdaGetImageTypeExW(record_.Target().c_str(), FALSE, nullptr, TRUE, &capabilities);
      record_.subtype = capabilities;
    }
  }
  if (imageType) *imageType = record_.imageType;
  if (subtype) *subtype = record_.subtype;
  const bool raster = record_.imageType == KDA_MEDIA_RASTER || record_.imageType == KDA_MEDIA_ANIMATED_GIF;
  if (!raster || !(width || height || bitsPerPixel)) return S_OK;
  SettleDimensions();
  if (record_.flags & flags::kDimensionsKnown) {
    if (width) *width = record_.width;
    if (height) *height = record_.height;
    if (bitsPerPixel) *bitsPerPixel = record_.depth;
  }
  return S_OK;
}

CKluShellItem::Record CKluShellItem::CloneRecord() const {
  Record copy = record_;
  const bool share = (options_ & KDA_ITEM_CACHED_INFO_OK) && (options_ & KDA_ITEM_READ_ONLY);
  if (share && copy.information) {
    copy.information = KIMCreateImageFrom(copy.information, 1);
  } else {
    copy.information = 0;
    copy.rating = 0;
    copy.label.clear();
    copy.flags &= ~(flags::kChangesPending | flags::kFromCache | flags::kBlocks);
    ApplyRawTable(&copy);
  }
  return copy;
}

HRESULT CKluShellItem::Clone(IKdaItem** clone) {
  if (!clone) return E_INVALIDARG;
  *clone = new (std::nothrow) CKluShellItem(Context(), options_, CloneRecord());
  if (!*clone) return E_OUTOFMEMORY;
  (*clone)->AddRef();
  return S_OK;
}

HRESULT CKluShellItem::GetPath(IKluPath** path) {
  if (!path) return E_INVALIDARG;
  *path = record_.path.Get();
  (*path)->AddRef();
  return S_OK;
}

HRESULT CKluShellItem::GetKind(int32_t* kind) {
  if (!kind) return E_INVALIDARG;
  *kind = (record_.flags & flags::kFolder) ? KDA_KIND_FOLDER : KDA_KIND_FILE;
  return S_OK;
}

HRESULT CKluShellItem::GetFilePath(wchar_t* buffer, size_t length) {
  if (record_.flags & flags::kOfflineArchive) {
    if (buffer && length) buffer[0] = L'\0';
    return S_FALSE;
  }
  return KdaCopyItemText(record_.PathString().c_str(), buffer, length);
}

HRESULT CKluShellItem::GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) {
  if (isFile) *isFile = FALSE;
  if (record_.flags & flags::kOfflineArchive) {
    if (buffer && length) buffer[0] = L'\0';
    return S_FALSE;
  }
  const HRESULT hr = KdaCopyItemText(record_.Target().c_str(), buffer, length);
  if (isFile && SUCCEEDED(hr)) *isFile = TRUE;
  return hr;
}

HRESULT CKluShellItem::GetDisplayName(wchar_t* buffer, size_t length) {
  return KdaCopyItemText(record_.displayName.c_str(), buffer, length);
}

HRESULT CKluShellItem::GetTypeName(wchar_t* buffer, size_t length) {
  if (!record_.typeNameSettled) {
    SHFILEINFOW info{};
    if (AskShell(SHGFI_TYPENAME, &info)) record_.typeName = info.szTypeName;
    record_.typeNameSettled = true;
  }
  return KdaCopyItemText(record_.typeName.c_str(), buffer, length);
}

HRESULT CKluShellItem::GetFileSize(uint32_t* low, uint32_t* high) {
  if (!low) return E_INVALIDARG;
  *low = 0;
  if (high) *high = 0;
  if (!IsFile()) return S_FALSE;
  if (high) {
    *low = static_cast<uint32_t>(record_.fileSize);
    *high = static_cast<uint32_t>(record_.fileSize >> 32);
  } else {
    *low = record_.fileSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(record_.fileSize);
  }
  return S_OK;
}

HRESULT CKluShellItem::GetIconInfo(int32_t* icon, int32_t* openIcon, int32_t* overlayIcon, int32_t* overlayIndex) {
  if (icon) *icon = -1;
  if (openIcon) *openIcon = -1;
  if (overlayIcon) *overlayIcon = -1;
  if (overlayIndex) *overlayIndex = 0;
  const std::pair<int32_t*, UINT> wanted[] = {{&record_.icon, 0}, {&record_.openIcon, SHGFI_OPENICON}};
  for (const auto& [kept, open] : wanted) {
    if (*kept >= 0) continue;
    SHFILEINFOW info{};
    info.iIcon = -1;
    AskShell(SHGFI_SYSICONINDEX | open, &info);
    *kept = info.iIcon;
  }
  if (icon) *icon = record_.icon;
  if (openIcon) *openIcon = record_.openIcon;
  // The desktops of this system draw no overlays: the lookup fails once and is not repeated.
  record_.flags |= flags::kOverlayFailed;
  if (!IsFile()) record_.icon = record_.openIcon = -1;  // asked again next time
  return S_OK;
}

HRESULT CKluShellItem::GetDriveType(int32_t* driveType) {
  if (!driveType) return E_INVALIDARG;
  if (record_.medium == 0) {
    record_.medium = (record_.flags & flags::kOfflineArchive) ? KDA_MEDIUM_OFFLINE_ARCHIVE
                     : record_.Target().empty()               ? KDA_MEDIUM_SHELL_FOLDER
                                                : KdaMediumGetTypeW(record_.Target().c_str(), nullptr, nullptr, 0);
  }
  *driveType = record_.medium;
  return S_OK;
}

HRESULT CKluShellItem::CheckValid(uintptr_t reason) { return reason == 0 ? E_INVALIDARG : S_OK; }

IKdaItem* KdaCreateShellItem(tagKdaContext* context, const wchar_t* path, int32_t creationOptions) {
  kp::ComPtr<IKluPath> shellPath;
  if (FAILED(KluCreateShellPathFromPath(path, shellPath.Put()))) return nullptr;
  IKdaItem* item = nullptr;
  if (FAILED(shellPath->CreateItem(context, &item, creationOptions, nullptr))) return nullptr;
  return item;
}
