// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/group_links.h"

#include "kba/orv_object.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/objects/object_holder.h"

namespace {

// Walks and links groups in a flat node list through the holders of the nodes. Downward steps
// follow the list and jump over nested groups by their end links; upward steps go from begin
// marker to begin marker by the group links. The downward walk therefore needs the end links in
// place, and the upward one the links that SetGroupLinks writes.
int TypeOf(CStdNode* node) {
  CAbsObject* holder = CKWDoc::HolderOf(node);
  return holder ? holder->GetType() : -1;
}

bool IsBegin(int type) { return type == kObjectGroupBegin || type == kObjectBlendBegin; }

CStdNode* NextNode(CStdNode* node) { return node && node->Server() ? node->Server()->GetNext(node) : nullptr; }

// A member node, or null for an end marker or nothing.
CStdNode* MemberOrNull(CStdNode* node) { return node && TypeOf(node) != kObjectGroupEnd ? node : nullptr; }

}  // namespace

CStdNode* GroupFirstMember(CStdNode* begin) { return MemberOrNull(NextNode(begin)); }

CStdNode* GroupNextMember(CStdNode* member) {
  if (!member) return nullptr;
  CAbsObject* holder = CKWDoc::HolderOf(member);
  // In a list B1 a B2 b E2 c E1, the walk of B1 yields a, B2 and c. A begin marker without an end
  // link is stepped over as a single node, so its first member would come next.
  CStdNode* last = IsBegin(TypeOf(member)) && holder->group_end ? holder->group_end : member;
  return MemberOrNull(NextNode(last));
}

void SetGroupLinks(CStdNode* begin, CStdNode* link) {
  // The walk reads end links, not group links, so rewriting the group links on the way does not
  // disturb it.
  for (CStdNode* member = GroupFirstMember(begin); member; member = GroupNextMember(member)) {
    CKWDoc::HolderOf(member)->group_link = link;
  }
}

void ClearGroupLinks(CStdNode* begin) { SetGroupLinks(begin, nullptr); }

CStdNode* GetParentGroup(CStdNode* node) {
  CAbsObject* holder = CKWDoc::HolderOf(node);
  return holder ? holder->group_link : nullptr;
}

CStdNode* GetParentGroupEnd(CStdNode* node) {
  CAbsObject* begin = CKWDoc::HolderOf(GetParentGroup(node));
  return begin ? begin->group_end : nullptr;
}

CStdNode* GetOutermostGroup(CStdNode* node) {
  CStdNode* outer = GetParentGroup(node);
  while (CStdNode* above = GetParentGroup(outer)) outer = above;
  return outer;
}

int IsInTopLevelGroup(CStdNode* node) {
  CStdNode* group = GetParentGroup(node);
  // The answer is 1 at depth one alone: a node outside any group gives 0, and so does one two
  // groups deep.
  return group && !GetParentGroup(group) ? 1 : 0;
}

int PassesLayerFilter(uint32_t filter, CStdNode* layer, CStdNode* object) {
  CAbsObject* holder = CKWDoc::HolderOf(object);
  const auto* data = layer ? static_cast<CKWLayer*>(layer->Data()) : nullptr;
  // An object without a holder, or a layer without data, is dropped even when the filter is 0.
  if (!holder || !data) return 0;
  if (filter & 0x40) {
    // A member counts by its own group's lock alone.
    const CAbsObject* lock = holder->group_link ? CKWDoc::HolderOf(holder->group_link) : holder;
    // With 0x40 set, an unlocked member of a locked group is dropped, while a locked member of an
    // unlocked group passes.
    if (lock && (lock->flags & kHolderLocked)) return 0;
  }
  if ((filter & 0x10) && (data->flags & kLayerBitLocked)) return 0;
  if ((filter & 0x20) && !(data->flags & kLayerBitVisible)) return 0;
  return 1;
}
