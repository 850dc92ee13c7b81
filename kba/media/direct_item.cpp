// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/direct_item.h"

#include <new>
#include <utility>

#include "kba/direct_items.h"
#include "kba/kim_effects.h"
#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_info_support.h"
#include "kba/kim_loading.h"
#include "kba/media/media_context.h"
#include "kba/media/media_worker.h"
#include "kba/media/util.h"
#include "kba/media_util.h"
#include "platform/win/files.h"
#include "platform/win/process.h"

namespace {

constexpr UINT kInformationLoadFlags = 0x100193;
constexpr uint32_t kFlagHasInformation = 0x80;
constexpr uint32_t kFlagMetadataWritable = 0x10000;
constexpr uint32_t kDetailRating = 91;
constexpr uint32_t kDetailZero = 92;
constexpr uint32_t kDetailWidth = 99;
constexpr uint32_t kDetailHeight = 100;
constexpr uint32_t kDetailBitsPerPixel = 101;
constexpr uint32_t kDetailLabel = 107;
constexpr uint32_t kMetadataDateTaken = 12;
constexpr uint32_t kMetadataDateDigitized = 13;

// Whether the image's metadata item holds a value other than zero (an inline zero, an empty
// text or block).
bool HasNonZeroItem(HIMAGE image, uint32_t id) {
  InfoItemDetails details{};
  details.id = id;
  if (!KimInfoGetDataValue(image, nullptr, &details)) return false;
  if (details.flags & kInfoFlagBuffered) return details.size > 0;
  for (const BYTE byte : details.value.bytes) {
    if (byte) return true;
  }
  return false;
}

void SetInteger(InfoItemDetails* details, int32_t value) {
  details->flags = kInfoFlagPresent;
  details->type = kInfoTypeInteger;
  details->value.integer = value;
}

}  // namespace

CKdaImageItem::CKdaImageItem(const Values& values) : CKluItem_Base(nullptr), values_(values) {
  if (values_.keepAlive) values_.keepAlive->AddRef();
}

CKdaImageItem::~CKdaImageItem() {
  if (ownsInformation_) KIMDeleteImage(values_.information);
  if (values_.keepAlive) values_.keepAlive->Release();
}

bool CKdaImageItem::EnsureInformation() {
  if (values_.information) return true;
  if (values_.path.empty() || KIMGetFormatFileNDAW(values_.path.c_str()) == 0) return false;
  values_.information = KimLoadImageFromFileW(values_.path.c_str(), 0, 0, kInformationLoadFlags, nullptr, nullptr,
                                              nullptr);
  ownsInformation_ = values_.information != 0;
  return ownsInformation_;
}

HRESULT CKdaImageItem::GetPath(IKluPath** path) {
  if (path) *path = nullptr;
  return E_NOTIMPL;
}

HRESULT CKdaImageItem::GetKind(int32_t* kind) {
  if (!kind) return E_INVALIDARG;
  *kind = KDA_KIND_FILE;
  return S_OK;
}

HRESULT CKdaImageItem::TestFlags(uint32_t mask, uint32_t* flags) {
  if (!EnsureInformation()) return E_UNEXPECTED;
  if (!flags) return E_INVALIDARG;
  uint32_t answer = kFlagHasInformation;
  // The metadata writers (the properties dialog) test the bit the disk items answer for a file
  // whose metadata can be written: a writable item over the caller's image takes what they write.
  if (values_.writable && !ownsInformation_) answer |= kFlagMetadataWritable;
  for (const auto& [id, bit] : {std::pair{1u, 0x400u}, std::pair{2u, 0x800u}, std::pair{3u, 0x1000u}}) {
    if (HasNonZeroItem(values_.information, id)) answer |= bit;
  }
  *flags = answer & mask;
  return S_OK;
}

HRESULT CKdaImageItem::GetFilePath(wchar_t* buffer, size_t length) {
  const HRESULT hr = KdaCopyItemText(values_.path.c_str(), buffer, length);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CKdaImageItem::GetTargetPath(wchar_t* buffer, size_t length, BOOL* isFile) {
  if (isFile) *isFile = TRUE;
  return GetFilePath(buffer, length);
}

HRESULT CKdaImageItem::GetDisplayName(wchar_t* buffer, size_t length) {
  const wchar_t* slash = KdaUtilFindLastSlash(values_.path.c_str());
  const HRESULT hr = KdaCopyItemText(slash ? slash + 1 : values_.path.c_str(), buffer, length);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CKdaImageItem::GetTypeName(wchar_t* buffer, size_t length) { return KdaCopyItemText(L"", buffer, length); }

HRESULT CKdaImageItem::GetFileSize(uint32_t* low, uint32_t* high) {
  if (!low) return E_INVALIDARG;
  if (values_.path.empty()) return E_UNEXPECTED;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(values_.path.c_str(), GetFileExInfoStandard, &data)) return E_FAIL;
  *low = data.nFileSizeLow;
  if (high) *high = data.nFileSizeHigh;
  return S_OK;
}

HRESULT CKdaImageItem::GetImageInfo(int32_t* imageType, int32_t* width, int32_t* height, int32_t* bitsPerPixel,
                                    uint32_t* previewFlags) {
  const HIMAGE preview = values_.preview;
  if (!preview && (values_.width == -1 || values_.height == -1 || values_.bitsPerPixel == -1)) return E_UNEXPECTED;
  if (imageType) *imageType = 1;
  if (previewFlags) *previewFlags = 3;
  if (width) *width = values_.width != -1 ? values_.width : KIMWidth(preview);
  if (height) *height = values_.height != -1 ? values_.height : KIMHeight(preview);
  if (bitsPerPixel) *bitsPerPixel = values_.bitsPerPixel != -1 ? values_.bitsPerPixel : static_cast<int16_t>(KIMbpp(preview));
  return S_OK;
}

HRESULT CKdaImageItem::ModifiedTime(FILETIME* time) {
  if (values_.path.empty()) return E_UNEXPECTED;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(values_.path.c_str(), GetFileExInfoStandard, &data)) return E_FAIL;
  *time = data.ftLastWriteTime;
  KdaUtilFileTimeToLocal(time);
  return S_OK;
}

HRESULT CKdaImageItem::MetadataValue(void* buffer, InfoItemDetails* details) {
  const uint32_t id = details->id;
  const bool itemDate = id == static_cast<uint32_t>(KDA_DETAIL_ITEM_DATE);
  if (itemDate || id == static_cast<uint32_t>(KDA_DETAIL_MODIFIED)) {
    details->flags = kInfoFlagPresent;
    details->type = kInfoTypeFileTime;
    for (const uint32_t taken : {kMetadataDateTaken, kMetadataDateDigitized}) {
      InfoItemDetails metadata{};
      metadata.id = taken;
      if (itemDate && KimInfoGetDataValue(values_.information, nullptr, &metadata)) {
        details->value = metadata.value;
        return S_OK;
      }
    }
    return ModifiedTime(&details->value.time);
  }
  if (KimHasInfo(values_.information)) {
    return KimInfoGetDataValue(values_.information, buffer, details) ? S_OK : S_FALSE;
  }
  const int32_t* size = id == kDetailWidth ? &values_.width : id == kDetailHeight ? &values_.height
                        : id == kDetailBitsPerPixel ? &values_.bitsPerPixel : nullptr;
  if (size) {
    int32_t value[3] = {};
    if (SUCCEEDED(GetImageInfo(nullptr, &value[0], &value[1], &value[2], nullptr)) && value[id - kDetailWidth] != 0) {
      SetInteger(details, value[id - kDetailWidth]);
      return S_OK;
    }
    details->flags = kInfoFlagNotAvailable;
    return S_FALSE;
  }
  if (id == kDetailZero) {
    SetInteger(details, 0);
    return S_OK;
  }
  details->flags = kInfoFlagPresent | kInfoFlagNotAvailable;
  return S_FALSE;
}

HRESULT CKdaImageItem::GetDetailValue(void* buffer, InfoItemDetails* details) {
  const HRESULT own = GetOwnDetailValue(buffer, details, 0);
  if (own != S_FALSE) return own;
  if (!EnsureInformation()) return S_FALSE;
  const HRESULT hr = MetadataValue(buffer, details);
  if (details->id == 1 || ownsInformation_) details->flags |= kInfoFlagPresent;
  return hr;
}

HRESULT CKdaImageItem::SetDetailValue(const void* value, InfoItemDetails* details) {
  if (!values_.information || ownsInformation_) return E_UNEXPECTED;
  if (!values_.writable) return E_ACCESSDENIED;
  if (!details) return E_INVALIDARG;
  if (details->id >= static_cast<uint32_t>(KDA_DETAIL_ITEM_DATE) && details->id <= static_cast<uint32_t>(KDA_DETAIL_TAKEN)) {
    return E_UNEXPECTED;
  }
  return KimInfoSetDataValue(values_.information, value, details) ? S_OK : E_FAIL;
}

HRESULT CKdaImageItem::CommitChanges() { return values_.writable ? S_FALSE : E_ACCESSDENIED; }

HRESULT CKdaImageItem::DiscardChanges() { return S_FALSE; }

HRESULT CKdaImageItem::MakeThumbnail(tagKdaContext* context, HIMAGE* thumbnail) {
  int width = 0;
  int height = 0;
  KdaContextGetThumbnailSize(context, &width, &height);
  *thumbnail = KbaNormalizePreviewSize(values_.preview, width, height, FALSE);
  if (*thumbnail) return S_OK;
  if (KIMWidth(values_.preview) > width || KIMHeight(values_.preview) > height) return E_OUTOFMEMORY;
  *thumbnail = KIMCreateImageFrom(values_.preview, 0);
  return *thumbnail ? S_OK : E_OUTOFMEMORY;
}

HRESULT CKdaImageItem::RequestImage(tagKdaContext* context, int32_t loadKind, KdaNotify* notify,
                                    KdaOperation** operation) {
  if (operation) *operation = nullptr;
  if (!notify || !operation) return E_INVALIDARG;
  if (loadKind != KDA_LOAD_THUMBNAIL) return E_NOTIMPL;
  if (!values_.preview || !context) return E_FAIL;
  HIMAGE thumbnail = 0;
  if (const HRESULT hr = MakeThumbnail(context, &thumbnail); FAILED(hr)) return hr;
  *operation = KdaThreadPostImage(context, thumbnail, notify);
  return *operation ? S_OK : E_FAIL;
}

HRESULT CKdaImageItem::LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* image) {
  if (!image) return E_INVALIDARG;
  image->kind = KDA_LOADED_NONE;
  if (loadKind != KDA_LOAD_THUMBNAIL) return E_NOTIMPL;
  if (!values_.preview || !context) return E_FAIL;
  HIMAGE thumbnail = 0;
  if (const HRESULT hr = MakeThumbnail(context, &thumbnail); FAILED(hr)) return hr;
  *image = KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(thumbnail), GetCurrentThreadId()};
  return S_OK;
}

HRESULT CKdaImageItem::GetRating(int32_t* rating, BOOL) {
  if (!rating) return E_INVALIDARG;
  *rating = 0;
  InfoItemDetails details{};
  details.id = kDetailRating;
  if (GetDetailValue(nullptr, &details) == S_OK) *rating = details.value.integer;
  return *rating ? S_OK : S_FALSE;
}

HRESULT CKdaImageItem::GetLabel(wchar_t* buffer, size_t length, BOOL) {
  if (!buffer || length == 0) return E_INVALIDARG;
  buffer[0] = L'\0';
  InfoItemDetails details{};
  details.id = kDetailLabel;
  details.size = static_cast<uint32_t>(length * sizeof(wchar_t));
  if (GetDetailValue(buffer, &details) != S_OK) buffer[0] = L'\0';
  return buffer[0] ? S_OK : S_FALSE;
}

HRESULT CKdaImageItem::Reconcile(IKluPath*, IKdaItem** replacement, IKdaItem*, uint32_t* changes) {
  if (replacement) *replacement = nullptr;
  if (changes) *changes = 0;
  if (!replacement) return E_INVALIDARG;
  if (!values_.information || !KimInfoCheckExternalDataFilesChanged(values_.path.c_str(), values_.information, 0)) {
    return S_FALSE;
  }
  AddRef();
  *replacement = this;
  return S_OK;
}

namespace {

IKdaItem* NewItem(const CKdaImageItem::Values& values) {
  auto* item = new (std::nothrow) CKdaImageItem(values);
  if (item) item->AddRef();
  return item;
}

}  // namespace

extern "C" KBA_API IKdaItem* KdaCreateDirectKdaItem(HIMAGE image, const wchar_t* path) {
  CKdaImageItem::Values values;
  values.preview = image;
  values.information = image;
  values.writable = true;
  values.path = path ? path : L"";
  return NewItem(values);
}

extern "C" KBA_API IKdaItem* KdaCreateDirectKdaItemExternalWHB(HIMAGE preview, HIMAGE information, BOOL writable,
                                                               const wchar_t* path, int width, int height,
                                                               int bitsPerPixel, IUnknown* keepAlive) {
  CKdaImageItem::Values values{preview, information, writable != FALSE, path ? path : L"", width, height,
                               bitsPerPixel, keepAlive};
  return NewItem(values);
}
