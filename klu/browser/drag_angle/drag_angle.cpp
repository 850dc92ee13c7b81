// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/drag_angle/drag_angle.h"

#include <cmath>

// Gives the angle in degrees, counter-clockwise from rightward on a y-down screen: a point above
// the centre gives 90, left 180, below 270, coinciding points 0.
float GetDragAngle(POINT centre, POINT point) {
  constexpr double kPi = 3.14159265358979323846;
  if ((centre.x == point.x && centre.y == point.y) || (centre.y == point.y && centre.x < point.x)) return 0;
  double radians = std::atan2(static_cast<double>(centre.x - point.x), static_cast<double>(centre.y - point.y)) + kPi / 2;
  if (centre.x < point.x && centre.y < point.y) radians += 2 * kPi;
  return static_cast<float>(radians * 180 / kPi);
}
