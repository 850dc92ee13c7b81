// SPDX-License-Identifier: GPL-3.0-or-later
// The undo record of an object's data: the corners or the two points an object had before (with
// its angles when a rotation is undone), or the object alone, whose own record is taken again by a move that moves
// nothing. Applying it restores that state through the object, which records what it replaces.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/model/undo.h"

namespace vexport {

enum DataUndoKind : uint16_t {
  kDataUndoCorners = 1,
  kDataUndoPoints = 2,
  kDataUndoFlip = 3,
  kDataUndoObject = 4,
  kDataUndoRotation = 5,
};

class CUndoData : public CUndoBase {
 public:
  uint32_t GetType() override { return kTypeUndoData; }
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;

  void SetKind(uint16_t kind) { kind_ = kind; }
  uint16_t Kind() const { return kind_; }
  // The first `count` (at most four) points.
  void SetPoints(const POINT* points, int32_t count);
  const POINT* Points() const { return points_; }
  // The object's angle and the angles of its fill and transparency ramp, restored with the
  // points.
  void SetAngles(float angle, int32_t fill_angle, int32_t ramp_angle);
  bool HasAngles() const { return angle_switch_ != 0; }
  float Angle() const { return angle_; }
  int32_t FillAngle() const { return values_[0]; }
  int32_t RampAngle() const { return values_[1]; }
  // An ellipse's arc angles, restored with its corners.
  void SetArc(int32_t start, int32_t end);
  bool HasArc() const { return arc_switch_ != 0; }
  // A bitmap's flips, undone with its corners.
  void SetFlips(int32_t horizontal, int32_t vertical) {
    values_[4] = horizontal;
    values_[5] = vertical;
  }

 private:
  uint16_t kind_ = 0;
  POINT points_[4] = {};
  float angle_ = 0;
  int32_t values_[6] = {};
  int32_t angle_switch_ = 0;
  int32_t arc_switch_ = 0;
};

}  // namespace vexport
