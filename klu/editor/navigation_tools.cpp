// SPDX-License-Identifier: GPL-3.0-or-later
// The navigation tools. The pan tool: a drag moves the view's scroll position with the pointer;
// the first two pixels of a drag move nothing, so that a click does not nudge the picture, and
// from the third on each move of the pointer scrolls by itself; a middle click that moved
// nothing switches the main window's full screen. The zoom tool: a click zooms a
// step about the point, a drag of more than a few pixels shows a rectangle that the view zooms
// to at the release.
#include <cmath>
#include <cstdlib>

#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_shell.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/editor_view.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

constexpr int kZoomCursor = 2;
constexpr int kPanCursor = 3;
// How far the pointer moves from the press before a zoom drag shows its rectangle, and how
// wide and high the rectangle must be to be zoomed to.
constexpr double kZoomDragStart = 5.0;
constexpr int kZoomRectMinimum = 5;
// How far the pointer may move before a drag starts to scroll.
constexpr int kPanSlack = 2;

// Escape drops the document's selection as an undo step; 1 when there was one.
int DeselectOnEscape(unsigned key, CKluEditorView* view) {
  if (key != VK_ESCAPE || view == nullptr || !view->HasSelection()) return 0;
  view->Deselect();
  return 1;
}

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

// A middle click that panned nothing switches the main window's full screen.
void CKluEditorTool_Pan::OnMButtonUp(unsigned flags, const POINT* point) {
  const bool wasDown = IsMiddlePressed();
  const POINT move = wasDown ? DragStep(*point) : POINT{0, 0};
  const bool panned = moved_ != 0;
  moved_ = 0;
  CKluEditorTool::OnMButtonUp(flags, point);
  Scroll(move);
  if (IKluEditorShell* shell = EditorShell(); wasDown && !panned && shell != nullptr) shell->ToggleFullScreen();
}

int CKluEditorTool_Pan::OnKeyDown(unsigned key, unsigned, unsigned) { return DeselectOnEscape(key, View()); }

// ---- The zoom tool ----

CKluEditorTool_Zoom::~CKluEditorTool_Zoom() {
  DropRectangle();
  if (cursor_ != nullptr) ::DestroyCursor(cursor_);
}

void CKluEditorTool_Zoom::DropRectangle() {
  if (rectangle_ == nullptr) return;
  ReleaseOverlay(rectangle_);
  rectangle_ = nullptr;
}

void CKluEditorTool_Zoom::Activate() {
  CKluEditorTool::Activate();
  clickArmed_ = dragging_ = 0;
}

int CKluEditorTool_Zoom::SetToolCursor() {
  if (cursor_ == nullptr) cursor_ = theThemeManager.GetToolCursor(kZoomCursor, 0);
  ::SetCursor(cursor_);
  return 1;
}

void CKluEditorTool_Zoom::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  clickArmed_ = 1;
}

void CKluEditorTool_Zoom::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  if (IsLeftPressed() && clickArmed_) {
    const POINT start = LeftPressPoint().Resolve();
    if (dragging_) {
      if (rectangle_ != nullptr) rectangle_->SetCorners(start, *point);
    } else if (std::hypot(point->x - start.x, point->y - start.y) > kZoomDragStart) {
      dragging_ = 1;
      if (rectangle_ == nullptr && OverlayHost() != nullptr) rectangle_ = new IroDragRect(this, OverlayHost());
      if (rectangle_ != nullptr) {
        rectangle_->SetCorners(start, *point);
        rectangle_->Show();
      }
      if (View() != nullptr) View()->StartToolTimer();
    }
  }
  CKluEditorTool::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_Zoom::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  const bool wasDown = IsLeftPressed();
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
  if (wasDown && clickArmed_ && View() != nullptr) {
    POINT at = *point;
    if (dragging_) {
      DropRectangle();
      const POINT start = LeftPressPoint().Resolve();
      if (std::abs(start.x - at.x) > kZoomRectMinimum && std::abs(start.y - at.y) > kZoomRectMinimum) {
        View()->ZoomToRect(RECT{start.x, start.y, at.x, at.y});
      } else {
        View()->ZoomIn(&at);
      }
      View()->StopToolTimer();
    } else if (::GetAsyncKeyState(VK_MENU) < 0 || ::GetAsyncKeyState(VK_SHIFT) < 0) {
      View()->ZoomOut(&at);
    } else {
      View()->ZoomIn(&at);
    }
  }
  clickArmed_ = dragging_ = 0;
}

void CKluEditorTool_Zoom::OnRButtonDown(unsigned flags, const POINT* point, int doubleClick) {
  if (!IsLeftPressed() && View() != nullptr) {
    POINT at = *point;
    View()->ZoomOut(&at);
  }
  CKluEditorTool::OnRButtonDown(flags, point, doubleClick);
}

// Escape during a drag ends it without zooming; otherwise it drops the selection.
int CKluEditorTool_Zoom::OnKeyDown(unsigned key, unsigned, unsigned) {
  if (key != VK_ESCAPE || View() == nullptr || !IsLeftPressed()) return DeselectOnEscape(key, View());
  DropRectangle();
  clickArmed_ = dragging_ = 0;
  View()->StopToolTimer();
  return 1;
}
