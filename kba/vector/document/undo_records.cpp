// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/undo_records.h"

#include <new>

#include "kba/data_pack.h"
#include "kba/orv_object.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/objects/object_undo.h"

namespace {

// While the document's history tracks, makes a record with `make` (the document's interface in,
// a new record or null out), readies it with `ready` (a removal takes its content out there),
// and hands it to the open step. A record that cannot be readied answers why and is not kept.
template <typename Make, typename Ready>
HRESULT MakeRecord(IUnknown* document, Make make, Ready ready) {
  // Both interfaces come back with a reference, which the two releases at the end return on each
  // path past this check. S_FALSE stands as the answer when nothing is tracked. In that case
  // neither `make` nor `ready` has run, so a removal that relies on `ready` has not taken place.
  IOrvUndoManager* manager = nullptr;
  IOrvDocument* doc = nullptr;
  if (FAILED(UndoManagerOf(document, &manager, &doc))) return E_INVALIDARG;
  HRESULT result = S_FALSE;
  if (manager->IsTracking()) {
    auto* record = make(doc);
    if (!record) {
      result = E_FAIL;
    } else {
      // The local reference keeps the record alive through `ready` and `AddRecord`. If either
      // fails and nobody else holds the record, the Release below destroys it, and its destructor
      // gives up whatever it had kept.
      record->AddRef();
      result = ready(*record);
      if (SUCCEEDED(result)) result = manager->AddRecord(static_cast<IOrvUndoRecord*>(record));
      record->Release();
    }
  }
  doc->Release();
  manager->Release();
  return result;
}

// A toggle record made present, taken out at once for a removal (state 0).
template <typename Make>
HRESULT MakeToggle(IUnknown* document, int state, Make make) {
  // The removal itself happens here, inside `ready`, before the record joins the step, so a
  // refused removal leaves no record behind. The rectangle is local and is dropped afterwards, so
  // the caller learns nothing of the area touched.
  return MakeRecord(document, make, [state](CUndoToggle& record) {
    RECT dirty{0, 0, 0, 0};
    return state == 0 ? record.Toggle(&dirty) : S_OK;
  });
}

// The drawing object an object handle names, with a reference, or null.
IOrvObject* ObjectOf(const tagOBJECTDATA& object) { return object.holder ? object.holder->GetObject() : nullptr; }

}  // namespace

CUndoRecordData::~CUndoRecordData() { Drop(kept_); }

// Has to succeed once before the first replay, because `Swap` passes `kept_` straight to
// ApplyRecord. It overwrites `kept_` without dropping it, so a second call would lose the style
// references of the first record.
bool CUndoRecordData::Keep() {
  kept_ = Pack();
  return !kept_.empty();
}

// A non-empty result carries style references and an empty one carries none. Whoever receives a
// non-empty record must therefore either store it in `kept_` or pass it to `Drop`.
std::vector<uint8_t> CUndoRecordData::Pack() {
  std::vector<uint8_t> record;
  IOrvObject* object = ObjectOf(object_);
  if (!object) return record;
  uint32_t size = 0;
  // The size is asked for first and the buffer made to fit. A size smaller than the transport
  // header is refused because the style calls read the buffer through that header type.
  if (SUCCEEDED(object->GetRecordSize(0, &size, no_styles_)) && size >= sizeof(tagORVTRANSPORTHEADER_RT)) {
    record.resize(size);
    auto* packed = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
    if (SUCCEEDED(object->PackRecord(0, size, packed, no_styles_))) {
      KvdDataPackAddStyleRef(packed, document_);
    } else {
      // No style reference has been taken yet, so clearing the bytes is enough and the empty
      // vector reports the failure.
      record.clear();
    }
  }
  object->Release();
  return record;
}

// Serves kept and temporary records alike. The references are returned before the bytes are
// cleared, since the release call finds the styles by reading the record.
void CUndoRecordData::Drop(std::vector<uint8_t>& record) {
  if (record.empty()) return;
  KvdDataPackReleaseStyleRef(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), document_);
  record.clear();
}

// Exchanges the object's state with the kept one. With A kept and B in the object, an undo leaves
// A in the object and B kept, and the redo that follows reverses this.
HRESULT CUndoRecordData::Swap(RECT*) {
  // The present state must be packed before ApplyRecord overwrites it, or there would be nothing
  // to go back to.
  std::vector<uint8_t> present = Pack();
  IOrvObject* object = ObjectOf(object_);
  if (present.empty() || !object) {
    if (object) object->Release();
    Drop(present);
    return E_FAIL;
  }
  const HRESULT applied = object->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(kept_.data()));
  object->Release();
  // `kept_` is still untouched here, so the same replay can be tried again. Just the fresh copy
  // gives its references back.
  if (FAILED(applied)) {
    Drop(present);
    return applied;
  }
  // The old record keeps its style references until it has been applied, so the styles it names
  // stay referenced while the object loads them.
  Drop(kept_);
  kept_ = std::move(present);
  return S_OK;
}

HRESULT CUndoRecord4Point::Swap(RECT*) {
  IOrvObject* object = ObjectOf(object_);
  if (!object) return E_FAIL;
  POINT* present = nullptr;
  HRESULT result = object->GetFramePoints(&present);
  if (SUCCEEDED(result) && present) {
    // The four points are copied out before SetFramePoints runs, so the saved frame does not
    // depend on what that call does to the memory behind `present`. `frame_` changes only after
    // success.
    POINT former[4];
    std::copy(present, present + 4, former);
    result = object->SetFramePoints(frame_);
    if (SUCCEEDED(result)) std::copy(former, former + 4, frame_);
  } else if (SUCCEEDED(result)) {
    result = E_FAIL;
  }
  object->Release();
  return result;
}

// Swaps the object's place with the stored one. Say C was moved in A B C to give A C B, so
// `former_` names B. Undo notes A as the present predecessor, moves C behind B, and stores A for
// the redo.
HRESULT CUndoRecordChangeObjectNode::Swap(RECT*) {
  CStdServer* objects = static_cast<CKWLayer*>(former_.layer->Data())->Objects();
  // Read before the move, which changes the predecessor. A null predecessor records that the
  // object stood first in the layer's list.
  const tagOBJECTDATA present{object_.layer, object_.page, object_.object->Server()->GetPrev(object_.object),
                              nullptr};
  // After the node it followed, or before the layer's bottom object.
  tagOBJECTDATA target = former_;
  if (!target.object) target.object = objects->GetFirst();
  target.holder = CKWDoc::HolderOf(target.object);
  // The last argument looks at `former_.object` and not at `target.object`, which may just have
  // been filled with the first node. 1 places the object after the target, 0 before it.
  const HRESULT moved = document_->MoveObject(&object_, &target, former_.object ? 1 : 0);
  if (FAILED(moved)) return moved;
  former_ = present;
  return S_OK;
}

HRESULT KvdUndoRecord_ChangeObjectNode(IUnknown* document, const tagOBJECTDATA* object, const tagOBJECTDATA* former) {
  // `Swap` dereferences the object's node and the former layer, so both are required. A null
  // former node is accepted and stands for the bottom of the layer.
  if (!object || !former || !object->object || !former->layer) return E_INVALIDARG;
  return MakeRecord(
      document, [&](IOrvDocument* doc) { return new (std::nothrow) CUndoRecordChangeObjectNode(doc, *object, *former); },
      [](CUndoRecordChangeObjectNode&) { return S_OK; });
}

// Packs the state the object has at the moment of the call, so it must run before the change that
// is to be undone.
HRESULT KvdUndoRecord_Data(IUnknown* document, const tagOBJECTDATA* object, int no_styles) {
  if (!object) return E_INVALIDARG;
  return MakeRecord(
      document, [&](IOrvDocument*) { return new (std::nothrow) CUndoRecordData(document, *object, no_styles); },
      [](CUndoRecordData& record) { return record.Keep() ? S_OK : E_FAIL; });
}

HRESULT KvdUndoRecord_4Point(IUnknown* document, const tagOBJECTDATA* object, const POINT* frame) {
  if (!object || !frame) return E_INVALIDARG;
  return MakeRecord(
      document, [&](IOrvDocument*) { return new (std::nothrow) CUndoRecord4Point(*object, frame); },
      [](CUndoRecord4Point&) { return S_OK; });
}

const ObjectUndoMakers* DocumentUndoMakers() {
  // One table, built on the first call, serves all documents: its entries keep no state and take
  // the document as an argument.
  static const ObjectUndoMakers makers{
      KvdUndoRecord_Data,
      KvdUndoRecord_4Point,
      [](IUnknown* document) { KvdUndoDisableTracking(document); },
      [](IUnknown* document) { KvdUndoEnableTracking(document); },
      [](IUnknown* document, uint32_t name) {
        // The pointer argument carries a numeric string id, not the address of a text, and must
        // not be read as a string.
        return KvdUndoStartTracking(document, nullptr, reinterpret_cast<const char*>(uintptr_t{name}));
      },
      [](IUnknown* document) { KvdUndoStopTracking(document); },
  };
  return &makers;
}

// The state flips only on success, so after a refusal the next replay attempts the same direction
// again.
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
  // On failure `held_` stays set, so the record still owns the detached objects and frees them
  // when it is destroyed.
  const HRESULT restored = document_->RestoreObjects(held_);
  if (SUCCEEDED(restored)) held_ = nullptr;  // the document freed the list
  return restored;
}

HRESULT KvdUndoRecord_AddDelObject(IUnknown* document, const tagOBJECTDATA* objects, unsigned long count, int state) {
  if (!objects && count) return E_INVALIDARG;
  return MakeToggle(document, state, [&](IOrvDocument* doc) -> CUndoToggle* {
    // The nothrow form of new would not be enough here: the constructor copies the handles into a
    // vector, which can throw by itself. Either failure becomes a null record, which `MakeRecord`
    // answers with E_FAIL.
    try {
      return new CUndoRecordAddDelObject(doc, objects, static_cast<uint32_t>(count));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  });
}

HRESULT KvdUndoRecord_AddDelLayer(IUnknown* document, int layer, int state) {
  return MakeToggle(document, state, [&](IOrvDocument* doc) -> CUndoToggle* {
    IOrvVirtualLayers* layers = nullptr;
    if (FAILED(doc->GetVirtualLayers(&layers)) || !layers) return nullptr;
    layers->Release();  // the document holds its layers as long as its history
    return new (std::nothrow) CUndoRecordAddDelLayer(layers, layer);
  });
}

HRESULT KvdUndoRecord_AddDelPage(IUnknown* document, unsigned long page, int state) {
  return MakeToggle(document, state, [&](IOrvDocument* doc) -> CUndoToggle* {
    return new (std::nothrow) CUndoRecordAddDelPage(doc, static_cast<int32_t>(page));
  });
}

// Needs a handle that `IsGroup` has accepted, because the end marker is dereferenced at once.
// Members are initialised in the order of their declaration, so `end_` must stay declared ahead of
// `end_after_`. In a group without members `end_after_` is the begin marker.
CUndoGroupLinks::CUndoGroupLinks(const tagOBJECTDATA& begin)
    : begin_(begin),
      end_(begin.holder->group_end),
      end_after_(end_->Server()->GetPrev(end_)),
      outer_(begin.holder->group_link) {}

bool CUndoGroupLinks::IsGroup(const tagOBJECTDATA& begin) {
  if (!begin.object || !begin.holder || !begin.layer || !begin.holder->IsGroupBegin()) return false;
  CStdNode* end = begin.holder->group_end;
  CStdServer* objects = static_cast<CKWLayer*>(begin.layer->Data())->Objects();
  return end && end != begin.object && end->Server() == objects && begin.object->Server() == objects;
}

// Checked before each relink, since a node that has gone to another list must not be used as an
// anchor in this one.
CStdServer* CUndoGroupLinks::Objects() const {
  CStdServer* objects = static_cast<CKWLayer*>(begin_.layer->Data())->Objects();
  const bool whole = begin_.object->Server() == objects && end_->Server() == objects && end_after_->Server() == objects;
  return whole ? objects : nullptr;
}

HRESULT CUndoGroupLinks::Rebuild() {
  CStdServer* objects = Objects();
  if (!objects) return E_FAIL;
  // The end marker has to move before the loop below. After an ungroup the list reads B E a b, and
  // a walk from B to E would meet no members; once E is back behind b it reads B a b E.
  if (end_after_ != end_->Server()->GetPrev(end_)) {
    objects->LockForWrite();
    objects->Attach(objects->Detach(end_), end_after_);
    objects->Unlock();
  }
  for (CStdNode* node = objects->GetNext(begin_.object); node && node != end_; node = objects->GetNext(node)) {
    CAbsObject* holder = CKWDoc::HolderOf(node);
    // Nodes linked to a group nested inside this one fail the comparison and keep their inner
    // link.
    if (holder->group_link == outer_) holder->group_link = begin_.object;
  }
  begin_.holder->group_link = outer_;
  begin_.holder->group_end = end_;
  return S_OK;
}

// Members are relinked first, while the end marker still closes the range. With `close`, B a b E
// then becomes B E a b.
HRESULT CUndoGroupLinks::Dissolve(bool close) {
  CStdServer* objects = Objects();
  if (!objects) return E_FAIL;
  for (CStdNode* node = objects->GetNext(begin_.object); node && node != end_; node = objects->GetNext(node)) {
    CAbsObject* holder = CKWDoc::HolderOf(node);
    if (holder->group_link == begin_.object) holder->group_link = outer_;
  }
  if (!close) return S_OK;
  objects->LockForWrite();
  objects->Attach(objects->Detach(end_), begin_.object);
  objects->Unlock();
  begin_.holder->group_link = nullptr;
  return S_OK;
}

HRESULT CUndoRecordLockUnlock::Toggle() {
  // The new value follows from `locked_`, not from the flag word, and the other bits are
  // preserved.
  if (!object_.holder) return E_FAIL;
  uint32_t& flags = object_.holder->flags;
  flags = locked_ ? flags & ~kHolderLocked : flags | kHolderLocked;
  locked_ = !locked_;
  return S_OK;
}

HRESULT CUndoRecordSwapBLend::Swap() {
  CStdServer* objects = static_cast<CKWLayer*>(begin_.layer->Data())->Objects();
  if (begin_.object->Server() != objects) return E_FAIL;
  CStdNode* first = objects->GetNext(begin_.object);
  CStdNode* body = first ? objects->GetNext(first) : nullptr;
  CStdNode* second = body ? objects->GetNext(body) : nullptr;
  // The third node must exist and must not be the end marker, otherwise there is no second key
  // object to exchange.
  if (!second || second == begin_.holder->group_end) return E_FAIL;
  objects->LockForWrite();
  // The order of the two moves matters. From B F M S E the first gives B S F M E, the second puts
  // F behind M and gives B S M F E.
  objects->Attach(objects->Detach(second), begin_.object);
  objects->Attach(objects->Detach(first), body);
  objects->Unlock();
  return S_OK;
}

HRESULT KvdUndoRecord_Group(IUnknown* document, const tagOBJECTDATA* begin) {
  // The group must already be linked when this is called, since its end marker and last member are
  // read from the list.
  if (!begin || !CUndoGroupLinks::IsGroup(*begin)) return E_INVALIDARG;
  return MakeRecord(
      document, [&](IOrvDocument*) { return new (std::nothrow) CUndoRecordGroup(*begin); },
      [](CUndoRecordGroup&) { return S_OK; });
}

HRESULT KvdUndoRecord_UnGroup(IUnknown* document, const tagOBJECTDATA* begin) {
  // Must be called while the group is still whole: the end marker's predecessor noted now is where
  // a later undo puts the marker back.
  if (!begin || !CUndoGroupLinks::IsGroup(*begin)) return E_INVALIDARG;
  return MakeRecord(
      document, [&](IOrvDocument*) { return new (std::nothrow) CUndoRecordUnGroup(*begin); },
      [](CUndoRecordUnGroup&) { return S_OK; });
}

HRESULT KvdUndoRecord_LockUnlock(IUnknown* document, const tagOBJECTDATA* object, int locked) {
  if (!object || !object->holder) return E_INVALIDARG;
  // `locked` describes the state after the change, so 1 makes the first undo clear the bit.
  return MakeRecord(
      document, [&](IOrvDocument*) { return new (std::nothrow) CUndoRecordLockUnlock(*object, locked); },
      [](CUndoRecordLockUnlock&) { return S_OK; });
}

HRESULT KvdUndoRecord_SwapBlend(IUnknown* document, const tagOBJECTDATA* begin) {
  if (!begin || !begin->object || !begin->layer || !begin->holder || !begin->holder->IsGroupBegin()) {
    return E_INVALIDARG;
  }
  return MakeRecord(
      document, [&](IOrvDocument*) { return new (std::nothrow) CUndoRecordSwapBLend(*begin); },
      [](CUndoRecordSwapBLend&) { return S_OK; });
}
