// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/undo_manager.h"

#include <cstring>
#include <new>

#include "kba/engine_services.h"
#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/vector/document/document_object.h"

namespace {

// Tool events around a replay.
constexpr uint32_t kEventUndoBegin = 413;
constexpr uint32_t kEventUndoEnd = 414;
// Records per step the history may hold before it cuts steps beyond the limit.
constexpr uint32_t kRecordsPerStep = 50;

template <typename Call>
HRESULT Forward(IUnknown* document, Call call) {
  IOrvUndoManager* manager = nullptr;
  const HRESULT found = UndoManagerOf(document, &manager);
  if (FAILED(found)) return found;
  const HRESULT result = call(manager);
  manager->Release();
  return result;
}

}  // namespace

HRESULT UndoManagerOf(IUnknown* document, IOrvUndoManager** manager, IOrvDocument** answered) {
  *manager = nullptr;
  if (answered) *answered = nullptr;
  if (!document) return E_INVALIDARG;
  void* found = nullptr;
  if (FAILED(document->QueryInterface(IID_IOrvDocument, &found)) || !found) return E_INVALIDARG;
  auto* doc = static_cast<IOrvDocument*>(found);
  const HRESULT got = doc->GetUndoManager(manager);
  if (FAILED(got) || !*manager) {
    *manager = nullptr;
    doc->Release();
    return E_INVALIDARG;
  }
  if (answered) {
    *answered = doc;
  } else {
    doc->Release();
  }
  return S_OK;
}

CUndoManager::~CUndoManager() { Remove(steps_.begin(), steps_.end()); }

size_t CUndoManager::RecordCount() const {
  size_t count = 0;
  for (const Step& step : steps_) count += step.records.size();
  return count;
}

void CUndoManager::ReleaseRecords(Step& step) {
  for (IOrvUndoRecord* record : step.records) record->Release();
  step.records.clear();
}

void CUndoManager::Remove(StepList::iterator first, StepList::iterator last) {
  // Oldest first, as records of newer steps may rely on what older ones keep.
  bool more = first != last;
  while (more) {
    const auto step = std::prev(last);
    more = step != first;
    if (step == boundary_) boundary_ = steps_.end();
    records_ -= step->records.size();
    ReleaseRecords(*step);
    last = steps_.erase(step);
  }
}

CUndoManager::StepList::iterator CUndoManager::UndoStep() {
  return boundary_ == steps_.end() ? steps_.begin() : std::next(boundary_);
}

void CUndoManager::Trim() {
  const uint32_t limit = static_cast<uint32_t>(limit_);
  const uint64_t record_bound = uint64_t{kRecordsPerStep} * limit;
  // The undo steps are some of all the steps: while all of them keep within either bound there
  // is nothing to walk for.
  if (steps_.size() <= limit || records_ <= record_bound) return;
  // Only the undo steps count; the redo steps in front of them are neither counted nor cut.
  size_t steps = steps_.size();
  uint64_t records = records_;
  for (auto step = steps_.begin(); step != UndoStep(); ++step) {
    --steps;
    records -= step->records.size();
  }
  // The oldest step goes while the undo steps exceed both bounds: the newest steps that keep
  // within one of them stay. Each close of a step cuts what it added, so this walks no list.
  while (steps > limit && records > record_bound) {
    const auto oldest = std::prev(steps_.end());
    --steps;
    records -= oldest->records.size();
    Remove(oldest, steps_.end());
  }
}

HRESULT CUndoManager::Replay(Step& step, bool undo, RECT* dirty, bool* restored) {
  IUnknown* document = static_cast<IOrvDocument*>(document_);
  const size_t count = step.records.size();
  const auto record = [&](size_t i) { return step.records[undo ? count - 1 - i : i]; };
  *restored = true;
  for (size_t i = 0; i < count; ++i) {
    const HRESULT done = undo ? record(i)->Undo(dirty, document) : record(i)->Redo(dirty, document);
    if (SUCCEEDED(done)) continue;
    for (size_t back = i; back-- > 0;) {
      const HRESULT again = undo ? record(back)->Redo(dirty, document) : record(back)->Undo(dirty, document);
      if (FAILED(again)) {
        *restored = false;
        break;
      }
    }
    return done;
  }
  return S_OK;
}

HRESULT CUndoManager::ReplayStep(bool undo) {
  if (depth_ != 0) return E_UNEXPECTED;
  const auto step = undo ? UndoStep() : boundary_;
  if (step == steps_.end()) return S_FALSE;
  ++disabled_;
  document_->SendEvent(kEventUndoBegin);
  // The replay may take selected objects away: the selection is held and emptied meanwhile.
  IOrvSelection* selection = nullptr;
  if (FAILED(document_->GetSelection(&selection))) selection = nullptr;
  if (selection) {
    selection->Control(kSelectionHold);
    selection->DeselectAll();
  }
  RECT dirty{0, 0, 0, 0};
  bool restored = true;
  document_->BeginViewChange();
  const HRESULT replayed = Replay(*step, undo, &dirty, &restored);
  document_->EndViewChange();
  // The records do not report the areas they change: every view draws its page again.
  document_->Aggregate()->Views().InvalidateAll();
  if (FAILED(replayed)) {
    // The step cannot be replayed. When its records came back the document stands where it
    // stood: an undo loses the step and all older ones, a redo the step and all newer ones.
    // Otherwise no step fits the document any more.
    if (!restored) {
      Remove(steps_.begin(), steps_.end());
    } else if (undo) {
      Remove(step, steps_.end());
    } else {
      Remove(steps_.begin(), std::next(step));
    }
  } else if (undo) {
    boundary_ = step;
  } else {
    boundary_ = step == steps_.begin() ? steps_.end() : std::prev(step);
  }
  if (selection) {
    selection->Control(kSelectionRelease);
    selection->Release();
  }
  document_->SendEvent(kEventUndoEnd);
  --disabled_;
  Trim();
  document_->SetDirty(1);
  return replayed;
}

HRESULT CUndoManager::Undo() { return ReplayStep(true); }
HRESULT CUndoManager::Redo() { return ReplayStep(false); }

HRESULT CUndoManager::Revert(int32_t how) {
  if (depth_ != 0 || boundary_ != steps_.end()) return E_UNEXPECTED;
  if (how != 0) return E_NOTIMPL;
  if (steps_.empty()) return S_FALSE;
  Remove(steps_.begin(), std::next(steps_.begin()));
  return S_OK;
}

HRESULT CUndoManager::GetUndoName(const char** name) {
  if (!name) return E_INVALIDARG;
  *name = nullptr;
  if (depth_ != 0) return E_UNEXPECTED;
  const auto step = UndoStep();
  if (step == steps_.end()) return S_FALSE;
  if (step->named) *name = step->name.c_str();
  return S_OK;
}

HRESULT CUndoManager::GetRedoName(const char** name) {
  if (!name) return E_INVALIDARG;
  *name = nullptr;
  if (depth_ != 0) return E_UNEXPECTED;
  if (boundary_ == steps_.end()) return S_FALSE;
  if (boundary_->named) *name = boundary_->name.c_str();
  return S_OK;
}

HRESULT CUndoManager::Flush(int32_t redo_only) {
  if (depth_ != 0) return E_UNEXPECTED;
  if (!redo_only) {
    Remove(steps_.begin(), steps_.end());
  } else if (boundary_ != steps_.end()) {
    Remove(steps_.begin(), std::next(boundary_));
  }
  boundary_ = steps_.end();
  return S_OK;
}

HRESULT CUndoManager::OpenStep(HINSTANCE module, const char* name) {
  try {
    Step step;
    if (reinterpret_cast<uintptr_t>(name) < 0x10000) {
      char* text = KvdLoadString(module, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)));
      if (text) {
        step.named = true;
        step.name = text;
        KvdFreeLoadedString(text);
      }
    } else {
      step.named = true;
      step.name = name;
    }
    steps_.push_front(std::move(step));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CUndoManager::StartTracking(HINSTANCE module, const char* name) {
  if (disabled_ != 0) return S_FALSE;
  if (depth_ == 0) {
    Flush(1);
    const HRESULT opened = OpenStep(module, name);
    if (FAILED(opened)) return opened;
  }
  ++depth_;
  return S_OK;
}

HRESULT CUndoManager::StopTracking() {
  if (disabled_ != 0) return S_FALSE;
  if (depth_ == 0) return E_UNEXPECTED;
  if (--depth_ == 0) {
    if (!steps_.empty() && steps_.front().records.empty()) Remove(steps_.begin(), std::next(steps_.begin()));
    Trim();
    document_->SetDirty(1);
  }
  return S_OK;
}

int32_t CUndoManager::IsTracking() { return depth_ != 0 && disabled_ == 0 ? 1 : 0; }

HRESULT CUndoManager::AddRecord(IUnknown* record) {
  if (depth_ == 0) return E_UNEXPECTED;
  if (!record) return E_INVALIDARG;
  if (disabled_ != 0) return S_OK;
  if (steps_.empty()) return E_FAIL;
  void* found = nullptr;
  if (FAILED(record->QueryInterface(IID_IOrvUndoRecord, &found)) || !found) return E_INVALIDARG;
  auto* kept = static_cast<IOrvUndoRecord*>(found);
  try {
    steps_.front().records.push_back(kept);
    ++records_;
  } catch (const std::bad_alloc&) {
    kept->Release();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CUndoManager::DisableTracking() {
  ++disabled_;
  return S_OK;
}

HRESULT CUndoManager::EnableTracking() {
  --disabled_;
  return S_OK;
}

HRESULT CUndoManager::SetLimit(int32_t limit) {
  limit_ = limit;
  Trim();
  return S_OK;
}

int KvdUndoIsTracking(IUnknown* document) {
  IOrvUndoManager* manager = nullptr;
  if (FAILED(UndoManagerOf(document, &manager))) return 0;
  const int tracking = manager->IsTracking();
  manager->Release();
  return tracking;
}

HRESULT KvdUndoStartTracking(IUnknown* document, HINSTANCE module, const char* name) {
  return Forward(document, [&](IOrvUndoManager* manager) { return manager->StartTracking(module, name); });
}

HRESULT KvdUndoStopTracking(IUnknown* document) {
  return Forward(document, [](IOrvUndoManager* manager) { return manager->StopTracking(); });
}

HRESULT KvdUndoDisableTracking(IUnknown* document) {
  return Forward(document, [](IOrvUndoManager* manager) { return manager->DisableTracking(); });
}

HRESULT KvdUndoEnableTracking(IUnknown* document) {
  return Forward(document, [](IOrvUndoManager* manager) { return manager->EnableTracking(); });
}

HRESULT KvdUndoRevert(IUnknown* document, int how) {
  return Forward(document, [how](IOrvUndoManager* manager) { return manager->Revert(how); });
}

HRESULT KvdUndoFlushRedo(IUnknown* document) {
  return Forward(document, [](IOrvUndoManager* manager) { return manager->Flush(1); });
}
