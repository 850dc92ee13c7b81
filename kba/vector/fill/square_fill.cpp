// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/fill/square_fill.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;
// As a float, a quarter turn lies just above kQuarterTurn, so an angle of exactly this value is
// stepped down once more, to 0.
constexpr float kQuarterTurnStep = 1.5707964f;
constexpr LONG kLeastSide = 4;

// One corner of the outer rectangle with its own step, so all four reach the centre together even
// when it is off the middle. Level works from the start point, so equal levels give identical
// points and neighbouring pieces share their corners.
struct Corner {
  POINT at;
  float dx, dy;  // one level's step toward the centre
  POINT Level(int k) const {
    return {at.x + GradientRound(static_cast<float>(k) * dx), at.y + GradientRound(static_cast<float>(k) * dy)};
  }
};

}  // namespace

bool SquareFrame(const RECT& bounds, float& angle, RECT& frame, const GradientStopList& stops,
                 IOrvColorTransform* transform, GradientPiecePainter& painter) {
  while (static_cast<double>(angle) > kQuarterTurn) angle -= kQuarterTurnStep;
  LONG l = bounds.left, t = bounds.top, r = bounds.right + 1, b = bounds.bottom + 1;
  // An empty side is caught before the sides are put in order; after that, width and height are
  // positive.
  if (r == l || b == t) return false;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  frame = {l, t, r, b};
  if (r - l >= kLeastSide && b - t >= kLeastSide) return true;
  // The frame's right and bottom are already one past the last column and row, as Rectangle
  // expects.
  painter.Rectangle(frame, stops.ColorAt(0, 0, transform));
  return false;
}

void SquareFillPieces(const RECT& bounds, float centre_x, float centre_y, float angle, int bands,
                      const GradientStopList& stops, IOrvColorTransform* transform, GradientPiecePainter& painter) {
  RECT frame;
  // The band count is tested first, so a count below 1 does not paint even the small rectangle.
  // Only this function's copy of the angle is changed.
  if (bands < 1 || !SquareFrame(bounds, angle, frame, stops, transform, painter)) return;
  const LONG l = frame.left, t = frame.top, r = frame.right, b = frame.bottom;
  const LONG w = r - l, h = b - t;
  const float cx = static_cast<float>(l + GradientRound(static_cast<float>(w) * centre_x));
  const float cy = static_cast<float>(t + GradientRound(static_cast<float>(h) * centre_y));
  const float s = std::sin(angle), c = std::cos(angle), u = static_cast<float>(h) * s;
  const float fl = static_cast<float>(l), ft = static_cast<float>(t), fw = static_cast<float>(w);
  const POINT p0{GradientRound(fl - u * c), GradientRound(u * s + ft)};
  const POINT p1{GradientRound(fw * c * c + fl), GradientRound(ft - fw * s * c)};
  // These two mirror p0 and p1 through the middle of the frame. At 45 degrees, a frame of 100 to
  // 200 both ways gives p0 (50, 150), p1 (150, 50), p2 (250, 150) and p3 (150, 250).
  const POINT p2{GradientRound(static_cast<float>(r - p0.x + l)), GradientRound(static_cast<float>(b - p0.y + t))};
  const POINT p3{GradientRound(static_cast<float>(r - p1.x + l)), GradientRound(static_cast<float>(b - p1.y + t))};
  // This is bands - 0.5, so the last level stops half a step short of the centre and the middle
  // piece keeps an area. With 4 bands, level 3 of 3.5 leaves a seventh of the way. One band gives
  // 0.5, and the middle piece is the whole rectangle.
  const float levels = (2.0f * static_cast<float>(bands) - 1) / 2;
  Corner corners[4];
  const POINT at[4] = {p0, p1, p2, p3};
  for (int i = 0; i < 4; ++i)
    corners[i] = {at[i], (cx - static_cast<float>(at[i].x)) / levels, (cy - static_cast<float>(at[i].y)) / levels};
  for (int k = 0; k < bands - 1; ++k) {
    // The divisor is the band count itself: 4 bands take 0, 0.25 and 0.5 for the frames, and the
    // middle jumps to 1.
    const uint32_t color = stops.ColorAt(static_cast<float>(k) / static_cast<float>(bands), 0, transform);
    for (int i = 0; i < 4; ++i) {
      // The modulo joins the last corner back to the first, closing the frame.
      const Corner &from = corners[i], &to = corners[(i + 1) % 4];
      const POINT side[4] = {from.Level(k), to.Level(k), to.Level(k + 1), from.Level(k + 1)};
      painter.Piece(side, 4, color);
    }
  }
  const POINT middle[4] = {corners[0].Level(bands - 1), corners[1].Level(bands - 1), corners[2].Level(bands - 1),
                           corners[3].Level(bands - 1)};
  painter.Piece(middle, 4, stops.ColorAt(1, 0, transform));
}
