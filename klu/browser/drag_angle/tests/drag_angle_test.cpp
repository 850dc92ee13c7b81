// SPDX-License-Identifier: GPL-3.0-or-later
// The angle of a point seen from a centre: counter-clockwise on screen (y grows downwards),
// 0 pointing right, within 0 up to 360.
#include "klu/browser/drag_angle/drag_angle.h"

#include <gtest/gtest.h>

namespace {

TEST(DragAngle, PointsRoundTheCentreGoCounterClockwise) {
  const POINT centre{100, 100};
  struct Case {
    POINT point;
    float degrees;
  };
  const Case cases[] = {
      {{100, 100}, 0},  {{150, 100}, 0},   {{150, 50}, 45},  {{100, 40}, 90},   {{50, 50}, 135},
      {{30, 100}, 180}, {{50, 150}, 225}, {{100, 170}, 270}, {{150, 150}, 315}, {{200, 101}, 359.427f},
  };
  for (const Case& c : cases) EXPECT_NEAR(GetDragAngle(centre, c.point), c.degrees, 1e-3) << c.point.x << "," << c.point.y;
}

}  // namespace
