// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/pline_undo.h"

#include <new>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/objects/blend_group.h"
#include "vexport/objects/pline.h"

namespace vexport {
namespace {

// A new snapshot record of the line at the location, or null when nothing is to be recorded.
CUndoDataPLine* NewSnapshot(CKWDoc* document, CPLine* line, const UndoLocation* where) {
  if (document == nullptr || line == nullptr || where == nullptr || where->page == nullptr ||
      where->layer == nullptr || where->object == nullptr || !document->IsRecordingUndo())
    return nullptr;
  auto* record = new (std::nothrow) CUndoDataPLine();
  if (record == nullptr) return nullptr;
  record->Init(where->object, where->layer, where->page);
  CStdServer* nodes = line->GetNodeServer();
  // The record keeps a copy, so later edits of the path do not reach it. SetNodes below passes its
  // reference to the record, whose destructor releases it.
  CStdServer* copy = CPLine::CopyNodes(nodes);
  srvLockForRead(nodes);
  // The current node is stored by its place in the list, because a pointer would name a node of
  // the live list and not its counterpart in the copy. With no current node has_current_ stays 0.
  if (line->CurrentNode() != nullptr) record->SetCurrent(srvGetAbsIndex(nodes, line->CurrentNode()));
  srvUnlock(nodes);
  record->SetNodes(copy, line->IsClosed() ? 1 : 0, line->IsClosedPath() ? 1 : 0);
  return record;
}

}  // namespace

CUndoDataPLine::~CUndoDataPLine() {
  if (nodes_ != nullptr) nodes_->Release();
}

void CUndoDataPLine::SetNodes(CStdServer* nodes, int32_t closed, int32_t closed_path) {
  if (nodes_ != nullptr) nodes_->Release();
  nodes_ = nodes;
  closed_ = closed;
  closed_path_ = closed_path;
}

void CUndoDataPLine::SetCurrent(int32_t index) {
  current_index_ = index;
  has_current_ = 1;
}

void CUndoDataPLine::SetAngles(float angle, int32_t fill_angle, int32_t ramp_angle) {
  angle_ = angle;
  fill_angle_ = fill_angle;
  ramp_angle_ = ramp_angle;
  angle_switch_ = 1;
}

// The object is looked up again through its node. If it is not of the kind the record was made
// for, a blend with path_switch_ set and a path without, nothing is restored and *changed is left
// as it was.
void CUndoDataPLine::Apply(tagBOUNDRECT* redraw, int32_t* changed) {
  CObjBase* object = nodeGetObject(ObjectNode());
  auto* blend = path_switch_ != 0 ? dynamic_cast<CBlendGroup*>(object) : nullptr;
  CPLine* line = blend != nullptr ? blend->GetPath() : path_switch_ == 0 ? dynamic_cast<CPLine*>(object) : nullptr;
  if (line == nullptr || nodes_ == nullptr) return;
  const UndoLocation where{PageNode(), LayerNode(), ObjectNode()};
  CKWObject* shown = blend != nullptr ? static_cast<CKWObject*>(blend) : line;
  // The area is asked for before the nodes are replaced and again afterwards, since the path may
  // cover another place then.
  shown->GetBoundingRect(redraw);
  if (blend != nullptr) blend->SetPathNodes(nodes_, closed_, closed_path_, &where);
  else if (angle_switch_ != 0) line->RestoreNodesEx(nodes_, closed_, closed_path_, &where, angle_, fill_angle_, ramp_angle_);
  else line->RestoreNodes(nodes_, closed_, closed_path_, &where);
  // Only now can the index be turned into a node: it counts in the restored list, not in the one
  // just replaced.
  line->SetCurrentNode(has_current_ != 0 ? srvGetNode(line->GetNodeServer(), static_cast<uint32_t>(current_index_))
                                         : nullptr);
  line->UpdateCurrentNodeFlags();
  shown->GetBoundingRect(redraw);
  if (changed != nullptr) *changed = 1;
}

void PLineSaveUndo(CKWDoc* document, CPLine* line, const UndoLocation* where) {
  if (CUndoDataPLine* record = NewSnapshot(document, line, where)) document->AddUndoRecord(record);
}

void PLineSaveBlendPathUndo(CKWDoc* document, CPLine* path, const UndoLocation* where) {
  CUndoDataPLine* record = NewSnapshot(document, path, where);
  if (record == nullptr) return;
  // Without the switch Apply would look for a path at the location, where the blend lies, and do
  // nothing.
  record->SetPathSwitch();
  document->AddUndoRecord(record);
}

void PLineSaveUndoEx(CKWDoc* document, CPLine* line, const UndoLocation* where, float angle, const CFillStyle* fill,
                     const CFillStyle* ramp) {
  CUndoDataPLine* record = NewSnapshot(document, line, where);
  if (record == nullptr) return;
  // Setting the angles also sets angle_switch_, which makes Apply restore through RestoreNodesEx.
  record->SetAngles(angle, FillAngleOf(fill), FillAngleOf(ramp));
  document->AddUndoRecord(record);
}

}  // namespace vexport
