// SPDX-License-Identifier: GPL-3.0-or-later
// The partner of one point: a patch cut at the point in one photo is searched in the other
// around a predicted position; the found centre becomes the partner.
#include <cmath>

#include "klu/wizards/panorama/point_matcher.h"
#include "platform/win/mul_div.h"

namespace {

// Finds where a point of one photo lies in the other by grabbing a patch at the source point and
// searching a window of positions for it. The entry points differ in how they place that window:
// around the passed target, by a pixel offset or the overlap, or by rotating the source point. A
// direction of 1 takes the source from photo B and searches A; other values go from A to B. A
// failed search returns 0 and leaves the caller's point as it was.
int Round(float v) { return static_cast<int>(std::lround(v)); }

bool Outside(double v, double limit) { return v > limit || v < -limit; }

}  // namespace

int CPointMatcher::MatchPointN(int radius, int n, int direction, const float source[2], float target[2]) {
  if (n <= 0 || n > 50) return 0;
  const HIMAGE from = direction == 1 ? imageB : imageA, to = direction == 1 ? imageA : imageB;
  GrabPatchN(from, source[0], source[1], patchN, n);
  // target must hold the predicted centre on entry, and n / 2 turns it into the patch's corner: a
  // target of 100 with n = 10 and radius 4 scans corners 91 to 99.
  const int left = Round(target[0]) - n / 2, top = Round(target[1]) - n / 2;
  MatchResult result{};
  if (!FindPatchN(to, left - radius, left + radius, top - radius, top + radius, patchN, n, &result)) return 0;
  target[0] = result.x, target[1] = result.y;
  return 1;
}

int CPointMatcher::MatchPointInOverlap(const float source[2], float target[2], int direction, int offsetX,
                                       int offsetY) {
  const HIMAGE from = direction == 1 ? imageB : imageA, to = direction == 1 ? imageA : imageB;
  const int strip = MulDiv(widthB, overlapPercent, 100), spread = MulDiv(heightB, tolerancePercent, 100);
  GrabPatchAndNeighbours(from, source[0], source[1]);
  const int x = Round(source[0]), y = Round(source[1]);
  RECT search;
  // One non-zero offset is enough to select the window of 20 pixels either way, which ignores
  // strip and spread. An offset of exactly 0, 0 counts as no prediction.
  if (offsetX != 0 || offsetY != 0)
    search = {x + offsetX - 20, y + offsetY - 20, x + offsetX + 20, y + offsetY + 20};
  else if (direction == 2)
    search = {0, y - spread, widthA - strip, y + spread};
  else
    search = {widthA - strip, y - spread, widthA, y + spread};
  MatchResult result{};
  if (!FindPatch10(to, search.left, search.right, search.top, search.bottom, &result, 1)) return 0;
  target[0] = result.x, target[1] = result.y;
  return 1;
}

int CPointMatcher::SnapPoint(const float source[2], float point[2], int direction, int radius) {
  const HIMAGE from = direction == 1 ? imageB : imageA, to = direction == 1 ? imageA : imageB;
  // Just one patch is grabbed here, so the search below gets 0 as its last argument; the methods
  // that also grab the neighbours pass 1.
  GrabPatch10(from, source[0], source[1], patches[0]);
  const int left = Round(point[0] - 5), top = Round(point[1] - 5);
  MatchResult result{};
  if (!FindPatch10(to, left - radius, left + radius, top - radius, top + radius, &result, 0)) return 0;
  point[0] = result.x, point[1] = result.y;
  return 1;
}

int CPointMatcher::MatchPoint(const float source[2], float target[2], int direction, int radius) {
  return MatchRotatedPoint(source, target, direction, radius, 0, 0, 0);
}

int CPointMatcher::MatchRotatedPoint(const float source[2], float target[2], int direction, int radius, double degrees,
                                     double shiftX, double shiftY) {
  const HIMAGE from = direction == 1 ? imageB : imageA, to = direction == 1 ? imageA : imageB;
  double tx = source[0], ty = source[1];
  // Within these tolerances the window stays at the source position and keeps the caller's radius,
  // which is the path MatchPoint takes with its zeros.
  if (Outside(degrees, 0.00001) || Outside(shiftX, 0.001) || Outside(shiftY, 0.001)) {
    if (direction == 1)
      RotateIntoA(&tx, &ty, widthA * 0.5, heightA * 0.5, shiftX, shiftY, degrees);
    else
      RotateBackFromA(&tx, &ty, widthA * 0.5, heightA * 0.5, shiftX, shiftY, degrees);
    tx -= 5, ty -= 5;
    // The caller's radius is replaced once a rotation or shift gives a prediction: 3 with a
    // rotation, 6 with a shift alone.
    radius = Outside(degrees, 0.00001) ? 3 : 6;
  }
  GrabPatchAndNeighbours(from, source[0], source[1]);
  const int x = static_cast<int>(std::lround(tx)), y = static_cast<int>(std::lround(ty));
  MatchResult result{};
  if (!FindPatch10(to, x - radius, x + radius, y - radius, y + radius, &result, 1)) return 0;
  target[0] = result.x, target[1] = result.y;
  return 1;
}
