// SPDX-License-Identifier: GPL-3.0-or-later
// The image document's undo history: the steps as full snapshots of the document's parts
// (parts that did not change are the same engine objects, shared by reference), the current
// position, the change counter, and which steps undo and redo may cross while open edits
// hold kinds of change. Recording and applying steps belong to the document.
#pragma once

#include <string>
#include <vector>

#include "kba/tie_layer_info.h"
#include "kba/tie_references.h"
#include "klu/editor/shared_image.h"
#include "klu/editor/tool_state.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class IKluDocumentOwner;

// Kinds of change, by which edits, undo steps and change notices name what changed.
enum EKluChangeKind : int {
  KluChange_Selection = 1,
  KluChange_Image = 2,
  KluChange_TemporaryLayer = 4,
  KluChange_ExtendedData = 8,
  KluChange_ToolState = 16,
  KluChange_All = 31,
};
// An edit opened with this bit neither marks the document modified nor records a step.
constexpr int kKluSilentEdit = static_cast<int>(0x80000000u);
// A change notice that comes from undo or redo.
constexpr int kKluChangeFromUndo = 0x40000000;
// The longest step title the lists show.
constexpr size_t kKluUndoTitleLength = 64;

struct SKluUndoStep {
  std::wstring title;
  int kinds = 0;  // the kinds recorded fresh in this step
  CKluSharedImage extendedData;
  TIEImageAndAlphaRef image;
  TIERef<ITIEAlpha> selection;
  POINT selectionOffset{};
  TIERef<CTIETemporaryLayer> layer;
  // The floating layer's drop shadow, which the engine keeps beside the layer's own copy.
  STIELayer_EffectsInfo layerEffects{};
  int hasLayerEffects = 0;
  SKluToolState toolState;
  int imageModified = 0;
  int extendedDataModified = 0;

  // Gives back every part and empties the record (the record itself stays).
  void Release();
};

class CKluUndoHistory {
 public:
  explicit CKluUndoHistory(IKluDocumentOwner* owner);

  int Count() const { return static_cast<int>(steps_.size()); }
  int Position() const { return position_; }
  int ChangeCounter() const { return counter_; }
  const SKluUndoStep& Step(int index) const { return steps_[static_cast<size_t>(index)]; }
  // The current step, null while the history is empty.
  const SKluUndoStep* Current() const;

  // Adds the record at the end, dropping every step after the current one; E_INVALIDARG
  // without an image, extended data or selection. An empty title becomes text 31624.
  HRESULT AppendStep(SKluUndoStep step);
  // Releases and removes every step.
  void ClearUndo();
  // Releases and removes the oldest step (trimming).
  void DropOldest();
  // Makes the step at `index` current and advances the counter (undo, redo, merge).
  void MoveTo(int index);
  // Advances the change counter, which never takes the value -1.
  void AdvanceCounter();

  // Copies of a step's parts (new references, never new pixels); E_INVALIDARG outside the
  // history, E_OUTOFMEMORY when the extended data cannot be referenced.
  HRESULT GetStepParts(int index, SKluUndoStep& parts) const;
  // Releases the parts of the steps first..last (clamped, either order); they stay listed.
  void ReleaseSteps(int first, int last);
  // Every step marked as differing from the file.
  void MarkAllStepsModified();
  // The current state and the steps within reach that show the same image and extended data
  // become saved: their modified marks are cleared, all others set.
  void MarkReachable(int held);

  // Whether the step can be crossed while `held` kinds are held by open edits.
  bool CanCross(int index, int held) const;
  int UndoReach(int held) const;
  int RedoReach(int held) const;
  // 1 when the next n steps that way can all be crossed, with the union of their kinds' low
  // byte; 0 for too few steps; E_INVALIDARG for n below 1.
  HRESULT CanUndoSteps(int held, int n, int* kinds) const;
  HRESULT CanRedoSteps(int held, int n, int* kinds) const;
  // The names of the steps within reach (undo: from the current step down), cut to the
  // length the lists show; answers the reach.
  int ListUndoNames(int held, std::vector<std::wstring>& names) const;
  int ListRedoNames(int held, std::vector<std::wstring>& names) const;

 private:
  HRESULT CanCrossSteps(int held, int first, int step, int n, int* kinds) const;

  IKluDocumentOwner* owner_;
  std::vector<SKluUndoStep> steps_;
  int position_ = -1;
  int counter_ = 0;
};

// The title of a step loaded from the language module (at most the length the lists show).
std::wstring KluUndoTitle(unsigned id);
