// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/data_undo.h"

#include <algorithm>

#include "vexport/model/node_helpers.h"
#include "vexport/objects/kw_object_4p.h"

namespace vexport {

void CUndoData::SetCorners(const POINT corners[4]) { std::copy(corners, corners + 4, points_); }

void CUndoData::SetAngles(float angle, int32_t fill_angle, int32_t ramp_angle) {
  angle_ = angle;
  values_[0] = fill_angle;
  values_[1] = ramp_angle;
  angle_switch_ = 1;
}

void CUndoData::Apply(tagBOUNDRECT* redraw, int32_t* changed) {
  auto* object = dynamic_cast<CKWObject*>(nodeGetObject(ObjectNode()));
  if (object == nullptr) return;
  auto* four = dynamic_cast<CKWObject4P*>(object);
  if (kind_ == kDataUndoCorners && four == nullptr) return;
  if (kind_ != kDataUndoCorners && kind_ != kDataUndoObject) return;
  const UndoLocation where{PageNode(), LayerNode(), ObjectNode()};
  object->GetBoundingRect(redraw);
  if (kind_ == kDataUndoObject) {
    object->Move(POINT{0, 0}, &where);
  } else if (angle_switch_ != 0) {
    four->SetCornersAndAngles(points_, &where, angle_, values_[0], values_[1]);
  } else {
    four->SetCorners(points_, &where);
  }
  object->GetBoundingRect(redraw);
  if (changed != nullptr) *changed = 1;
}

}  // namespace vexport
