// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/fill/linear_fill.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

bool Within(double d, double low, double high) { return d >= low && d <= high; }

struct Corners {
  POINT p0, p1, p3;  // p0 to p1 along the direction, p0 to p3 across it
};

// The corners of the smallest rectangle with sides along the direction that holds the grown
// bounds, and whether the stops run reversed.
Corners BandCorners(const RECT& bounds, float angle, bool* reverse) {
  // Whole degrees leave no value between 90 and 91, so the inclusive ranges below have no gaps.
  double d = std::trunc(angle * kDegreesPerRadian);
  *reverse = Within(d, 91, 270);
  // Opposite angles share one rectangle and differ only in `reverse`. Past 90 it is built for 90
  // degrees less and its sides change roles: 135 gives d = 45 with turn and reverse, 315 the same
  // without reverse. 180 itself stays, as the products below come out as for 0.
  if (d > 180) d -= 180;
  const bool turn = Within(d, 91, 179) || Within(d, 271, 359);
  if (Within(d, 91, 179)) d -= 90;
  const float a = static_cast<float>(d * kRadiansPerDegree);
  const float s = std::sin(a), c = std::cos(a);
  const LONG l = bounds.left - 1, t = bounds.top - 1, r = bounds.right + 1, b = bounds.bottom + 1;
  const float u = static_cast<float>(b - t) * s, v = static_cast<float>(r - l) * c;
  const POINT p0{l - GradientRound(u * c), t + GradientRound(u * s)};
  const POINT p1{l + GradientRound(v * c), t - GradientRound(v * s)};
  // The far corners mirror the near ones through the middle. At 45 degrees, grown bounds of 0 to
  // 100 both ways give p0 (-50, 50), p1 (50, -50) and p3 (50, 150).
  const POINT p2{r + l - p0.x, b + t - p0.y};
  const POINT p3{r + l - p1.x, b + t - p1.y};
  return turn ? Corners{p1, p2, p0} : Corners{p0, p1, p3};
}

// Counts from the origin rather than from the previous band, so cutting to whole units does not
// add up and band i ends exactly where band i + 2 starts.
POINT Along(POINT origin, float sx, float sy, int steps) {
  return {static_cast<LONG>(origin.x + steps * sx), static_cast<LONG>(origin.y + steps * sy)};
}

}  // namespace

void LinearFillPieces(const RECT& bounds, float angle, int bands, const GradientStopList& stops,
                      IOrvColorTransform* transform, GradientPiecePainter& painter) {
  if (bands < 1) return;
  bool reverse = false;
  const Corners k = BandCorners(bounds, angle, &reverse);
  const float sx = static_cast<float>(k.p1.x - k.p0.x) / bands;
  const float sy = static_cast<float>(k.p1.y - k.p0.y) / bands;
  const auto band = [&](int i, float t) {
    const POINT q[4] = {Along(k.p0, sx, sy, i), Along(k.p0, sx, sy, i + 2), Along(k.p3, sx, sy, i + 2),
                        Along(k.p3, sx, sy, i)};
    painter.Piece(q, 4, stops.ColorAt(t, reverse, transform));
  };
  // A single band skips this loop, so bands - 1 is never a zero divisor. Five bands take 0, 0.25,
  // 0.5 and 0.75 here, then 1 below.
  for (int i = 0; i + 1 < bands; ++i) band(i, static_cast<float>(i) / static_cast<float>(bands - 1));
  band(bands - 1, 1);
}
