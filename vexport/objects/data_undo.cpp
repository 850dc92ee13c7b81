// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/data_undo.h"

#include <algorithm>

#include "vexport/model/node_helpers.h"
#include "vexport/objects/bmp_object.h"
#include "vexport/objects/kw_object_2p.h"
#include "vexport/objects/kw_object_4p.h"
#include "vexport/objects/rect_shapes.h"

namespace vexport {

// Keeps an object's earlier geometry and puts it back through the object's own setters. The
// setters of the record share one array of values: slots 0 and 1 hold the fill and ramp angles, 2
// and 3 the arc, 4 and 5 the flips. Two switches tell Apply whether angles or an arc were stored,
// so they have to be set before it runs. Apply looks the object up by its node and acts only when
// its class fits the record's kind.
void CUndoData::SetPoints(const POINT* points, int32_t count) {
  std::copy(points, points + std::min(count, 4), points_);
}

void CUndoData::SetAngles(float angle, int32_t fill_angle, int32_t ramp_angle) {
  angle_ = angle;
  values_[0] = fill_angle;
  values_[1] = ramp_angle;
  angle_switch_ = 1;
}

void CUndoData::SetArc(int32_t start, int32_t end) {
  values_[2] = start;
  values_[3] = end;
  arc_switch_ = 1;
}

void CUndoData::Apply(tagBOUNDRECT* redraw, int32_t* changed) {
  auto* object = dynamic_cast<CKWObject*>(nodeGetObject(ObjectNode()));
  // Flips and rotations are handled for bitmaps alone; a bitmap with another kind of record goes
  // on to the general cases below.
  if (auto* bitmap = dynamic_cast<CBmpObj*>(object); bitmap != nullptr && (kind_ == kDataUndoFlip || kind_ == kDataUndoRotation)) {
    const UndoLocation where{PageNode(), LayerNode(), ObjectNode()};
    // Asked for before and after the change, so that both the old and the new place are reported.
    bitmap->GetBoundingRect(redraw);
    if (kind_ == kDataUndoFlip) bitmap->RestoreFlip(points_, &where, values_[4], values_[5]);
    else bitmap->RestoreRotation(points_, &where, angle_, values_[1]);
    bitmap->GetBoundingRect(redraw);
    if (changed != nullptr) *changed = 1;
    return;
  }
  auto* four = dynamic_cast<CKWObject4P*>(object);
  auto* two = dynamic_cast<CKWObject2P*>(object);
  const bool applies = (kind_ == kDataUndoObject && object != nullptr) || (kind_ == kDataUndoCorners && four != nullptr) ||
                       (kind_ == kDataUndoPoints && two != nullptr);
  // A missing object or one of another class leaves redraw and changed as they were.
  if (!applies) return;
  const UndoLocation where{PageNode(), LayerNode(), ObjectNode()};
  object->GetBoundingRect(redraw);
  if (kind_ == kDataUndoObject) {
    object->Move(POINT{0, 0}, &where);
  } else if (auto* circle = dynamic_cast<CCircle*>(four); circle != nullptr && arc_switch_ != 0) {
    // Tested ahead of the plain corners case, which would put back the corners but not the arc
    // angles.
    circle->RestoreGeometry(points_, &where, angle_, values_[0], values_[1], values_[2], values_[3]);
  } else if (kind_ == kDataUndoCorners) {
    if (angle_switch_ != 0) four->SetCornersAndAngles(points_, &where, angle_, values_[0], values_[1]);
    else four->SetCorners(points_, &where);
  } else {
    // The second stored point is passed first; code that fills the record has to store the two in
    // the order that matches.
    if (angle_switch_ != 0) two->SetPointsAndAngles(points_[1], points_[0], &where, angle_, values_[0], values_[1]);
    else two->SetPoints(points_[1], points_[0], &where);
  }
  object->GetBoundingRect(redraw);
  if (changed != nullptr) *changed = 1;
}

}  // namespace vexport
