// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue of a media context as the programs reach it: the index (`IKluIndex`, from
// KdaContextGetIndex), its configuration (`IKluIndexConfig`), a parsed "index://" query
// (`IKluIndexQuery`, bound from a catalogue-query location), and the full-text tokenizers as the
// preferences offer them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kba/export.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct IKdaItem;
struct IKluPath;
struct tagKdaContext;

inline constexpr IID IID_IKluIndex = {0x57EF8FBE, 0x0612, 0x4ACE, {0x9B, 0x0D, 0xD9, 0xA9, 0xA7, 0xB4, 0x2A, 0x67}};
inline constexpr IID IID_IKluIndexConfig = {0xCE263B69, 0x82D7, 0x4A7E, {0xB7, 0x9F, 0x41, 0xE4, 0xBE, 0xD6, 0xA6, 0x2F}};
inline constexpr IID IID_IKluIndexQuery = {0xF76D7389, 0xDF52, 0x47D1, {0xB8, 0x75, 0x9B, 0x75, 0xE3, 0x05, 0xB3, 0x36}};

// The catalogue still busy after the busy time-out while writing.
constexpr HRESULT KLU_E_INDEX_BUSY = static_cast<HRESULT>(0xE000048D);

// Folder lists are paths each ended by a zero, with one more zero at the end; null for none.
struct IKluIndexConfig : IUnknown {
  // S_FALSE when nothing changed, S_OK after writing, E_FAIL when the file refused the change
  // (nothing of it is kept).
  virtual HRESULT Commit() = 0;
  virtual const wchar_t* GetExcludedFolders() = 0;
  virtual const wchar_t* GetIncludedFolders() = 0;
  // A copy of a list with at least one path; an empty or null list removes it. S_FALSE when
  // there was nothing to remove and nothing to set.
  virtual HRESULT SetExcludedFolders(const wchar_t* list) = 0;
  virtual HRESULT SetIncludedFolders(const wchar_t* list) = 0;
  virtual const char* GetTokenizer() = 0;
  // Keeps the caller's text, which must stay valid until Commit; S_FALSE for the current name.
  virtual HRESULT SetTokenizer(const char* name) = 0;

 protected:
  ~IKluIndexConfig() = default;
};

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

// The conditions of an "index://" text. Texts come back in the caller's strings; label lists
// as names each ended by a zero, with one more zero at the end.
struct IKluIndexQuery : IUnknown {
  virtual HRESULT Parse(const wchar_t* text) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT HasAll() = 0;
  virtual HRESULT GetFullText(std::wstring* text, std::wstring* field) = 0;
  virtual HRESULT SetFullText(const wchar_t* text, const wchar_t* field) = 0;
  virtual HRESULT HasNoCaptureTime() = 0;
  virtual HRESULT HasAnyCaptureTime() = 0;
  virtual HRESULT GetCaptureTimeRangeCount(int32_t* count) = 0;
  virtual HRESULT GetCaptureTimeRange(int32_t index, int64_t* from, int64_t* to) = 0;
  virtual HRESULT GetLabels(BOOL* includeNone, BOOL* excludeNone, std::wstring* included, std::wstring* excluded) = 0;
  virtual HRESULT SetLabels(BOOL reset, BOOL includeNone, BOOL excludeNone, const wchar_t* included,
                            const wchar_t* excluded) = 0;
  virtual HRESULT GetRatingCount(int32_t* count) = 0;
  virtual HRESULT GetRating(int32_t index, int32_t* mode, int32_t* value) = 0;
  virtual HRESULT SetRating(BOOL reset, int32_t mode, int32_t value) = 0;
  virtual HRESULT HasNoGps() = 0;
  virtual HRESULT HasAnyGps() = 0;
  virtual HRESULT GetGpsPositionCount(int32_t* count) = 0;
  virtual HRESULT GetGpsPosition(int32_t index, double* latitude, double* longitude, double* radius) = 0;
  virtual HRESULT SetGpsPosition(BOOL remove, double latitude, double longitude, double radius) = 0;
  // The line that names the query in the browser; S_FALSE and an empty text for none.
  virtual HRESULT GetDisplayText(std::wstring* text) = 0;
  virtual HRESULT GetQueryText(std::wstring* text) = 0;
  // A catalogue-query location for the query text, with one reference.
  virtual HRESULT CreatePath(IKluPath** out) = 0;

 protected:
  ~IKluIndexQuery() = default;
};

// The number of tokenizers offered to the user: 17.
extern "C" KBA_API int KluGetTokenizerCount();
// The name of the offered tokenizer at an index from 0 to 16; null for any other index.
extern "C" KBA_API const char* KluGetTokenizerFromIndex(int index);
// The Windows locale id of a tokenizer name (exact, case-sensitive; SQLite's "simple" and
// "porter" included); 0 for a language-neutral tokenizer and for an unknown name.
extern "C" KBA_API LCID KluGetLCIDFromTokenizer(const char* name);
