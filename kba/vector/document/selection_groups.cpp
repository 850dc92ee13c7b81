// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's commands that change the structure of its objects: wrapping the selected
// top-level objects in a group and dissolving selected groups. A group forms in the place of the
// object selected first, its members keeping their painting order.
#include "kba/components.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/objects/group_links.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/util/double_list.h"
#include "platform/com/com.h"

namespace {

enum : uint32_t {
  kUndoGroup = 2254,
  kUndoUngroup = 2275,
};

constexpr int32_t kCommandGroup = 23;
constexpr int32_t kCommandUngroup = 24;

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
  if (SUCCEEDED(result)) result = document_->InsertObjectAt(begin, &closing, 0, &opening);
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
