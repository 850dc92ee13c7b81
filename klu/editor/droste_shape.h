// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste tool's shape: a ring (a centre with a point on the inner and one on the outer
// circle) and the spiral centre on which the copies converge, with the spiral's rotation and
// factor. All coordinates are image pixels. The shape changes by pointer drags on one of its
// handles and by the arrow keys; these functions compute the new shape, the tool applies it.
#pragma once

#include "klu/editor/tool_state.h"

struct SKluDrosteShape {
  int valid = 0;
  SKluToolStatePoint centre, inner, outer, spiral;
  double angle = 0;   // degrees
  double factor = 1;  // its sign chooses the spiral's direction

  double InnerRadius() const;
  double OuterRadius() const;
  // As carried by every undo step's tool state, and back.
  SKluDrosteState ToToolState() const;
  static SKluDrosteShape FromToolState(const SKluDrosteState& state);
};

void ClearDrosteShape(SKluDrosteShape* shape);
// The valid flag and the four points; angle and factor are not compared.
bool DrosteShapesEqual(const SKluDrosteShape& a, const SKluDrosteShape& b);

// What a drag takes hold of.
enum : int {
  kDrosteNewShape = 0,
  kDrosteCentre = 1,
  kDrosteRing = 2,
  kDrosteInner = 3,
  kDrosteOuter = 4,
  kDrosteSpiral = 5
};

// The shape a drag of the handle from the press point to the pointer gives, starting from the
// shape at the press. Control holds the radii at 2:1 and Shift keeps their ratio while a radius
// point is dragged; Control wins when both are held.
SKluDrosteShape DragDrosteShape(const SKluDrosteShape& pressed, int handle, SKluToolStatePoint press,
                                SKluToolStatePoint pointer, bool control, bool shift);

// The shape a click without a shape makes: centred in the image, the outer circle reaching
// half the shorter side.
SKluDrosteShape DefaultDrosteShape(int imageWidth, int imageHeight);

// An arrow key's step (dx, dy of -1, 0 or 1): moves the ring, five pixels with Control; with
// Shift it grows (Right, Up) or shrinks (Left, Down) both radii instead, both points to the
// right of the centre.
SKluDrosteShape StepDrosteShape(const SKluDrosteShape& shape, int dx, int dy, bool control, bool shift);

// The handle under a pointer, for the shape with its points converted to view coordinates: a
// point within 5 view pixels of the rounded inner point, outer point, spiral centre or centre (in
// that order), else the ring between the circles, else a new shape. Only for a valid shape.
int HitTestDrosteShape(const SKluDrosteShape& inView, SKluToolStatePoint pointer);
