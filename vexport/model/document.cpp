// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/document.h"

#include "vexport/model/progress.h"

#include <atomic>

#include <new>

#include "vexport/model/bitmap_manager.h"
#include "vexport/model/color.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/text_style.h"
#include "vexport/model/undo.h"
#include "vexport/view/paint_server.h"

namespace vexport {
namespace {

// The record a list node holds.
CUndoBase* RecordOf(CNode* node) { return static_cast<CUndoBase*>(nodeGetObject(node)); }

// Removes and releases every record of the list.
void EmptyList(CStdServer* list) {
  if (list == nullptr) return;
  srvLockForWrite(list);
  while (CNode* node = list->OwnFirst()) srvDeleteNode(node);
  srvUnlock(list);
}

std::atomic<uint32_t> g_save_flags{0};

}  // namespace

uint32_t GetSaveFlags() { return g_save_flags.load(); }
void SetSaveFlags(uint32_t flags) { g_save_flags.store(flags); }

CKWDoc::CKWDoc()
    : pages_(srvCreate(0)), paper_(new (std::nothrow) CColor(RGB(0xFF, 0xFF, 0xFF))), palettes_(srvCreate(0)),
      stored_lists_{srvCreate(0), srvCreate(0), srvCreate(0)}, named_areas_(srvCreate(0)), selected_(srvCreate(0)),
      selected_layers_(srvCreate(0)), unit_(NewUnit(kUnitMillimetre)) {
  // The block names the unit the document measures in, so that a save keeps it.
  page_setup_.unit_index = kUnitMillimetre;
  InitUndo();
}

CKWDoc::~CKWDoc() {
  // The views let go of the document first: their painters' workers end before the lists they
  // draw go.
  if (paint_server_ != nullptr) paint_server_->Release();
  DetachFromOwner();
  if (status_ != nullptr) status_->Release();
  FreeUndo();
  objRelease(selected_);
  objRelease(selected_layers_);
  objRelease(pages_);
  for (CStdServer* list : stored_lists_) objRelease(list);
  objRelease(named_areas_);
  objRelease(palettes_);
  objRelease(paper_);
  FreeUnit(unit_);
  SetBitmapManager(nullptr);
  objRelease(current_text_style_);
  SetTextStyleManager(nullptr);
}

view::CPaintServer* CKWDoc::GetPaintServer() {
  if (paint_server_ == nullptr) {
    paint_server_ = new (std::nothrow) view::CPaintServer;
    if (paint_server_ == nullptr) return nullptr;
    paint_server_->OInit(this);
  }
  paint_server_->AddRef();
  return paint_server_;
}

CBitmapManager* CKWDoc::GetBitmapManager() {
  if (bitmaps_ != nullptr) bitmaps_->AddRef();
  return bitmaps_;
}

void CKWDoc::SetBitmapManager(CBitmapManager* store) {
  if (store != nullptr) store->AddRef();
  if (bitmaps_ != nullptr) bitmaps_->Release();
  bitmaps_ = store;
}

void CKWDoc::InitUndo() {
  FreeUndo();
  undo_ = srvCreate(0);
  redo_ = srvCreate(0);
}

void CKWDoc::FreeUndo() {
  objRelease(undo_);
  objRelease(redo_);
  undo_ = nullptr;
  redo_ = nullptr;
  step_open_ = undo_depth_ = record_to_redo_ = keep_redo_ = undo_steps_ = redo_steps_ = 0;
}

void CKWDoc::BeginUndoStep() {
  ++undo_depth_;
  step_open_ = 1;
}

void CKWDoc::EndUndoStep() {
  if (step_open_ == 0) return;
  if (--undo_depth_ <= 0) {
    undo_depth_ = 0;
    step_open_ = 0;
    srvLockForWrite(undo_);
    CUndoBase* last = RecordOf(undo_ != nullptr ? undo_->OwnLast() : nullptr);
    if (last != nullptr && !last->StepEnd()) {
      last->MarkStepEnd();
      if (++undo_steps_ > kMaxUndoSteps) DropOldestStep();
    }
    srvUnlock(undo_);
  }
  SetModified(1);
}

void CKWDoc::DropOldestStep() {
  while (CNode* first = undo_->OwnFirst()) {
    const bool end = RecordOf(first)->StepEnd();
    srvDeleteNode(first);
    if (end) break;
  }
  --undo_steps_;
}

void CKWDoc::AppendRecord(CStdServer* list, CUndoBase* record) {
  srvLockForWrite(list);
  // The first record of a list, or the first after a closed step, begins a step.
  CUndoBase* last = RecordOf(list->OwnLast());
  if (last == nullptr || last->StepEnd()) record->MarkStepBegin();
  if (srvAddToEnd(list, nodeCreate(record, 0)) == nullptr) record->Release();
  srvUnlock(list);
}

void CKWDoc::AddUndoRecord(CUndoBase* record) {
  if (record == nullptr) return;
  if (step_open_ != 0 && undo_ != nullptr) {
    AppendRecord(undo_, record);
    if (keep_redo_ == 0) ClearRedo();
  } else if (record_to_redo_ != 0 && redo_ != nullptr) {
    AppendRecord(redo_, record);
  } else {
    record->Release();
  }
}

void CKWDoc::ClearUndo() {
  EmptyList(undo_);
  undo_steps_ = 0;
}

void CKWDoc::ClearRedo() {
  EmptyList(redo_);
  redo_steps_ = 0;
}

}  // namespace vexport
