// SPDX-License-Identifier: GPL-3.0-or-later
// The shift and rotation that carry image B onto image A, estimated from the pair list.
#include <algorithm>
#include <cmath>

#include "klu/wizards/panorama/plane_geometry.h"
#include "klu/wizards/panorama/point_matcher.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// The mean of xA - xB and yA - yB over the pairs (B's points as given).
void MeanShift(const MatchedPair* pairs, int count, double* x, double* y) {
  double sx = 0, sy = 0;
  for (int i = 0; i < count; ++i) sx += pairs[i].xA - pairs[i].xB, sy += pairs[i].yA - pairs[i].yB;
  *x = sx / count, *y = sy / count;
}

}  // namespace

// Rotation by -a about the centre turns clockwise on the screen by a, and the shift's y is
// subtracted there: the angle and the y shift go in negated.
void RotateIntoA(double* x, double* y, double cx, double cy, double shiftX, double shiftY, double degrees) {
  RotateAndShiftPoint(x, y, cx, cy, shiftX, -shiftY, -degrees * kRadiansPerDegree);
}

void RotateBackFromA(double* x, double* y, double cx, double cy, double shiftX, double shiftY, double degrees) {
  UnshiftAndUnrotatePoint(x, y, cx, cy, shiftX, -shiftY, -degrees * kRadiansPerDegree);
}

// The mean difference of the directions A_i - A_j and B_i - B_j over the pairs of pairs whose A
// points lie at least 30 pixels apart and whose difference stays below 1.5 x the angle limit;
// directions on both sides of up count across it (359 and 1 differ by 2).
double CPointMatcher::PairRotation() const {
  double sum = 0;
  int used = 0;
  for (int i = 0; i < pairCount; ++i) {
    for (int j = i + 1; j < pairCount; ++j) {
      const float ax = pairs[i].xA - pairs[j].xA, ay = pairs[i].yA - pairs[j].yA;
      if (static_cast<int>(std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay)) < 30) continue;
      double dA = GetVectorAngle(ax, ay);
      double dB = GetVectorAngle(pairs[i].xB - pairs[j].xB, pairs[i].yB - pairs[j].yB);
      if (dB > 270 && dA < 90)
        dB -= 360;
      else if (dA > 270 && dB < 90)
        dA -= 360;
      if (std::fabs(dA - dB) >= 1.5 * angleLimit) continue;
      sum += dA - dB;
      ++used;
    }
  }
  return used ? sum / used : 0;
}

int CPointMatcher::EstimateShiftAndRotation(double* shiftOutX, double* shiftOutY, double* degrees, double limit,
                                            double largest) {
  if (pairCount < 2) return 0;
  double x = 0, y = 0;
  MeanShift(pairs, pairCount, &x, &y);
  double angle = std::clamp(PairRotation(), -largest, largest);
  if (angle > limit || angle < -limit) {
    for (int i = 0; i < pairCount; ++i) MapPointToRotated(&pairs[i].xB, &pairs[i].yB, widthB, heightB, angle);
    MeanShift(pairs, pairCount, &x, &y);
  } else {
    angle = 0;
  }
  shiftX = static_cast<float>(x), shiftY = static_cast<float>(y), rotation = angle;
  *shiftOutX = x, *shiftOutY = y, *degrees = angle;
  return 1;
}

int CPointMatcher::EstimateAlignment(double* shiftOutX, double* shiftOutY, double* degrees, int singlePair) {
  if (pairCount == 0 || (pairCount == 1 && !singlePair)) return 0;
  const double angle = PairRotation();
  double sx = 0, sy = 0;
  for (int i = 0; i < pairCount; ++i) {
    double bx = pairs[i].xB, by = pairs[i].yB;
    RotateIntoA(&bx, &by, widthB * 0.5, heightB * 0.5, 0, 0, angle);
    sx += pairs[i].xA - bx, sy += pairs[i].yA - by;
  }
  shiftX = static_cast<float>(sx / pairCount), shiftY = static_cast<float>(sy / pairCount), rotation = angle;
  *shiftOutX = sx / pairCount, *shiftOutY = sy / pairCount, *degrees = angle;
  return 1;
}
