// SPDX-License-Identifier: GPL-3.0-or-later
// The two ends of an edit transaction and how the undo history records, merges, bounds and
// resets its steps.
#include "klu/editor/image_document.h"

namespace {

// An edit ends in one of two ways. CommitEdit keeps the change, sets the modified flags and passes
// the kinds to RecordStep. AbortEdit puts the parts of the transaction's `before` snapshot back
// and records nothing. Both release the kinds the edit held in held_ before they send the change
// notice, and a commit then tries to trim the history. RecordStep builds a snapshot from fresh
// copies of the changed parts and references to the rest of the current step, and uses the
// history's change counter to tell whether it may merge.
constexpr unsigned kToolSwitchStep = 31623;
constexpr int64_t kMegabyte = 1048576;

bool SameSize(const TIEImageAndAlphaRef& copy, SIZE now) {
  SIZE size{};
  TIEImageBufferType type{};
  // A copy whose geometry cannot be read counts as a different size, so the caller reports a size
  // change.
  return SUCCEEDED(TIEGetGeometry(copy.image.Get(), size, type)) && size.cx == now.cx && size.cy == now.cy;
}

}  // namespace

void CKluImageDocument::EndTransaction(EditTransaction** transaction) {
  // Masking with 0xFF keeps the silent bit out of held_. The kinds are cleared outright, not
  // counted down.
  held_ &= ~((*transaction)->kinds & 0xFF);
  delete *transaction;
  *transaction = nullptr;
}

HRESULT CKluImageDocument::CommitEdit(EditTransaction** transaction, unsigned titleId) {
  const std::wstring title = KluUndoTitle(titleId);
  // An empty title travels on as null, which RecordStep turns into an empty string for AppendStep
  // to replace.
  return CommitEdit(transaction, title.empty() ? nullptr : title.c_str());
}

HRESULT CKluImageDocument::CommitEdit(EditTransaction** transaction, const wchar_t* title) {
  if (!source_ || !engine_) return E_UNEXPECTED;
  if (!transaction || !*transaction) return E_INVALIDARG;
  EditTransaction& edit = **transaction;
  // An edit with appendices still open can be neither committed nor aborted; the caller keeps the
  // transaction.
  if (edit.appendixCount) return E_PENDING;
  const int kinds = edit.kinds;
  const bool silent = (kinds & kKluSilentEdit) != 0;
  bool changed = false;
  int size_changed = 0;
  if ((kinds & KluChange_TemporaryLayer) && edit.temporaryLayerChanged) {
    changed = true;
    if (!silent) imageModified_ = 1;
  }
  if ((kinds & KluChange_Image) && edit.imageChanged) {
    changed = true;
    if (!silent) imageModified_ = 1;
    SIZE now{};
    engine_->Document_GetSize(now);
    size_changed = !SameSize(edit.before.image, now);
  }
  if ((kinds & KluChange_Selection) && edit.selectionChanged) changed = true;
  if ((kinds & KluChange_ExtendedData) && edit.extendedDataChanged) {
    changed = true;
    if (!silent) extendedDataModified_ = 1;
  }
  SyncSourceImage();
  // These values are copied out now because EndTransaction deletes the edit that `edit` refers to.
  const bool selection_changed = (kinds & KluChange_Selection) && edit.selectionChanged;
  const int merge_id = edit.mergeId;
  // The kinds must be released before recording and trimming: TrimUndo does nothing while held_
  // has a kind set.
  EndTransaction(transaction);
  NotifyChanged(kinds & 0xFF, size_changed);
  // A step that cannot be recorded is answered: the change stands, but no step holds it.
  HRESULT recorded = S_OK;
  if (changed && !silent) recorded = RecordStep(title, kinds & 0xFF, merge_id);
  if (selection_changed && owner_) owner_->RefreshFilterDialogMask();
  TrimUndo();
  return FAILED(recorded) ? recorded : S_OK;
}

// The temporary layer goes back whether or not it was marked changed, and its failure stops the
// rest. The other parts are restored only when changed; each is tried even after a failure, and
// the first failure is answered.
HRESULT CKluImageDocument::RestoreFromTransaction(EditTransaction& edit, int* sizeChanged) {
  const SKluUndoStep& before = edit.before;
  if (edit.kinds & KluChange_TemporaryLayer) {
    if (const HRESULT status = PutBackTemporaryLayer(before); FAILED(status)) return status;
  }
  HRESULT first = S_OK;
  const auto keep = [&first](HRESULT status) {
    if (FAILED(status) && SUCCEEDED(first)) first = status;
  };
  if ((edit.kinds & KluChange_Image) && edit.imageChanged) {
    keep(SetBackground(before.image.image.Get(), before.image.alpha.Get(), edit.kinds & KluChange_Selection,
                       sizeChanged, nullptr));
  }
  if ((edit.kinds & KluChange_Selection) && edit.selectionChanged) {
    keep(before.selection ? engine_->Selection_Replace(before.selection.Get(), before.selectionOffset) : E_INVALIDARG);
  }
  if ((edit.kinds & KluChange_ExtendedData) && edit.extendedDataChanged) keep(SetExtendedData(before.extendedData.Get()));
  return first;
}

HRESULT CKluImageDocument::AbortEdit(EditTransaction** transaction) {
  if (!source_ || !engine_) return E_UNEXPECTED;
  if (!transaction || !*transaction) return E_INVALIDARG;
  if ((*transaction)->appendixCount) return E_PENDING;
  int size_changed = 0;
  // The transaction ends even when restoring failed, so the held kinds do not stay locked; the
  // failure is still answered.
  const HRESULT status = RestoreFromTransaction(**transaction, &size_changed);
  const int kinds = (*transaction)->kinds;
  SyncSourceImage();
  EndTransaction(transaction);
  NotifyChanged(kinds & 0xFF, size_changed);
  return status;
}

// An empty history is a success without a starting point; a history that has steps but no current
// one is an error.
HRESULT CKluImageDocument::StartingPoint(SKluUndoStep& start, bool& hasStart) {
  hasStart = undo_.Count() > 0;
  if (!hasStart) return S_OK;
  if (!undo_.Current()) return E_INVALIDARG;
  return undo_.GetStepParts(undo_.Position(), start);
}

// Example: kinds 3 (selection and image) takes new copies of those two and shares the extended
// data and the layer with the starting step. A starting step without an image or selection forces
// a fresh copy even if that kind did not change.
HRESULT CKluImageDocument::CollectStepParts(const SKluUndoStep& start, bool hasStart, int kinds, SKluUndoStep& step) {
  if ((kinds & KluChange_Image) || !start.image.image) {
    if (const HRESULT status = QueryBackgroundCopy(step.image); FAILED(status)) return status;
  } else {
    step.image = start.image;
  }
  if ((kinds & KluChange_Selection) || !start.selection) {
    if (const HRESULT status = QuerySelectionCopy(step.selection, step.selectionOffset); FAILED(status)) return status;
  } else {
    step.selection = start.selection;
    step.selectionOffset = start.selectionOffset;
  }
  if ((kinds & KluChange_ExtendedData) || !hasStart) {
    step.extendedData = CKluSharedImage::Share(extendedData_);
    if (!step.extendedData) return E_OUTOFMEMORY;
  } else {
    step.extendedData = start.extendedData;
  }
  if (kinds & KluChange_TemporaryLayer) {
    // A layer without readable effects is no error: the flag stays 0 and PutBackTemporaryLayer
    // then leaves the effects alone.
    step.hasLayerEffects = SUCCEEDED(engine_->TemporaryLayer_GetEffectsInfo(step.layerEffects)) ? 1 : 0;
    return engine_->TemporaryLayer_QueryCopyForUndo(step.layer.Receive());
  }
  step.layer = start.layer;
  step.layerEffects = start.layerEffects;
  step.hasLayerEffects = start.hasLayerEffects;
  return S_OK;
}

HRESULT CKluImageDocument::PutBackTemporaryLayer(const SKluUndoStep& step) {
  const HRESULT status = engine_->TemporaryLayer_ReplaceFromUndo(step.layer.Get());
  if (FAILED(status) || !step.hasLayerEffects) return status;
  // The effects follow the layer, since they apply to the one just put in place.
  return engine_->TemporaryLayer_SetEffectsInfo(step.layerEffects);
}

// Whether a repeated edit may take the place of the current step.
bool CKluImageDocument::CanMerge(int mergeId, int kinds) const {
  // The id must equal the present counter, so a history that has moved on since the id was taken
  // blocks the merge. Position 0 cannot merge because no earlier step would remain to go back to.
  if (mergeId == -1 || mergeId != undo_.ChangeCounter() || undo_.Position() < 1) return false;
  // The edit's own kinds are left out, so they cannot block its merge.
  return undo_.CanCross(undo_.Position(), held_ & ~kinds);
}

HRESULT CKluImageDocument::RecordStep(const wchar_t* title, int kinds, int mergeId) {
  if (!engine_) return E_UNEXPECTED;
  SKluUndoStep start;
  bool has_start = false;
  if (const HRESULT status = StartingPoint(start, has_start); FAILED(status)) return status;
  SKluUndoStep step;
  if (const HRESULT status = CollectStepParts(start, has_start, kinds, step); FAILED(status)) return status;
  // Stepping back one makes AppendStep drop the step being replaced: with steps A, B and B
  // current, the result is A and the new step. The parts were collected before this, while B was
  // still the start.
  if (CanMerge(mergeId, kinds)) undo_.MoveTo(undo_.Position() - 1);
  CaptureToolState(step.toolState);
  // The counter still matches the one ResetUndo stored, so this is the first step since the reset.
  // If the tool has changed meanwhile, the base step is dropped and the separator below, built
  // from the references `start` still holds, becomes the new base.
  if (mergeId == -1 && pristineCounter_ == undo_.ChangeCounter()) {
    if (start.toolState.toolId != step.toolState.toolId) undo_.ClearUndo();
    pristineCounter_ = -1;
  }
  if (has_start && start.image.image && start.extendedData && start.selection &&
      start.toolState.toolId != step.toolState.toolId) {
    // The separator shows the old picture with the new tool's id, so undoing the edit itself does
    // not also switch the tool.
    SKluUndoStep separator = start;
    separator.title = KluUndoTitle(kToolSwitchStep);
    separator.kinds = KluChange_ToolState;
    separator.toolState.toolId = step.toolState.toolId;
    if (const HRESULT status = undo_.AppendStep(std::move(separator)); FAILED(status)) return status;
  }
  step.title = title ? title : L"";
  step.kinds = kinds;
  step.imageModified = imageModified_;
  step.extendedDataModified = extendedDataModified_;
  return undo_.AppendStep(std::move(step));
}

HRESULT CKluImageDocument::RecordToolStep(unsigned titleId, int mergeId) {
  if (!engine_) return E_UNEXPECTED;
  if (held_ & KluChange_ToolState) return E_ACCESSDENIED;
  const std::wstring title = KluUndoTitle(titleId);
  return RecordStep(title.c_str(), KluChange_ToolState, mergeId);
}

void CKluImageDocument::ClearUndo() { undo_.ClearUndo(); }

HRESULT CKluImageDocument::TrimUndo() {
  if (!engine_) return E_INVALIDARG;
  if (held_ & 0xFF) return S_FALSE;
  // Keeping n undo steps takes n + 1 snapshots, and at least two stay: a minimum of 0 keeps 2, a
  // minimum of 5 keeps 6.
  const int keep = std::max(undoMinSteps_ + 1, 2);
  if (undo_.Count() <= keep || (undo_.Position() != -1 && undo_.Position() < keep)) return S_FALSE;
  // Widened before multiplying, since 4096 MB is already 4294967296 bytes, too large for 32 bits.
  const int64_t limit = static_cast<int64_t>(undoMemoryLimitMB_) * kMegabyte;
  bool dropped = false;
  while (engine_->Document_EstimateUndoBytes() > limit && undo_.Count() > keep && undo_.Position() >= keep) {
    undo_.DropOldest();
    dropped = true;
  }
  if (!dropped) return S_FALSE;
  // A new counter value keeps merge ids taken before the trimming from matching.
  undo_.AdvanceCounter();
  return S_OK;
}

HRESULT CKluImageDocument::ResetUndo() {
  if (held_ & 0xFF) return E_ACCESSDENIED;
  ClearUndo();
  // The counter never takes the value -1, so RecordStep cannot mistake the step below for the
  // first edit after a reset.
  pristineCounter_ = -1;
  if (const HRESULT status = RecordStep(nullptr, KluChange_All, -1); FAILED(status)) return status;
  pristineCounter_ = undo_.ChangeCounter();
  // The base step was recorded with the old modified flags; this clears its marks before the
  // document's own flags are cleared.
  undo_.MarkReachable(held_);
  imageModified_ = extendedDataModified_ = 0;
  return S_OK;
}

HRESULT CKluImageDocument::ResetUndoIfEmpty() { return undo_.Count() ? S_OK : ResetUndo(); }
