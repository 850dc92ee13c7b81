// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/undo_records.h"

#include <new>

#include "kba/vector/document/undo_manager.h"

namespace {

// While the document's history tracks, makes a record with `make` (the document's interface
// in, a new present record or null out), takes its content out at once for a removal (state
// 0), and hands it to the open step. A removal the document refuses is answered and not kept.
template <typename Make>
HRESULT MakeRecord(IUnknown* document, int state, Make make) {
  IOrvUndoManager* manager = nullptr;
  IOrvDocument* doc = nullptr;
  if (FAILED(UndoManagerOf(document, &manager, &doc))) return E_INVALIDARG;
  HRESULT result = S_FALSE;
  if (manager->IsTracking()) {
    CUndoToggle* record = make(doc);
    if (!record) {
      result = E_FAIL;
    } else {
      record->AddRef();
      RECT dirty{0, 0, 0, 0};
      result = state == 0 ? record->Toggle(&dirty) : S_OK;
      if (SUCCEEDED(result)) result = manager->AddRecord(static_cast<IOrvUndoRecord*>(record));
      record->Release();
    }
  }
  doc->Release();
  manager->Release();
  return result;
}

}  // namespace

HRESULT CUndoToggle::Toggle(RECT* dirty) {
  const HRESULT done = present_ ? TakeOut(dirty) : PutBack(dirty);
  if (SUCCEEDED(done)) present_ = !present_;
  return done;
}

CUndoRecordAddDelObject::~CUndoRecordAddDelObject() {
  if (held_) document_->FreeDetachedObjects(held_);
}

HRESULT CUndoRecordAddDelObject::TakeOut(RECT*) {
  return document_->DetachObjects(objects_.data(), static_cast<uint32_t>(objects_.size()), &held_);
}

HRESULT CUndoRecordAddDelObject::PutBack(RECT*) {
  const HRESULT restored = document_->RestoreObjects(held_);
  if (SUCCEEDED(restored)) held_ = nullptr;  // the document freed the list
  return restored;
}

HRESULT KvdUndoRecord_AddDelObject(IUnknown* document, const tagOBJECTDATA* objects, unsigned long count, int state) {
  if (!objects && count) return E_INVALIDARG;
  return MakeRecord(document, state, [&](IOrvDocument* doc) -> CUndoToggle* {
    try {
      return new CUndoRecordAddDelObject(doc, objects, static_cast<uint32_t>(count));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  });
}

HRESULT KvdUndoRecord_AddDelLayer(IUnknown* document, int layer, int state) {
  return MakeRecord(document, state, [&](IOrvDocument* doc) -> CUndoToggle* {
    IOrvVirtualLayers* layers = nullptr;
    if (FAILED(doc->GetVirtualLayers(&layers)) || !layers) return nullptr;
    layers->Release();  // the document holds its layers as long as its history
    return new (std::nothrow) CUndoRecordAddDelLayer(layers, layer);
  });
}

HRESULT KvdUndoRecord_AddDelPage(IUnknown* document, unsigned long page, int state) {
  return MakeRecord(document, state, [&](IOrvDocument* doc) -> CUndoToggle* {
    return new (std::nothrow) CUndoRecordAddDelPage(doc, static_cast<int32_t>(page));
  });
}
