// SPDX-License-Identifier: GPL-3.0-or-later
// Grouping the document's selection into a new group and ungrouping a selected group, each in
// one undo step that takes the members out of the group again or links them back to it.
#include <new>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/objects/group_undo.h"
#include "vexport/objects/obj_group.h"

namespace vexport {
namespace {

// Both operations walk selected_ and selected_layers_ in step, so the layer link at one position
// belongs to the object at the same position. IsOneWholeGroupSelected is the gate they share: it
// refuses a grouping and is required for an ungrouping. Every change lies between BeginUndoStep
// and EndUndoStep, and the selection is recalculated and announced before the step closes.
CKWObject* ObjectOf(CNode* node) { return dynamic_cast<CKWObject*>(nodeGetObject(node)); }

}  // namespace

// The count must be made up of the one outer group, its nested groups and its members. With groups
// 1, grouped_groups 0 and group_members 3 it has to be 4; one more selected object makes it 5 and
// the answer false.
bool CKWDoc::IsOneWholeGroupSelected() const {
  const tagSELECTINFO& info = selection_.info;
  return info.groups == 1 && selection_.count == info.grouped_groups + info.group_members + 1;
}

int32_t CKWDoc::GroupSelection(CNode* page, CNode* layer) {
  if (selection_.count < 2 || page == nullptr || page != selection_page_ || IsOneWholeGroupSelected()) return 0;
  auto* group = dynamic_cast<CObjGroup*>(CreateObjectByType(nullptr, kTypeGroup));
  if (group == nullptr) return 0;
  BeginUndoStep();
  group->SetParent(this);
  // Without recording, or when the allocation fails, record stays null and the grouping goes on
  // without an undo record.
  CUndoGroup* record = IsRecordingUndo() ? new (std::nothrow) CUndoGroup() : nullptr;
  if (record != nullptr) record->SetKind(kGroupUndoGrouped);
  std::vector<CNode*> joined;
  CNode* layer_link = srvGetFirst(selected_layers_);
  for (CNode* link = srvGetFirst(selected_); link != nullptr; link = nodeGetNext(link)) {
    CNode* object = link->RealNode();
    CKWObject* shape = ObjectOf(object);
    // An object that is already grouped stays with its own group, so only the outermost objects
    // join the new one.
    if (shape != nullptr && !shape->IsGrouped()) {
      group->AddMember(object, layer_link != nullptr ? layer_link->RealNode() : layer);
      if (record != nullptr) record->AddMember(object);
      joined.push_back(object);
    }
    layer_link = nodeGetNext(layer_link);
  }
  CNode* node = AddObject(page, layer, group, nullptr, 0);
  if (node == nullptr) {
    group->Release();
    if (record != nullptr) record->Release();
    EndUndoStep();
    return 0;
  }
  group->SetLocation(page, layer, node);
  if (record != nullptr) {
    record->Init(node, layer, page);
    AddUndoRecord(record);
  }
  // The links need the group's node, which exists only once AddObject has succeeded; setting them
  // last also means a failed AddObject leaves no object linked to a released group.
  for (CNode* object : joined) ObjectOf(object)->SetGroupLink(node, nullptr, nullptr);
  SelectOne(page, node, layer);
  RecalcSelection(1);
  SelectionChanged();
  EndUndoStep();
  return 1;
}

int32_t CKWDoc::UngroupSelection(CNode* page) {
  if (page == nullptr || page != selection_page_ || !IsOneWholeGroupSelected()) return 0;
  CNode* group_node = nullptr;
  CNode* group_layer = nullptr;
  CNode* layer_link = srvGetFirst(selected_layers_);
  for (CNode* link = srvGetFirst(selected_); link != nullptr; link = nodeGetNext(link)) {
    CKWObject* shape = ObjectOf(link->RealNode());
    // Nested groups are passed over because they are grouped themselves, which leaves the outer
    // group.
    if (shape != nullptr && shape->GetType() == kTypeGroup && !shape->IsGrouped()) {
      group_node = link->RealNode();
      group_layer = layer_link != nullptr ? layer_link->RealNode() : nullptr;
    }
    layer_link = nodeGetNext(layer_link);
  }
  auto* group = dynamic_cast<CObjGroup*>(ObjectOf(group_node));
  if (group == nullptr) return 0;
  BeginUndoStep();
  if (IsRecordingUndo()) {
    if (auto* record = new (std::nothrow) CUndoGroup()) {
      record->SetKind(kGroupUndoUngrouped);
      // The record takes its members from the group's own lists, so it is filled before
      // ReleaseMembers.
      record->Init(group_node, group_layer, page);
      CStdServer* members = nullptr;
      CStdServer* layers = nullptr;
      group->GetMemberLists(&members, &layers);
      for (CNode* entry = srvGetFirst(members); entry != nullptr; entry = nodeGetNext(entry))
        record->AddMember(entry->RealNode());
      AddUndoRecord(record);
    }
  }
  group->ReleaseMembers();
  group->Select(0, nullptr);
  nodeClearUserFlags(group_node, kNodeSelected);
  // The group is taken out of the selection before DeleteObject, so the selection is not left
  // pointing at a deleted node.
  SelectionRemove(group_node);
  if (selection_.count > 0) --selection_.count;
  DeleteObject(group_node, group_layer, page);
  RecalcSelection(1);
  SelectionChanged();
  EndUndoStep();
  return 1;
}

}  // namespace vexport
