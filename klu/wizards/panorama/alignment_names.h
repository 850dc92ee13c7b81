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

#include "klu/wizards/panorama/point_matcher.h"

// The matcher's routines under the alignment wizards' names (their own matching of exposures is
// klu/wizards/align/exposure_matching.h).
inline int SolveShiftRotation(CPointMatcher* matcher, double* shiftX, double* shiftY, double* degrees, int singlePair) {
  return matcher->EstimateAlignment(shiftX, shiftY, degrees, singlePair);
}

inline int GetPairs(const CPointMatcher* matcher, float* pointsA, float* pointsB, int n) {
  return matcher->GetPointPairs(pointsA, pointsB, n);
}

inline void SetPairs(CPointMatcher* matcher, const float* pointsA, const float* pointsB, int count) {
  matcher->SetPointPairs(pointsA, pointsB, count);
}

inline int FindPartner(CPointMatcher* matcher, const float point[2], float partner[2], int direction, int radius,
                       double shiftX, double shiftY, double degrees) {
  return matcher->MatchRotatedPoint(point, partner, direction, radius, degrees, shiftX, shiftY);
}

inline int RefinePoint(CPointMatcher* matcher, int radius, int n, int direction, const float point[2],
                       float partner[2]) {
  return matcher->MatchPointN(radius, n, direction, point, partner);
}
