// SPDX-License-Identifier: GPL-3.0-or-later
// `COrvZoomStorage`, the named zoom states of one document in the user's order: each entry a
// view's zoom state and page under a name of its own (or none). Entries travel as zoom-state
// records (type 38) over the document's transport channels.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "kba/orv_view.h"
#include "kba/vector/model/view_mapper.h"

class COrvZoomStorage final : public COrvUnknown<IOrvZoomStorage, IID_IOrvZoomStorage> {
 public:
  COrvZoomStorage() = default;
  ~COrvZoomStorage() override;

  HRESULT Add(IUnknown* view, BSTR name, int32_t after, int32_t* index) override;
  HRESULT Update(int32_t index, IUnknown* view) override;
  HRESULT Move(int32_t index, int32_t after) override;
  HRESULT Delete(int32_t index) override;
  HRESULT DeleteAll() override;
  HRESULT Apply(int32_t index, IUnknown* view) override;
  HRESULT GetCount(int32_t* count) override;
  HRESULT GetName(int32_t index, BSTR* out) override;
  HRESULT SetName(int32_t index, BSTR name) override;
  HRESULT Load(IUnknown* source, void* channel) override;
  HRESULT Save(IUnknown* target, void* channel, uint32_t flags) override;

 private:
  struct Entry {
    tagORVZOOMSTATE state{};
    int32_t page = 0;
    BSTR name = nullptr;
    Entry* previous = nullptr;
    Entry* next = nullptr;
  };
  Entry* At(int32_t index) const;
  // The entry at the index and the view behind `view` (with a reference); E_INVALIDARG when
  // either is missing.
  HRESULT EntryAndView(int32_t index, IUnknown* view, Entry** entry, IOrvView** shown) const;
  // Links the entry first (null) or after `after`.
  void Link(Entry* entry, Entry* after);
  void Unlink(Entry* entry);
  // A new entry holding a copy of the name, or null when memory is short.
  static Entry* MakeEntry(BSTR name);

  Entry* first_ = nullptr;
  Entry* last_ = nullptr;
};
