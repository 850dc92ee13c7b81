// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/fill/contour_fill.h"

#include <utility>
#include <vector>

namespace {

constexpr LONG kLeastSide = 4;

// The contour without points equal to the one kept before them; at least its first point.
std::vector<POINT> WithoutRepeats(const POINT* points, int count) {
  std::vector<POINT> kept;
  for (int i = 0; i < count; ++i)
    if (kept.empty() || kept.back().x != points[i].x || kept.back().y != points[i].y) kept.push_back(points[i]);
  return kept;
}

}  // namespace

void ContourFillPieces(const RECT& bounds, const POINT* points, int count, const tagFMEGAPPLINE_RT* outline,
                       float centre_x, float centre_y, int bands, const GradientStopList& stops,
                       IOrvColorTransform* transform, GradientPiecePainter& painter) {
  LONG l = bounds.left, t = bounds.top, r = bounds.right + 1, b = bounds.bottom + 1;
  if (r == l || b == t || bands < 1 || count < 1) return;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const LONG w = r - l, h = b - t;
  const std::vector<POINT> contour = WithoutRepeats(points, count);
  const int n = static_cast<int>(contour.size());
  if (w < kLeastSide || h < kLeastSide)
    return painter.ShapeOutline(outline, contour.data(), n, stops.ColorAt(0, 0, transform), false);
  const float cx = static_cast<float>(l + GradientRound(static_cast<float>(w) * centre_x));
  const float cy = static_cast<float>(t + GradientRound(static_cast<float>(h) * centre_y));
  const float levels = (2.0f * static_cast<float>(bands) - 1) / 2;
  // Two copies side by side, each closed by its first point again: the band between them is one
  // polygon that goes out to the inner copy and back along the same edge, so that under the
  // alternate fill rule the inner copy's area stays out and nothing else does.
  const int half = n + 1;
  std::vector<tagFPOINT> steps(n), copies(2 * half);
  const auto write_copy = [&](tagFPOINT* copy, float level) {
    for (int j = 0; j < n; ++j) {
      const float x = static_cast<float>(contour[j].x), y = static_cast<float>(contour[j].y);
      copy[j] = {x - level * steps[j].x, y - level * steps[j].y};
    }
    copy[n] = copy[0];
  };
  for (int j = 0; j < n; ++j)
    steps[j] = {(static_cast<float>(contour[j].x) - cx) / levels, (static_cast<float>(contour[j].y) - cy) / levels};
  write_copy(copies.data(), 0);
  painter.ShapeOutline(outline, contour.data(), n, stops.ColorAt(0, 0, transform), true);
  for (int i = 1; i < bands; ++i) {
    write_copy(copies.data() + (i % 2 == 1 ? half : 0), static_cast<float>(i));
    const float position = static_cast<float>(i - 1) / static_cast<float>(bands);
    painter.FloatPiece(copies.data(), 2 * half, stops.ColorAt(position, 0, transform));
  }
  const tagFPOINT* innermost = copies.data() + ((bands - 1) % 2 == 1 ? half : 0);
  painter.FloatPiece(innermost, n, stops.ColorAt(1, 0, transform));
}
