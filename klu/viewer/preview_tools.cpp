// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/preview_tools.h"

#include <cmath>
#include <cstdlib>

#include "klu/controls/theme/theme_manager.h"
#include "klu/viewer/preview_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

// A press that moves farther than this becomes a rubber band.
constexpr double kBandStart = 5;
// A band narrower or lower than this is taken as a click.
constexpr int kSmallestBand = 6;
// The pan tool applies movements once they add up to more than this.
constexpr int kDragThreshold = 2;
constexpr UINT kEscape = 27;

// The theme's tool cursors of the two tools.
constexpr int kZoomCursor = 2, kPanCursor = 3;

// The high bit tells that the key is down at the moment of the call, so a modifier counts by its
// state when the click is handled.
bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// The tool's cursor, made from the theme when it is first shown (the control, and with it the
// tools, may be made before the theme has its pictures).
HICON ToolCursor(HICON* cursor, int kind) {
  // The picture is stored through the pointer and reused. While the theme gives none, the pointer
  // stays null and the next call asks again.
  if (!*cursor) *cursor = theThemeManager.GetToolCursor(kind, 0);
  return *cursor;
}

}  // namespace

// ---- The base: the buttons and the last point ----

int CKluPreviewTool::Activate() {
  // A release that arrives after this finds its flag FALSE, so a press made before activation
  // cannot finish as a click or a drag.
  leftDown = rightDown = middleDown = FALSE;
  return 0;
}

// The press point and the last point start out equal, so the first move after a press is measured
// from the press itself.
void CKluPreviewTool::Pressed(BOOL& down, POINT& press, const POINT& pt) {
  down = TRUE;
  lastPoint = press = pt;
}

void CKluPreviewTool::Released(BOOL& down, const POINT& pt) {
  down = FALSE;
  lastPoint = pt;
}

void CKluPreviewTool::OnMouseMove(UINT, POINT* pt) { lastPoint = *pt; }
void CKluPreviewTool::OnLButtonDown(UINT, POINT* pt) { Pressed(leftDown, leftPress, *pt); }
void CKluPreviewTool::OnLButtonUp(UINT, POINT* pt) { Released(leftDown, *pt); }
void CKluPreviewTool::OnRButtonDown(UINT, POINT* pt) { Pressed(rightDown, rightPress, *pt); }
void CKluPreviewTool::OnRButtonUp(UINT, POINT* pt) { Released(rightDown, *pt); }
void CKluPreviewTool::OnMButtonDown(UINT, POINT* pt) { Pressed(middleDown, middlePress, *pt); }
void CKluPreviewTool::OnMButtonUp(UINT, POINT* pt) { Released(middleDown, *pt); }

// The handlers are virtual, so a derived tool's override runs. Double-click messages are not among
// the cases and get FALSE.
BOOL CKluPreviewTool::OnMouseMessage(UINT message, UINT flags, POINT* pt) {
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(flags, pt);
      return TRUE;
    case WM_LBUTTONDOWN:
      OnLButtonDown(flags, pt);
      return TRUE;
    case WM_LBUTTONUP:
      OnLButtonUp(flags, pt);
      return TRUE;
    case WM_RBUTTONDOWN:
      OnRButtonDown(flags, pt);
      return TRUE;
    case WM_RBUTTONUP:
      OnRButtonUp(flags, pt);
      return TRUE;
    case WM_MBUTTONDOWN:
      OnMButtonDown(flags, pt);
      return TRUE;
    case WM_MBUTTONUP:
      OnMButtonUp(flags, pt);
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- The zoom tool ----

CKluPreviewTool_Zoom::CKluPreviewTool_Zoom(CKluPreviewCtrl* control) : CKluPreviewTool(control) {}

CKluPreviewTool_Zoom::~CKluPreviewTool_Zoom() {
  // The tool owns the cursor that ToolCursor stored; it is null if it was never shown.
  if (cursor) DestroyCursor(cursor);
}

void CKluPreviewTool_Zoom::DrawOverlay() {
  // The band runs to the last point, the corner it was last drawn with.
  if (leftDown && bandShown) ctrl->DrawRubberBand(leftPress, lastPoint);
}

int CKluPreviewTool_Zoom::Activate() {
  bandShown = FALSE;
  return CKluPreviewTool::Activate();
}

BOOL CKluPreviewTool_Zoom::SetCursor() {
  ::SetCursor(ToolCursor(&cursor, kZoomCursor));
  return TRUE;
}

void CKluPreviewTool_Zoom::RemoveBand() {
  if (bandShown) ctrl->DrawRubberBand(leftPress, lastPoint);
  bandShown = FALSE;
}

void CKluPreviewTool_Zoom::OnMouseMove(UINT flags, POINT* pt) {
  if (leftDown) {
    if (!bandShown) {
      // A move of (3, 4) measures exactly 5 and shows nothing yet; (4, 4) measures about 5.7 and
      // starts the band.
      if (std::hypot(pt->x - leftPress.x, pt->y - leftPress.y) > kBandStart) {
        bandShown = TRUE;
        ctrl->DrawRubberBand(leftPress, *pt);
      }
    } else if (pt->x != lastPoint.x || pt->y != lastPoint.y) {
      // Drawing a band a second time with the same corners takes it off, so the old one is
      // repeated before the new one is drawn.
      ctrl->DrawRubberBand(leftPress, lastPoint);
      ctrl->DrawRubberBand(leftPress, *pt);
    }
  }
  // This comes last because it overwrites the last point, which the code above needs to find the
  // old band.
  CKluPreviewTool::OnMouseMove(flags, pt);
}

void CKluPreviewTool_Zoom::OnLButtonUp(UINT flags, POINT* pt) {
  if (leftDown) {
    if (bandShown) {
      // The band must go while the last point still holds its corner, and before the zoom changes
      // the picture under it.
      RemoveBand();
      // One short side is enough: a band of 40 by 4 zooms in at the release point, one of 40 by 6
      // zooms to the rectangle.
      if (std::abs(pt->x - leftPress.x) < kSmallestBand || std::abs(pt->y - leftPress.y) < kSmallestBand) {
        ctrl->ZoomInAt(pt);
      } else {
        const RECT band{leftPress.x, leftPress.y, pt->x, pt->y};
        ctrl->ZoomToRect(&band);
      }
    } else if (Held(VK_MENU) || Held(VK_RCONTROL) || Held(VK_LCONTROL)) {
      ctrl->ZoomOutAt(pt);
    } else {
      ctrl->ZoomInAt(pt);
    }
  }
  CKluPreviewTool::OnLButtonUp(flags, pt);
}

void CKluPreviewTool_Zoom::OnRButtonDown(UINT flags, POINT* pt) {
  // Zooming out happens on the press, not the release, and is ignored while a left drag is under
  // way.
  if (!leftDown) ctrl->ZoomOutAt(pt);
  CKluPreviewTool::OnRButtonDown(flags, pt);
}

BOOL CKluPreviewTool_Zoom::OnKeyDown(UINT vk) {
  // Without a left press to cancel, the key is reported as unused.
  if (vk != kEscape || !leftDown) return FALSE;
  RemoveBand();
  // With the flag cleared, the button's later release does not zoom.
  leftDown = FALSE;
  return TRUE;
}

// ---- The pan tool ----

CKluPreviewTool_Pan::CKluPreviewTool_Pan(CKluPreviewCtrl* control) : CKluPreviewTool(control) {}

CKluPreviewTool_Pan::~CKluPreviewTool_Pan() {
  if (cursor) DestroyCursor(cursor);
}

BOOL CKluPreviewTool_Pan::SetCursor() {
  ::SetCursor(ToolCursor(&cursor, kPanCursor));
  return TRUE;
}

void CKluPreviewTool_Pan::StartDrag() {
  dragging = FALSE;
  movedX = movedY = 0;
}

// Small movements add up until they pass the threshold; from then on each move scrolls.
void CKluPreviewTool_Pan::Move(POINT pt) {
  // Windows may send a move message without any movement, and a release often repeats the point of
  // the last move.
  if (pt.x == lastPoint.x && pt.y == lastPoint.y) return;
  // The sums are signed, so moving two pixels out and two back counts as no movement.
  movedX += lastPoint.x - pt.x;
  movedY += lastPoint.y - pt.y;
  if (std::abs(movedX) > kDragThreshold || std::abs(movedY) > kDragThreshold || dragging) {
    // Only the latest step is scrolled. In three moves of one pixel to the right the sum goes -1,
    // -2, -3; the third passes the threshold and scrolls by -1.
    const POINT delta{lastPoint.x - pt.x, lastPoint.y - pt.y};
    ctrl->ScrollBy(&delta);
    dragging = TRUE;
    movedX = movedY = 0;
  }
}

void CKluPreviewTool_Pan::OnMouseMove(UINT flags, POINT* pt) {
  // The step is taken against the old last point, so it must run before the base handler stores
  // the new one.
  if (leftDown || middleDown) Move(*pt);
  CKluPreviewTool::OnMouseMove(flags, pt);
}

void CKluPreviewTool_Pan::OnLButtonDown(UINT flags, POINT* pt) {
  CKluPreviewTool::OnLButtonDown(flags, pt);
  StartDrag();
}

void CKluPreviewTool_Pan::OnLButtonUp(UINT flags, POINT* pt) {
  if (leftDown) Move(*pt);
  dragging = FALSE;
  CKluPreviewTool::OnLButtonUp(flags, pt);
}

void CKluPreviewTool_Pan::OnMButtonDown(UINT flags, POINT* pt) {
  CKluPreviewTool::OnMButtonDown(flags, pt);
  StartDrag();
}

void CKluPreviewTool_Pan::OnMButtonUp(UINT flags, POINT* pt) {
  if (middleDown) {
    // The final step is counted first, so that a release beyond the threshold is a drag and not a
    // click.
    Move(*pt);
    const HWND owner = ctrl->m_hWnd ? ::GetParent(ctrl->m_hWnd) : nullptr;
    const HWND target = owner ? ::GetParent(owner) : nullptr;
    // The command goes to the window two levels above the control. It is posted, so it is handled
    // only after this release has been dealt with.
    if (!dragging && target) ::PostMessageW(target, WM_COMMAND, kFullScreenCommand, 0);
    dragging = FALSE;
  }
  CKluPreviewTool::OnMButtonUp(flags, pt);
}
