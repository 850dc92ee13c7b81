// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/fill_polygon.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/src/thread_kept.h"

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

LONG Clamp(Wide value, LONG low, LONG high) { return static_cast<LONG>(std::clamp<Wide>(value, low, high)); }
LONG Clamp(int64_t value, LONG low, LONG high) { return static_cast<LONG>(std::clamp<int64_t>(value, low, high)); }

// An edge going from `top` to `bottom` (top.y < bottom.y); `direction` is +1 when the
// polygon runs downwards along it. It crosses the sample lines of rows `first_row` to
// `end_row` - 1 (those inside the box).
struct Edge {
  FixedPoint top;
  FixedPoint bottom;
  int direction;
  LONG first_row = 0;
  LONG end_row = 0;
};

// Where an edge crosses the sample line of the row it stands at, kept from row to row.
//
// The crossing of the sample line y * scale lies at x = top.x + (y * scale - top.y) * dx /
// height pixels' worth of units; the first pixel right of (or on) it is
// ceil(numerator / (height * scale)) with numerator = top.x * height + (y * scale - top.y) * dx.
// When every such product fits in 64 bits ("narrow" edges, nearly all of them) the crossing
// moves from row to row by a whole step and a remainder, without a division: `first` is the
// pixel and `deficit` what the numerator lacks of first * denominator (0 <= deficit <
// denominator). Other edges divide in 128 bits at every row.
struct ActiveEdge {
  const Edge* edge;
  bool narrow;
  int64_t first;
  int64_t deficit;
  int64_t denominator;
  int64_t step;       // whole pixels the crossing moves by from one row to the next
  int64_t step_rest;  // and the remainder of that move (0 <= step_rest < denominator)
  LONG x;             // the crossing cut to the box
};

// Whether every product and quotient of the edge's crossings fits in 64 bits: surely so when
// the offset, the width, the height and the scale are each below 2^30 (2^32 for the scale),
// else as 128 bits reckon it.
bool IsNarrow(const Edge& edge, int64_t scale) {
  constexpr int64_t kSmall = int64_t{1} << 30;
  const auto small = [](int64_t v) { return v > -kSmall && v < kSmall; };
  if (small(edge.top.x) && small(edge.bottom.x - edge.top.x) && small(edge.bottom.y - edge.top.y) &&
      scale < (int64_t{1} << 32))
    return true;
  constexpr Wide kLimit = Wide{1} << 62;
  const Wide height = Wide{edge.bottom.y} - edge.top.y;
  const Wide dx = Wide{edge.bottom.x} - edge.top.x;
  const Wide reach = ((edge.top.x < 0 ? -Wide{edge.top.x} : Wide{edge.top.x}) + (dx < 0 ? -dx : dx)) * height;
  return reach < kLimit && height * scale < kLimit;
}

// The first row whose sample line y * scale lies at or below `y`, cut to [low, high]: pixel
// units need no division, and 64 bits divide and compare far faster than 128 where they suffice.
LONG RowAtOrBelow(int64_t y, int64_t scale, LONG low, LONG high) {
  constexpr int64_t kLimit = int64_t{1} << 62;
  if (scale == 1) return Clamp(y, low, high);
  if (y > -kLimit && y < kLimit && scale < kLimit) return Clamp(CeilDiv<int64_t>(y, scale), low, high);
  return Clamp(CeilDiv<Wide>(y, scale), low, high);
}

// The rows whose sample line y * scale lies in [top.y, bottom.y), cut to the box.
void PlaceRows(Edge& edge, int64_t scale, const RECT& box) {
  edge.first_row = RowAtOrBelow(edge.top.y, scale, box.top, box.bottom);
  edge.end_row = RowAtOrBelow(edge.bottom.y, scale, box.top, box.bottom);
}

// The edges of the polygons that cross a sample line inside the box.
void EdgesOf(std::span<const FixedPoint> points, std::span<const int> counts, int64_t scale, const RECT& box,
             std::vector<Edge>& edges) {
  size_t start = 0;
  for (const int count : counts) {
    if (count <= 0 || start + static_cast<size_t>(count) > points.size()) break;
    for (int i = 0; i < count; ++i) {
      const FixedPoint& a = points[start + static_cast<size_t>(i)];
      const FixedPoint& b = points[start + static_cast<size_t>(i + 1 < count ? i + 1 : 0)];
      if (a.y == b.y) continue;
      Edge edge = a.y < b.y ? Edge{a, b, 1} : Edge{b, a, -1};
      PlaceRows(edge, scale, box);
      if (edge.first_row < edge.end_row) edges.push_back(edge);
    }
    start += static_cast<size_t>(count);
  }
}

// The crossing of the edge with the sample line of row `y`, in 128 bits.
Wide WideCrossing(const Edge& edge, LONG y, int64_t scale) {
  const Wide height = Wide{edge.bottom.y} - edge.top.y;
  const Wide numerator = Wide{edge.top.x} * height + (Wide{y} * scale - edge.top.y) * (Wide{edge.bottom.x} - edge.top.x);
  return CeilDiv<Wide>(numerator, height * scale);
}

// Sets up `active` (a new element of the active list, written in place: the many short edges of
// small shapes make copying each one in a measurable cost) for the edge at row `y`.
void Activate(ActiveEdge& active, const Edge& edge, LONG y, int64_t scale, const RECT& box) {
  active.edge = &edge;
  active.narrow = IsNarrow(edge, scale);
  active.step = 0;
  active.step_rest = 0;
  if (!active.narrow) {
    active.first = active.deficit = active.denominator = 0;
    active.x = Clamp(WideCrossing(edge, y, scale), box.left, box.right);
    return;
  }
  const int64_t height = edge.bottom.y - edge.top.y;
  const int64_t dx = edge.bottom.x - edge.top.x;
  active.denominator = height * scale;
  if (scale == 1 && y == edge.top.y) {
    // Pixel vertices: the edge starts on this row's sample line, at its top vertex.
    active.first = edge.top.x;
    active.deficit = 0;
  } else {
    const int64_t numerator = edge.top.x * height + (int64_t{y} * scale - edge.top.y) * dx;
    active.first = CeilDiv<int64_t>(numerator, active.denominator);
    active.deficit = active.first * active.denominator - numerator;
  }
  // An edge that reaches a second row is taller than the scale, so scale * dx fits as the
  // numerator does. A steep edge moves by less than a pixel a row and needs no division.
  if (y + 1 < edge.end_row) {
    const int64_t move = scale * dx;
    const int64_t d = active.denominator;
    active.step = move >= 0 && move < d ? 0 : move < 0 && move >= -d ? -1 : FloorDiv<int64_t>(move, d);
    active.step_rest = move - active.step * d;
  }
  active.x = Clamp(active.first, box.left, box.right);
}

// The crossing at the next row's sample line.
void Advance(ActiveEdge& active, LONG next_y, int64_t scale, const RECT& box) {
  if (!active.narrow) {
    active.x = Clamp(WideCrossing(*active.edge, next_y, scale), box.left, box.right);
    return;
  }
  active.first += active.step;
  active.deficit -= active.step_rest;
  if (active.deficit < 0) {
    active.deficit += active.denominator;
    ++active.first;
  }
  active.x = Clamp(active.first, box.left, box.right);
}

// The active edges in the order of their crossings. They were in order at the row before and
// edges seldom pass each other, so an insertion sort does little work.
void SortByCrossing(std::vector<ActiveEdge>& active) {
  for (size_t i = 1; i < active.size(); ++i) {
    if (active[i - 1].x <= active[i].x) continue;
    const ActiveEdge moving = active[i];
    size_t j = i;
    for (; j > 0 && active[j - 1].x > moving.x; --j) active[j] = active[j - 1];
    active[j] = moving;
  }
}

void EmitRow(LONG y, const std::vector<ActiveEdge>& crossings, FillRule rule, SpanSink& out) {
  int winding = 0;
  for (size_t i = 0; i + 1 < crossings.size(); ++i) {
    winding += rule == FillRule::kAlternate ? 1 : crossings[i].edge->direction;
    const bool inside = rule == FillRule::kAlternate ? (winding & 1) != 0 : winding != 0;
    if (inside && crossings[i].x < crossings[i + 1].x) out.Span(y, crossings[i].x, crossings[i + 1].x);
  }
}

// The working lists of a fill.
struct FillLists {
  std::vector<Edge> edges;
  std::vector<uint64_t> order;  // an edge's first row (from the box's top) above its index
  std::vector<uint32_t> starts;  // where each row's edges begin in `order`
  std::vector<ActiveEdge> active;
};

// The edges in the order of their first rows, those of a row in the order they came: counted
// out row by row when the rows they start on are few beside the edges (a shape's outline), else
// sorted, to the same order.
void OrderByFirstRow(const std::vector<Edge>& edges, LONG top, FillLists& lists) {
  std::vector<uint64_t>& order = lists.order;
  const auto key = [&](size_t i) { return static_cast<uint64_t>(int64_t{edges[i].first_row} - top) << 32 | i; };
  LONG low = edges[0].first_row, high = low;
  for (const Edge& edge : edges) {
    low = std::min(low, edge.first_row);
    high = std::max(high, edge.first_row);
  }
  const auto rows = static_cast<size_t>(int64_t{high} - low) + 1;
  order.resize(edges.size());
  if (rows > 4 * edges.size()) {
    for (size_t i = 0; i < edges.size(); ++i) order[i] = key(i);
    std::sort(order.begin(), order.end());
    return;
  }
  std::vector<uint32_t>& starts = lists.starts;
  starts.assign(rows + 1, 0);
  for (const Edge& edge : edges) ++starts[static_cast<size_t>(edge.first_row - low) + 1];
  for (size_t r = 1; r < rows; ++r) starts[r] += starts[r - 1];
  for (size_t i = 0; i < edges.size(); ++i) order[starts[static_cast<size_t>(edges[i].first_row - low)]++] = key(i);
}

}  // namespace

// The rows are walked from the top with the edges that cross each row's sample line (the
// active edges): an edge joins at its first row and leaves after its last, and its crossing
// moves on from row to row, so a row costs only its own edges.
void FillPolygons(std::span<const FixedPoint> points, std::span<const int> counts, int64_t scale, FillRule rule,
                  const RECT& box, SpanSink& out) {
  if (box.left >= box.right || box.top >= box.bottom) return;
  ThreadKept<FillLists> lists;
  lists->edges.clear();
  lists->order.clear();
  lists->active.clear();
  std::vector<Edge>& edges = lists->edges;
  EdgesOf(points, counts, scale, box, edges);
  if (edges.empty()) return;
  OrderByFirstRow(edges, box.top, *lists);
  const std::vector<uint64_t>& order = lists->order;
  const auto edge_at = [&](size_t n) -> const Edge& { return edges[order[n] & 0xFFFFFFFFu]; };
  std::vector<ActiveEdge>& active = lists->active;
  size_t next = 0;
  LONG y = 0;
  while (next < order.size() || !active.empty()) {
    if (active.empty()) y = edge_at(next).first_row;
    for (; next < order.size() && edge_at(next).first_row == y; ++next)
      Activate(active.emplace_back(), edge_at(next), y, scale, box);
    SortByCrossing(active);
    EmitRow(y, active, rule, out);
    ++y;
    std::erase_if(active, [y](const ActiveEdge& a) { return a.edge->end_row <= y; });
    for (ActiveEdge& a : active) Advance(a, y, scale, box);
  }
}

}  // namespace kp::gdi
