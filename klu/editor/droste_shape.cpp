// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/droste_shape.h"

#include <algorithm>
#include <cmath>

namespace {

using Point = SKluToolStatePoint;

Point Plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point Minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point Times(double k, Point a) { return {k * a.x, k * a.y}; }
double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point at the distance from the centre, in the direction of the given point (to the right
// when that point is the centre).
Point AtDistance(Point centre, Point toward, double distance) {
  const double length = Distance(toward, centre);
  // No direction can be taken from a zero length, and the division below would fail. Otherwise,
  // from centre 0, 0 toward 3, 4 at distance 10, the length 5 gives the factor 2 and the point 6,
  // 8.
  if (length == 0) return {centre.x + distance, centre.y};
  return Plus(centre, Times(distance / length, Minus(toward, centre)));
}

// The whole shape from its centre and outer point, as a new shape starts.
SKluDrosteShape FromCentreAndOuter(Point centre, Point outer) {
  SKluDrosteShape shape;
  shape.valid = 1;
  shape.centre = centre;
  shape.outer = outer;
  // Both points lie on the line to the outer point: centre 100, 100 and outer 200, 100 give inner
  // 150, 100 and spiral 130, 100. Angle and factor keep the defaults of a new shape.
  shape.inner = Plus(centre, Times(0.5, Minus(outer, centre)));
  shape.spiral = Plus(centre, Times(0.3, Minus(outer, centre)));
  return shape;
}

// A radius point dragged to the pointer; the circles exchange roles when it passes the other one.
void DragRadius(const SKluDrosteShape& pressed, bool inner, Point pointer, bool control, bool shift,
                SKluDrosteShape* shape) {
  const double pressedInner = pressed.InnerRadius(), pressedOuter = pressed.OuterRadius();
  const double reach = Distance(pointer, shape->centre);
  Point& moved = inner ? shape->inner : shape->outer;
  Point& other = inner ? shape->outer : shape->inner;
  // Swapping keeps the inner circle the smaller one. With radii 50 and 100, pulling the inner
  // point out to 120 makes the inner radius 100 and the outer one 120.
  if (inner ? reach > pressedOuter : reach < pressedInner) {
    moved = inner ? pressed.outer : pressed.inner;
    other = pointer;
  } else {
    moved = pointer;
  }
  if (control) {
    // Control ties the radii at one to two and puts both points in the same direction; it takes
    // precedence over shift.
    other = Plus(shape->centre, Times(inner ? 2 : 0.5, Minus(moved, shape->centre)));
  } else if (shift && (inner ? pressedInner : pressedOuter) > 0) {
    // Shift keeps the ratio from the time of the press: from 50 and 100, an inner radius of 60
    // gives an outer one of 120. The other point keeps its own direction. The test above rules out
    // a zero divisor.
    const double ratio = inner ? pressedOuter / pressedInner : pressedInner / pressedOuter;
    other = AtDistance(shape->centre, other, ratio * Distance(moved, shape->centre));
  }
}

bool Near(Point handle, Point pointer) {
  // A square reaching 5 pixels each way from the rounded handle: one at 10.4 counts as 10 and is
  // hit from 5 to 15.
  return std::fabs(std::round(handle.x) - pointer.x) <= 5 && std::fabs(std::round(handle.y) - pointer.y) <= 5;
}

}  // namespace

double SKluDrosteShape::InnerRadius() const { return Distance(inner, centre); }
double SKluDrosteShape::OuterRadius() const { return Distance(outer, centre); }

// The order of the points is the layout FromToolState reads back by index; change both together.
SKluDrosteState SKluDrosteShape::ToToolState() const { return {valid, {centre, inner, outer, spiral}, angle, factor}; }

SKluDrosteShape SKluDrosteShape::FromToolState(const SKluDrosteState& state) {
  SKluDrosteShape shape;
  shape.valid = state.value;
  shape.centre = state.corners[0], shape.inner = state.corners[1], shape.outer = state.corners[2];
  shape.spiral = state.corners[3];
  shape.angle = state.first, shape.factor = state.second;
  return shape;
}

void ClearDrosteShape(SKluDrosteShape* shape) { *shape = SKluDrosteShape(); }

// Angle and factor are left out, so shapes differing only in those count as equal.
bool DrosteShapesEqual(const SKluDrosteShape& a, const SKluDrosteShape& b) {
  return a.valid == b.valid && a.centre == b.centre && a.inner == b.inner && a.outer == b.outer &&
         a.spiral == b.spiral;
}

SKluDrosteShape DragDrosteShape(const SKluDrosteShape& pressed, int handle, Point press, Point pointer,
                                bool control, bool shift) {
  // Each call starts from the shape as it was at the press, so the result depends only on where
  // the pointer is now and the moves of a long drag do not add up.
  SKluDrosteShape shape = pressed;
  const Point moved = Minus(pointer, press);
  switch (handle) {
    case kDrosteNewShape:
      // A press without movement leaves no shape, since centre and outer point would coincide.
      if (pointer == press) {
        shape.valid = 0;
        return shape;
      }
      return FromCentreAndOuter(press, pointer);
    case kDrosteCentre: {
      // The centre jumps onto the pointer, while the ring below moves by the distance dragged. For
      // a centre at x = 100, a press at 103 and a pointer at 110, this case moves it by 10 and the
      // ring by 7. The spiral point stays put in both.
      const Point offset = Minus(pointer, shape.centre);
      shape.centre = pointer, shape.inner = Plus(shape.inner, offset), shape.outer = Plus(shape.outer, offset);
      break;
    }
    case kDrosteRing:
      shape.centre = Plus(shape.centre, moved), shape.inner = Plus(shape.inner, moved);
      shape.outer = Plus(shape.outer, moved);
      break;
    case kDrosteInner:
    case kDrosteOuter: DragRadius(pressed, handle == kDrosteInner, pointer, control, shift, &shape); break;
    case kDrosteSpiral: shape.spiral = pointer; break;
    default: break;
  }
  return shape;
}

SKluDrosteShape DefaultDrosteShape(int imageWidth, int imageHeight) {
  // Whole-number halves: 801 by 600 gives the centre 400, 300 and an outer radius of 300, hence an
  // inner radius of 150.
  const Point centre{static_cast<double>(imageWidth / 2), static_cast<double>(imageHeight / 2)};
  return FromCentreAndOuter(centre, Plus(centre, {static_cast<double>(std::min(imageWidth, imageHeight) / 2), 0}));
}

SKluDrosteShape StepDrosteShape(const SKluDrosteShape& shape, int dx, int dy, bool control, bool shift) {
  SKluDrosteShape stepped = shape;
  const double scale = control ? 5 : 1;
  const Point step{dx * scale, dy * scale};
  if (shift) {
    // A horizontal step decides first; otherwise up enlarges, as y grows downwards. One step up
    // with control adds 5 to both radii, so the ring keeps its width.
    const double grow = step.x != 0 ? step.x : -step.y;
    stepped.inner = Plus(shape.centre, {shape.InnerRadius() + grow, 0});
    stepped.outer = Plus(shape.centre, {shape.OuterRadius() + grow, 0});
  } else {
    stepped.centre = Plus(shape.centre, step), stepped.inner = Plus(shape.inner, step);
    stepped.outer = Plus(shape.outer, step);
  }
  return stepped;
}

int HitTestDrosteShape(const SKluDrosteShape& inView, Point pointer) {
  if (!inView.valid) return kDrosteNewShape;
  // Handles are tested before the ring, because they lie on or near it and would otherwise be out
  // of reach. Where handles overlap, the earlier test wins.
  if (Near(inView.inner, pointer)) return kDrosteInner;
  if (Near(inView.outer, pointer)) return kDrosteOuter;
  if (Near(inView.spiral, pointer)) return kDrosteSpiral;
  if (Near(inView.centre, pointer)) return kDrosteCentre;
  const double reach = Distance(pointer, inView.centre);
  // Both edges belong to the ring; a press inside the inner circle or outside the outer one starts
  // a new shape.
  return reach >= inView.InnerRadius() && reach <= inView.OuterRadius() ? kDrosteRing : kDrosteNewShape;
}
