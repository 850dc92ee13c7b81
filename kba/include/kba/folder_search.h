// SPDX-License-Identifier: GPL-3.0-or-later
// Searches of the file system as locations of their own: the search-result path stores the
// folders to search, whether subfolders are searched, the condition (`IKdaFilter`) and the
// time of the search. Bound to a folder, its source walks the folders on a worker thread
// that the browser starts and stops through the search engine (`IKdaSearch`).
#pragma once

#include "kba/export.h"
#include "kba/folder_filter.h"
#include "kba/folder_items.h"

inline constexpr CLSID CLSID_KluPath_SearchResult = {
    0x56E9C5E5, 0xE54A, 0x4E8D, {0x8D, 0x08, 0x27, 0x95, 0xAD, 0x2A, 0x3A, 0x46}};
inline constexpr IID IID_IKdaSearch = {0x49FE9588, 0xABC5, 0x4DDD, {0xA7, 0x0B, 0xB1, 0xD5, 0x59, 0xE5, 0x30, 0xB6}};

struct IKdaSearch : IUnknown {
  // 1 once Start has succeeded, else 0.
  virtual int IsStarted() = 0;
  // 1 when no walk runs (none started, or it ended), 0 while it runs; E_UNEXPECTED without
  // a source.
  virtual HRESULT IsFinished() = 0;
  // Starts the walk: E_UNEXPECTED without a source, while a walk exists or without folders.
  virtual HRESULT Start() = 0;
  // Stops the walk and waits for it: S_OK, or S_FALSE when none ran.
  virtual HRESULT Stop() = 0;

 protected:
  ~IKdaSearch() = default;
};

// A search-result path over the roots (a reference each), the subfolder flag and the
// condition (a reference; the object itself, not a copy), made at the current time.
extern "C" KBA_API HRESULT KluCreateSearchPath(IKluPath** roots, int count, int includeSubfolders,
                                              IKdaFilter* condition, IKluPath** out);
// The roots of a search-result path (its own array, no references added) and their count;
// E_NOTIMPL for another kind of path, E_FAIL for a path without roots.
extern "C" KBA_API HRESULT KluGetPathRawDataFromSearchResultPathHack(IKluPath* path, IKluPath*** roots, int* count);
