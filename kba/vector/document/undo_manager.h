// SPDX-License-Identifier: GPL-3.0-or-later
// `CUndoManager`, a document's undo history: the steps newest first, each with its name and its
// records, the open-step depth, the suspension count, the step limit and the redo boundary (the
// most recently undone step). Steps newer than the boundary, and the boundary itself, can be
// redone; the older ones undone.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "kba/orv_undo.h"
#include "kba/orv_unknown.h"

class COrvDocument;

class CUndoManager final : public COrvUnknown<IOrvUndoManager, IID_IOrvUndoManager> {
 public:
  // The document is not counted: it owns the manager.
  explicit CUndoManager(COrvDocument* document) : document_(document) {}
  ~CUndoManager() override;

  HRESULT Undo() override;
  HRESULT Redo() override;
  HRESULT Revert(int32_t how) override;
  HRESULT GetUndoName(const char** name) override;
  HRESULT GetRedoName(const char** name) override;
  HRESULT Flush(int32_t redo_only) override;
  HRESULT StartTracking(HINSTANCE module, const char* name) override;
  HRESULT StopTracking() override;
  int32_t IsTracking() override;
  HRESULT AddRecord(IUnknown* record) override;
  HRESULT DisableTracking() override;
  HRESULT EnableTracking() override;
  HRESULT SetLimit(int32_t limit) override;

  // The steps held and the records of all of them (for measuring the history).
  size_t StepCount() const { return steps_.size(); }
  size_t RecordCount() const;

 private:
  struct Step {
    bool named = false;
    std::string name;
    std::vector<IOrvUndoRecord*> records;  // oldest first, one reference each
  };
  using StepList = std::list<Step>;

  static void ReleaseRecords(Step& step);
  // Removes the steps of [first, last).
  void Remove(StepList::iterator first, StepList::iterator last);
  // The step Undo would take, or end.
  StepList::iterator UndoStep();
  void Trim();
  // Tells every record of the step to undo (newest first) or redo (oldest first). When one
  // fails the ones already told are told the opposite, newest first; `restored` says whether
  // they all came back. The failing record's result, or S_OK.
  HRESULT Replay(Step& step, bool undo, RECT* dirty, bool* restored);
  HRESULT ReplayStep(bool undo);
  HRESULT OpenStep(HINSTANCE module, const char* name);

  COrvDocument* const document_;
  StepList steps_;                        // newest first
  StepList::iterator boundary_ = steps_.end();  // end: nothing undone
  size_t records_ = 0;                          // of all the steps
  int32_t depth_ = 0;
  int32_t disabled_ = 0;
  int32_t limit_ = 20;
};

// The undo manager of a document given by any of its interfaces, with a reference, and, when
// asked, the document's interface with one; E_INVALIDARG for what is no document.
HRESULT UndoManagerOf(IUnknown* document, IOrvUndoManager** manager, IOrvDocument** answered = nullptr);

// The names of the document's own undo steps: string ids of the engine's resource module.
enum : uint32_t {
  kUndoNameAddLayer = 2280,
  kUndoNameDeleteLayer = 2281,
  kUndoNameAddPage = 2282,
  kUndoNameDeletePage = 2283,
  kUndoNameInsertObject = 2284,
  kUndoNameDeleteObjects = 2285,
  kUndoNameGroup = 2254,
  kUndoNameUngroup = 2275,
};

// One undo step of a document, open for the scope (nested into an open one); nothing happens
// while the history is suspended.
class UndoStepScope {
 public:
  UndoStepScope(IUnknown* document, uint32_t name)
      : document_(document),
        open_(KvdUndoStartTracking(document, nullptr, reinterpret_cast<const char*>(uintptr_t{name})) == S_OK) {}
  ~UndoStepScope() {
    if (open_) KvdUndoStopTracking(document_);
  }
  UndoStepScope(const UndoStepScope&) = delete;
  UndoStepScope& operator=(const UndoStepScope&) = delete;

 private:
  IUnknown* const document_;
  const bool open_;
};
