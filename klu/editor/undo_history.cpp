// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/undo_history.h"

#include <algorithm>
#include <new>

#include "kba/strings.h"
#include "klu/editor/image_document.h"
#include "platform/ui/afx/afxdlg.h"

namespace {

constexpr unsigned kUntitledStep = 31624;
constexpr size_t kReservedSteps = 256;

}  // namespace

// Id 0 gives an empty title, and a longer text is cut to kKluUndoTitleLength characters.
std::wstring KluUndoTitle(unsigned id) {
  std::wstring title;
  if (id) Kba::LoadStringExW(AfxGetResourceHandle(), id, title);
  if (title.size() > kKluUndoTitleLength) title.resize(kKluUndoTitleLength);
  return title;
}

void SKluUndoStep::Release() { *this = SKluUndoStep(); }

CKluUndoHistory::CKluUndoHistory(IKluDocumentOwner* owner) : owner_(owner) { steps_.reserve(kReservedSteps); }

const SKluUndoStep* CKluUndoHistory::Current() const {
  if (position_ < 0 || position_ >= Count()) return nullptr;
  return &steps_[static_cast<size_t>(position_)];
}

// Called when a step is appended, the history is cleared or the position moves; DropOldest and
// ReleaseSteps leave the counter alone. From -2 it goes to 0.
void CKluUndoHistory::AdvanceCounter() {
  // Unsigned, so that the counter wraps instead of overflowing; -1 is skipped.
  counter_ = static_cast<int>(static_cast<unsigned>(counter_) + 1u);
  if (counter_ == -1) counter_ = 0;
}

HRESULT CKluUndoHistory::AppendStep(SKluUndoStep step) {
  if (!step.image.image || !step.extendedData || !step.selection) return E_INVALIDARG;
  if (step.title.empty()) step.title = KluUndoTitle(kUntitledStep);
  try {
    // A new step replaces whatever could be redone: with five steps and position 2, steps 3 and 4
    // go and the new one becomes step 3.
    if (position_ != -1 && position_ < Count() - 1) steps_.erase(steps_.begin() + position_ + 1, steps_.end());
    steps_.push_back(std::move(step));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  position_ = Count() - 1;
  AdvanceCounter();
  return S_OK;
}

void CKluUndoHistory::ClearUndo() {
  steps_.clear();
  position_ = -1;
  AdvanceCounter();
}

void CKluUndoHistory::DropOldest() {
  if (steps_.empty()) return;
  steps_.erase(steps_.begin());
  // Indexes shift down by one, so the same step stays current: 3 becomes 2. If the current step
  // was the oldest, position_ becomes -1 and Current() returns null.
  --position_;
}

void CKluUndoHistory::MoveTo(int index) {
  position_ = index;
  AdvanceCounter();
}

// Hands out everything but the title, which is emptied. Both failure returns come before the first
// write, so parts is then unchanged.
HRESULT CKluUndoHistory::GetStepParts(int index, SKluUndoStep& parts) const {
  if (index < 0 || index >= Count()) return E_INVALIDARG;
  const SKluUndoStep& step = Step(index);
  CKluSharedImage extended = step.extendedData;
  if (!extended) return E_OUTOFMEMORY;
  parts.title.clear();
  parts.kinds = step.kinds;
  parts.extendedData = std::move(extended);
  parts.image = step.image;
  parts.selection = step.selection;
  parts.selectionOffset = step.selectionOffset;
  parts.layer = step.layer;
  parts.layerEffects = step.layerEffects;
  parts.hasLayerEffects = step.hasLayerEffects;
  parts.toolState = step.toolState;
  parts.imageModified = step.imageModified;
  parts.extendedDataModified = step.extendedDataModified;
  return S_OK;
}

// Empties the steps but keeps their places, so position_ and the other indexes stay valid. Bounds
// may come in either order and beyond the ends: with four steps, 5 and -1 become 0 to 3.
void CKluUndoHistory::ReleaseSteps(int first, int last) {
  if (steps_.empty()) return;
  first = std::clamp(first, 0, Count() - 1);
  last = std::clamp(last, 0, Count() - 1);
  if (first > last) std::swap(first, last);
  for (int i = first; i <= last; ++i) steps_[static_cast<size_t>(i)].Release();
}

void CKluUndoHistory::MarkAllStepsModified() {
  for (SKluUndoStep& step : steps_) step.imageModified = step.extendedDataModified = 1;
}

// Clears the flags only on steps that can be reached from the current one without crossing a
// change of image, temporary layer or extended data. With position 4, two steps below and one
// above, steps 2 to 5 are cleared.
void CKluUndoHistory::MarkReachable(int held) {
  MarkAllStepsModified();
  const int same_image = held | KluChange_Image | KluChange_TemporaryLayer | KluChange_ExtendedData;
  const int below = UndoReach(same_image);
  const int above = RedoReach(same_image);
  for (int i = position_ - below; i <= position_ + above; ++i) {
    if (i < 0 || i >= Count()) continue;
    steps_[static_cast<size_t>(i)].imageModified = steps_[static_cast<size_t>(i)].extendedDataModified = 0;
  }
}

// Crossing a step means undoing or redoing the change it recorded. Any kind in the low byte of
// held blocks it; a tool-state change also needs its tool to be available, which is taken as given
// without an owner.
bool CKluUndoHistory::CanCross(int index, int held) const {
  const SKluUndoStep& step = Step(index);
  if (step.kinds & held & 0xFF) return false;
  if (!(step.kinds & KluChange_ToolState) || !owner_) return true;
  return owner_->IsToolAvailable(step.toolState.toolId);
}

// Step 0 is never crossed, as no earlier state lies before it. From position 3 with step 1
// blocked, steps 3 and 2 are crossed and the reach is 2.
int CKluUndoHistory::UndoReach(int held) const {
  int reach = 0;
  while (position_ - reach >= 1 && CanCross(position_ - reach, held)) ++reach;
  return reach;
}

int CKluUndoHistory::RedoReach(int held) const {
  if (position_ < 0) return 0;
  int reach = 0;
  while (position_ + 1 + reach < Count() && CanCross(position_ + 1 + reach, held)) ++reach;
  return reach;
}

// Checks n steps from `first` going by `step` (-1 or +1).
HRESULT CKluUndoHistory::CanCrossSteps(int held, int first, int step, int n, int* kinds) const {
  // The answer is 1 for possible and 0 for not. Both count as success codes, so a caller must
  // compare the value rather than use SUCCEEDED.
  if (n <= 0) return E_INVALIDARG;
  if (kinds) *kinds = 0;
  const int last = first + step * (n - 1);
  if (steps_.empty() || position_ < 0 || std::min(first, last) < 0 || std::max(first, last) >= Count()) return 0;
  // Undoing must stop at step 0: from position 2, two steps end with last at 1 and pass, three
  // would give 0 and are refused.
  if (step < 0 && last < 1) return 0;
  int crossed = 0;
  for (int i = 0; i < n; ++i) {
    const int index = first + step * i;
    if (!CanCross(index, held)) return 0;
    crossed |= Step(index).kinds & 0xFF;
  }
  // The combined kinds are given only when the whole run can be crossed; otherwise the caller
  // keeps the 0 set above.
  if (kinds) *kinds = crossed;
  return 1;
}

HRESULT CKluUndoHistory::CanUndoSteps(int held, int n, int* kinds) const {
  // Undo starts by crossing the current step itself, redo by crossing the one after it.
  return CanCrossSteps(held, position_, -1, n, kinds);
}

HRESULT CKluUndoHistory::CanRedoSteps(int held, int n, int* kinds) const {
  return CanCrossSteps(held, position_ + 1, 1, n, kinds);
}

int CKluUndoHistory::ListUndoNames(int held, std::vector<std::wstring>& names) const {
  const int reach = UndoReach(held);
  // Names are added behind what the vector already holds, the next step to undo first.
  for (int i = 0; i < reach; ++i) names.push_back(Step(position_ - i).title.substr(0, kKluUndoTitleLength));
  return reach;
}

int CKluUndoHistory::ListRedoNames(int held, std::vector<std::wstring>& names) const {
  const int reach = RedoReach(held);
  for (int i = 0; i < reach; ++i) names.push_back(Step(position_ + 1 + i).title.substr(0, kKluUndoTitleLength));
  return reach;
}
