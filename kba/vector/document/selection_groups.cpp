// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's commands that change the structure of its objects: wrapping the selected
// top-level objects in a group or a blend and dissolving selected groups and blends again. A
// group forms in the place of the object selected first, its members keeping their painting
// order; a blend is a group of its start object, a straight path between the centres and its end
// object.
#include <cstring>
#include <vector>

#include "kba/components.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/geometry/outline_edits.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/objects/blend_object.h"
#include "kba/vector/objects/curve_records.h"
#include "kba/vector/objects/group_links.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/util/double_list.h"
#include "platform/com/com.h"

namespace {

enum : uint32_t {
  kUndoCreateBlend = 2246,
  kUndoGroup = 2254,
  kUndoReverseBlend = 2267,
  kUndoRemoveBlend = 2273,
  kUndoUngroup = 2275,
};

constexpr int32_t kCommandGroup = 23;
constexpr int32_t kCommandUngroup = 24;
constexpr int32_t kCommandRemoveBlend = 28;
constexpr int32_t kCommandReverseBlend = 29;

// The curve record of an object without its styles, and the outline in it.
struct PackedCurve {
  std::vector<uint8_t> record;
  CurveBlock outline;
};

HRESULT PackCurve(CAbsObject* holder, PackedCurve& out) {
  IOrvObject* object = holder->GetObject();
  if (!object) return E_NOINTERFACE;
  uint32_t size = 0;
  HRESULT result = object->GetRecordSize(kRecordCurve, &size, 1);
  if (SUCCEEDED(result)) {
    out.record.assign(size, 0);
    result = object->PackRecord(kRecordCurve, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(out.record.data()), 1);
  }
  object->Release();
  if (FAILED(result)) return result;
  out.outline = CurveRecordOutline(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(out.record.data()));
  return out.outline ? S_OK : E_INVALIDARG;
}

// The blend marker's record: the header and a block of no colour stops.
std::vector<uint8_t> BlendRecord(int32_t steps, float turn) {
  std::vector<uint8_t> record(kRecordPayloadAt + kBlendDataHeadSize, 0);
  const tagORVTRANSPORTHEADER_RT header{static_cast<uint32_t>(record.size()), kRecordBlendBegin, 0, 0, 0, 0,
                                        kNoRecordId};
  std::memcpy(record.data(), &header, sizeof header);
  uint8_t* block = record.data() + kRecordPayloadAt;
  RecordPut<uint32_t>(block, 0, kBlendDataHeadSize);
  RecordPut<uint64_t>(block, 4, reinterpret_cast<uintptr_t>(block));
  RecordPut<int32_t>(block, 24, steps);
  RecordPut<float>(block, 28, turn);
  return record;
}

}  // namespace

HRESULT CSelection::CreateObject(const CLSID& clsid, const tagORVTRANSPORTHEADER_RT* record, IOrvObject** out) {
  *out = nullptr;
  void* made = nullptr;
  HRESULT result = KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made);
  if (FAILED(result)) return result;
  auto* object = static_cast<IOrvObject*>(made);
  result = object->SetDocument(document_);
  if (SUCCEEDED(result) && record) result = object->ApplyRecord(record);
  if (FAILED(result)) {
    object->Release();
    return result;
  }
  *out = object;
  return S_OK;
}

HRESULT CSelection::FormGroup(const CLSID& begin_class, const CLSID& end_class,
                              const tagORVTRANSPORTHEADER_RT* begin_record,
                              const tagORVTRANSPORTHEADER_RT* end_record, int32_t command) {
  // Both markers are made before the document is touched: a failure changes nothing.
  IOrvObject* begin = nullptr;
  IOrvObject* end = nullptr;
  HRESULT result = CreateObject(begin_class, begin_record, &begin);
  if (SUCCEEDED(result)) result = CreateObject(end_class, end_record, &end);
  if (FAILED(result)) {
    if (begin) begin->Release();
    return result;
  }
  const int32_t page = info_.page;
  BeginChange();
  BeginViewBatch();
  const tagOBJECTDATA target = DataOf(*EntryAt(dsDListFirst(entries_, nullptr)));
  std::vector<tagOBJECTDATA> members = CollectTopLevel();
  DeselectAll();
  // The end marker goes in unrecorded: undoing the begin marker's insertion takes the pair.
  tagOBJECTDATA closing{};
  tagOBJECTDATA opening{};
  KvdUndoDisableTracking(document_);
  result = document_->InsertObjectAt(end, &target, 0, &closing);
  KvdUndoEnableTracking(document_);
  if (SUCCEEDED(result)) {
    result = document_->InsertObjectAt(begin, &closing, 0, &opening);
    if (FAILED(result)) {
      // A refused begin marker takes its end marker back out: the document stays as it was.
      KvdUndoDisableTracking(document_);
      document_->DeleteObjects(&closing, 1);
      KvdUndoEnableTracking(document_);
    }
  }
  begin->Release();
  end->Release();
  if (SUCCEEDED(result)) {
    closing.holder->group_link = opening.object;
    opening.holder->group_end = closing.object;
    for (tagOBJECTDATA& member : members) {
      document_->MoveObject(&member, &closing, 0);
      member.holder->group_link = opening.object;
    }
    KvdUndoRecord_Group(document_, &opening);
    result = Select(&opening);
  }
  EndViewBatch();
  Rebuild();
  info_.last_command = FAILED(result) ? 1 : command;
  EndChange();
  if (SUCCEEDED(result)) InvalidateArea(page, info_.drawn_bounds);
  return result;
}

HRESULT CSelection::Group() {
  if (!pages_) return E_UNEXPECTED;
  if (info_.top_level < 2) return S_FALSE;
  const UndoStepScope step(document_, kUndoGroup);
  return FormGroup(CLSID_BeginGroupObj, CLSID_EndGroupObj, nullptr, nullptr, kCommandGroup);
}

HRESULT CSelection::DissolveGroups(int32_t type, int32_t command) {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count || info_.top_groups == 0) return S_FALSE;
  const int32_t page = info_.page;
  const RECT saved = info_.drawn_bounds;
  BeginChange();
  BeginViewBatch();
  HRESULT result = S_OK;
  for (dsDListItem* item = dsDListLast(entries_, nullptr); item && SUCCEEDED(result);) {
    dsDListItem* previous = dsDListPrev(item, nullptr);
    const Entry* entry = EntryAt(item);
    CAbsObject* holder = entry->holder;
    if (!holder->group_link && holder->IsGroupBegin() && holder->GetType() == type && holder->group_end) {
      result = DissolveGroup(item);
    }
    item = previous;
  }
  EndViewBatch();
  Rebuild();
  InvalidateOldAndNew(page, saved);
  info_.last_command = FAILED(result) ? 1 : command;
  EndChange();
  return FAILED(result) ? result : S_OK;
}

HRESULT CSelection::DissolveGroup(dsDListItem* begin_item) {
  const Entry* entry = EntryAt(begin_item);
  tagOBJECTDATA group = DataOf(*entry);
  CStdNode* begin = group.object;
  CStdNode* end = group.holder->group_end;
  HRESULT result = KvdUndoRecord_UnGroup(document_, &group);
  if (FAILED(result)) return result;
  // The members become top-level objects, still selected.
  ClearGroupLinks(begin);
  if (group.holder->GetType() == kObjectBlendBegin) {
    // A blend's path goes.
    CStdNode* start = GroupFirstMember(begin);
    CStdNode* path = start ? GroupNextMember(start) : nullptr;
    if (path) {
      tagOBJECTDATA handle{group.layer, group.page, path, CKWDoc::HolderOf(path)};
      if (handle.holder->selection_mark) RemoveEntry(reinterpret_cast<dsDListItem*>(handle.holder->selection_mark));
      result = document_->DeleteObjects(&handle, 1);
      if (FAILED(result)) return result;
    }
  }
  // The pair, now empty, stands together in the layer and in the entry list alike, so that
  // deleting the begin marker takes exactly the pair out of both. The end marker moves up to the
  // begin marker, as the ungroup record expects to find them.
  CStdServer* objects = static_cast<CKWLayer*>(group.layer->Data())->Objects();
  objects->LockForWrite();
  objects->Attach(objects->Detach(end), begin);
  objects->Unlock();
  auto* end_item = reinterpret_cast<dsDListItem*>(CKWDoc::HolderOf(end)->selection_mark);
  if (end_item) dsDListAttach(entries_, begin_item, 1, dsDListDetach(entries_, end_item));
  return document_->DeleteObjects(&group, 1);
}

HRESULT CSelection::Ungroup() {
  if (!pages_) return E_UNEXPECTED;
  const UndoStepScope step(document_, kUndoUngroup);
  return DissolveGroups(kObjectGroupBegin, kCommandUngroup);
}

HRESULT CSelection::RemoveBlend() {
  if (!pages_) return E_UNEXPECTED;
  const UndoStepScope step(document_, kUndoRemoveBlend);
  return DissolveGroups(kObjectBlendBegin, kCommandRemoveBlend);
}

HRESULT CSelection::CreateBlend(int32_t steps, float turn, int32_t) {
  if (!pages_) return E_UNEXPECTED;
  // A blend is made of exactly two objects: anything else is refused, the document untouched.
  std::vector<tagOBJECTDATA> objects = CollectTopLevel();
  if (objects.size() != 2) return E_INVALIDARG;
  PackedCurve curves[2];
  POINT centres[2];
  for (int i = 0; i < 2; ++i) {
    const HRESULT packed = PackCurve(objects[i].holder, curves[i]);
    if (FAILED(packed)) return packed;
    const tagMEGAPPLINE_RT outline = mpplMegaPackRecord(curves[i].outline.get());
    GetCentroid(&outline, &centres[i], 0);
  }
  POINT ends[2] = {centres[0], centres[1]};
  int32_t kinds[2] = {kKindLine, 100};
  tagMEGAPLINE_RT line{ends, kinds, 2, 0};
  const tagMEGAPPLINE_RT straight{&line, 1};
  CurveBlock path_record = BuildCurveRecord(straight, nullptr, 0);
  if (!path_record) return E_OUTOFMEMORY;
  IOrvObject* path = nullptr;
  HRESULT result =
      CreateObject(CLSID_CurveObj, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(path_record.get()), &path);
  if (FAILED(result)) return result;
  const UndoStepScope step(document_, kUndoCreateBlend);
  tagOBJECTDATA placed{};
  result = document_->InsertObjectAt(path, &objects[0], 1, &placed);
  path->Release();
  if (FAILED(result)) return result;
  Select(&placed);
  const std::vector<uint8_t> blend = BlendRecord(steps, turn);
  return FormGroup(CLSID_BeginGroupBlend, CLSID_EndGroupObj,
                   reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(blend.data()), nullptr, kCommandGroup);
}

HRESULT CSelection::ReverseBlend() {
  if (!pages_) return E_UNEXPECTED;
  dsDListItem* first = entries_ ? dsDListFirst(entries_, nullptr) : nullptr;
  // Only a blend with its three members is reversed; anything else is refused unchanged.
  if (!first || EntryAt(first)->type != kObjectBlendBegin) return E_INVALIDARG;
  tagOBJECTDATA blend = DataOf(*EntryAt(first));
  CStdNode* start = GroupFirstMember(blend.object);
  CStdNode* path = start ? GroupNextMember(start) : nullptr;
  CStdNode* end = path ? GroupNextMember(path) : nullptr;
  if (!end || GroupNextMember(end)) return E_INVALIDARG;
  const int32_t page = info_.page;
  BeginChange();
  HRESULT result = S_OK;
  {
    const UndoStepScope step(document_, kUndoReverseBlend);
    const RECT saved = info_.drawn_bounds;
    DeselectAll();
    BeginViewBatch();
    // Begin, start, path, end becomes begin, end, path, start.
    CStdServer* objects = static_cast<CKWLayer*>(blend.layer->Data())->Objects();
    objects->LockForWrite();
    objects->Detach(start);
    objects->Detach(end);
    objects->Attach(start, path);
    objects->Attach(end, blend.object);
    objects->Unlock();
    KvdUndoRecord_SwapBlend(document_, &blend);
    Select(&blend);
    // The path runs from the new start to the new end.
    result = ReversePath(CKWDoc::HolderOf(path));
    EndViewBatch();
    Rebuild();
    InvalidateOldAndNew(page, saved);
  }
  info_.last_command = FAILED(result) ? 1 : kCommandReverseBlend;
  EndChange();
  return FAILED(result) ? result : S_OK;
}

HRESULT CSelection::ReversePath(CAbsObject* holder) {
  IOrvObject* object = holder->GetObject();
  if (!object) return S_FALSE;
  const bool curve = object->CanApplyRecord(kRecordCurve, 3) == S_OK;
  object->Release();
  if (!curve) return S_FALSE;
  PackedCurve packed;
  HRESULT result = PackCurve(holder, packed);
  if (FAILED(result)) return result;
  tagMEGAPPLINE_RT outline = mpplMegaPackRecord(packed.outline.get());
  ReverseMegaPPLine(&outline);
  uint8_t* at = packed.record.data() + kShapeDataAt;
  std::memcpy(at, packed.outline.get(), RecordGet<uint32_t>(packed.outline.get(), 0));
  mpplMegaPackRebaseCopy(at, packed.outline.get());
  object = holder->GetObject();
  result = object->ApplyRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(packed.record.data()));
  object->Release();
  return result;
}
