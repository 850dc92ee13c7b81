// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the image document to another step of its undo history, the tool state each step
// carries, and marking the document modified or saved.
#include "klu/editor/image_document.h"

// Undo and redo share one path: check that the steps can be crossed, fetch references to the
// target's parts, move the position, then put the parts back inside an engine update. Kinds held
// by open edits are left untouched, both in the check and in the restore. Marking the document
// saved or modified changes the marks in the history together with the document's own flags, so a
// later step brings back matching flags.
HRESULT CKluImageDocument::ApplySteps(int n, bool undo) {
  if (!source_ || !engine_ || n < 1) return E_INVALIDARG;
  const int held = held_;
  int crossed = 0;
  const HRESULT can = undo ? undo_.CanUndoSteps(held, n, &crossed) : undo_.CanRedoSteps(held, n, &crossed);
  // The answer must be exactly 1: too few steps give 0, which a SUCCEEDED test would accept.
  if (can != 1) return E_FAIL;
  const int target = undo_.Position() + (undo ? -n : n);
  if (target < 0 || target >= undo_.Count()) return E_INVALIDARG;
  SKluUndoStep parts;
  if (const HRESULT status = undo_.GetStepParts(target, parts); FAILED(status)) return status;
  imageModified_ = parts.imageModified;
  extendedDataModified_ = parts.extendedDataModified;
  undo_.MoveTo(target);
  if (const HRESULT status = engine_->Document_BeginUpdate(); FAILED(status)) return status;
  int size_changed = 0;
  const HRESULT status = PutBackStep(parts, held, crossed, &size_changed);
  // The update is closed whether or not the parts went back, to balance the begin.
  engine_->Document_EndUpdate();
  return status;
}

// Puts back every part that no open edit holds, in order, up to the first failure.
HRESULT CKluImageDocument::PutBackStep(const SKluUndoStep& target, int held, int kinds, int* sizeChanged) {
  HRESULT status = S_OK;
  if (!(held & KluChange_Image)) {
    status = SetBackground(target.image.image.Get(), target.image.alpha.Get(), !(held & KluChange_Selection),
                           sizeChanged, nullptr);
  }
  if (SUCCEEDED(status) && !(held & KluChange_Selection)) {
    // The selection follows the background it belongs to; a step without one stops the restore
    // here.
    status = target.selection ? engine_->Selection_Replace(target.selection.Get(), target.selectionOffset)
                              : E_INVALIDARG;
  }
  if (SUCCEEDED(status) && !(held & KluChange_ExtendedData)) status = SetExtendedData(target.extendedData.Get());
  if (SUCCEEDED(status) && !(held & KluChange_TemporaryLayer)) {
    status = PutBackTemporaryLayer(target);
    if (SUCCEEDED(status) && owner_) owner_->SyncLayerOptions();
  }
  if (SUCCEEDED(status) && !(held & KluChange_ToolState)) RestoreToolState(target.toolState);
  if (SUCCEEDED(status)) NotifyChanged(kinds | kKluChangeFromUndo, *sizeChanged);
  return status;
}

void CKluImageDocument::CaptureToolState(SKluToolState& record) {
  record.Clear();
  if (!owner_) return;
  record.toolId = owner_->CurrentToolId();
  owner_->WriteToolGeometry(record);
}

void CKluImageDocument::RestoreToolState(const SKluToolState& record) {
  if (!owner_) return;
  // Tool id 0 means that no tool was recorded, so the current tool stays and only the geometry is
  // restored.
  if (record.toolId != 0) owner_->SelectTool(record.toolId);
  owner_->RestoreToolGeometry(record);
}

void CKluImageDocument::MarkSaved() {
  // The history compares its steps with the current one to find which of them match the saved
  // state.
  undo_.MarkReachable(held_);
  sourceChanged_ = imageModified_ = extendedDataModified_ = 0;
  NotifyChanged(0, 0);
}

void CKluImageDocument::SetDocumentModified(bool modified) {
  if (modified) {
    undo_.MarkAllStepsModified();
  } else {
    undo_.MarkReachable(held_);
  }
  sourceChanged_ = imageModified_ = extendedDataModified_ = modified ? 1 : 0;
  NotifyChanged(0, 0);
}
