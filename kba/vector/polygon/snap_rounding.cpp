// SPDX-License-Identifier: GPL-3.0-or-later
// Snap rounding: when a row of the sweep is finished its coincident points are merged, and every
// source edge the row concerns is re-emitted as result edges through each row point whose
// square of half-width 0.505 grid cell its line crosses, so that result edges meet only at
// points. Pieces carry their source edge's origin with the parameters of their end points.
#include <cmath>

#include "kba/vector/polygon/poly_memory.h"
#include "kba/vector/polygon/poly_sweep.h"

namespace {
// Collects the events of one sweep row, merges its equal points and turns the source edges
// involved into result edges. AddChange notes an event with its tree neighbours and starts the
// edges' ranges of row points, MergeRowPoints sorts and compacts the points, ExtendRowRanges
// widens the ranges, and ReemitRowEdges appends the pieces. They run in that order, and the last
// two read points and ranges as merged indexes, so indexes noted earlier have to go through
// s.remap first. The per-edge state sits in EdgeSweepSource, where a leftmost below the row's
// first index means no range in this row.
SweepEdgeRef RefOf(const SweepNode* node) { return node ? SweepEdgeRef{node->graph, node->edge} : SweepEdgeRef{nullptr, -1}; }

SweepEdgeRef TreeLeft(SweepEdgeRef e) {
  const SweepNode* node = e.Source().node;
  return RefOf(node ? node->Left() : nullptr);
}

SweepEdgeRef TreeRight(SweepEdgeRef e) {
  const SweepNode* node = e.Source().node;
  return RefOf(node ? node->Right() : nullptr);
}

// Works while the row's points are still unsorted, so it compares x rather than indexes. The first
// point an edge gets in a row also links it into s.row_edges, which keeps the edge from being
// listed twice.
void UpdateRange(PolySweep& s, SweepEdgeRef e, int point) {
  EdgeSweepSource& src = e.Source();
  const GraphPoint* points = s.result->points;
  if (src.leftmost < s.row_first) {
    src.leftmost = src.rightmost = point;
    src.next_graph = s.row_edges.graph;
    src.next_edge = s.row_edges.edge;
    s.row_edges = e;
    return;
  }
  if (points[point].x < points[src.leftmost].x) src.leftmost = point;
  if (points[point].x > points[src.rightmost].x) src.rightmost = point;
}

bool HasRowPoints(SweepEdgeRef e, int first) { return e.Valid() && e.Source().leftmost >= first; }

// Sets or widens the edge's range of row points by one point.
void Widen(SweepEdgeRef e, int point, int first) {
  // Runs on sorted points, where index order can stand in for position. Unlike UpdateRange it
  // doesn't link the edge into s.row_edges.
  EdgeSweepSource& src = e.Source();
  if (src.leftmost < first) {
    src.leftmost = src.rightmost = point;
    return;
  }
  if (point < src.leftmost) src.leftmost = point;
  if (point > src.rightmost) src.rightmost = point;
}

// Tests the neighbours on one side of the span [lo, hi], one after another while they pass
// near some row point.
void ExtendNeighbours(PolySweep& s, SweepEdgeRef n, int lo, int hi, int first, int end, bool leftwards) {
  // A neighbour that already has a range ends the walk, as does one that passes near no point.
  // Inside the span gaps are allowed, but outside it the search stops at the first miss: with lo =
  // 10, hi = 12 and first = 8, going left tests 12, 11, 10, then 9, and 8 only if 9 passed.
  while (n.Valid() && !HasRowPoints(n, first)) {
    bool passed = false;
    if (leftwards) {
      for (int i = hi; i >= lo; --i)
        if (PassesNearPoint(s, n, i)) Widen(n, i, first), passed = true;
      for (int i = lo - 1; i >= first && PassesNearPoint(s, n, i); --i) Widen(n, i, first), passed = true;
    } else {
      for (int i = lo; i <= hi; ++i)
        if (PassesNearPoint(s, n, i)) Widen(n, i, first), passed = true;
      for (int i = hi + 1; i < end && PassesNearPoint(s, n, i); ++i) Widen(n, i, first), passed = true;
    }
    if (!passed) return;
    n = leftwards ? TreeLeft(n) : TreeRight(n);
  }
}

// Widens the edge's range over the neighbouring row points it passes near; widens [lo, hi] by
// the range as it was before.
void ExtendOwnRange(PolySweep& s, SweepEdgeRef e, int first, int end, int* lo, int* hi) {
  EdgeSweepSource& src = e.Source();
  if (src.leftmost < first) return;
  if (src.leftmost < *lo) *lo = src.leftmost;
  if (src.rightmost > *hi) *hi = src.rightmost;
  for (int i = src.leftmost - 1; i >= first && PassesNearPoint(s, e, i); --i) src.leftmost = i;
  for (int i = src.rightmost + 1; i < end && PassesNearPoint(s, e, i); ++i) src.rightmost = i;
}

// Projects p onto the edge and interpolates between the origin's parameters: if t is 0.25 on an
// edge running from 0.5 to 1, the answer is 0.625. Very short edges answer t_start, which avoids
// dividing by a length near zero. t is not clamped, so a rounded point can fall slightly outside
// the range.
float ParameterAt(const CPolyGraph& graph, int e, const GraphPoint& p) {
  const EdgeOrigin& origin = graph.origins[e];
  const EdgeGeometry& g = graph.geometry[e];
  if (g.length2 < 1e-5) return origin.t_start;
  const PointSweepInfo& start = graph.point_sweep[graph.edges[e].start];
  const double t = ((p.x - start.rx) * g.rdx + (p.y - start.ry) * g.rdy) / g.length2;
  return static_cast<float>((1 - t) * origin.t_start + t * origin.t_end);
}

// The points waiting for e's winding wait for the piece from now on.
void HandOverWaiting(PolySweep& s, SweepEdgeRef e, int piece) {
  CPolyGraph& result = *s.result;
  int& target = result.source[piece].first_linked;
  for (int p = e.Source().first_linked; p >= 0;) {
    PointSweepInfo& info = result.point_sweep[p];
    // Read before next_linked is overwritten, because each point is moved to the front of the
    // piece's own list.
    const int next = info.next_linked;
    info.left_graph = &result;
    info.left_graph_edge = piece;
    info.next_linked = target;
    target = p;
    p = next;
  }
  e.Source().first_linked = -1;
}

void EmitPiece(PolySweep& s, SweepEdgeRef e, int last, int q, bool forward) {
  CPolyGraph& result = *s.result;
  const int from = forward ? last : q, to = forward ? q : last;
  const int piece = result.AppendEdge(from, to);
  if (piece < 0) {
    s.failed = true;
    return;
  }
  // The parameters follow the piece's direction, so a piece that runs against its source edge has
  // them in descending order.
  if (result.origins && e.graph->origins) {
    const EdgeOrigin& origin = e.graph->origins[e.edge];
    result.origins[piece] = EdgeOrigin{origin.path_id, origin.command, ParameterAt(*e.graph, e.edge, result.points[from]),
                                       ParameterAt(*e.graph, e.edge, result.points[to])};
  }
  HandOverWaiting(s, e, piece);
}

void ReemitEdge(PolySweep& s, SweepEdgeRef e, int first, int end) {
  if (!e.Valid()) return;
  EdgeSweepSource& src = e.Source();
  // Skips an edge already emitted in this row, one without row points, and one that has no reached
  // point to start from. The first test matters because several changes can lead to the same edge.
  if (src.last_row == first || src.leftmost < first || src.last_reached < 0) return;
  const EdgeGeometry& g = e.graph->geometry[e.edge];
  const GraphPoint* points = s.result->points;
  // Pieces of the second operand are reversed for difference and XOR; all others keep their source
  // edge's direction.
  const bool follows = !(s.combine && e.graph == s.sources[1] && (s.op == PBO_DIFFERENCE || s.op == PBO_XOR));
  const bool horizontal = g.rdy == 0;
  // True when x grows as y grows, whichever way the edge itself points. The row points are then
  // visited from low to high index, otherwise from high to low, so that the pieces follow the
  // line.
  const bool rightward = (g.rdy > 0 && g.rdx >= 0) || (g.rdy < 0 && g.rdx < 0);
  const bool ascending = horizontal || rightward;
  const bool moves_down = g.rdy > 0 || (g.rdy == 0 && g.rdx >= 0);
  // The sweep reaches `last` before the next point, so a piece runs from last to next only if the
  // wanted direction agrees with the sweep's. An upward edge that keeps its direction is therefore
  // emitted from next to last.
  const bool forward = moves_down == follows;
  int last = src.last_reached;
  const int lo = src.leftmost, hi = src.rightmost;
  const int first_visit = ascending ? lo : hi, before = ascending ? lo - 1 : hi + 1;
  // A first step that is exactly one grid cell diagonally is split when a row point shares the
  // last point's x. From (1, 1) to (1 + 1/32, 1 + 1/32), with a point at (1, 1 + 1/32), the edge
  // goes through that point first.
  if (!horizontal && before >= first && before < end) {
    const GraphPoint& lp = points[last];
    const float sideways = lp.x + (ascending ? kGridStep : -kGridStep);
    if (points[first_visit].y == lp.y + kGridStep && points[first_visit].x == sideways && points[before].x == lp.x) {
      EmitPiece(s, e, last, before, forward);
      last = before;
    }
  }
  for (int i = first_visit; ascending ? i <= hi : i >= lo; i += ascending ? 1 : -1) {
    // An edge that entered in this row already stands on one of its points; skipping it avoids a
    // piece of zero length.
    if (i == last) continue;
    EmitPiece(s, e, last, i, forward);
    last = i;
  }
  // The next row's first piece starts here, which keeps the chain of pieces connected.
  src.last_reached = last;
  src.last_row = first;
}
}  // namespace

void AddChange(PolySweep& s, int point, int kind, SweepEdgeRef edge, SweepEdgeRef second) {
  // The capacity grows 1, 3, 7 and so on, so it also works from zero.
  if (s.change_count == s.change_capacity && !PolyResize(s.changes, s.change_capacity, 2 * s.change_count + 1)) {
    s.failed = true;
    return;
  }
  // The neighbours are taken from the tree as it stands at this call, so the edge's node must
  // still be in place. For a crossing the two edges count as a pair: left is taken beside `edge`,
  // right beside `second`.
  const SweepNode* node = edge.Source().node;
  const SweepNode* right_of = kind == kChangeCross ? second.Source().node : node;
  s.changes[s.change_count++] =
      SweepChange{kind, point, edge, second, RefOf(node ? node->Left() : nullptr),
                  RefOf(right_of ? right_of->Right() : nullptr)};
  UpdateRange(s, edge, point);
  if (kind == kChangeCross) UpdateRange(s, second, point);
}

int MergeRowPoints(PolySweep& s, int first, int end) {
  CPolyGraph& result = *s.result;
  if (!PolyResize(s.remap, s.remap_capacity, end - first)) {
    s.failed = true;
    return end;
  }
  // Saved before sorting, so that remap can tell where each old index went. If points 10, 11 and
  // 12 sort as 11, 10, 12 and the first two are equal, remap becomes 10, 10, 11 and the new end is
  // 12.
  for (int i = first; i < end; ++i) result.point_sweep[i].old_index = i;
  result.OrderPoints(first, end - 1);
  int merged = first;
  for (int i = first; i < end; ++i) {
    const int old = result.point_sweep[i].old_index;
    if (merged > first && result.points[i].x == result.points[merged - 1].x &&
        result.points[i].y == result.points[merged - 1].y) {
      PointSweepInfo& kept = result.point_sweep[merged - 1];
      const PointSweepInfo& info = result.point_sweep[i];
      // The surviving point takes over a left edge from its duplicate only if it has none of its
      // own.
      if (kept.left_graph_edge < 0 && info.left_graph_edge >= 0) {
        kept.left_graph = info.left_graph;
        kept.left_graph_edge = info.left_graph_edge;
      }
      s.remap[old - first] = merged - 1;
      continue;
    }
    result.points[merged] = result.points[i];
    result.point_sweep[merged] = result.point_sweep[i];
    s.remap[old - first] = merged++;
  }
  return merged;
}

bool PassesNearPoint(const PolySweep& s, SweepEdgeRef e, int point) {
  const EdgeSweepSource& src = e.Source();
  // The edge's own end points are not points it passes.
  if (point == src.start_result || point == src.end_result) return false;
  const EdgeGeometry& g = e.graph->geometry[e.edge];
  const PointSweepInfo& start = e.graph->point_sweep[e.graph->edges[e.edge].start];
  const GraphPoint& p = s.result->points[point];
  const double dx = g.rdx, dy = g.rdy, fx = p.x - start.rx, fy = p.y - start.ry;
  // The signed distance from the line in grid cells; anything three or more cells away is dropped
  // before the corner tests. The negated comparison also rejects NaN.
  const double distance = 32 * (fy * dx - fx * dy) * g.inv_length;
  if (!(distance > -3 && distance < 3)) return false;
  const double h = static_cast<double>(0.505f) / 32;
  // Each pair gives the sides of the line on which two opposite corners of the square lie;
  // opposite signs mean the line cuts that diagonal. For dx = 1, dy = 0 and h of about 0.0158, fy
  // = 0.01 gives -0.0058 and 0.0258, a hit, while fy = 0.02 gives two positive values.
  const double a = (fy - h) * dx - (fx - h) * dy, b = (fy + h) * dx - (fx + h) * dy;
  const double c = (fy - h) * dx - (fx + h) * dy, d = (fy + h) * dx - (fx - h) * dy;
  if (!((a < 0 && b > 0) || (a > 0 && b < 0) || (c < 0 && d > 0) || (c > 0 && d < 0))) return false;
  // The corner tests treat the edge as an endless line; this limits hits to points strictly
  // between its ends.
  const double projection = fx * dx + fy * dy;
  return projection > 0 && projection < g.length2;
}

// Takes end before first, as ReemitRowEdges does, while MergeRowPoints takes first before end;
// swapped arguments would still compile.
void ExtendRowRanges(PolySweep& s, int end, int first) {
  for (int i = 0; i < s.change_count; ++i) {
    const SweepChange& c = s.changes[i];
    int lo = c.point, hi = c.point;
    ExtendOwnRange(s, c.edge, first, end, &lo, &hi);
    if (c.kind == kChangeCross) ExtendOwnRange(s, c.second, first, end, &lo, &hi);
    ExtendNeighbours(s, c.left, lo, hi, first, end, true);
    ExtendNeighbours(s, c.right, lo, hi, first, end, false);
  }
}

void ReemitRowEdges(PolySweep& s, int end, int first) {
  // All entering edges get their start point before anything is emitted, since an edge can be
  // reached as a neighbour of an earlier change than its own.
  for (int i = 0; i < s.change_count; ++i) {
    const SweepChange& c = s.changes[i];
    if (c.kind == kChangeEnter) c.edge.Source().last_reached = c.point;
  }
  for (int i = 0; i < s.change_count; ++i) {
    const SweepChange& c = s.changes[i];
    ReemitEdge(s, c.edge, first, end);
    if (c.kind == kChangeCross) ReemitEdge(s, c.second, first, end);
    // Follows the tree outwards for as long as neighbours have row points, which picks up the
    // ranges ExtendNeighbours set.
    for (SweepEdgeRef n = c.left; HasRowPoints(n, first); n = TreeLeft(n)) ReemitEdge(s, n, first, end);
    for (SweepEdgeRef n = c.right; HasRowPoints(n, first); n = TreeRight(n)) ReemitEdge(s, n, first, end);
  }
}
