// SPDX-License-Identifier: GPL-3.0-or-later
// The search-result path (`CKluPath_SearchResult`): roots, subfolder flag, condition and the
// time of the search, stored as path data; bound to a folder it yields the search's source.
#pragma once

#include <vector>

#include "kba/folder_search.h"
#include "kba/media/list_paths.h"

class CKluPath_SearchResult final : public CKluPath_ListBase {
 public:
  CKluPath_SearchResult() = default;
  // The path over the roots, flag and condition at `time`; E_OUTOFMEMORY.
  static HRESULT Create(IKluPath** roots, int count, int includeSubfolders, IKdaFilter* condition,
                        const FILETIME& time, IKluPath** out);

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT CreateItem(tagKdaContext* context, IKdaItem** item, int32_t creationFlags, IKdaItem* parent) override;
  HRESULT BindToObject(tagKdaContext* context, REFIID iid, void** object) override;

  std::vector<IKluPath*>& Roots() { return rootPointers_; }

 private:
  HRESULT LoadFrom(IStream* stream);
  void ClearRoots();

  std::vector<kp::ComPtr<IKluPath>> roots_;
  std::vector<IKluPath*> rootPointers_;  // the same roots, as the raw-data call hands them out
  int32_t includeSubfolders_ = 0;
  kp::ComPtr<IKdaFilter> condition_;
  bool contextPending_ = false;
  FILETIME time_{};
};

// A new, empty search-result path for the component engine (no reference); null when memory
// runs out.
IUnknown* KluConstructSearchResultPath(int unused);
