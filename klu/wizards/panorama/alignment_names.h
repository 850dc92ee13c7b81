// SPDX-License-Identifier: GPL-3.0-or-later
// The names under which the alignment and image-pair wizards call the panorama engine's
// routines: one implementation, two names.
#pragma once

#include "klu/wizards/panorama/plane_geometry.h"

// Rotation by -angle about the centre, then the shift (dx, -dy).
inline void RotateShiftPoint(double* x, double* y, double cx, double cy, double dx, double dy, double angle) {
  RotateAndShiftPoint(x, y, cx, cy, dx, dy, angle);
}

inline void RotateShiftPointInverse(double* x, double* y, double cx, double cy, double dx, double dy, double angle) {
  UnshiftAndUnrotatePoint(x, y, cx, cy, dx, dy, angle);
}
