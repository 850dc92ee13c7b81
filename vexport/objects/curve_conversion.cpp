// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/curve_conversion.h"

#include <new>

#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/objects/pline.h"

namespace vexport {
namespace {

// Exchanges the object in a document node for a curve or a row of other objects, and makes that
// exchange undoable. Each replacement goes through SwapObject, which hands back the old object,
// and KeepForUndo, which stores it in a record or releases it. Applying the record swaps the same
// way, so it leaves a new record behind for the opposite step.
CKWDoc* DocumentOf(CObjBase* object) {
  CObjBase* parent = object != nullptr ? object->Parent() : nullptr;
  return parent != nullptr && TypeOf(parent) == kTypeDocument ? static_cast<CKWDoc*>(parent) : nullptr;
}

// Puts `object` into the node and answers the object it held (the caller's reference now).
CObjBase* SwapObject(CNode* node, CObjBase* object) {
  CNode* real = node->RealNode();
  nodeLockServerForWrite(real);
  // TakeData passes the node's reference to us, so the old object outlives the exchange. Both
  // calls stay under one write lock.
  auto* previous = static_cast<CObjBase*>(real->TakeData());
  real->SetData(object);
  nodeUnlockServer(real);
  return previous;
}

// Hands the object taken out of the location's node to a break record while the document
// records, else releases it.
void KeepForUndo(CKWDoc* document, const UndoLocation* where, CObjBase* previous) {
  // The record needs the layer and page, so without them the object is released just as when
  // nothing records.
  if (document == nullptr || !document->IsRecordingUndo() || where->layer == nullptr || where->page == nullptr) {
    previous->Release();
    return;
  }
  auto* record = new (std::nothrow) CUndoBreak();
  if (record == nullptr) {
    previous->Release();
    return;
  }
  record->Init(where->object, where->layer, where->page);
  record->SetPrevious(previous);
  document->AddUndoRecord(record);
}

}  // namespace

CKWObject* ReplaceWithCurve(CKWObject* shape, const UndoLocation* where, const std::function<void(CPLine*)>& build) {
  CKWDoc* document = DocumentOf(shape);
  // The node must still hold this very shape, otherwise the swap would take out something else.
  if (document == nullptr || where == nullptr || where->object == nullptr || nodeGetObject(where->object) != shape)
    return nullptr;
  auto* line = static_cast<CPLine*>(CreateObjectByType(document, kTypePLine));
  if (line == nullptr) return nullptr;
  build(line);
  line->SetFillStyle(shape->GetFillStyle(), nullptr);
  line->SetPenStyle(shape->GetPenStyle(), nullptr);
  line->SetShadowStyle(shape->GetShadowStyle(), nullptr);
  line->SetTransparencyStyle(shape->GetTransparencyStyle(), nullptr);
  line->SetAngle(shape->GetAngle());
  line->Select(shape->IsSelected() ? 1 : 0, nullptr);
  line->SetPathMember(shape->IsPathMember() ? 1 : 0);
  CNode *group = nullptr, *member = nullptr, *layer = nullptr;
  shape->GetGroupLink(&group, &member, &layer);
  line->SetGroupLink(group, member, layer);
  // Comes last because the shape may be released in here; nothing may read it afterwards.
  KeepForUndo(document, where, SwapObject(where->object, line));
  return line;
}

bool ReplaceWithObjects(CKWObject* shape, const UndoLocation* where, const std::vector<CKWObject*>& objects) {
  CKWDoc* document = DocumentOf(shape);
  CKWLayer* layer = where != nullptr && where->layer != nullptr ? LayerOf(where->layer) : nullptr;
  if (document == nullptr || layer == nullptr || objects.empty() || where->object == nullptr ||
      nodeGetObject(where->object) != shape)
    return false;
  CNode* previous = where->object;
  // The first object takes over the existing node and the rest are chained behind it: for A, B, C,
  // B goes after the node and C after B, which keeps their order.
  for (size_t i = 1; i < objects.size(); ++i)
    previous = srvAddAfter(layer->GetObjectList(), previous, nodeCreate(objects[i], 0));
  KeepForUndo(document, where, SwapObject(where->object, objects.front()));
  return true;
}

CUndoBreak::~CUndoBreak() {
  if (previous_ != nullptr) previous_->Release();
}

void CUndoBreak::Apply(tagBOUNDRECT* redraw, int32_t* changed) {
  if (previous_ == nullptr || ObjectNode() == nullptr) return;
  // The bounds are collected before and after the swap, so the redraw covers both the object that
  // leaves and the one that returns.
  if (auto* current = dynamic_cast<CKWObject*>(nodeGetObject(ObjectNode()))) current->GetBoundingRect(redraw);
  CObjBase* current = SwapObject(ObjectNode(), previous_);
  // The node holds the reference now. Clearing the pointer keeps the destructor from releasing it
  // and makes a second Apply do nothing.
  previous_ = nullptr;
  if (auto* restored = dynamic_cast<CKWObject*>(nodeGetObject(ObjectNode()))) restored->GetBoundingRect(redraw);
  const UndoLocation where{PageNode(), LayerNode(), ObjectNode()};
  if (current != nullptr) KeepForUndo(DocumentOf(current), &where, current);
  if (changed != nullptr) *changed = 1;
}

}  // namespace vexport
