// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/fill_polygon.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kp::gdi {
namespace {

using Wide = __int128;

// floor(a / b) and ceil(a / b) for b > 0.
template <typename Int>
Int FloorDiv(Int a, Int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
template <typename Int>
Int CeilDiv(Int a, Int b) {
  return -FloorDiv(-a, b);
}

// An edge going from `top` to `bottom` (top.y < bottom.y); `direction` is +1 when the
// polygon runs downwards along it.
struct Edge {
  FixedPoint top;
  FixedPoint bottom;
  int direction;
  // Every product and quotient of its crossings fits in 64 bits, which divide far faster.
  bool narrow = false;
};

// Marks the edges whose crossings the 64-bit arithmetic computes exactly.
void MarkNarrowEdges(std::vector<Edge>& edges, int64_t scale) {
  constexpr Wide kLimit = Wide{1} << 62;
  for (Edge& edge : edges) {
    const Wide height = Wide{edge.bottom.y} - edge.top.y;
    const Wide dx = Wide{edge.bottom.x} - edge.top.x;
    const Wide reach = ((edge.top.x < 0 ? -Wide{edge.top.x} : Wide{edge.top.x}) + (dx < 0 ? -dx : dx)) * height;
    edge.narrow = reach < kLimit && height * scale < kLimit;
  }
}

struct Crossing {
  LONG x;  // the first pixel right of (or on) the edge
  int direction;
  bool operator<(const Crossing& other) const { return x < other.x; }
};

std::vector<Edge> EdgesOf(std::span<const FixedPoint> points, std::span<const int> counts) {
  std::vector<Edge> edges;
  size_t start = 0;
  for (const int count : counts) {
    if (count <= 0 || start + static_cast<size_t>(count) > points.size()) break;
    for (int i = 0; i < count; ++i) {
      const FixedPoint& a = points[start + static_cast<size_t>(i)];
      const FixedPoint& b = points[start + static_cast<size_t>((i + 1) % count)];
      if (a.y < b.y) edges.push_back({a, b, 1});
      if (a.y > b.y) edges.push_back({b, a, -1});
    }
    start += static_cast<size_t>(count);
  }
  return edges;
}

LONG Clamp(Wide value, LONG low, LONG high) { return static_cast<LONG>(std::clamp<Wide>(value, low, high)); }

// The crossings of the edges with the sample line through the centres of row `y`.
void CrossingsOf(const std::vector<Edge>& edges, Wide sample_y, int64_t scale, const RECT& box,
                 std::vector<Crossing>& out) {
  out.clear();
  for (const Edge& edge : edges) {
    if (sample_y < edge.top.y || sample_y >= edge.bottom.y) continue;
    if (edge.narrow) {
      const int64_t height = edge.bottom.y - edge.top.y;
      const int64_t numerator =
          edge.top.x * height + (static_cast<int64_t>(sample_y) - edge.top.y) * (edge.bottom.x - edge.top.x);
      out.push_back({Clamp(CeilDiv<int64_t>(numerator, height * scale), box.left, box.right), edge.direction});
      continue;
    }
    const Wide height = edge.bottom.y - edge.top.y;
    const Wide numerator = Wide{edge.top.x} * height + (sample_y - edge.top.y) * (edge.bottom.x - edge.top.x);
    const Wide first = CeilDiv<Wide>(numerator, height * scale);
    out.push_back({Clamp(first, box.left, box.right), edge.direction});
  }
  std::sort(out.begin(), out.end());
}

void EmitRow(LONG y, const std::vector<Crossing>& crossings, FillRule rule, SpanSink& out) {
  int winding = 0;
  for (size_t i = 0; i + 1 < crossings.size(); ++i) {
    winding += rule == FillRule::kAlternate ? 1 : crossings[i].direction;
    const bool inside = rule == FillRule::kAlternate ? (winding & 1) != 0 : winding != 0;
    if (inside && crossings[i].x < crossings[i + 1].x) out.Span(y, crossings[i].x, crossings[i + 1].x);
  }
}

}  // namespace

void FillPolygons(std::span<const FixedPoint> points, std::span<const int> counts, int64_t scale, FillRule rule,
                  const RECT& box, SpanSink& out) {
  std::vector<Edge> edges = EdgesOf(points, counts);
  if (edges.empty() || box.left >= box.right) return;
  MarkNarrowEdges(edges, scale);
  Wide low = std::numeric_limits<int64_t>::max();
  Wide high = std::numeric_limits<int64_t>::min();
  for (const Edge& edge : edges) {
    low = std::min<Wide>(low, edge.top.y);
    high = std::max<Wide>(high, edge.bottom.y);
  }
  // Rows whose sample line y * scale lies in [low, high).
  const LONG first_row = Clamp(CeilDiv<Wide>(low, scale), box.top, box.bottom);
  const LONG end_row = Clamp(CeilDiv<Wide>(high, scale), box.top, box.bottom);
  std::vector<Crossing> crossings;
  for (LONG y = first_row; y < end_row; ++y) {
    CrossingsOf(edges, Wide{y} * scale, scale, box, crossings);
    EmitRow(y, crossings, rule, out);
  }
}

}  // namespace kp::gdi
