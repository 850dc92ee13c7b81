// SPDX-License-Identifier: GPL-3.0-or-later
// Ordering of the graph's points by position and of the edges around every point by the
// direction in which they leave it.
#include <algorithm>

#include "kba/vector/polygon/poly_graph.h"
#include "kba/vector/polygon/poly_memory.h"

namespace {
struct PointKey {
  float y, x;
  int old_index;
};

struct Leaving {
  int edge;
  float dx, dy;
};

// The octant of a direction, counted from (0, -1) turning towards (1, 0); -1 for a zero vector.
int Octant(float dx, float dy) {
  if (dx == 0) return dy < 0 ? 0 : dy > 0 ? 4 : -1;
  if (dx > 0) return dy < 0 ? 1 : dy == 0 ? 2 : 3;
  return dy > 0 ? 5 : dy == 0 ? 6 : 7;
}

bool DirectionBefore(const Leaving& u, const Leaving& v) {
  const int cu = Octant(u.dx, u.dy), cv = Octant(v.dx, v.dy);
  if (cu != cv) return cu < cv;
  return static_cast<double>(u.dx) * v.dy - static_cast<double>(u.dy) * v.dx > 0;
}
}  // namespace

bool CPolyGraph::PointBefore(int a, int b, bool on_grid) const {
  if (on_grid) {
    const PointSweepInfo &pa = point_sweep[a], &pb = point_sweep[b];
    return pa.ry < pb.ry || (pa.ry == pb.ry && pa.rx < pb.rx);
  }
  const GraphPoint &pa = points[a], &pb = points[b];
  if (pa.y != pb.y) return pa.y < pb.y;
  if (pa.x != pb.x) return pa.x < pb.x;
  return point_sweep && point_sweep[a].old_index < point_sweep[b].old_index;
}

void CPolyGraph::QuickSortPoints(int first, int last, bool on_grid) {
  while (first < last) {
    if (last - first == 1) {
      if (PointBefore(last, first, on_grid)) ExchangePoints(first, last);
      return;
    }
    // The middle point becomes the pivot, kept at `last` while the range is partitioned.
    ExchangePoints((first + last) / 2, last);
    int store = first;
    for (int i = first; i < last; ++i) {
      if (PointBefore(i, last, on_grid)) ExchangePoints(i, store++);
    }
    ExchangePoints(store, last);
    // Recurse into the smaller part, loop over the larger.
    if (store - first < last - store) {
      QuickSortPoints(first, store - 1, on_grid);
      first = store + 1;
    } else {
      QuickSortPoints(store + 1, last, on_grid);
      last = store - 1;
    }
  }
}

void CPolyGraph::OrderPoints(int first, int last) {
  if (first < 0 || last >= point_count) return;
  QuickSortPoints(first, last, false);
}

// Sorted as indexes and moved once: swapping points one pair at a time rewrites their edges at
// every swap. Equal grid positions keep their order.
bool CPolyGraph::OrderPointsOnGrid() {
  if (point_count < 2) return true;
  const auto n = static_cast<size_t>(point_count);
  int* order = static_cast<int*>(PolyMalloc(sizeof(int) * n));
  auto* copy = static_cast<GraphPoint*>(PolyMalloc(sizeof(GraphPoint) * n));
  auto* sweep_copy = point_sweep ? static_cast<PointSweepInfo*>(PolyMalloc(sizeof(PointSweepInfo) * n)) : nullptr;
  const bool ok = order && copy && (sweep_copy || !point_sweep);
  if (ok) {
    for (int i = 0; i < point_count; ++i) order[i] = i;
    std::stable_sort(order, order + point_count, [this](int a, int b) { return PointBefore(a, b, true); });
    PlacePointsInOrder(order, sweep_copy, copy);
  }
  PolyFree(order);
  PolyFree(copy);
  PolyFree(sweep_copy);
  return ok;
}

void CPolyGraph::PlacePointsInOrder(const int* order, PointSweepInfo* sweep_copy, GraphPoint* copy) {
  // Edge ends pass through markers below -2 (the old index's new place), so that an edge whose
  // two ends both move is walked from each of them as it was.
  const auto marker = [](int place) { return -3 - place; };
  for (int k = 0; k < point_count; ++k) {
    const int old = order[k];
    for (int e = points[old].first_edge; e >= 0;) {
      const int after = NextAt(old, e);
      if (edges[e].start == old) edges[e].start = marker(k);
      if (edges[e].end == old) edges[e].end = marker(k);
      e = after;
    }
  }
  for (int k = 0; k < point_count; ++k) {
    const int old = order[k];
    for (int e = points[old].first_edge; e >= 0;) {
      const int after = NextAt(marker(k), e);
      if (edges[e].start == marker(k)) edges[e].start = k;
      if (edges[e].end == marker(k)) edges[e].end = k;
      e = after;
    }
  }
  std::copy(points, points + point_count, copy);
  for (int k = 0; k < point_count; ++k) points[k] = copy[order[k]];
  if (!point_sweep) return;
  std::copy(point_sweep, point_sweep + point_count, sweep_copy);
  for (int k = 0; k < point_count; ++k) point_sweep[k] = sweep_copy[order[k]];
}

bool CPolyGraph::OrderEdgesAtPoints() {
  int capacity = 0;
  Leaving* leaving = nullptr;
  for (int p = 0; p < point_count; ++p) {
    GraphPoint& point = points[p];
    const int degree = point.in_degree + point.out_degree;
    if (degree < 2) continue;
    if (!PolyResize(leaving, capacity, degree)) {
      PolyFree(leaving);
      return false;
    }
    int n = 0;
    for (int e = point.first_edge; e >= 0 && n < degree; e = NextAt(p, e)) {
      const bool starts = edges[e].start == p;
      leaving[n++] = {e, starts ? edges[e].dx : -edges[e].dx, starts ? edges[e].dy : -edges[e].dy};
    }
    std::stable_sort(leaving, leaving + n, DirectionBefore);
    for (int i = 0; i < n; ++i) {
      GraphEdge& edge = edges[leaving[i].edge];
      const int prev = i > 0 ? leaving[i - 1].edge : -1, next = i + 1 < n ? leaving[i + 1].edge : -1;
      if (edge.start == p) {
        edge.prev_at_start = prev;
        edge.next_at_start = next;
      } else {
        edge.prev_at_end = prev;
        edge.next_at_end = next;
      }
    }
    point.first_edge = leaving[0].edge;
    point.last_edge = leaving[n - 1].edge;
  }
  PolyFree(leaving);
  flags &= ~kGraphEdgesUnordered;
  return true;
}
