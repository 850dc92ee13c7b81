// SPDX-License-Identifier: GPL-3.0-or-later
// One document merged into a page of another: the objects of the source's first page move
// layer by layer into the target page, re-homed in the target document with one undo record
// each, and end up the target's selection.
#include <new>

#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/undo.h"
#include "vexport/objects/kw_object.h"
#include "vexport/objects/obj_group.h"

namespace vexport {

// Called on the source document, while the target does the work. MoveLayerObjects walks the
// source's layer names and finds a target layer for each, and MoveNodes then moves the nodes
// themselves, not copies, from list to list. Selecting everything on the target page before the
// move and inverting the selection afterwards singles out the arrivals. If a rectangle is given,
// they are then fitted into it.
void CKWDoc::MergeDocument(CKWDoc* target, CNode* target_page, const RECT* target_rect, int32_t into_one_layer,
                           CNode* target_layer) {
  if (target == nullptr) return;
  CNode* page = target_page != nullptr ? target_page : target->GetFirstPage();
  CKWPage* sheet = PageOf(page);
  CNode* source_page = GetFirstPage();
  CKWPage* source_sheet = PageOf(source_page);
  if (sheet == nullptr || source_sheet == nullptr) return;
  target->SelectAll(page, 0);
  target->MoveLayerObjects(page, sheet->GetLayerList(), this, source_page, source_sheet->GetLayerList(),
                           into_one_layer, target_layer);
  target->InvertSelection(page, 0);
  if (target_rect == nullptr || target->GetSelectionCount(page) == 0) return;
  const tagBOUNDRECT& geometry = target->Selection().geometry;
  // The move brings the top-left corners together, and the scaling then fits the size. Bounds
  // starting at (100, 50) and a rectangle starting at (300, 80) give a shift of (200, 30).
  target->MoveSelection(POINT{target_rect->left - geometry.left, target_rect->top - geometry.top}, 0, 0);
  const tagBOUNDRECT& moved = target->Selection().geometry;
  target->ScaleSelection(RECT{moved.left, moved.top, moved.right, moved.bottom}, *target_rect, 0, 0);
}

void CKWDoc::MoveLayerObjects(CNode* page, CStdServer*, CKWDoc* source, CNode* source_page, CStdServer*,
                              int32_t into_one_layer, CNode* layer) {
  CKString name;
  // The next name is looked up from a copy, because the call writes its answer into the same
  // string.
  for (int32_t code = source->GetFirstLayerName(&name); LayerCallSucceeded(code) && !name.IsEmpty();
       code = source->GetNextLayerName(CKString(name), &name)) {
    CNode* from = nullptr;
    if (source->FindLayer(source_page, name, &from) != 0 || from == nullptr) continue;
    CNode* to = layer;
    // With into_one_layer set, every source layer empties into the given layer. Otherwise each
    // goes to the target layer of the same name, which is added with the source layer's flags when
    // HasLayer answers nonzero.
    if (into_one_layer == 0) {
      const CKWLayer* plane = LayerOf(from);
      if (HasLayer(name) != 0) AddLayer(name, plane->visible, plane->locked, plane->printable, 0, 0);
      FindLayer(page, name, &to);
    }
    CKWLayer* target = LayerOf(to);
    if (target == nullptr) continue;
    MoveNodes(LayerOf(from)->GetObjectList(), target->GetObjectList(), source, to, page);
  }
}

void CKWDoc::MoveNodes(CStdServer* from, CStdServer* to, CKWDoc* source, CNode* layer, CNode* page) {
  srvLockForWrite(from);
  srvLockForWrite(to);
  // Each pass detaches the first node, so the loop ends when the source list is empty, and
  // appending keeps the objects in their order.
  while (CNode* node = srvGetFirst(from)) {
    nodeDetach(node);
    srvAddToEnd(to, node);
    if (source->settings_.object_count > 0) --source->settings_.object_count;
    ++settings_.object_count;
    auto* shape = dynamic_cast<CKWObject*>(nodeGetObject(node));
    if (shape != nullptr) {
      shape->SetParent(this);
      shape->OnDocumentChange(1, source, this);
      // A member's group and member nodes stay valid because nodes are moved, not recreated; only
      // the layer in its link changes.
      if (shape->IsGrouped()) {
        CNode* group = nullptr;
        CNode* member = nullptr;
        shape->GetGroupLink(&group, &member, nullptr);
        shape->SetGroupLink(group, member, layer);
      }
      if (auto* group = dynamic_cast<CObjGroup*>(shape)) {
        group->MoveToLayer(layer, page);
        group->SetLocation(page, layer, node);
      }
    }
    if (!IsRecordingUndo()) continue;
    if (auto* record = new (std::nothrow) CUndoAdd()) {
      record->Init(node, layer, page);
      // The previous node is read after the append, so the record holds the node's place in the
      // target list.
      record->SetList(to, nodeGetPrev(node));
      AddUndoRecord(record);
    }
  }
  srvUnlock(to);
  srvUnlock(from);
}

}  // namespace vexport
