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
struct EdgeWalk {
  const Edge* edge;
  bool narrow;
  int64_t first;
  int64_t deficit;
  int64_t denominator;
  int64_t step;       // whole pixels the crossing moves by from one row to the next
  int64_t step_rest;  // and the remainder of that move (0 <= step_rest < denominator)
};

// An edge crossing the current row, as the row's list in crossing order holds it: small, so
// that keeping the list in order moves little; the edge's walk stays by its index.
struct Crossing {
  LONG x;  // the crossing cut to the box
  int32_t direction;
  LONG end_row;
  uint32_t edge;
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

FixedPoint Fixed(const FixedPoint& p) { return p; }
FixedPoint Fixed(const POINT& p) { return {p.x, p.y}; }

// The edges of the polygons that cross a sample line inside the box.
template <typename Point>
void EdgesOf(std::span<const Point> points, std::span<const int> counts, int64_t scale, const RECT& box,
             std::vector<Edge>& edges) {
  size_t start = 0;
  for (const int count : counts) {
    if (count <= 0 || start + static_cast<size_t>(count) > points.size()) break;
    for (int i = 0; i < count; ++i) {
      const FixedPoint a = Fixed(points[start + static_cast<size_t>(i)]);
      const FixedPoint b = Fixed(points[start + static_cast<size_t>(i + 1 < count ? i + 1 : 0)]);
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

// Sets up the walk of the edge from row `y` on and answers its crossing there, cut to the box.
LONG Activate(EdgeWalk& walk, const Edge& edge, LONG y, int64_t scale, const RECT& box) {
  walk.edge = &edge;
  walk.narrow = IsNarrow(edge, scale);
  walk.step = 0;
  walk.step_rest = 0;
  if (!walk.narrow) {
    walk.first = walk.deficit = walk.denominator = 0;
    return Clamp(WideCrossing(edge, y, scale), box.left, box.right);
  }
  const int64_t height = edge.bottom.y - edge.top.y;
  const int64_t dx = edge.bottom.x - edge.top.x;
  walk.denominator = height * scale;
  if (scale == 1 && y == edge.top.y) {
    // Pixel vertices: the edge starts on this row's sample line, at its top vertex.
    walk.first = edge.top.x;
    walk.deficit = 0;
  } else {
    const int64_t numerator = edge.top.x * height + (int64_t{y} * scale - edge.top.y) * dx;
    walk.first = CeilDiv<int64_t>(numerator, walk.denominator);
    walk.deficit = walk.first * walk.denominator - numerator;
  }
  // An edge that reaches a second row is taller than the scale, so scale * dx fits as the
  // numerator does. A steep edge moves by less than a pixel a row and needs no division.
  if (y + 1 < edge.end_row) {
    const int64_t move = scale * dx;
    const int64_t d = walk.denominator;
    walk.step = move >= 0 && move < d ? 0 : move < 0 && move >= -d ? -1 : FloorDiv<int64_t>(move, d);
    walk.step_rest = move - walk.step * d;
  }
  return Clamp(walk.first, box.left, box.right);
}

// Moves the walk on to the next row's sample line and answers its crossing there, cut to the box.
LONG Advance(EdgeWalk& walk, LONG next_y, int64_t scale, const RECT& box) {
  if (!walk.narrow) return Clamp(WideCrossing(*walk.edge, next_y, scale), box.left, box.right);
  // Without a branch: `carry` is all ones when the remainder ran below zero.
  walk.deficit -= walk.step_rest;
  const int64_t carry = walk.deficit >> 63;
  walk.deficit += walk.denominator & carry;
  walk.first += walk.step - carry;
  return Clamp(walk.first, box.left, box.right);
}

// Puts `crossing` after the first `count` crossings of `list`, which are in order, and moves it
// left past those crossing further right: the crossings were in order at the row before and
// edges seldom pass each other, so little moves. Ties keep the order they came in.
void PlaceInOrder(std::vector<Crossing>& list, size_t count, Crossing crossing) {
  size_t j = count;
  for (; j > 0 && list[j - 1].x > crossing.x; --j) list[j] = list[j - 1];
  list[j] = crossing;
}

// The working lists of a fill.
struct FillLists {
  std::vector<Edge> edges;
  // By row from the first row any edge starts on: the last edge starting there, or kNone.
  std::vector<uint32_t> row_chain;
  std::vector<uint32_t> chained;  // by edge: the edge before it starting on its row, or kNone
  std::vector<EdgeWalk> walks;    // by edge, while it is active
  std::vector<Crossing> active;   // the edges crossing the current row, in crossing order
};

constexpr uint32_t kNone = UINT32_MAX;

// The edges chained by the rows they start on, from the first such row on, which it answers:
// one pass, the order within a row of no account (edges crossing at the same pixel bound no run).
// The rows run at most over the box.
LONG ChainByFirstRow(FillLists& lists) {
  const std::vector<Edge>& edges = lists.edges;
  LONG low = edges[0].first_row, high = low;
  for (const Edge& edge : edges) {
    low = std::min(low, edge.first_row);
    high = std::max(high, edge.first_row);
  }
  lists.row_chain.assign(static_cast<size_t>(int64_t{high} - low) + 1, kNone);
  lists.chained.resize(edges.size());
  for (uint32_t i = 0; i < edges.size(); ++i) {
    uint32_t& last = lists.row_chain[static_cast<size_t>(edges[i].first_row - low)];
    lists.chained[i] = last;
    last = i;
  }
  return low;
}

// The rows are walked from the top with the edges that cross each row's sample line (the
// active edges): an edge joins at its first row and leaves after its last, and its crossing
// moves on from row to row, so a row costs only its own edges. One pass over a row's crossings
// hands its runs out, drops the edges that end there and moves the others on to the next row,
// putting them back in order as it goes; the edges starting at the next row are then placed
// among them. An edge's walk stays where its index puts it; the row's list holds its crossing.
template <typename Point>
void FillEdges(std::span<const Point> points, std::span<const int> counts, int64_t scale, FillRule rule,
               const RECT& box, SpanSink& out) {
  if (box.left >= box.right || box.top >= box.bottom) return;
  ThreadKept<FillLists> lists;
  std::vector<Edge>& edges = lists->edges;
  edges.clear();
  EdgesOf(points, counts, scale, box, edges);
  if (edges.empty()) return;
  const LONG low = ChainByFirstRow(*lists);
  const std::vector<uint32_t>& row_chain = lists->row_chain;
  const std::vector<uint32_t>& chained = lists->chained;
  std::vector<EdgeWalk>& walks = lists->walks;
  walks.resize(edges.size());
  std::vector<Crossing>& active = lists->active;
  active.resize(edges.size());
  const bool alternate = rule == FillRule::kAlternate;
  size_t row = 0;    // the current row, counted from `low`
  size_t count = 0;  // the crossings of the current row, at the front of `active`
  while (true) {
    if (count == 0) {
      while (row < row_chain.size() && row_chain[row] == kNone) ++row;
      if (row >= row_chain.size()) break;
    }
    const auto y = static_cast<LONG>(low + static_cast<int64_t>(row));
    for (uint32_t e = row < row_chain.size() ? row_chain[row] : kNone; e != kNone; e = chained[e]) {
      const Edge& edge = edges[e];
      const LONG x = Activate(walks[e], edge, y, scale, box);
      PlaceInOrder(active, count, Crossing{x, edge.direction, edge.end_row, e});
      ++count;
    }
    const LONG next_y = y + 1;
    int winding = 0;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
      Crossing crossing = active[i];
      winding += alternate ? 1 : crossing.direction;
      const bool inside = alternate ? (winding & 1) != 0 : winding != 0;
      if (inside && i + 1 < count && crossing.x < active[i + 1].x) out.Span(y, crossing.x, active[i + 1].x);
      if (crossing.end_row <= next_y) continue;
      // Only places before i are written, so the crossing after this one is still this row's.
      crossing.x = Advance(walks[crossing.edge], next_y, scale, box);
      PlaceInOrder(active, kept, crossing);
      ++kept;
    }
    count = kept;
    ++row;
  }
}

}  // namespace

void FillPolygons(std::span<const FixedPoint> points, std::span<const int> counts, int64_t scale, FillRule rule,
                  const RECT& box, SpanSink& out) {
  FillEdges(points, counts, scale, rule, box, out);
}

void FillPolygons(std::span<const POINT> points, std::span<const int> counts, FillRule rule, const RECT& box,
                  SpanSink& out) {
  FillEdges(points, counts, 1, rule, box, out);
}

}  // namespace kp::gdi
