// SPDX-License-Identifier: GPL-3.0-or-later
// The cache manager of a media context over one disk-cache driver, serialised by its own lock.
// Thumbnails and metadata blocks are encoded and decoded outside that lock; only their bytes
// travel to and from the driver under it.
#pragma once

#include <mutex>
#include <string>

#include "kba/cache_manager.h"
#include "kba/media/cache_driver.h"
#include "kba/media/folder_source.h"

class CKluCacheManager final : public COrvUnknown<IKluCacheManager, IID_IKluCacheManager> {
 public:
  CKluCacheManager() = default;
  ~CKluCacheManager() override;

  // Closes any open cache and sets the key flags and the thumbnail format.
  void Configure(bool ignoreTimes, bool keyByName, int format, int quality);

  HRESULT IsClosed() override;
  HRESULT DeleteCacheFile(const wchar_t* path) override;
  HRESULT Open(const wchar_t* folder, BOOL recreate, int capacity) override;
  HRESULT Close() override;
  HRESULT GetFolder(wchar_t* buffer, int length) override;
  HRESULT Put(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh, HIMAGE thumbnail,
              HIMAGE information) override;
  HRESULT Get(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh, HIMAGE* thumbnail,
              HIMAGE* information) override;
  HRESULT GetThumbnail(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh,
                       HIMAGE* thumbnail, HIMAGE* information) override;
  HRESULT Remove(const wchar_t* path) override;
  HRESULT RemoveKind(const GUID& kind) override;
  HRESULT Resize(int capacity) override;
  HRESULT GetCounts(int* capacity, int* used) override;
  HRESULT IsWritable() override;
  HRESULT GetThumbnailFormat(int* format, int* quality) override;
  HRESULT SetThumbnailFormat(int format, int quality) override;
  HRESULT BeginBatch() override;
  HRESULT EndBatch() override;
  // Lets go of the driver's batch and the lock that the calling thread's batch holds, until its
  // next read takes them again.
  void LeaveBatch();

 private:
  // Get and GetThumbnail: with `informationOptional` an entry without information still hands
  // out the thumbnail.
  HRESULT Fetch(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh, HIMAGE* thumbnail,
                HIMAGE* information, bool informationOptional);
  void CloseLocked();
  // Takes the driver's batch (and keeps the lock) when this thread asked for one.
  void JoinBatchLocked();
  // 1 while closed, E_INVALIDARG for a missing path or time, else S_OK.
  HRESULT CheckEntry(const wchar_t* path, const FILETIME* lastWrite) const;
  // Deletes the entry of exactly this key: its data turned out unusable after the read.
  void DropEntry(const CCacheNodeDisk& key);
  CCacheNodeDisk KeyOf(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh) const;

  std::recursive_mutex lock_;
  CCacheDriverDisk driver_;
  std::wstring folder_;
  bool ignoreTimes_ = false;
  bool keyByName_ = false;
  int format_ = 0;
  int quality_ = 75;
};

// A new manager with one reference, configured with the flags, format 0 and quality 75; null
// when memory runs out.
CKluCacheManager* KdaCreateCacheManager(bool ignoreTimes, bool keyByName);

// Lets go of the cache that a batch of the calling thread holds, until the thread reads the
// cache again: another thread's read, such as the worker's of a request just handed to it,
// then need not wait for the batch's end.
void KdaCacheLeaveThreadBatch();
