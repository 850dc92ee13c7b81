// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/cache_data.h"

#include <climits>
#include <cstring>

#include "kba/kim_info.h"
#include "kba/media/preview_blob.h"
#include "platform/win/global_memory.h"

void CCacheDataHolder::SetImage(HIMAGE image) {
  if (image_) KIMDeleteImage(image_);
  image_ = image;
}

HIMAGE CCacheDataHolder::TakeImage() {
  const HIMAGE image = image_;
  image_ = 0;
  return image;
}

bool CCacheDataImage::Load(const BYTE* payload, size_t size, const wchar_t*, bool* stale) {
  if (stale) *stale = false;
  SetImage(KdaLoadPreviewBlob(payload, size));
  return image_ != 0;
}

std::vector<BYTE> CCacheDataImage::Save() const {
  if (!image_) return {};
  size_t length = 0;
  HGLOBAL block = KdaSavePreviewBlob(format_, quality_, image_, &length);
  if (!block) return {};
  std::vector<BYTE> payload;
  if (const auto* bytes = static_cast<const BYTE*>(GlobalLock(block))) {
    payload.assign(bytes, bytes + length);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return payload;
}

bool CCacheDataExif::Load(const BYTE* payload, size_t size, const wchar_t* path, bool* stale) {
  if (stale) *stale = false;
  if (size > INT_MAX) return false;
  int changed = 0;
  SetImage(KimInfoCreateImageFromCacheData(payload, static_cast<int>(size), path, &changed));
  if (stale) *stale = changed != 0;
  return image_ != 0;
}

std::vector<BYTE> CCacheDataExif::Save() const {
  if (!image_ || KimInfoHasCacheData(image_) || !KimHasInfo(image_)) return {};
  int size = 0;
  if (!KimInfoGetCacheData(image_, nullptr, &size) || size <= 0) return {};
  std::vector<BYTE> payload(static_cast<size_t>(size));
  const bool made = KimInfoGetCacheData(image_, payload.data(), &size) != 0;
  // The temporary cache source would make the image count as restored from the cache.
  KimInfoDestroyCacheData(image_);
  if (!made || size <= 0) return {};
  payload.resize(static_cast<size_t>(size));
  return payload;
}

void CCacheDataPayload::Clear() {
  bytes_.clear();
  held_ = false;
}

bool CCacheDataPayload::Load(const BYTE* payload, size_t size, const wchar_t*, bool* stale) {
  if (stale) *stale = false;
  bytes_.assign(payload, payload + size);
  held_ = true;
  return true;
}
