// SPDX-License-Identifier: GPL-3.0-or-later
// What the objects face's operations share: the states of a handle and the conversion of user
// points into document points.
#pragma once

#include <array>

#include "platform/win/types.h"
#include "vexport/model/face_records.h"
#include "vexport/view/mapper.h"

namespace vexport {

class CKWObject;

// A handle of an object placed in a layer of a page.
inline bool IsPlaced(const tagORVPOSITION* handle) {
  return handle != nullptr && handle->layer != nullptr && handle->page != nullptr && handle->node != nullptr &&
         handle->object != nullptr;
}

// A point in the mapper's unit, with the mapper's origin, in document units.
inline POINT ToDocPoint(const view::CScrMapper* mapper, double x, double y) {
  return {mapper->UStoDBx(x), mapper->UStoDBy(y)};
}

// Four corners in the mapper's unit, in order.
inline std::array<POINT, 4> ToDocCorners(const view::CScrMapper* mapper, double x0, double y0, double x1, double y1,
                                         double x2, double y2, double x3, double y3) {
  return {ToDocPoint(mapper, x0, y0), ToDocPoint(mapper, x1, y1), ToDocPoint(mapper, x2, y2),
          ToDocPoint(mapper, x3, y3)};
}

// A paragraph text's characters all take the colour (true); false for an object of another kind.
bool SetFrameTextColor(CKWObject* object, COLORREF rgb);

}  // namespace vexport
