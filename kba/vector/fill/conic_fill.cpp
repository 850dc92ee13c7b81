// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/fill/conic_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Covers the bounds with a closed fan of triangles around a centre and hands them to the painter
// one by one. The fan's radius is settled first, then one walk round the rim builds the triangles.
// A wedge's number gives its position among the stops, falling to 0 halfway round and rising back
// to 1.
constexpr float kTenDegrees = 0.17453292f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr double kFullTurn = 6.283185307179586;
constexpr int kLeastBands = 3;
constexpr LONG kLeastSide = 4;

// The position of wedge j of M = 2K around the fan: from the first stop at j = K + 1 up both
// sides to the last at j = M + 1.
float WedgePosition(int j, int k) {
  // With k = 4, wedges 2 to 9 get 0.75, 0.5, 0.25, 0, 0.25, 0.5, 0.75 and 1.
  const int n = k + 1, m = 2 * k;
  if (j <= k) return 1 - static_cast<float>(j - 1) / static_cast<float>(m / 2);
  if (j == n) return 0;
  if (j <= m) return static_cast<float>((j - m / 2) - 1) * 2 / static_cast<float>(m);
  return 1;
}

}  // namespace

void ConicFillPieces(const RECT& bounds, float centre_x, float centre_y, float angle, int bands,
                     const GradientStopList& stops, IOrvColorTransform* transform, GradientPiecePainter& painter) {
  const LONG l = bounds.left - 1, t = bounds.top - 1, r = bounds.right + 1, b = bounds.bottom + 1;
  const LONG w = r - l, h = b - t;
  if (std::abs(w) < kLeastSide || std::abs(h) < kLeastSide) return;
  const int n = std::max(kLeastBands, std::min<int>(bands, std::max(w, h) / 2));
  const POINT centre{l + GradientRound(static_cast<float>(w) * centre_x),
                     t + GradientRound(static_cast<float>(h) * centre_y)};
  const int k = n - 1, m = 2 * k;
  const float da = static_cast<float>(kFullTurn / m);
  // Puts the middle of wedge j at (j - 1) * da - angle, so the last, j = m + 1, faces -angle.
  const float a0 = (kQuarterTurn - angle) - kQuarterTurn - da / 2;
  const float dx = static_cast<float>(std::max(centre.x - l, r - centre.x));
  const float dy = static_cast<float>(std::max(centre.y - t, b - centre.y));
  // A chord's middle lies nearer the centre than its ends; dividing by the cosine keeps it beyond
  // the farthest corner. Two bands would make da / 2 a quarter turn and the cosine negative, hence
  // at least three.
  const float reach = std::sqrt(dy * dy + dx * dx) / std::cos(da / 2 + kTenDegrees) + 2.0f;
  const auto outer = [&](float theta) {
    return POINT{centre.x + static_cast<LONG>(std::cos(theta) * reach),
                 centre.y + static_cast<LONG>(std::sin(theta) * reach)};
  };
  POINT previous = outer(a0 + da - kTenDegrees);
  for (int j = 2; j <= m + 1; ++j) {
    const POINT next = outer(a0 + static_cast<float>(j) * da);
    const POINT wedge[3] = {centre, previous, next};
    painter.Piece(wedge, 3, stops.ColorAt(WedgePosition(j, k), 0, transform));
    previous = next;
  }
}
