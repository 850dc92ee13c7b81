// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/fill/cross_fill.h"

#include <algorithm>
#include <cmath>

#include "kba/vector/fill/square_fill.h"
#include "kba/vector/geometry/line_geometry.h"

namespace {

// Paints a cross gradient from the middle outward: one twelve-point cross, rings of four chevrons,
// then four corner quadrilaterals. The frame is first turned into a rotated rectangle, and two
// lines through the centre are met with its sides. Each corner keeps its steps toward two of those
// meeting points and the centre. Successive rings take their common edge from the same steps at
// the same level, so its rounded points coincide.
constexpr float kNearestCentre = 0.03f, kFarthestCentre = 0.97f;
constexpr int kLeastBands = 2;

POINT Minus(POINT a, POINT b) { return {a.x - b.x, a.y - b.y}; }

// Where the line ab meets the line cd (beyond the segments too).
POINT LinesMeet(POINT a, POINT b, POINT c, POINT d) {
  POINT out;
  GetIntersect(a, b, c, d, out);
  return out;
}

// One corner of the rotated rectangle with its level steps toward the cross points on its two
// sides (a and b) and toward the centre (d).
struct CrossCorner {
  POINT at;
  tagFPOINT a, b, d;
  static tagFPOINT Step(POINT from, POINT to, float levels) {
    return {static_cast<float>(to.x - from.x) / levels, static_cast<float>(to.y - from.y) / levels};
  }
  POINT Level(const tagFPOINT& step, float k) const {
    return {at.x + static_cast<LONG>(k * step.x), at.y + static_cast<LONG>(k * step.y)};
  }
  POINT A(float k) const { return Level(a, k); }
  POINT B(float k) const { return Level(b, k); }
  POINT D(float k) const { return Level(d, k); }
};

}  // namespace

void CrossFillPieces(const RECT& bounds, float centre_x, float centre_y, float angle, int bands,
                     const GradientStopList& stops, IOrvColorTransform* transform, GradientPiecePainter& painter) {
  RECT frame;
  if (!SquareFrame(bounds, angle, frame, stops, transform, painter)) return;
  const LONG l = frame.left, t = frame.top, r = frame.right, b = frame.bottom;
  const LONG w = r - l, h = b - t;
  const int n = std::max(kLeastBands, std::min<int>({bands, w, h}));
  const float s = std::sin(angle), c = std::cos(angle), u = static_cast<float>(h) * s;
  const float fl = static_cast<float>(l), ft = static_cast<float>(t), fw = static_cast<float>(w);
  // For a 100 by 100 frame at 45 degrees, p0 lies about 50 left of the frame's left side and 50
  // below its top, p1 about 50 right of the left side and 50 above the top. p2 and p3 mirror them
  // through the frame's middle.
  const POINT p0{static_cast<LONG>(fl - u * c), static_cast<LONG>(u * s + ft)};
  const POINT p1{static_cast<LONG>(fw * c * c + fl), static_cast<LONG>(ft - fw * s * c)};
  const POINT p2{r - p0.x + l, b - p0.y + t};
  const POINT p3{r - p1.x + l, b - p1.y + t};
  const float fx = std::clamp(centre_x, kNearestCentre, kFarthestCentre);
  const float fy = std::clamp(centre_y, kNearestCentre, kFarthestCentre);
  const POINT centre{l + GradientRound(fw * fx), t + GradientRound(static_cast<float>(h) * fy)};
  // The lines through the centre across and along the rectangle, where they meet its sides.
  const POINT across = Minus(centre, Minus(p3, p0)), along = Minus(centre, Minus(p2, p3));
  const POINT x0 = LinesMeet(centre, across, p0, p1), x2 = LinesMeet(centre, across, p3, p2);
  const POINT x1 = LinesMeet(centre, along, p1, p2), x3 = LinesMeet(centre, along, p3, p0);
  // With 5 bands this is 4.5, so level 4, the edge of the cross, stops half a step short of the
  // centre lines and leaves that much on either side for the arms.
  const float levels = (2.0f * static_cast<float>(n) - 1) / 2;
  const auto corner = [&](POINT at, POINT to_a, POINT to_b) {
    return CrossCorner{at, CrossCorner::Step(at, to_a, levels), CrossCorner::Step(at, to_b, levels),
                       CrossCorner::Step(at, centre, levels)};
  };
  const CrossCorner k0 = corner(p0, x0, x3), k1 = corner(p1, x0, x1), k2 = corner(p2, x1, x2),
                    k3 = corner(p3, x3, x2);
  const CrossCorner* corners[4] = {&k0, &k1, &k2, &k3};

  const float last = static_cast<float>(n - 1);
  // Walks the outline in order; k3 and k0 give B before A because the walk reaches their b side
  // first, and the other order would make the outline cross itself.
  const POINT cross[12] = {k1.A(last), k1.D(last), k1.B(last), k2.A(last), k2.D(last), k2.B(last),
                           k3.B(last), k3.D(last), k3.A(last), k0.B(last), k0.D(last), k0.A(last)};
  painter.Piece(cross, 12, stops.ColorAt(1, 0, transform));
  // With 5 bands k runs 3, 2, 1 at positions 0.6, 0.4, 0.2; with 2 bands there is no ring.
  for (float k = static_cast<float>(n - 2); k > 0; --k) {
    const uint32_t color = stops.ColorAt(k / static_cast<float>(n), 0, transform);
    for (const CrossCorner* q : corners) {
      const POINT chevron[6] = {q->A(k), q->A(k + 1), q->D(k + 1), q->B(k + 1), q->B(k), q->D(k)};
      painter.Piece(chevron, 6, color);
    }
  }
  const uint32_t outermost = stops.ColorAt(0, 0, transform);
  for (const CrossCorner* q : corners) {
    const POINT quad[4] = {q->at, q->A(1), q->D(1), q->B(1)};
    painter.Piece(quad, 4, outermost);
  }
}
