// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter records of the shapes: what a setter replaced, applied back through that setter.
#include <initializer_list>
#include <new>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/undo.h"
#include "vexport/objects/art_text.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/ring_shapes.h"

namespace vexport {
namespace {

// Builds the undo records for the shapes' parameters and applies them back. Each setter's save
// function passes the old values with a kind, and one common function stores them in a record tied
// to the object, its layer and its page. Apply finds the object again, matches its class with the
// kind and calls the same setter with the stored values. As that setter records what it replaces,
// applying a record also prepares the opposite step.
void SaveParameterUndo(CKWDoc* document, const UndoLocation* where, int16_t kind,
                       std::initializer_list<int32_t> values) {
  // A missing document, an incomplete location or a document that is not recording means no
  // record, and the setter's change goes ahead without one. The document is tested first, since
  // its recording state is asked last.
  if (document == nullptr || where == nullptr || where->page == nullptr || where->layer == nullptr ||
      where->object == nullptr || !document->IsRecordingUndo())
    return;
  // Without memory the change is simply not undoable; nothing is reported to the setter.
  auto* record = new (std::nothrow) CUndoParameters();
  if (record == nullptr) return;
  record->Init(where->object, where->layer, where->page);
  record->SetKind(kind);
  int i = 0;
  // The order in the list is the index under which Apply reads each value, so the save functions
  // below and Apply must agree on it.
  for (const int32_t value : values) record->SetValue(i++, value);
  document->AddUndoRecord(record);
}

}  // namespace

void RectSaveUndoCorners(CKWDoc* document, const UndoLocation* where, int32_t kind, int32_t radius) {
  SaveParameterUndo(document, where, kParamCornerStyle, {kind, radius});
}

void CircleSaveUndoArc(CKWDoc* document, const UndoLocation* where, int32_t start, int32_t end, int32_t closed_kind) {
  SaveParameterUndo(document, where, kParamEllipseArc, {start, end, closed_kind});
}

void PolygonSaveUndoCorners(CKWDoc* document, const UndoLocation* where, int32_t count) {
  SaveParameterUndo(document, where, kParamPolygonCorners, {count});
}

void StarSaveUndoPoints(CKWDoc* document, const UndoLocation* where, int32_t count, int32_t inner_percent) {
  SaveParameterUndo(document, where, kParamStarPoints, {count, inner_percent});
}

void CUndoParameters::Apply(tagBOUNDRECT* redraw, int32_t* changed) {
  auto* object = dynamic_cast<CKWObject*>(nodeGetObject(ObjectNode()));
  if (object == nullptr) return;
  const UndoLocation where{PageNode(), LayerNode(), ObjectNode()};
  // Asked before the setter runs and again after it, because a new parameter can change the
  // extent.
  object->GetBoundingRect(redraw);
  bool applied = true;
  // Class and kind must both match, otherwise nothing is set. For a star changed from 5 points at
  // 30 percent to 8 at 50, the record holds 5 and 30; SetPoints(5, 30) first records 8 and 50. The
  // text variable declared in one condition is still in scope in the next, which the second text
  // kind relies on.
  if (auto* star = dynamic_cast<CStar*>(object); star != nullptr && kind_ == kParamStarPoints)
    star->SetPoints(values_[0], values_[1], &where);
  else if (auto* circle = dynamic_cast<CCircle*>(object); circle != nullptr && kind_ == kParamEllipseArc)
    circle->SetArc(values_[0], values_[1], values_[2], &where);
  else if (auto* rect = dynamic_cast<CRectangle*>(object); rect != nullptr && kind_ == kParamCornerStyle)
    rect->SetCornerStyle(values_[0], values_[1], &where);
  else if (auto* polygon = dynamic_cast<CNPolygon*>(object); polygon != nullptr && kind_ == kParamPolygonCorners)
    polygon->SetCorners(values_[0], &where);
  else if (auto* text = dynamic_cast<CArtText*>(object); text != nullptr && kind_ == kParamTextPlacement)
    text->SetPlacement(values_[0], values_[1], values_[2], &where);
  else if (text != nullptr && kind_ == kParamText && text_ != nullptr)
    text->SetText(text_, nullptr, nullptr, &where);
  else
    applied = false;
  // A record that did not fit its object leaves the changed flag untouched.
  if (!applied) return;
  object->GetBoundingRect(redraw);
  if (changed != nullptr) *changed = 1;
}

}  // namespace vexport
