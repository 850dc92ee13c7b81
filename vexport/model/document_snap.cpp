// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping of the points an edit places: to the guide lines of the master page and of the page,
// then to the grid.
#include <climits>
#include <cstdint>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// The nearest multiple of `step` from `origin`; half-way goes away from the origin.
int32_t NearestOnGrid(int32_t value, int32_t origin, int32_t step) {
  // The subtraction is done in 64 bits, since two 32-bit coordinates far apart could overflow it.
  const int64_t offset = static_cast<int64_t>(value) - origin;
  // Division truncates toward zero, so half a step is added in the direction of the offset first.
  // With origin 5 and step 10, value 17 has offset 12, (12 + 5) / 10 = 1, and lands on 15; value
  // 20 has offset 15 and lands on 25. The step must not be zero.
  const int64_t steps = (offset >= 0 ? offset + step / 2 : offset - step / 2) / step;
  return static_cast<int32_t>(origin + steps * step);
}

}  // namespace

int32_t CKWDoc::SnapToGuides(const view::CMapper* mapper, CNode* page, POINT point, POINT* result, int32_t* best_x,
                             int32_t* best_y) {
  if (settings_.snap_to_guides == 0) return 0;
  int32_t snapped = 0;
  srvLockForRead(pages_);
  CNode* master = srvGetFirst(pages_);
  if (settings_.master_guides != 0 && PageOf(master) != nullptr)
    snapped |= PageOf(master)->SnapToGuides(mapper, &point, result, best_x, best_y, settings_.snap_distance);
  // When the edited page is the master itself it is skipped here, so its guides are not tried
  // twice. Both calls share the result and the best distances.
  if (settings_.page_guides != 0 && page != master && PageOf(page) != nullptr)
    snapped |= PageOf(page)->SnapToGuides(mapper, &point, result, best_x, best_y, settings_.snap_distance);
  srvUnlock(pages_);
  return snapped;
}

int32_t CKWDoc::SnapToGrid(const view::CMapper* mapper, POINT* result, const int32_t* best_x, const int32_t* best_y) {
  if (settings_.grid_visible == 0 || settings_.snap_to_grid == 0 || mapper == nullptr) return 0;
  if (settings_.grid_step_x <= 0 || settings_.grid_step_y <= 0) return 0;
  POINT origin{};
  mapper->GetOrigin(&origin);
  int32_t snapped = 0;
  // INT_MAX still standing means that no guide took this axis. A guide therefore wins over the
  // grid, yet a point caught by a guide in x alone can still go to the grid in y.
  if (*best_x == INT_MAX) {
    result->x = NearestOnGrid(result->x, origin.x, settings_.grid_step_x);
    snapped = 1;
  }
  if (*best_y == INT_MAX) {
    result->y = NearestOnGrid(result->y, origin.y, settings_.grid_step_y);
    snapped = 1;
  }
  return snapped;
}

int32_t CKWDoc::Snap(const view::CMapper* mapper, CNode* page, POINT point, POINT* result, int32_t) {
  *result = point;
  int32_t best_x = INT_MAX, best_y = INT_MAX;
  const int32_t guides = SnapToGuides(mapper, page, point, result, &best_x, &best_y);
  const int32_t grid = SnapToGrid(mapper, result, &best_x, &best_y);
  return guides | grid;
}

}  // namespace vexport
