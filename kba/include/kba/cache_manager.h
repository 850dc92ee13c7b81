// SPDX-License-Identifier: GPL-3.0-or-later
// The disk cache of a media context: thumbnails and metadata of files kept between runs in
// "data.kelvo-rawdata-cache" of a folder the application chooses, under a key of the file's
// path, size and last-write time. Results: 0 done, 1 nothing found or nothing done, negative
// errors. While no cache is open, GetFolder, Put, Get and Remove answer 1, RemoveKind, Resize
// and GetCounts E_UNEXPECTED and IsWritable 0. Any thread may call it.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

// {0FC75544-1AB5-4514-AE62-79E6AF15C49F}
inline constexpr IID IID_IKluCacheManager = {
    0x0FC75544, 0x1AB5, 0x4514, {0xAE, 0x62, 0x79, 0xE6, 0xAF, 0x15, 0xC4, 0x9F}};

// The data kinds that RemoveKind takes: thumbnails and metadata.
// {97412C07-FF78-477B-B962-E742F740B01E}
inline constexpr GUID KLU_CACHE_KIND_THUMBNAIL = {
    0x97412C07, 0xFF78, 0x477B, {0xB9, 0x62, 0xE7, 0x42, 0xF7, 0x40, 0xB0, 0x1E}};
// {583A44CB-BC61-4F39-BA82-45C7DF310DAB}
inline constexpr GUID KLU_CACHE_KIND_METADATA = {
    0x583A44CB, 0xBC61, 0x4F39, {0xBA, 0x82, 0x45, 0xC7, 0xDF, 0x31, 0x0D, 0xAB}};

struct IKluCacheManager : IUnknown {
  // 1 when no cache file is open, 0 when one is.
  virtual HRESULT IsClosed() = 0;
  // Deletes the file the path names, or else the cache file in the folder it names: 0,
  // E_INVALIDARG for an empty path, 0xE0000483 when nothing could be deleted.
  virtual HRESULT DeleteCacheFile(const wchar_t* path) = 0;
  // Opens the cache file of the folder (created with its parents when missing); without
  // `recreate` a valid file keeps its own capacity, otherwise a new empty file of `capacity`
  // nodes replaces it. 0, E_INVALIDARG for an empty folder, E_FAIL.
  virtual HRESULT Open(const wchar_t* folder, BOOL recreate, int capacity) = 0;
  // Closes the cache file (compacting it when worth it) and forgets the folder; 0.
  virtual HRESULT Close() = 0;
  // The cache folder with its trailing separator, cut to length - 1; 0, or 1 when closed.
  virtual HRESULT GetFolder(wchar_t* buffer, int length) = 0;
  // Stores what is given (either may be 0; the caller keeps its images) under the key.
  virtual HRESULT Put(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh, HIMAGE thumbnail,
                      HIMAGE information) = 0;
  // Fetches what is asked for; 0 only when every asked kind is there (the images then belong
  // to the caller). With both outs null: 0 when an entry of the exact key exists.
  virtual HRESULT Get(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh,
                      HIMAGE* thumbnail, HIMAGE* information) = 0;
  // Deletes the entry of the file as it is on disk now: E_FAIL when the file does not exist.
  virtual HRESULT Remove(const wchar_t* path) = 0;
  virtual HRESULT RemoveKind(const GUID& kind) = 0;
  // Rebuilds the file with another node capacity: 0, 1 when it is that already, 0xE0000485
  // when the disk lacks space.
  virtual HRESULT Resize(int capacity) = 0;
  virtual HRESULT GetCounts(int* capacity, int* used) = 0;
  // 1 writable, 0 read-only or closed.
  virtual HRESULT IsWritable() = 0;
  // Thumbnails are stored uncompressed (0) or as JPEG (90) of the quality.
  virtual HRESULT GetThumbnailFormat(int* format, int* quality) = 0;
  virtual HRESULT SetThumbnailFormat(int format, int quality) = 0;
  // Added after the interface's first methods, so their slots stay where they were.
  // Fetches the thumbnail, and in the same read the information when the entry holds it (else
  // *information is 0): 0 when the thumbnail is there (the images then belong to the caller).
  // Information that no longer fits the file drops the entry, as with Get.
  virtual HRESULT GetThumbnail(const wchar_t* path, const FILETIME* lastWrite, DWORD sizeLow, DWORD sizeHigh,
                               HIMAGE* thumbnail, HIMAGE* information) = 0;
  // From the calling thread's first read of the cache to the matching EndBatch (batches nest),
  // keeps the cache file open and locked, so that a run of reads, such as the checks of one
  // paint, shares one open; other threads and processes wait meanwhile. 0, or 1 when closed or
  // another manager's batch is running on the thread. Call EndBatch, on the same thread, only
  // after BeginBatch answered 0.
  virtual HRESULT BeginBatch() = 0;
  virtual HRESULT EndBatch() = 0;

 protected:
  ~IKluCacheManager() = default;
};

// Holds a batch of the manager (when it has one) for its scope.
class KluCacheBatch {
 public:
  explicit KluCacheBatch(IKluCacheManager* manager)
      : manager_(manager && manager->BeginBatch() == S_OK ? manager : nullptr) {}
  ~KluCacheBatch() {
    if (manager_) manager_->EndBatch();
  }
  KluCacheBatch(const KluCacheBatch&) = delete;
  KluCacheBatch& operator=(const KluCacheBatch&) = delete;

 private:
  IKluCacheManager* const manager_;
};

struct tagKdaContext;
struct IKluPath;

// Fills the cache ahead of time on the context's own thread: makes the path's item, refreshes
// its information and loads its thumbnail through the cache, which stores what it decodes.
// The thumbnail goes to the caller when one was loaded and `thumbnail` is given (delete it with
// KIMDeleteImage). 0 or the first error of these steps; E_INVALIDARG for a missing context or
// path.
extern "C" KBA_API HRESULT KdaCachePrefetch(tagKdaContext* context, IKluPath* path, HIMAGE* thumbnail);
// The same for a file-system path.
extern "C" KBA_API HRESULT KdaCachePrefetchImage(tagKdaContext* context, const wchar_t* path, HIMAGE* thumbnail);
