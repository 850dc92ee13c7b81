// SPDX-License-Identifier: GPL-3.0-or-later
// The pack's document as far as it stands: the link to the document's shared bitmap store,
// through which a bitmap fill keeps its image, the modified mark, the undo and redo lists
// with their steps, and the page record, unit of measure and user origin its mappers convert
// with.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/model/obj_base.h"
#include "vexport/model/sheet_unit.h"
#include "vexport/model/units.h"

namespace vexport {

class CBitmapManager;
class CStdServer;
class CUndoBase;

constexpr uint32_t kTypeDocument = 2;

class CKWDoc : public CObjBase {
 public:
  // At most this many closed steps stay in the undo list; the oldest go first.
  static constexpr int32_t kMaxUndoSteps = 20;

  CKWDoc();
  ~CKWDoc() override;

  uint32_t GetType() override { return kTypeDocument; }
  uint32_t GetVersion() override { return 8; }

  // The store with a reference added (the caller releases it); null when none is attached.
  CBitmapManager* GetBitmapManager();
  // Keeps the store with a reference of its own, giving back the one it held.
  void SetBitmapManager(CBitmapManager* store);

  // The page record: a new document's resolutions and canvas, the page empty until a page
  // setup makes it.
  CSheetUnit* GetAttachedData() { return &page_record_; }
  // The unit values are shown in; a millimetre in a new document, null when memory ran out.
  tagUNIT* GetUserUnit() { return unit_; }
  // The origin of the user coordinates, in document units.
  POINT GetOrigin() const { return origin_; }
  void SetOrigin(const POINT& origin) { origin_ = origin; }

  bool IsModified() const { return modified_ != 0; }
  void SetModified(int32_t modified) { modified_ = modified; }

  // Makes the two empty lists (their step counts at 0) / releases them with their records.
  void InitUndo();
  void FreeUndo();
  // Steps nest; only the outermost close ends the step. Every close marks the document modified.
  void BeginUndoStep();
  void EndUndoStep();
  // While a step is open, or while a record is applied for redo.
  bool IsRecordingUndo() const { return step_open_ != 0 || record_to_redo_ != 0; }
  // Takes over the caller's reference: into the undo list while a step is open (emptying the
  // redo list unless redo is kept), else into the redo list while recording for redo, else the
  // record is released.
  void AddUndoRecord(CUndoBase* record);
  void ClearUndo();
  void ClearRedo();
  // While set (and no step is open), new records go to the redo list.
  void SetRecordToRedo(int32_t on) { record_to_redo_ = on; }
  // While set, a new undo record leaves the redo list alone.
  void SetKeepRedo(int32_t on) { keep_redo_ = on; }

  CStdServer* UndoList() const { return undo_; }
  CStdServer* RedoList() const { return redo_; }
  int32_t UndoStepCount() const { return undo_steps_; }
  int32_t RedoStepCount() const { return redo_steps_; }

 private:
  void AppendRecord(CStdServer* list, CUndoBase* record);
  // Removes the records of the oldest step (up to its end mark).
  void DropOldestStep();

  CBitmapManager* bitmaps_ = nullptr;
  POINT origin_{0, 0};
  CSheetUnit page_record_;
  tagUNIT* unit_ = nullptr;
  int32_t modified_ = 0;
  CStdServer* undo_ = nullptr;
  CStdServer* redo_ = nullptr;
  int32_t step_open_ = 0;
  int32_t undo_depth_ = 0;
  int32_t record_to_redo_ = 0;
  int32_t keep_redo_ = 0;
  int32_t undo_steps_ = 0;
  int32_t redo_steps_ = 0;
};

}  // namespace vexport
