// SPDX-License-Identifier: GPL-3.0-or-later
// The pan tool: a drag moves the view's scroll position with the pointer. The first two pixels
// of a drag move nothing, so that a click does not nudge the picture; from the third on each
// move of the pointer scrolls by itself.
#include <cstdlib>

#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/editor_view.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

constexpr int kPanCursor = 3;
// How far the pointer may move before a drag starts to scroll.
constexpr int kPanSlack = 2;

}  // namespace

CKluEditorTool_Pan::~CKluEditorTool_Pan() {
  if (cursor_ != nullptr) ::DestroyCursor(cursor_);
}

int CKluEditorTool_Pan::SetToolCursor() {
  if (cursor_ == nullptr) cursor_ = theThemeManager.GetToolCursor(kPanCursor, 0);
  ::SetCursor(cursor_);
  return 1;
}

POINT CKluEditorTool_Pan::DragStep(POINT point) {
  const POINT last = LastPoint();
  const POINT move{last.x - point.x, last.y - point.y};
  if (move.x == 0 && move.y == 0) return move;
  pending_.x += move.x;
  pending_.y += move.y;
  if (std::abs(pending_.x) <= kPanSlack && std::abs(pending_.y) <= kPanSlack && !moved_) return POINT{0, 0};
  pending_ = POINT{0, 0};
  moved_ = 1;
  return move;
}

// The view hands a dragging tool the pointer again after it scrolled: by then the tool's last
// point is the pointer's, so that move scrolls nothing more.
void CKluEditorTool_Pan::Scroll(POINT move) {
  if ((move.x != 0 || move.y != 0) && View() != nullptr) View()->ScrollBy(move.x, move.y);
}

void CKluEditorTool_Pan::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  const POINT move = IsLeftPressed() || IsMiddlePressed() ? DragStep(*point) : POINT{0, 0};
  CKluEditorTool::OnMouseMove(flags, point, pressure);
  Scroll(move);
}

void CKluEditorTool_Pan::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  moved_ = 0;
  pending_ = POINT{0, 0};
}

void CKluEditorTool_Pan::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  const POINT move = IsLeftPressed() ? DragStep(*point) : POINT{0, 0};
  moved_ = 0;
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
  Scroll(move);
}

void CKluEditorTool_Pan::OnMButtonDown(unsigned flags, const POINT* point, int doubleClick) {
  CKluEditorTool::OnMButtonDown(flags, point, doubleClick);
  moved_ = 0;
  pending_ = POINT{0, 0};
}

void CKluEditorTool_Pan::OnMButtonUp(unsigned flags, const POINT* point) {
  const POINT move = IsMiddlePressed() ? DragStep(*point) : POINT{0, 0};
  moved_ = 0;
  CKluEditorTool::OnMButtonUp(flags, point);
  Scroll(move);
}

int CKluEditorTool_Pan::OnKeyDown(unsigned key, unsigned, unsigned) {
  if (key != VK_ESCAPE || View() == nullptr || !View()->HasSelection()) return 0;
  View()->Deselect();
  return 1;
}
