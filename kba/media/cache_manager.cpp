// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/cache_manager.h"

#include <new>

#include "kba/media/folder_handles.h"
#include "kba/media/util.h"
#include "platform/win/file_ops.h"

namespace {

constexpr HRESULT kNothing = S_FALSE;

bool IsEmpty(const wchar_t* text) { return !text || !text[0]; }

// The batch the calling thread asked for: taken with the first read, so that a paint whose
// cells read nothing from the cache never waits for it.
struct ThreadBatch {
  CKluCacheManager* manager = nullptr;
  int depth = 0;
  bool held = false;
};
thread_local ThreadBatch t_batch;

}  // namespace

CKluCacheManager* KdaCreateCacheManager(bool ignoreTimes, bool keyByName) {
  auto* manager = new (std::nothrow) CKluCacheManager;
  if (!manager) return nullptr;
  manager->Configure(ignoreTimes, keyByName, 0, 75);
  manager->AddRef();
  return manager;
}

CKluCacheManager::~CKluCacheManager() { CloseLocked(); }

void CKluCacheManager::Configure(bool ignoreTimes, bool keyByName, int format, int quality) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  CloseLocked();
  ignoreTimes_ = ignoreTimes;
  keyByName_ = keyByName;
  format_ = format;
  quality_ = quality;
}

void CKluCacheManager::CloseLocked() {
  driver_.CloseCacheFile();
  folder_.clear();
}

HRESULT CKluCacheManager::IsClosed() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return folder_.empty() ? S_FALSE : S_OK;
}

HRESULT CKluCacheManager::DeleteCacheFile(const wchar_t* path) {
  if (IsEmpty(path)) return E_INVALIDARG;
  std::wstring target = path;
  if (!KdaUtilFileExistsW(path)) {
    KdaUtilWStringAddBackslash(&target);
    target += kCacheFileName;
  }
  KdaCacheFilesGuard files;
  return DeleteFileW(target.c_str()) ? S_OK : KDA_E_CACHE_READ_ONLY;
}

HRESULT CKluCacheManager::Open(const wchar_t* folder, BOOL recreate, int capacity) {
  if (IsEmpty(folder)) return E_INVALIDARG;
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  CloseLocked();
  // A file where the folder should be gives way to it.
  if (KdaFolderIsExistingFile(folder, nullptr)) DeleteFileW(folder);
  if (!KdaUtilCreateDirectoryPath(folder, TRUE, FALSE)) return E_FAIL;
  std::wstring withSeparator = folder;
  KdaUtilWStringAddBackslash(&withSeparator);
  const std::wstring file = withSeparator + kCacheFileName;
  if (capacity <= 0 || !driver_.CreateCacheFile(file.c_str(), recreate != FALSE, static_cast<uint32_t>(capacity),
                                                CCacheNodeDisk())) {
    return E_FAIL;
  }
  folder_ = withSeparator;
  return S_OK;
}

HRESULT CKluCacheManager::Close() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  CloseLocked();
  return S_OK;
}

HRESULT CKluCacheManager::GetFolder(wchar_t* buffer, int length) {
  if (!buffer || length <= 0) return E_INVALIDARG;
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  const size_t copied = std::min(folder_.size(), static_cast<size_t>(length) - 1);
  std::wmemcpy(buffer, folder_.data(), copied);
  buffer[copied] = L'\0';
  return folder_.empty() ? kNothing : S_OK;
}

HRESULT CKluCacheManager::CheckEntry(const wchar_t* path, const FILETIME* lastWrite) const {
  if (folder_.empty()) return kNothing;
  return IsEmpty(path) || !lastWrite ? E_INVALIDARG : S_OK;
}

CCacheNodeDisk CKluCacheManager::KeyOf(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow,
                                       DWORD sizeHigh) const {
  const uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  return CCacheNodeDisk(path, lastWrite, size, ignoreTimes_, keyByName_);
}

HRESULT CKluCacheManager::Put(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh,
                              HIMAGE thumbnail, HIMAGE information) {
  int format = 0;
  int quality = 0;
  {
    const std::lock_guard<std::recursive_mutex> hold(lock_);
    if (const HRESULT checked = CheckEntry(path, lastWrite); checked != S_OK) return checked;
    format = format_;
    quality = quality_;
  }
  // The payloads are made before the cache is locked: encoding a thumbnail takes longer than
  // storing it, and every thread and process of the suite waits for that lock. Information
  // with nothing to keep (a picture's text chunks alone) gives no payload, and the thumbnail
  // is stored without it.
  std::vector<CCacheDataPayload> payloads;
  payloads.reserve(2);
  if (thumbnail) {
    CCacheDataImage image(static_cast<uint32_t>(format), quality);
    const HIMAGE reference = KIMCreateImageFrom(thumbnail, 1);
    if (!reference) return E_FAIL;
    image.SetImage(reference);
    payloads.emplace_back(kCacheKindImage, image.Save());
  }
  if (information) {
    CCacheDataExif exif;
    const HIMAGE reference = KIMCreateImageFrom(information, 1);
    if (!reference) return E_FAIL;
    exif.SetImage(reference);
    if (std::vector<BYTE> bytes = exif.Save(); !bytes.empty()) payloads.emplace_back(kCacheKindExif, std::move(bytes));
  }
  if (payloads.empty()) return kNothing;
  CCacheDataBase* objects[2] = {};
  for (size_t i = 0; i < payloads.size(); ++i) objects[i] = &payloads[i];
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (folder_.empty()) return kNothing;
  const CCacheNodeDisk key = KeyOf(path, lastWrite, sizeLow, sizeHigh);
  if (!key.IsValid()) return kNothing;  // a path too long for the key is not cached
  return driver_.WriteNode(&key, objects, static_cast<int>(payloads.size()));
}

HRESULT CKluCacheManager::Get(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh,
                              HIMAGE* thumbnail, HIMAGE* information) {
  return Fetch(path, lastWrite, sizeLow, sizeHigh, thumbnail, information, false);
}

HRESULT CKluCacheManager::GetThumbnail(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh,
                                       HIMAGE* thumbnail, HIMAGE* information) {
  if (!thumbnail) return E_INVALIDARG;
  return Fetch(path, lastWrite, sizeLow, sizeHigh, thumbnail, information, true);
}

HRESULT CKluCacheManager::Fetch(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh,
                                HIMAGE* thumbnail, HIMAGE* information, bool informationOptional) {
  CCacheDataPayload thumbnailBytes(kCacheKindImage);
  CCacheDataPayload informationBytes(kCacheKindExif);
  CCacheNodeDisk key;
  {
    const std::lock_guard<std::recursive_mutex> hold(lock_);
    JoinBatchLocked();
    const HRESULT checked = CheckEntry(path, lastWrite);
    if (checked != kNothing) {
      if (thumbnail) *thumbnail = 0;
      if (information) *information = 0;
    }
    if (checked != S_OK) return checked;
    key = KeyOf(path, lastWrite, sizeLow, sizeHigh);
    if (!key.IsValid()) return kNothing;
    CCacheDataBase* objects[2] = {};
    int count = 0;
    if (thumbnail) objects[count++] = &thumbnailBytes;
    if (information) objects[count++] = &informationBytes;
    if (driver_.ReadNode(&key, count ? objects : nullptr, count) != S_OK) return kNothing;
  }
  // Only a fetch that found every kind it needs hands anything out.
  if ((thumbnail && !thumbnailBytes.HasData()) ||
      (information && !informationOptional && !informationBytes.HasData())) {
    return kNothing;
  }
  if (!informationBytes.HasData()) information = nullptr;  // an optional one not there stays 0
  // Decoded outside the lock. Stale metadata, or a thumbnail that does not decode, drops the
  // entry, so that the file is decoded and stored again.
  CCacheDataImage image(0, 0);
  CCacheDataExif exif;
  const std::wstring fullPath = key.GetFullPath();
  bool stale = false;
  bool loaded = true;
  if (thumbnail) {
    loaded = image.Load(thumbnailBytes.Bytes().data(), thumbnailBytes.Bytes().size(), nullptr, nullptr);
    stale = !loaded;
  }
  if (loaded && information) {
    loaded = exif.Load(informationBytes.Bytes().data(), informationBytes.Bytes().size(),
                       fullPath.empty() ? nullptr : fullPath.c_str(), &stale);
  }
  if (!loaded) {
    if (stale) DropEntry(key);
    return kNothing;
  }
  if (thumbnail) *thumbnail = image.TakeImage();
  if (information) *information = exif.TakeImage();
  return S_OK;
}

void CKluCacheManager::DropEntry(const CCacheNodeDisk& key) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!folder_.empty()) driver_.DeleteExactNode(&key);
}

HRESULT CKluCacheManager::Remove(const wchar_t* path) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (folder_.empty()) return kNothing;
  CCacheNodeDisk key;
  if (!key.SetFromFile(path, ignoreTimes_, keyByName_)) return E_FAIL;
  if (!key.IsValid()) return kNothing;
  return driver_.DeleteNode(&key);
}

HRESULT CKluCacheManager::RemoveKind(const GUID& kind) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return folder_.empty() ? E_UNEXPECTED : driver_.RemoveKind(kind);
}

HRESULT CKluCacheManager::Resize(int capacity) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (folder_.empty()) return E_UNEXPECTED;
  return capacity <= 0 ? E_INVALIDARG : driver_.Resize(static_cast<uint32_t>(capacity));
}

HRESULT CKluCacheManager::GetCounts(int* capacity, int* used) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (folder_.empty()) return E_UNEXPECTED;
  int32_t total = 0;
  int32_t filled = 0;
  const HRESULT result = driver_.GetCounts(&total, &filled);
  if (capacity) *capacity = total;
  if (used) *used = filled;
  return result;
}

HRESULT CKluCacheManager::IsWritable() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  return folder_.empty() ? 0 : driver_.IsWritable();
}

HRESULT CKluCacheManager::BeginBatch() {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (folder_.empty() || (t_batch.manager && t_batch.manager != this)) return S_FALSE;
  t_batch.manager = this;
  ++t_batch.depth;
  return S_OK;
}

HRESULT CKluCacheManager::EndBatch() {
  if (t_batch.manager != this || --t_batch.depth > 0) return S_OK;
  LeaveBatch();
  t_batch = {};
  return S_OK;
}

void CKluCacheManager::LeaveBatch() {
  if (t_batch.manager != this || !t_batch.held) return;
  driver_.EndBatch();  // nothing left to end when the cache was closed meanwhile
  t_batch.held = false;
  lock_.unlock();
}

void KdaCacheLeaveThreadBatch() {
  if (t_batch.manager) t_batch.manager->LeaveBatch();
}

void CKluCacheManager::JoinBatchLocked() {
  if (t_batch.manager != this || t_batch.held || !driver_.BeginBatch()) return;
  // The manager's lock stays held with the driver's to the batch's end, in the order every
  // call takes them.
  lock_.lock();
  t_batch.held = true;
}

HRESULT CKluCacheManager::GetThumbnailFormat(int* format, int* quality) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  if (format) *format = format_;
  if (quality) *quality = quality_;
  return S_OK;
}

HRESULT CKluCacheManager::SetThumbnailFormat(int format, int quality) {
  const std::lock_guard<std::recursive_mutex> hold(lock_);
  format_ = format;
  quality_ = quality;
  return S_OK;
}
