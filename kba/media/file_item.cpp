// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/file_item.h"

#include "kba/cache_manager.h"
#include "kba/kba_error.h"
#include "kba/media/media_context.h"
#include "kba/media/media_loader.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/process.h"

namespace {

bool IsThumbnail(int32_t kind) {
  return kind == KDA_LOAD_THUMBNAIL || kind == KDA_LOAD_CACHED_THUMBNAIL || kind == KDA_LOAD_BACKGROUND_THUMBNAIL;
}

}  // namespace

std::unique_ptr<KdaFileItem> KdaFileItem::FromPath(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!path || !path[0] || !GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return nullptr;
  }
  const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return std::unique_ptr<KdaFileItem>(new KdaFileItem(path, size, data.ftLastWriteTime));
}

HRESULT KdaFileItem::LoadImage(tagKdaContext* context, int32_t loadKind, KdaLoadedImage* record) {
  if (!record) return E_INVALIDARG;
  *record = KdaLoadedImage{};
  if (!context) return E_INVALIDARG;
  IKluCacheManager* cache = KdaContextCacheManager(context);
  const auto sizeLow = static_cast<DWORD>(size_);
  const auto sizeHigh = static_cast<DWORD>(size_ >> 32);
  if (IsThumbnail(loadKind) && cache) {
    HIMAGE cached = 0;
    if (cache->Get(path_.c_str(), &lastWrite_, sizeLow, sizeHigh, &cached, nullptr) == S_OK) {
      *record = KdaLoadedImage{KDA_LOADED_IMAGE, reinterpret_cast<void*>(cached), GetCurrentThreadId()};
      return S_OK;
    }
  }
  if (loadKind == KDA_LOAD_CACHED_THUMBNAIL) return S_FALSE;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  int error = 0;
  if (!KdaLoadMediaFileW(context, path_.c_str(), loadKind, record, &attributes, &error, &size_)) {
    return error == kKbaCannotOpen ? E_ACCESSDENIED : S_FALSE;
  }
  const bool storable = loadKind == KDA_LOAD_THUMBNAIL || loadKind == KDA_LOAD_BACKGROUND_THUMBNAIL;
  if (storable && cache && record->kind == KDA_LOADED_IMAGE) {
    cache->Put(path_.c_str(), &lastWrite_, sizeLow, sizeHigh, reinterpret_cast<HIMAGE>(record->object), 0);
  }
  return S_OK;
}
