// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/obj_group.h"

#include <new>

#include "kba/orv_transport.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/objects/document_identity.h"

namespace vexport {
namespace {

// Implements the group object as two parallel lists, one linking to the member nodes and one
// naming the layer of each, so entry n of both describes the same member. Saving turns nodes into
// positions in their page's lists. Loading just stores those positions and hangs a notification on
// the document; when the load is complete, the notification has them resolved back into nodes.
// Export, bounds and selection then work from the resolved lists and from the page, layer and own
// node the group remembers.
const bool kRegistered = RegisterObjectClass(kTypeGroup, []() -> CObjBase* { return new (std::nothrow) CObjGroup(); });


bool IsGroupType(uint32_t type) { return type == kTypeGroup || type == kTypePathGroup || type == kTypeBlendGroup; }

CKWObject* DrawingObjectOf(CNode* node) { return dynamic_cast<CKWObject*>(nodeGetObject(node)); }

CKWDoc* DocumentOf(CObjBase* object) {
  CObjBase* parent = object->Parent();
  // The type number is compared first because the static_cast itself checks nothing.
  return parent != nullptr && TypeOf(parent) == kTypeDocument ? static_cast<CKWDoc*>(parent) : nullptr;
}

// The document object whose chain hears of the document's load.
CDoc_IUnknown* OwnerOf(CObjBase* object) {
  CKWDoc* document = DocumentOf(object);
  return document != nullptr ? document->GetOwner() : nullptr;
}

// The node at a position of a list, or null (also for a negative position).
CNode* NodeAt(CServer* list, int32_t index) {
  // A null list fails the cast as well, so page, layer and node lookups can be chained without a
  // test between them.
  auto* std_list = dynamic_cast<CStdServer*>(list);
  if (std_list == nullptr || index < 0 || static_cast<uint32_t>(index) >= srvGetCount(std_list)) return nullptr;
  return srvGetNode(list, static_cast<uint32_t>(index));
}

CServer* ObjectsOf(CNode* layer) {
  CKWLayer* owner = LayerOf(layer);
  return owner != nullptr ? owner->GetObjectList() : nullptr;
}

CServer* LayersOf(CNode* page) {
  CKWPage* owner = PageOf(page);
  return owner != nullptr ? owner->GetLayerList() : nullptr;
}

// The first and the last entry of a list of two entries or more change places; the entries
// move, so the references they hold stay.
void SwapFirstAndLast(CStdServer* list) {
  // With A B C D, D goes to the front (D A B C), A is taken out (D B C) and put back behind the
  // new last entry C, giving D B C A.
  CNode* first = list->OwnFirst();
  CNode* last = list->OwnLast();
  list->Attach(list->Detach(last), nullptr);
  list->Detach(first);
  list->Attach(first, list->OwnLast());
}

// The position of a node in the list that holds it (a partial save counts the selected nodes
// before it), or -1.
int32_t PositionOf(CNode* node, bool partial) {
  // If the nodes at positions 1 and 4 are the selected ones, a partial save gives them 0 and 1,
  // their places in a list holding the selection alone.
  if (node == nullptr || node->Server() == nullptr) return -1;
  return partial ? srvCountFlaggedBefore(node->Server(), node) : srvGetAbsIndex(node->Server(), node);
}

}  // namespace

CObjGroup* GroupOf(CNode* node) { return dynamic_cast<CObjGroup*>(nodeGetObject(node)); }

void CObjGroupSaveLoadNotify::OnLoadCompleted() {
  CSaveLoadNotify::OnLoadCompleted();
  // The group ends this notification: nothing of it may be touched afterwards.
  group_->ResolveMembers();
}

CObjGroup::CObjGroup() : members_(srvCreate(0)), layers_(srvCreate(0)) {}

CObjGroup::~CObjGroup() {
  // The notification holds a plain pointer to this group, so it must leave the document's chain
  // before the group is gone.
  EndPendingLoad();
  objRelease(members_);
  objRelease(layers_);
}

void CObjGroup::AppendLinks(CNode* member, CNode* layer) {
  srvAddToEnd(members_, nodeCreateLink(member));
  srvAddToEnd(layers_, nodeCreate(layer, kNodeNoReference));
}

void CObjGroup::AddMember(CNode* member, CNode* layer) {
  SetValid(true);
  CObjBase* object = nodeGetObject(member);
  // Counts direct members that are not groups themselves: two shapes and a nested group of three
  // make 2, while GetMemberCount gives 3.
  if (object != nullptr && !IsGroupType(TypeOf(object))) ++leaf_count_;
  srvLockForWrite(members_);
  AppendLinks(member, layer);
  srvUnlock(members_);
  InvalidateBounds();
}

void CObjGroup::RemoveMember(CNode* member, CNode*) {
  CObjBase* object = nodeGetObject(member);
  srvLockForWrite(members_);
  CNode* entry = members_->GetFirst();
  CNode* layer_entry = layers_->GetFirst();
  // Entries are links, so the comparison needs the real node. Both lists advance together, which
  // leaves layer_entry on the entry that belongs to the found member.
  while (entry != nullptr && entry->RealNode() != member) {
    entry = members_->GetNext(entry);
    layer_entry = layers_->GetNext(layer_entry);
  }
  if (entry != nullptr) {
    if (object != nullptr && !IsGroupType(TypeOf(object))) --leaf_count_;
    srvDeleteNode(entry);
    srvDeleteNode(layer_entry);
  }
  srvUnlock(members_);
  InvalidateBounds();
}

int32_t CObjGroup::GetMemberCount() {
  srvLockForRead(layers_);
  const int32_t count = static_cast<int32_t>(srvGetCount(layers_));
  srvUnlock(layers_);
  return count;
}

// Clears the members' references back to the group; the entries stay in both lists, so the group
// still knows its former members.
void CObjGroup::ReleaseMembers() {
  srvLockForWrite(members_);
  for (CNode* entry = members_->GetFirst(); entry != nullptr; entry = members_->GetNext(entry)) {
    if (CKWObject* member = DrawingObjectOf(entry)) {
      member->SetGroupLink(nullptr, nullptr, nullptr);
      member->SetPathMember(0);
    }
  }
  srvUnlock(members_);
}

void CObjGroup::MoveToLayer(CNode* layer, CNode* page) {
  layer_node_ = layer;
  page_node_ = page;
  srvLockForWrite(layers_);
  // Taken before the loop empties the list: the new list needs one entry per member to stay
  // parallel with members_, so layers L1, L2, L1 become three entries for the new layer.
  const uint32_t count = srvGetCount(layers_);
  while (CNode* entry = layers_->OwnFirst()) srvDeleteNode(entry);
  for (uint32_t i = 0; i < count; ++i) srvAddToEnd(layers_, nodeCreate(layer, kNodeNoReference));
  srvUnlock(layers_);
}

void CObjGroup::SetLocation(CNode* page, CNode* layer, CNode* own) {
  page_node_ = page;
  layer_node_ = layer;
  own_node_ = own;
}

void CObjGroup::GetMemberLists(CStdServer** members, CStdServer** layers) const {
  if (members != nullptr) *members = members_;
  if (layers != nullptr) *layers = layers_;
}

void CObjGroup::RelinkMembers(CStdServer* members, CStdServer* layers, int32_t after) {
  // AddMember counts each member again below, so a count carried over from a copied or loaded
  // group would be doubled.
  leaf_count_ = 0;
  if (members != nullptr && layers != nullptr) {
    srvLockForRead(members);
    CNode* layer_entry = layers->GetFirst();
    for (CNode* entry = members->GetFirst(); entry != nullptr && layer_entry != nullptr;
         entry = members->GetNext(entry), layer_entry = layers->GetNext(layer_entry)) {
      CNode* original = entry->RealNode();
      // Expects each copy to stand directly beside its original in the same list, behind it when
      // `after` is set and otherwise before it; an original without such a neighbour is skipped.
      CNode* copy = after != 0 ? nodeGetNext(original) : nodeGetPrev(original);
      if (copy != nullptr) AddMember(copy, layer_entry->RealNode());
    }
    srvUnlock(members);
  }
  // Drops positions still waiting from a Load, since resolving them later would append a second
  // set of members.
  EndPendingLoad();
}

int32_t CObjGroup::Save(CStream* stream, SaveContext* context) {
  const int32_t result = CKWObject::Save(stream, context);
  const bool partial = context->value != 0;
  CKWDoc* document = DocumentOf(this);
  srvLockForRead(members_);
  srvLockForRead(layers_);
  // A partial save names page 1 whatever page the group is on; a full save without a document
  // writes -1.
  page_index_ = partial ? 1 : (document != nullptr ? document->GetPageIndex(page_node_) : -1);
  layer_index_ = PositionOf(layer_node_, false);
  node_index_ = PositionOf(own_node_, partial);
  const int32_t member_count = static_cast<int32_t>(srvGetCount(members_));
  // Load reads these five integers in the same order, then a layer and node position for each
  // member: three members take 20 + 24 = 44 bytes after the base's part.
  stream->WriteInt(leaf_count_).WriteInt(page_index_).WriteInt(layer_index_).WriteInt(node_index_).WriteInt(member_count);
  CNode* layer_entry = layers_->GetFirst();
  for (CNode* entry = members_->GetFirst(); entry != nullptr;
       entry = members_->GetNext(entry), layer_entry = layers_->GetNext(layer_entry)) {
    stream->WriteInt(PositionOf(layer_entry != nullptr ? layer_entry->RealNode() : nullptr, false));
    stream->WriteInt(PositionOf(entry->RealNode(), partial));
  }
  srvUnlock(layers_);
  srvUnlock(members_);
  return result;
}

int32_t CObjGroup::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject::Load(stream, context); result != 0) return result;
  int32_t member_count = 0;
  stream->ReadInt(leaf_count_).ReadInt(page_index_).ReadInt(layer_index_).ReadInt(node_index_).ReadInt(member_count);
  // Each member takes 8 bytes: a count the stream cannot hold is a damaged record.
  if (member_count < 0 || static_cast<uint64_t>(member_count) * 8 > stream->BytesLeft()) return kErrLoadFailed;
  // Loading again first discards the positions and the notification of the previous load.
  EndPendingLoad();
  try {
    pending_.resize(static_cast<size_t>(member_count));
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  for (Position& position : pending_) stream->ReadInt(position.layer).ReadInt(position.node);
  // Without an owning document no notification is made, and ResolveMembers then discards the
  // positions instead of resolving them.
  if (CDoc_IUnknown* owner = OwnerOf(this)) {
    pending_notify_ = new (std::nothrow) CObjGroupSaveLoadNotify(this);
    if (pending_notify_ == nullptr) return kErrNoMemory;
    owner->AddSaveLoadNotify(pending_notify_);
  }
  return 0;
}

void CObjGroup::ResolveMembers() {
  CKWDoc* document = DocumentOf(this);
  if (document != nullptr && pending_notify_ != nullptr) {
    srvLockForWrite(members_);
    srvLockForWrite(layers_);
    page_node_ = document->GetPage(static_cast<uint32_t>(page_index_));
    CServer* page_layers = LayersOf(page_node_);
    layer_node_ = NodeAt(page_layers, layer_index_);
    // Must be found before the loop, which hands the group's own node to each member as its link
    // back.
    own_node_ = NodeAt(ObjectsOf(layer_node_), node_index_);
    const uint32_t type = GetType();
    for (const Position& position : pending_) {
      CNode* layer = NodeAt(page_layers, position.layer);
      CNode* member = NodeAt(ObjectsOf(layer), position.node);
      CKWObject* object = DrawingObjectOf(member);
      // The two lists stay side by side: a member that is not found takes no layer entry.
      if (object == nullptr) continue;
      // Not AddMember: leaf_count_ came from the stream and would be counted a second time.
      AppendLinks(member, layer);
      object->SetGroupLink(own_node_, layer_node_, page_node_);
      if (type == kTypePathGroup) object->SetPathMember(1);
      if (type == kTypeBlendGroup) object->SetBlendMember(1);
    }
    srvUnlock(layers_);
    srvUnlock(members_);
    InvalidateBounds();
  }
  EndPendingLoad();
}

void CObjGroup::EndPendingLoad() {
  pending_.clear();
  if (pending_notify_ == nullptr) return;
  CObjGroupSaveLoadNotify* notify = pending_notify_;
  // Cleared before the calls below, so a call that comes back here finds nothing left to end.
  pending_notify_ = nullptr;
  if (CDoc_IUnknown* owner = OwnerOf(this)) owner->RemoveSaveLoadNotify(notify);
  notify->Release();
}

HRESULT SendGroupMark(IOrvTransportCore* core, void* style_map, uint32_t type) {
  tagORVTRANSPORTHEADER_RT mark{36, type, 0, 0, 0, 0, static_cast<uint32_t>(-1)};
  return core->SendRecord(&mark, 0, style_map);
}

int32_t ExportAlone(CKWObject* member, IOrvTransportCore* core, void* style_map, const POINT* origin) {
  member->SetExportAlone(1);
  const int32_t result = member->Export(core, style_map, origin);
  // Reset whatever the export returned, so the flag covers this one call alone.
  member->SetExportAlone(0);
  return result;
}

void CObjGroup::SwapEnds() {
  srvLockForWrite(members_);
  srvLockForWrite(layers_);
  const uint32_t count = srvGetCount(members_);
  // Lists of unequal length are left alone, since swapping their ends would pair members with the
  // wrong layers.
  if (count > 1 && count == srvGetCount(layers_)) {
    SwapFirstAndLast(members_);
    SwapFirstAndLast(layers_);
  }
  srvUnlock(layers_);
  srvUnlock(members_);
}

bool CObjGroup::IsMember(CNode* node) {
  for (CNode* entry = members_->GetFirst(); entry != nullptr; entry = members_->GetNext(entry)) {
    if (entry->RealNode() == node) return true;
  }
  return false;
}

int32_t CObjGroup::ExportMember(IOrvTransportCore* core, void* style_map, const POINT* origin, CNode* node) {
  CKWObject* member = DrawingObjectOf(node);
  // An object outside the group gives 0, not an error, because Export offers every object on the
  // page.
  if (member == nullptr || !IsMember(node)) return 0;
  return ExportAlone(member, core, style_map, origin);
}

int32_t CObjGroup::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (core == nullptr || !IsExportable(false)) return 1;
  srvLockForWrite(members_);
  const uint32_t count = srvGetCount(members_);
  // A group of one is sent as the bare object without begin and end marks; an empty group, or one
  // whose entry holds no drawing object, gives 1.
  if (count < 2) {
    CKWObject* single = count == 1 ? DrawingObjectOf(members_->GetFirst()) : nullptr;
    const int32_t result = single != nullptr ? ExportAlone(single, core, style_map, origin) : 1;
    srvUnlock(members_);
    return result;
  }
  SendGroupMark(core, style_map, kGroupBegin);
  CServer* layers = LayersOf(page_node_);
  srvLockForRead(layers);
  // Walks the page rather than members_, so members go out in the page's own order: added as B, A
  // but lying as A, B, they are sent A, B. This relies on page_node_ being current.
  for (CNode* layer = srvGetFirst(layers); layer != nullptr; layer = nodeGetNext(layer)) {
    CServer* objects = ObjectsOf(layer);
    srvLockForRead(objects);
    for (CNode* node = srvGetFirst(objects); node != nullptr; node = nodeGetNext(node))
      ExportMember(core, style_map, origin, node);
    srvUnlock(objects);
  }
  srvUnlock(layers);
  SendGroupMark(core, style_map, kGroupEnd);
  srvUnlock(members_);
  return 0;
}

void CObjGroup::UnionRects(tagBOUNDRECT* rect, bool bounds) {
  srvLockForRead(members_);
  for (CNode* entry = members_->GetFirst(); entry != nullptr; entry = members_->GetNext(entry)) {
    CKWObject* member = DrawingObjectOf(entry);
    if (member == nullptr) continue;
    // Descends into plain groups only; path and blend groups answer with their own rectangle like
    // any other object. The same rect is handed to each member in turn, so the result depends on
    // each call extending it.
    if (auto* group = dynamic_cast<CObjGroup*>(member); group != nullptr && TypeOf(group) == kTypeGroup) {
      group->UnionRects(rect, bounds);
    } else if (bounds) {
      member->GetBoundingRect(rect);
    } else {
      member->GetGeometryRect(rect);
    }
  }
  srvUnlock(members_);
}

void CObjGroup::UnionGeometryRects(tagBOUNDRECT* rect) { UnionRects(rect, false); }
void CObjGroup::UnionBoundingRects(tagBOUNDRECT* rect) { UnionRects(rect, true); }

void CObjGroup::ComputeBounds() {
  // Adding, removing or resolving members invalidates the bounds, which lets the next call past
  // this test.
  if (BoundsComputed()) return;
  CKWObject::ComputeBounds();
  UnionBoundingRects(&Bounds());
  UnionGeometryRects(&Geometry());
}

void CObjGroup::Select(int32_t on, tagSELECTINFO* selection) {
  // The base gets no selection record, so the group is counted by the lines below alone;
  // deselecting changes no counts.
  CKWObject::Select(on, nullptr);
  if (on == 0 || selection == nullptr) return;
  ++(IsGrouped() ? selection->grouped_groups : selection->groups);
  selection->group_members += static_cast<uint32_t>(leaf_count_);
}

void CObjGroup::SelectAsCompound(int32_t on, tagSELECTINFO* selection, uint32_t tagTYPECOUNTS::*kind) {
  CKWObject::Select(on, nullptr);
  if (on == 0 || selection == nullptr) return;
  if (IsGrouped()) {
    ++selection->grouped_groups;
  } else {
    ++selection->groups;
    // `kind` is a pointer to member with which the caller picks the counter to raise; a compound
    // inside another group does not reach it.
    ++(selection->shapes.*kind);
  }
  // Counts every entry, nested groups included, where Select adds leaf_count_, which leaves them
  // out.
  selection->group_members += static_cast<uint32_t>(GetMemberCount());
}

}  // namespace vexport
