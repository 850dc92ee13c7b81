// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste tool's shape: the default shape of a click, each handle's drag with Control and
// Shift, the arrow keys, the hit test's order, and the shape carried through the tool state.
#include "klu/editor/droste_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Point = SKluToolStatePoint;

// Builds a valid shape from its four points. Angle and factor stay as SKluDrosteShape initialises
// them, so a test that needs other values sets them itself.
SKluDrosteShape Shape(Point centre, Point inner, Point outer, Point spiral) {
  SKluDrosteShape shape;
  shape.valid = 1;
  shape.centre = centre, shape.inner = inner, shape.outer = outer, shape.spiral = spiral;
  return shape;
}

// EXPECT_DOUBLE_EQ allows a few units in the last place, so radii that went through a square root
// or a ratio still match whole-number expectations.
void ExpectPoint(Point got, Point want, const char* what) {
  EXPECT_DOUBLE_EQ(got.x, want.x) << what;
  EXPECT_DOUBLE_EQ(got.y, want.y) << what;
}

// Angle and factor are left out here; a test that cares about them must check them separately.
void ExpectShape(const SKluDrosteShape& got, const SKluDrosteShape& want) {
  EXPECT_EQ(got.valid, want.valid);
  ExpectPoint(got.centre, want.centre, "centre");
  ExpectPoint(got.inner, want.inner, "inner");
  ExpectPoint(got.outer, want.outer, "outer");
  ExpectPoint(got.spiral, want.spiral, "spiral centre");
}

// The outer radius is half the shorter side, the inner radius half of that, and the spiral centre
// lies 0.3 of the outer radius right of the centre. For 800 x 600 that is 300, 150 and 400 + 90 =
// 490; for 301 x 799 it is 150, 75 and 150 + 45 = 195.
TEST(DrosteShape, AClickWithoutAShapeCentresTheDefaultShape) {
  ExpectShape(DefaultDrosteShape(800, 600), Shape({400, 300}, {550, 300}, {700, 300}, {490, 300}));
  // Odd sizes are halved in whole pixels.
  ExpectShape(DefaultDrosteShape(301, 799), Shape({150, 399}, {225, 399}, {300, 399}, {195, 399}));
}

TEST(DrosteShape, EachHandleDragsItsPart) {
  // Centre (100, 100), inner radius 20, outer 40, spiral centre apart.
  const SKluDrosteShape pressed = Shape({100, 100}, {120, 100}, {140, 100}, {90, 95});
  // The press point matters for the ring, which moves by pointer minus press: (125, 100) to (130,
  // 104) shifts the circles by (5, 4). The centre instead jumps to the pointer: pressed at (101,
  // 99) and dragged to (110, 90), it lands on (110, 90), not (109, 91).
  struct Case {
    std::string name;
    int handle;
    Point press, pointer;
    bool control, shift;
    SKluDrosteShape want;
  };
  // In an exchange the dragged point takes the other role and the resting point keeps its place:
  // the inner point pulled to radius 50, past the outer 40, becomes the outer point at (100, 150),
  // and (140, 100) becomes the inner one.
  const std::vector<Case> cases = {
      {"new shape", kDrosteNewShape, {10, 10}, {30, 20}, false, false, Shape({10, 10}, {20, 15}, {30, 20}, {16, 13})},
      {"centre", kDrosteCentre, {101, 99}, {110, 90}, false, false,
       Shape({110, 90}, {130, 90}, {150, 90}, {90, 95})},
      {"ring", kDrosteRing, {125, 100}, {130, 104}, false, false, Shape({105, 104}, {125, 104}, {145, 104}, {90, 95})},
      {"inner within the outer circle", kDrosteInner, {120, 100}, {100, 130}, false, false,
       Shape({100, 100}, {100, 130}, {140, 100}, {90, 95})},
      {"inner beyond the outer circle exchanges them", kDrosteInner, {120, 100}, {100, 150}, false, false,
       Shape({100, 100}, {140, 100}, {100, 150}, {90, 95})},
      {"inner with Control doubles it for the outer", kDrosteInner, {120, 100}, {100, 75}, true, true,
       Shape({100, 100}, {100, 75}, {100, 50}, {90, 95})},
      {"inner with Shift keeps the ratio", kDrosteInner, {120, 100}, {115, 100}, false, true,
       Shape({100, 100}, {115, 100}, {130, 100}, {90, 95})},
      {"outer inside the inner circle exchanges them", kDrosteOuter, {140, 100}, {110, 100}, false, false,
       Shape({100, 100}, {110, 100}, {120, 100}, {90, 95})},
      {"outer with Control halves it for the inner", kDrosteOuter, {140, 100}, {100, 160}, true, false,
       Shape({100, 100}, {100, 130}, {100, 160}, {90, 95})},
      {"outer with Shift keeps the ratio", kDrosteOuter, {140, 100}, {160, 100}, false, true,
       Shape({100, 100}, {130, 100}, {160, 100}, {90, 95})},
      {"spiral centre", kDrosteSpiral, {90, 95}, {70, 60}, false, false,
       Shape({100, 100}, {120, 100}, {140, 100}, {70, 60})},
  };
  // Every case starts from the same pressed shape, so none builds on the result of another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectShape(DragDrosteShape(pressed, c.handle, c.press, c.pointer, c.control, c.shift), c.want);
  }
  // A new shape needs movement; the pressed shape's angle and factor start every other drag.
  EXPECT_EQ(DragDrosteShape(pressed, kDrosteNewShape, {5, 5}, {5, 5}, false, false).valid, 0);
  // Values unlike 0 and 1, so that a drag that keeps them can be told from a new shape, which
  // starts again at 0 and 1.
  SKluDrosteShape turned = pressed;
  turned.angle = 30, turned.factor = -2;
  const SKluDrosteShape moved = DragDrosteShape(turned, kDrosteRing, {0, 0}, {1, 1}, false, false);
  EXPECT_EQ(moved.angle, 30);
  EXPECT_EQ(moved.factor, -2);
  const SKluDrosteShape fresh = DragDrosteShape(turned, kDrosteNewShape, {0, 0}, {9, 0}, false, false);
  EXPECT_EQ(fresh.angle, 0);
  EXPECT_EQ(fresh.factor, 1);
}

// Without Shift the circles move and the spiral centre stays. With Shift, Right and Up grow both
// radii, Left and Down shrink them, and both radius points end up right of the centre: the inner
// point above it at radius 10 goes to (61, 50). Control makes the step 5 instead of 1.
TEST(DrosteShape, ArrowKeysMoveTheRingOrChangeBothRadii) {
  const SKluDrosteShape shape = Shape({50, 50}, {50, 40}, {80, 50}, {10, 10});
  struct Case {
    std::string name;
    int dx, dy;
    bool control, shift;
    SKluDrosteShape want;
  };
  const std::vector<Case> cases = {
      {"Right", 1, 0, false, false, Shape({51, 50}, {51, 40}, {81, 50}, {10, 10})},
      {"Control+Up", 0, -1, true, false, Shape({50, 45}, {50, 35}, {80, 45}, {10, 10})},
      {"Shift+Right", 1, 0, false, true, Shape({50, 50}, {61, 50}, {81, 50}, {10, 10})},
      {"Shift+Up", 0, -1, false, true, Shape({50, 50}, {61, 50}, {81, 50}, {10, 10})},
      {"Control+Shift+Down", 0, 1, true, true, Shape({50, 50}, {55, 50}, {75, 50}, {10, 10})},
      {"Shift+Left", -1, 0, false, true, Shape({50, 50}, {59, 50}, {79, 50}, {10, 10})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectShape(StepDrosteShape(shape, c.dx, c.dy, c.control, c.shift), c.want);
  }
}

TEST(DrosteShape, HitTestTakesPointsInOrderThenTheRing) {
  // The inner point lies near the spiral centre and the centre near the outer point's reach.
  const SKluDrosteShape view = Shape({100.4, 100}, {110, 100}, {130, 100}, {113, 102});
  struct Case {
    Point pointer;
    int want;
  };
  // (112, 101) is nearer the spiral centre, yet the inner point wins because it is tried first.
  // (100, 125) lies between radii 10 and 30 and takes the ring; (100, 131) is outside it, and
  // (100, 92) is inside the inner circle but too far from the centre point, so both start a new
  // shape.
  const std::vector<Case> cases = {{{112, 101}, kDrosteInner},   {{135, 95}, kDrosteOuter},
                                   {{118, 104}, kDrosteSpiral},  {{96, 96}, kDrosteCentre},
                                   {{100, 125}, kDrosteRing},    {{100, 131}, kDrosteNewShape},
                                   {{100, 92}, kDrosteNewShape}, {{95, 100}, kDrosteCentre}};
  for (const Case& c : cases) {
    EXPECT_EQ(HitTestDrosteShape(view, c.pointer), c.want) << c.pointer.x << "," << c.pointer.y;
  }
  // The pointer is exactly on the stored inner point, but an invalid shape has no handles to hit.
  SKluDrosteShape none = view;
  none.valid = 0;
  EXPECT_EQ(HitTestDrosteShape(none, {110, 100}), kDrosteNewShape);
}

TEST(DrosteShape, EqualityIgnoresAngleAndFactorAndTheToolStateCarriesAll) {
  SKluDrosteShape a = Shape({1, 2}, {3, 4}, {5, 6}, {7, 8});
  a.angle = 45, a.factor = -0.5;
  SKluDrosteShape b = a;
  b.angle = 0, b.factor = 1;
  EXPECT_TRUE(DrosteShapesEqual(a, b));
  // Half a pixel in a single coordinate is enough to make two shapes differ.
  b.spiral.y = 8.5;
  EXPECT_FALSE(DrosteShapesEqual(a, b));
  const SKluDrosteShape back = SKluDrosteShape::FromToolState(a.ToToolState());
  ExpectShape(back, a);
  EXPECT_EQ(back.angle, 45);
  EXPECT_EQ(back.factor, -0.5);
  // Clearing must also reset the angle of 45 and the factor of -0.5, or the tool state would
  // differ from a default-constructed one.
  SKluDrosteShape cleared = a;
  ClearDrosteShape(&cleared);
  EXPECT_EQ(cleared.ToToolState(), SKluDrosteState());
}

}  // namespace
