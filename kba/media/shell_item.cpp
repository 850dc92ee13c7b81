// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/shell_item.h"

#include <new>

#include "kba/cache_manager.h"
#include "kba/kba_error.h"
#include "kba/kim_formats.h"
#include "kba/paths.h"
#include "kba/media_formats.h"
#include "kba/media/image_requests.h"
#include "kba/media/media_context.h"
#include "kba/media/media_loader.h"
#include "kba/media/shell_path.h"
#include "kba/media/util.h"
#include "kba/media/removable_media.h"
#include "platform/win/clock.h"
#include "platform/shell/file_info.h"
#include "platform/win/file_handles.h"
#include "platform/win/sync.h"
#include "platform/win/files.h"
#include "platform/win/process.h"

namespace {

constexpr uint32_t kFlagFolder = 0x2;
constexpr uint32_t kFlagHidden = 0x800;
constexpr uint32_t kFlagHiddenAttribute = 0x1000;
constexpr uint32_t kFlagSystemAttribute = 0x2000;
constexpr uint32_t kFlagReadOnlyAttribute = 0x4000;

bool IsThumbnail(int32_t kind) {
  return kind == KDA_LOAD_THUMBNAIL || kind == KDA_LOAD_CACHED_THUMBNAIL || kind == KDA_LOAD_BACKGROUND_THUMBNAIL;
}

uint32_t AttributeFlags(DWORD attributes) {
  uint32_t flags = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kFlagFolder : 0;
  if (attributes & FILE_ATTRIBUTE_HIDDEN) flags |= kFlagHidden | kFlagHiddenAttribute;
  if (attributes & FILE_ATTRIBUTE_SYSTEM) flags |= kFlagSystemAttribute;
  if (attributes & FILE_ATTRIBUTE_READONLY) flags |= kFlagReadOnlyAttribute;
  return flags;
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

}  // namespace

CKluShellItem::Record CKluShellItem::Build(CKluPath_Shell* path, int32_t mediumHint) {
  Record record;
  record.path = kp::ComPtr<IKluPath>(path);
  record.pathString = path->PathString();
  if (record.pathString.empty()) return BuildShellFolder(std::move(record), path->IdList());
  record.target = record.pathString;
  // A symbolic link to a file is a link item: its target is the file it finally names.
  const bool link = Kba::PathIsSymbolicLink(record.pathString.c_str(), nullptr, nullptr) != 0;
  if (link) record.target = FinalTarget(record.pathString);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const bool known = GetFileAttributesExW(record.target.c_str(), GetFileExInfoStandard, &data) != FALSE;
  if (known) {
    record.flags = AttributeFlags(data.dwFileAttributes);
    if (link && !(record.flags & kFlagFolder)) record.flags |= KDA_ITEM_LINK;
    if ((record.flags & kFlagFolder) == 0) {
      record.fileSize = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    record.modified = data.ftLastWriteTime;
    record.created = data.ftCreationTime;
  }
  const size_t root = kba::media::RootLength(record.pathString);
  const size_t slash = record.pathString.find_last_of(L"\\/");
  record.displayName = record.pathString.substr(slash == std::wstring::npos || slash < root ? root : slash + 1);
  if (record.displayName.empty()) record.displayName = record.pathString;
  if ((record.flags & kFlagFolder) == 0) {
    if (const size_t dot = record.displayName.find_last_of(L'.'); dot != std::wstring::npos && dot > 0) {
      record.typeName = record.displayName.substr(dot);
    }
  }
  // A folder finds its medium itself, when asked.
  if ((record.flags & kFlagFolder) == 0) record.medium = mediumHint;
  return record;
}

// A folder of the shell that has no path (the computer folder): named by the shell.
CKluShellItem::Record CKluShellItem::BuildShellFolder(Record record, PCIDLIST_ABSOLUTE list) {
  record.flags = kFlagFolder | KDA_ITEM_NO_FILE_PATH;
  SHFILEINFOW info{};
  if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof(info),
                     SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_TYPENAME)) {
    record.displayName = info.szDisplayName;
    record.typeName = info.szTypeName;
  }
  return record;
}

HRESULT CKluShellItem::Create(tagKdaContext* context, CKluPath_Shell* path, int32_t options, int32_t mediumHint,
                              IKdaItem** out) {
  auto* item = new (std::nothrow) CKluShellItem(context, options, Build(path, mediumHint));
  if (!item) return E_OUTOFMEMORY;
  item->AddRef();
  *out = item;
  return S_OK;
}

HRESULT CKluShellItem::Reconcile(IKluPath* path, IKdaItem** replacement, IKdaItem* parent, uint32_t* changes) {
  if (replacement) *replacement = nullptr;
  if (changes) *changes = 0;
  if (!replacement) return E_INVALIDARG;
  int32_t mediumHint = 0;
  if (parent) parent->GetDriveType(&mediumHint);
  CKluPath_Shell* location = KluShellPathOf(path);
  if (!location || location->PathString().empty()) location = KluShellPathOf(record_.path.Get());
  Record fresh = Build(location, mediumHint);
  const bool wasHidden = (record_.flags & kFlagHidden) != 0;
  const bool isHidden = (fresh.flags & kFlagHidden) != 0;
  if (changes && wasHidden != isHidden) *changes = isHidden ? 0x1 : 0x2;
  constexpr uint32_t kComparedFlags = 0xFFF;
  const bool same = (fresh.flags & kComparedFlags) == (record_.flags & kComparedFlags) &&
                    fresh.fileSize == record_.fileSize && CompareFileTime(&fresh.modified, &record_.modified) == 0 &&
                    CompareFileTime(&fresh.created, &record_.created) == 0 && fresh.pathString == record_.pathString &&
                    fresh.displayName == record_.displayName && fresh.target == record_.target;
  if (same) return S_FALSE;
  auto* made = new (std::nothrow) CKluShellItem(Context(), options_, std::move(fresh));
  if (!made) return E_OUTOFMEMORY;
  made->AddRef();
  *replacement = made;
  return S_OK;
}

HRESULT CKluShellItem::GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                                    uint32_t* subtype) {
  for (int32_t* out : {width, height, bitsPerPixel}) {
    if (out) *out = 0;
  }
  if (record_.imageType < 0) {
    if (record_.flags & kFlagFolder) {
      record_.imageType = KDA_MEDIA_NONE;
      record_.subtype = KDA_CAN_PREVIEW;  // folders get composed previews
    } else {
      DWORD capabilities = 0;
      record_.imageType = KdaGetImageTypeExW(record_.target.c_str(), FALSE, nullptr, TRUE, &capabilities);
      record_.subtype = capabilities;
    }
  }
  if (imageType) *imageType = record_.imageType;
  if (subtype) *subtype = record_.subtype;
  const bool raster = record_.imageType == KDA_MEDIA_RASTER || record_.imageType == KDA_MEDIA_ANIMATED_GIF;
  if (!raster || !(width || height || bitsPerPixel)) return S_OK;
  if (!record_.sizeKnown) {
    tagKimFileInfo info{};
    if (KIMGetInfoFileW(record_.target.c_str(), &info)) {
      record_.width = info.width;
      record_.height = info.height;
      record_.depth = static_cast<int32_t>(info.bits_per_pixel);
      record_.sizeKnown = true;
    }
  }
  if (record_.sizeKnown) {
    if (width) *width = record_.width;
    if (height) *height = record_.height;
    if (bitsPerPixel) *bitsPerPixel = record_.depth;
  }
  return S_OK;
}

HRESULT CKluShellItem::Clone(IKdaItem** clone) {
  if (!clone) return E_INVALIDARG;
  *clone = new (std::nothrow) CKluShellItem(Context(), options_, record_);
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
  *kind = (record_.flags & kFlagFolder) ? KDA_KIND_FOLDER : KDA_KIND_FILE;
  return S_OK;
}

HRESULT CKluShellItem::TestFlags(uint32_t mask, uint32_t* flags) {
  if (!flags) return E_INVALIDARG;
  uint32_t answer = record_.flags & mask & (KDA_ITEM_LINK | kFlagFolder | KDA_ITEM_NO_FILE_PATH);
  if ((mask & KDA_ITEM_HIDDEN) && (record_.flags & kFlagHidden)) answer |= KDA_ITEM_HIDDEN;
  *flags = answer;
  return S_OK;
}

HRESULT CKluShellItem::GetFilePath(wchar_t* buffer, size_t length) {
  return KdaCopyItemText(record_.pathString.c_str(), buffer, length);
}

HRESULT CKluShellItem::GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) {
  if (isFile) *isFile = FALSE;
  const HRESULT hr = KdaCopyItemText(record_.target.c_str(), buffer, length);
  if (isFile && SUCCEEDED(hr)) *isFile = TRUE;
  return hr;
}

HRESULT CKluShellItem::GetDisplayName(wchar_t* buffer, size_t length) {
  return KdaCopyItemText(record_.displayName.c_str(), buffer, length);
}

HRESULT CKluShellItem::GetTypeName(wchar_t* buffer, size_t length) {
  return KdaCopyItemText(record_.typeName.c_str(), buffer, length);
}

HRESULT CKluShellItem::GetFileSize(uint32_t* low, uint32_t* high) {
  if (!low) return E_INVALIDARG;
  if (high) {
    *low = static_cast<uint32_t>(record_.fileSize);
    *high = static_cast<uint32_t>(record_.fileSize >> 32);
  } else {
    *low = record_.fileSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(record_.fileSize);
  }
  return S_OK;
}

HRESULT CKluShellItem::GetDetailValue(void* buffer, InfoItemDetails* details) {
  if (!details) return E_INVALIDARG;
  const bool date = details->id == static_cast<uint32_t>(KDA_DETAIL_ITEM_DATE);
  if (!date && details->id != static_cast<uint32_t>(KDA_DETAIL_MODIFIED)) {
    return CKluItem_Base::GetDetailValue(buffer, details);
  }
  details->flags = 1;
  details->type = kInfoTypeFileTime;
  details->value.time = date ? record_.created : record_.modified;
  return S_OK;
}

HRESULT CKluShellItem::RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify,
                                    KdaOperation** operation) {
  if (operation) *operation = nullptr;
  if (!notify || !operation || !context) return E_INVALIDARG;
  if (const HRESULT hr = KdaContextCheckThread(context); FAILED(hr)) return hr;
  if (record_.target.empty()) return S_FALSE;
  // The worker loads from its own copy of the item.
  kp::ComPtr<IKdaItem> clone;
  if (const HRESULT hr = Clone(clone.Put()); FAILED(hr)) return hr;
  if (const HRESULT hr = clone->DetachContext(); FAILED(hr)) return hr;
  *operation = KdaThreadRequestItemImage(context, record_.path.Get(), clone.Get(), loadKind, notify, TRUE, FALSE,
                                         (record_.flags & kFlagFolder) != 0);
  return *operation ? S_OK : S_FALSE;
}

HRESULT CKluShellItem::LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) {
  if (!image) return E_INVALIDARG;
  *image = KdaLoadedImage{};
  if (!context) return E_INVALIDARG;
  if (const HRESULT hr = KdaContextCheckThread(context); FAILED(hr)) return hr;
  const bool file = (record_.flags & kFlagFolder) == 0;
  IKluCacheManager* cache = KdaContextCacheManager(context);
  const auto sizeLow = static_cast<DWORD>(record_.fileSize);
  const auto sizeHigh = static_cast<DWORD>(record_.fileSize >> 32);
  const wchar_t* target = record_.target.c_str();
  if (file && IsThumbnail(loadKind) && cache) {
    HIMAGE cached = 0;
    if (cache->Get(target, &record_.modified, sizeLow, sizeHigh, &cached, nullptr) == S_OK) {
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
  const bool storable = loadKind == KDA_LOAD_THUMBNAIL || loadKind == KDA_LOAD_BACKGROUND_THUMBNAIL;
  if (storable && file && cache && (options_ & KDA_ITEM_NEVER_CACHE) == 0 && image->kind == KDA_LOADED_IMAGE) {
    cache->Put(target, &record_.modified, sizeLow, sizeHigh, reinterpret_cast<HIMAGE>(image->object), 0);
  }
  return S_OK;
}

HRESULT CKluShellItem::GetDriveType(int32_t* driveType) {
  if (!driveType) return E_INVALIDARG;
  if (record_.medium == 0) record_.medium = KdaMediumGetTypeW(record_.target.c_str(), nullptr, nullptr, 0);
  *driveType = record_.medium;
  return S_OK;
}

IKdaItem* KdaCreateShellItem(tagKdaContext* context, const wchar_t* path, int32_t creationOptions) {
  kp::ComPtr<IKluPath> shellPath;
  if (FAILED(KluCreateShellPathFromPath(path, shellPath.Put()))) return nullptr;
  IKdaItem* item = nullptr;
  if (FAILED(shellPath->CreateItem(context, &item, creationOptions, nullptr))) return nullptr;
  return item;
}
