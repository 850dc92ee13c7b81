// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/pan_zoom_tracker.h"

#include <algorithm>

#include "platform/ui/cursor.h"

namespace {

// Turns mouse events into changes of one selection rectangle. With no drag running, a move picks
// the zone and its cursor; a button press freezes the zone and notes the starting rectangle and
// point, and each later move computes the rectangle anew from them. The outcome goes back to the
// owner as flags in the event. Reset has to run first, as it sets the bounds, the least sizes and
// the aspect that the sizing divides by.
constexpr int kGrip = 5;  // half the width of the strip along an edge that grips it

// Meant for values of zero or more, since the cast cuts toward zero: 2.5 gives 3, but -1.6 gives
// -1.
int Round(double value) { return static_cast<int>(value + 0.5); }

// The least size when the value is below it, else the frame's size when the value exceeds it.
int Limited(int value, int least, int most) {
  if (value < least) return least;
  return value > most ? most : value;
}

// Left and top edges inside, right and bottom outside.
bool Inside(POINT p, int left, int top, int right, int bottom) {
  return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

LPCWSTR ZoneCursor(int zone) {
  switch (zone) {
    case SPanZoomRectTracker::kLeft:
    case SPanZoomRectTracker::kRight:
      return IDC_SIZEWE;
    case SPanZoomRectTracker::kTop:
    case SPanZoomRectTracker::kBottom:
      return IDC_SIZENS;
    case SPanZoomRectTracker::kTopLeft:
    case SPanZoomRectTracker::kBottomRight:
      return IDC_SIZENWSE;
    case SPanZoomRectTracker::kTopRight:
    case SPanZoomRectTracker::kBottomLeft:
      return IDC_SIZENESW;
    case SPanZoomRectTracker::kInside:
      return IDC_SIZEALL;
    default:
      return IDC_ARROW;
  }
}

// The edge opposite the moving one is the anchor and keeps its place.
void SetWidth(RECT& r, bool leftMoves, int width) {
  if (leftMoves) {
    r.left = r.right - width;
  } else {
    r.right = r.left + width;
  }
}

void SetHeight(RECT& r, bool topMoves, int height) {
  if (topMoves) {
    r.top = r.bottom - height;
  } else {
    r.bottom = r.top + height;
  }
}

}  // namespace

void SPanZoomRectTracker::Reset(int width, int height, double frameAspect) {
  bounds = RECT{0, 0, width, height};
  // The cast drops the fraction, so a height of 405 gives a least height of 40.
  minWidth = static_cast<int>(width * 0.1);
  minHeight = static_cast<int>(height * 0.1);
  selection = bounds;
  aspect = frameAspect;
}

void SPanZoomRectTracker::Track(SPanZoomMouseEvent& event) {
  switch (event.kind) {
    case SPanZoomMouseEvent::kButtonDown:
      // The zone comes from the last move without a drag, so a press outside the rectangle, or
      // before any move, starts nothing and sets no flag.
      if (zone == kNone) return;
      dragging = 1;
      // Drag measures from this snapshot, not from the previous move, so rounding and limits don't
      // add up along the way.
      startSelection = selection;
      startPoint = event.point;
      event.capture = 1;
      return;
    case SPanZoomMouseEvent::kButtonUp:
      if (!dragging) return;
      dragging = 0;
      event.release = event.dragFinished = 1;
      return;
    default:
      break;
  }
  // The zone isn't tested again during a drag, so the edge stays gripped even when a limit holds
  // it away from the pointer.
  if (dragging) {
    Drag(event.point);
    event.redraw = event.changing = 1;
    return;
  }
  zone = HitTest(event.point);
  // Comparing the pointers is enough, because the IDC_ names are fixed resource numbers cast to
  // pointers, not strings.
  if (LPCWSTR wanted = ZoneCursor(zone); wanted != event.cursor) {
    event.cursor = wanted;
    event.cursorChanged = 1;
  }
}

// Each edge has a strip reaching kGrip to both sides and past the corners; where two strips
// overlap lies a corner. With left 100 and top 50, the point (97, 53) is in the left and the top
// strip and gives kTopLeft. Left is asked before right and top before bottom, which decides when a
// small rectangle's opposite strips overlap.
int SPanZoomRectTracker::HitTest(POINT p) const {
  const RECT& s = selection;
  const bool l = Inside(p, s.left - kGrip, s.top - kGrip, s.left + kGrip, s.bottom + kGrip);
  const bool t = Inside(p, s.left - kGrip, s.top - kGrip, s.right + kGrip, s.top + kGrip);
  const bool r = Inside(p, s.right - kGrip, s.top - kGrip, s.right + kGrip, s.bottom + kGrip);
  const bool b = Inside(p, s.left - kGrip, s.bottom - kGrip, s.right + kGrip, s.bottom + kGrip);
  if (l) return t ? kTopLeft : b ? kBottomLeft : kLeft;
  if (r) return t ? kTopRight : b ? kBottomRight : kRight;
  if (t) return kTop;
  if (b) return kBottom;
  return Inside(p, s.left, s.top, s.right, s.bottom) ? kInside : kNone;
}

void SPanZoomRectTracker::Drag(POINT point) {
  const int dx = point.x - startPoint.x, dy = point.y - startPoint.y;
  const bool left = zone == kLeft || zone == kTopLeft || zone == kBottomLeft;
  const bool top = zone == kTop || zone == kTopLeft || zone == kTopRight;
  switch (zone) {
    case kLeft:
    case kRight:
      MoveHorizontalEdge(left, dx);
      FollowWidth(left);
      break;
    case kTop:
    case kBottom:
      MoveVerticalEdge(top, dy);
      FollowHeight(top);
      break;
    case kTopLeft:
    case kTopRight:
    case kBottomRight:
    case kBottomLeft:
      MoveHorizontalEdge(left, dx);
      MoveVerticalEdge(top, dy);
      KeepCornerAspect(left, top);
      break;
    case kInside:
      selection = startSelection;
      ::OffsetRect(&selection, dx, dy);
      break;
    default:
      break;
  }
  // The follow methods centre the other side without looking at the bounds, and a move ignores
  // them too, so the result is shifted back here.
  KeepInBounds();
}

void SPanZoomRectTracker::MoveHorizontalEdge(bool left, int dx) {
  if (left) {
    // The least width is applied last and so wins over the bounds. From left 100 and right 300
    // with a least width of 40, a dx of 250 asks for 350 and gets 260.
    selection.left = std::min(std::max(startSelection.left + dx, bounds.left), selection.right - minWidth);
  } else {
    selection.right = std::max(std::min(startSelection.right + dx, bounds.right), selection.left + minWidth);
  }
}

void SPanZoomRectTracker::MoveVerticalEdge(bool top, int dy) {
  if (top) {
    selection.top = std::min(std::max(startSelection.top + dy, bounds.top), selection.bottom - minHeight);
  } else {
    selection.bottom = std::max(std::min(startSelection.bottom + dy, bounds.bottom), selection.top + minHeight);
  }
}

void SPanZoomRectTracker::FollowWidth(bool left) {
  const int followed = Round((selection.right - selection.left) / aspect);
  const int height = Limited(followed, minHeight, bounds.bottom - bounds.top);
  const bool forced = height != followed;
  // Centred on the snapshot's middle, so the halving of odd sizes can't make the rectangle creep
  // from move to move.
  selection.top = (startSelection.top + startSelection.bottom) / 2 - height / 2;
  selection.bottom = selection.top + height;
  // A limited height no longer fits the width the pointer asked for, so the dragged edge gives
  // way. With aspect 2 and bounds 100 high, a width of 300 asks for height 150, gets 100, and the
  // width becomes 200.
  if (forced) SetWidth(selection, left, Round(height * aspect));
}

// FollowWidth with the axes exchanged: the width follows, and when its limit binds, the height is
// derived back from it.
void SPanZoomRectTracker::FollowHeight(bool top) {
  const int followed = Round((selection.bottom - selection.top) * aspect);
  const int width = Limited(followed, minWidth, bounds.right - bounds.left);
  const bool forced = width != followed;
  selection.left = (startSelection.left + startSelection.right) / 2 - width / 2;
  selection.right = selection.left + width;
  if (forced) SetHeight(selection, top, Round(width / aspect));
}

void SPanZoomRectTracker::KeepCornerAspect(bool left, bool top) {
  const int width = selection.right - selection.left, height = selection.bottom - selection.top;
  // The side that is too long for the aspect is cut, so the rectangle shrinks rather than grows
  // unless a least size binds. With aspect 2, 100 by 80 is too tall (160 > 100) and becomes 100 by
  // 50.
  if (aspect * height > width) {
    const int followed = Round(width / aspect);
    const bool forced = followed < minHeight;
    SetHeight(selection, top, forced ? minHeight : followed);
    if (forced) SetWidth(selection, left, Round(minHeight * aspect));
  } else {
    const int followed = Round(height * aspect);
    const bool forced = followed < minWidth;
    SetWidth(selection, left, forced ? minWidth : followed);
    if (forced) SetHeight(selection, top, Round(minWidth / aspect));
  }
}

// Only shifts, never resizes. Right and bottom are checked last, so a rectangle larger than the
// bounds would end flush with those edges.
void SPanZoomRectTracker::KeepInBounds() {
  if (selection.left < bounds.left) ::OffsetRect(&selection, bounds.left - selection.left, 0);
  if (selection.right > bounds.right) ::OffsetRect(&selection, bounds.right - selection.right, 0);
  if (selection.top < bounds.top) ::OffsetRect(&selection, 0, bounds.top - selection.top);
  if (selection.bottom > bounds.bottom) ::OffsetRect(&selection, 0, bounds.bottom - selection.bottom);
}
