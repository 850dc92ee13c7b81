// SPDX-License-Identifier: GPL-3.0-or-later
// A catalogue search as a browser location: the path saves itself as its "index://" text, its
// item stands for the search in trees and history, and bound to a folder it runs the query on
// a worker thread and lists the photos found.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "kba/media/item_base.h"

class CKluPath_IndexQuery final : public CKluPath_Base {
 public:
  const std::wstring& text() const { return text_; }
  // Holds the text; false when memory runs out.
  HRESULT SetText(std::wstring text);

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  // The kind data: a hash of the upper-cased text (0 for none).
  HRESULT GetHash(uint64_t* hash) override;
  HRESULT IsEqual(IKluPath* other) override;
  HRESULT GetParent(IKluPath** parent) override;
  HRESULT CreateItem(tagKdaContext* context, IKdaItem** item, int32_t creationFlags, IKdaItem* parent) override;
  // IKdaFolder: the folder of the results; IKluFolderSource: the query's source;
  // IKluIndexQuery: the parsed query.
  HRESULT BindToObject(tagKdaContext* context, REFIID iid, void** object) override;

 private:
  std::wstring text_;
  uint64_t kind_data_ = 0;
};

// The parent of a file-system location: 1 with the parent (one reference) in `parent`, else 0
// with `parent` cleared; 0 for a null `parent` or a location of another kind.
int KluGetShellPathParent(IKluPath* path, IKluPath** parent);
// An empty location for the component engine (no reference); null when memory runs out.
IUnknown* KluConstructIndexQueryPath(int unused);
