// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/group_undo.h"

#include <new>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/objects/kw_object.h"
#include "vexport/objects/obj_group.h"

namespace vexport {

// Gives back the reference AddMember took for each entry, so a node added twice is also released
// twice.
CUndoGroup::~CUndoGroup() {
  for (CNode* member : members_) nodeRelease(member);
}

void CUndoGroup::AddMember(CNode* node) {
  if (node == nullptr) return;
  members_.push_back(node);
  node->AddRef();
}

void CUndoGroup::Apply(tagBOUNDRECT*, int32_t* changed) {
  // A group taken out of the document (its node emptied, or left out of its layer) takes no
  // members back.
  CObjGroup* group = GroupOf(ObjectNode());
  if (kind_ == kGroupUndoUngrouped && (group == nullptr || ObjectNode()->Server() == nullptr)) return;
  // Kind 1 leaves this false, so the loop clears the blend switch of members being taken out.
  const bool blend = kind_ == kGroupUndoUngrouped && TypeOf(group) == kTypeBlendGroup;
  for (CNode* member : members_) {
    auto* object = dynamic_cast<CKWObject*>(nodeGetObject(member));
    if (object == nullptr) continue;
    if (kind_ == kGroupUndoGrouped) {
      object->SetGroupLink(nullptr, nullptr, nullptr);
      object->SetPathMember(0);
    } else {
      object->SetGroupLink(ObjectNode(), nullptr, nullptr);
      object->SetPathMember(values_[0]);
    }
    object->SetBlendMember(blend ? 1 : 0);
  }
  if (changed != nullptr && (values_[0] != 0 || values_[1] != 0)) *changed = 1;
  CKWDoc* document = RecordingDocument();
  if (document == nullptr) return;
  auto* inverse = new (std::nothrow) CUndoGroup();
  if (inverse == nullptr) return;
  // The kinds swap while the values travel unchanged: kind 1 with values (1, 0) yields kind 2 with
  // (1, 0), and applying that sets each member's compound-path switch back to 1.
  inverse->SetKind(kind_ == kGroupUndoGrouped ? kGroupUndoUngrouped : kGroupUndoGrouped);
  inverse->SetValues(values_[0], values_[1]);
  // AddMember takes fresh references for the inverse, so the nodes stay held after this record is
  // destroyed.
  for (CNode* member : members_) inverse->AddMember(member);
  AddInverse(document, inverse);
}

}  // namespace vexport
