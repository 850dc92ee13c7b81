// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/proportional_create_tool.h"

#include <climits>
#include <cstdlib>

#include "kba/vector/tools/tool_geometry.h"
#include "platform/ui/cursor.h"

namespace {

constexpr uint32_t kPlacementToolNumber = 7;
constexpr uint32_t kPlacementCursor = 1401;
// Snapping to the view step only, without guide lines and grid.
constexpr uint32_t kViewStepOnly = 3;
// How far along the proportions' line its second point lies.
constexpr LONG kRatioLineLength = 100000;

}  // namespace

CProportionalCreateTool::CProportionalCreateTool() {
  one_shot_ = 1;
  reset_current_tool_ = 1;
  tool_number_ = kPlacementToolNumber;
}

HRESULT CProportionalCreateTool::OnAttach(HWND mainframe) {
  const HRESULT attached = CBaseCreateTool::OnAttach(mainframe);
  if (FAILED(attached)) return attached;
  SetCursorNow();
  return S_OK;
}

void CProportionalCreateTool::SetCursorNow() {
  cursor_ = LibraryCursor(kPlacementCursor);
  if (cursor_) SetCursor(cursor_);
}

POINT CProportionalCreateTool::Proportional(POINT pointer) const {
  if (ratio_ == 0) return Snapped(drag_mapper_, pointer);
  const POINT along{start_.x + kRatioLineLength, start_.y + static_cast<LONG>(kRatioLineLength / ratio_)};
  POINT foot{};
  PerpendicularFoot(start_, along, pointer, &foot);
  POINT distances{};
  POINT snapped = Snapped(drag_mapper_, foot, 0, &distances);
  const LONG dx = std::abs(distances.x), dy = std::abs(distances.y);
  if (dy < dx && distances.x != INT_MAX) {
    // Only the snap of x holds: y follows the proportions, snapped to the view step.
    const POINT follow{snapped.x, static_cast<LONG>((snapped.x - start_.x) / ratio_) + start_.y};
    snapped.y = Snapped(drag_mapper_, follow, kViewStepOnly).y;
  } else if (dx < dy && distances.y != INT_MAX) {
    const POINT follow{static_cast<LONG>((snapped.y - start_.y) * ratio_) + start_.x, snapped.y};
    snapped.x = Snapped(drag_mapper_, follow, kViewStepOnly).x;
  }
  return snapped;
}

void CProportionalCreateTool::TrackDrag(POINT* current) {
  *current = Proportional(*current);
  ShowDragFeedback(start_, *current);
}

void CProportionalCreateTool::EndDrag(POINT* end) {
  TrackDrag(end);
  ClearRulerEnd();
}
