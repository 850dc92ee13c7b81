// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue of a media context: one SQLite file in the context's cache folder that holds a
// row per indexed photo with its file data, its main metadata values, two full-text rows and a
// GPS box, and the indexing thread that fills it in the background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

struct IKdaItem;
struct IKluIndexConfig;  // the detached copy of the folder rules and tokenizer
struct KluIndexingThread;  // the handle object of an indexing thread
struct tagKdaContext;

inline constexpr IID IID_IKluIndex = {0x57EF8FBE, 0x0612, 0x4ACE, {0x9B, 0x0D, 0xD9, 0xA9, 0xA7, 0xB4, 0x2A, 0x67}};

// The catalogue still busy after the busy time-out while writing.
constexpr HRESULT KLU_E_INDEX_BUSY = static_cast<HRESULT>(0xE000048D);

// Photos with a capture time on one day: the day as whole days since 1601 (the capture time
// divided by a day's 864000000000 units) and their count.
struct KluCaptureDayCount {
  int64_t day;
  int32_t count;
};

// Times are FILETIME values (100-ns units since 1601) as 64-bit integers.
struct IKluIndex : IUnknown {
  virtual HRESULT GetConfig(IKluIndexConfig** config) = 0;
  // S_OK with a non-zero cookie that tells one build of the file from another; S_FALSE with 0
  // while the file is not open.
  virtual HRESULT GetCookie(int32_t* cookie) = 0;
  // Removes every image; the folder rules and the tokenizer stay.
  virtual HRESULT ClearAll() = 0;
  // S_OK when a row was written; S_FALSE when the item is not indexed or did not change;
  // KLU_E_INDEX_BUSY when another writer kept the file locked.
  virtual HRESULT WriteItem(IKdaItem* item) = 0;
  virtual HRESULT GetCaptureTimeRange(int64_t* first, int64_t* last) = 0;
  virtual HRESULT GetImageCount(int32_t* count) = 0;
  virtual HRESULT GetNoCaptureTimeCount(int32_t* count) = 0;
  // Both times inclusive.
  virtual HRESULT CountInCaptureTimeRange(const int64_t* from, const int64_t* to, int32_t* count) = 0;
  // Indexes the file again, or removes it when it is gone.
  virtual HRESULT RefreshFile(tagKdaContext* context, const wchar_t* path) = 0;
  virtual HRESULT CountQuery(const wchar_t* query, int32_t* count) = 0;
  virtual HRESULT GetMatchOffsets(const wchar_t* text, int64_t imageId, wchar_t* buffer, size_t size) = 0;
  virtual HRESULT CountFullTextMatches(const wchar_t* text, const wchar_t* field, int32_t* count) = 0;
  // Every day with dated photos and its count, in ascending order, in one read.
  virtual HRESULT GetCaptureDayCounts(std::vector<KluCaptureDayCount>* days) = 0;

 protected:
  ~IKluIndex() = default;
};

// Opens (or creates) the catalogue file of a cache folder: S_OK with one reference;
// E_INVALIDARG for a null out or an empty folder; E_FAIL when the file can be neither opened
// nor created.
HRESULT KluCreateIndex(IKluIndex** index, const wchar_t* cacheFolder);
// Starts an indexing thread for the context (null: one that only serves deletions and
// requests): S_OK with its handle; E_FAIL when no thread can be started. The first thread
// started in the process takes the marks, requests and deletions.
HRESULT KluIndexingThreadStart(KluIndexingThread** thread, tagKdaContext* context);
// Stops the thread and frees its record: S_OK; E_INVALIDARG for null.
HRESULT KluIndexingThreadStop(KluIndexingThread* thread);
// Puts the path on the work list of the process's indexing thread: S_OK; S_FALSE when none
// runs; E_INVALIDARG for an empty path.
HRESULT KluIndexingThreadMarkPath(const wchar_t* path);
