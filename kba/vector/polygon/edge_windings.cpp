// SPDX-License-Identifier: GPL-3.0-or-later
// After the sweep: edges between the same two points merge into one edge with a signed
// weight, and every edge gets the winding numbers of the regions on its left and its right,
// found by walking around the points from the region left of each component.
#include "kba/vector/polygon/poly_memory.h"
#include "kba/vector/polygon/poly_sweep.h"

namespace {
// Points waiting for edge `from`'s winding now wait for edge `to`.
void MoveWaiting(CPolyGraph& g, int from, int to) {
  int& target = g.source[to].first_linked;
  for (int p = g.source[from].first_linked; p >= 0;) {
    PointSweepInfo& info = g.point_sweep[p];
    const int next = info.next_linked;
    info.left_graph_edge = to;
    info.next_linked = target;
    target = p;
    p = next;
  }
  g.source[from].first_linked = -1;
}

// The waiting points of the edge at index `e` name it again after it moved there.
void RenumberWaiting(CPolyGraph& g, int e) {
  for (int p = g.source[e].first_linked; p >= 0; p = g.point_sweep[p].next_linked) g.point_sweep[p].left_graph_edge = e;
}

// Merges edge b into edge a (both join the same two points).
void MergeInto(CPolyGraph& g, int a, int b) {
  const bool same_way = g.edges[a].start == g.edges[b].start;
  g.geometry[a].weight += same_way ? g.geometry[b].weight : -g.geometry[b].weight;
  g.geometry[b].weight = 0;
  MoveWaiting(g, b, a);
  const int last = g.edge_count - 1;
  g.DeleteEdge(b);
  if (b != last) RenumberWaiting(g, b);
}

// Merges one pair of edges at the point with the same far end; false when there is none.
bool MergeOnePair(CPolyGraph& g, int p) {
  for (int a = g.points[p].first_edge; a >= 0; a = g.NextAt(p, a)) {
    for (int b = g.NextAt(p, a); b >= 0; b = g.NextAt(p, b)) {
      if (g.FarEnd(a, p) != g.FarEnd(b, p)) continue;
      MergeInto(g, a, b);
      return true;
    }
  }
  return false;
}

int SideWinding(const CPolyGraph& g, int e, int point) {
  return g.edges[e].end == point ? g.result[e].right_winding : g.result[e].left_winding;
}

void SetWindings(CPolyGraph& g, int e, int point, int region) {
  const int weight = g.geometry[e].weight;
  if (g.edges[e].start == point) {
    g.result[e].right_winding = region;
    g.result[e].left_winding = region + weight;
  } else {
    g.result[e].left_winding = region;
    g.result[e].right_winding = region - weight;
  }
}

// The winding of the region left of the point, from its left-neighbour record.
int OutsideWinding(const CPolyGraph& g, int p) {
  if (p == 0) return 0;
  const PointSweepInfo& info = g.point_sweep[p];
  if (info.left_graph != &g || info.left_graph_edge < 0 || info.left_graph_edge >= g.edge_count) return 0;
  const int e = info.left_graph_edge;
  return g.edges[e].start < g.edges[e].end ? g.result[e].left_winding : g.result[e].right_winding;
}

// Walks one component from edge b, which the region of winding w touches at point p; every
// edge reached is marked and given its windings. `chain` holds the walk's edges and the point
// at which each was arrived at.
void WalkComponent(CPolyGraph& g, int p, int b, int* chain, int* at) {
  int w = OutsideWinding(g, p);
  const int degree = g.points[p].in_degree + g.points[p].out_degree;
  if (degree == 1 && g.edges[b].end == p) {
    if (g.geometry[b].weight != 0) {
      const int start = g.edges[b].start;
      g.point_sweep[start].left_graph = g.point_sweep[p].left_graph;
      g.point_sweep[start].left_graph_edge = g.point_sweep[p].left_graph_edge;
    } else {
      g.FlipEdge(b);
    }
  }
  if (g.edges[b].end == p) w += g.geometry[b].weight;
  g.result[b].marked = true;
  g.result[b].left_winding = w;
  g.result[b].right_winding = w - g.geometry[b].weight;
  int depth = 0;
  chain[0] = b;
  at[0] = g.edges[b].end;
  while (depth >= 0) {
    const int current = chain[depth], q = at[depth];
    int region = SideWinding(g, current, q);
    int found = -1;
    for (int e = g.PrevAt(q, current) >= 0 ? g.PrevAt(q, current) : g.points[q].last_edge; e != current;) {
      if (!g.result[e].marked) {
        found = e;
        break;
      }
      region = SideWinding(g, e, q);
      const int prev = g.PrevAt(q, e);
      e = prev >= 0 ? prev : g.points[q].last_edge;
    }
    if (found < 0) {
      --depth;
      continue;
    }
    g.result[found].marked = true;
    g.result[found].prev = current;
    g.result[current].next = found;
    SetWindings(g, found, q, region);
    ++depth;
    chain[depth] = found;
    at[depth] = g.FarEnd(found, q);
  }
}
}  // namespace

bool MergeDuplicateEdges(CPolyGraph& result) {
  for (int p = 0; p < result.point_count; ++p)
    while (MergeOnePair(result, p)) {
    }
  for (int e = 0; e < result.edge_count; ++e)
    if (result.geometry[e].weight < 0) result.FlipEdge(e);
  return true;
}

bool ComputeWindings(CPolyGraph& result) {
  for (int e = 0; e < result.edge_count; ++e) result.result[e] = EdgeSweepResult{false, -1, -1, 0, 0, 0};
  if (!result.OrderEdgesAtPoints()) return false;
  int* chain = static_cast<int*>(PolyMalloc(sizeof(int) * (result.edge_count + 1)));
  int* at = static_cast<int*>(PolyMalloc(sizeof(int) * (result.edge_count + 1)));
  const bool ok = chain && at;
  for (int p = 0; ok && p < result.point_count; ++p) {
    const int b = result.points[p].first_edge;
    if (b >= 0 && !result.result[b].marked) WalkComponent(result, p, b, chain, at);
  }
  PolyFree(chain);
  PolyFree(at);
  return ok;
}
