// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/group_undo.h"

#include <new>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/objects/kw_object.h"

namespace vexport {

void CUndoGroup::Apply(tagBOUNDRECT*, int32_t* changed) {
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
  }
  if (changed != nullptr && (values_[0] != 0 || values_[1] != 0)) *changed = 1;
  CKWDoc* document = RecordingDocument();
  if (document == nullptr) return;
  auto* inverse = new (std::nothrow) CUndoGroup();
  if (inverse == nullptr) return;
  inverse->SetKind(kind_ == kGroupUndoGrouped ? kGroupUndoUngrouped : kGroupUndoGrouped);
  inverse->SetValues(values_[0], values_[1]);
  inverse->members_ = members_;
  AddInverse(document, inverse);
}

}  // namespace vexport
