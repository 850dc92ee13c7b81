// SPDX-License-Identifier: GPL-3.0-or-later
// The undo record of a path: a copy of its nodes, its two closed flags, the place of its current
// node and, for an undone rotation, its angles. Applying it puts the nodes back through the path,
// which records the nodes it replaces; the record of a blend's spine lies at the blend and puts
// them back through the blend.
#pragma once

#include <cstdint>

#include "vexport/model/undo.h"

namespace vexport {

class CStdServer;

class CUndoDataPLine : public CUndoBase {
 public:
  ~CUndoDataPLine() override;
  uint32_t GetType() override { return kTypeUndoDataPLine; }
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;

  // Takes the list's reference.
  void SetNodes(CStdServer* nodes, int32_t closed, int32_t closed_path);
  void SetCurrent(int32_t index);
  void SetAngles(float angle, int32_t fill_angle, int32_t ramp_angle);
  // The record is of the spine of the blend at its location.
  void SetPathSwitch() { path_switch_ = 1; }
  CStdServer* Nodes() const { return nodes_; }
  bool HasAngles() const { return angle_switch_ != 0; }
  bool IsBlendPath() const { return path_switch_ != 0; }

 private:
  CStdServer* nodes_ = nullptr;
  int32_t closed_ = 0;
  int32_t closed_path_ = 0;
  int32_t current_index_ = 0;
  int32_t has_current_ = 0;
  float angle_ = 0;
  int32_t fill_angle_ = 0;
  int32_t ramp_angle_ = 0;
  int32_t path_switch_ = 0;
  int32_t angle_switch_ = 0;
};

class CPLine;
struct UndoLocation;

// Records the nodes of the blend's spine, the record lying at the blend's location, when the
// document records undo and the location is whole.
void PLineSaveBlendPathUndo(CKWDoc* document, CPLine* path, const UndoLocation* where);

}  // namespace vexport
