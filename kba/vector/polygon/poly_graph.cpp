// SPDX-License-Identifier: GPL-3.0-or-later
// Growth, insertion, removal, exchange and reversal of the graph's points and edges, its
// attachments and the Eulerian test.
#include "kba/vector/polygon/poly_graph.h"

#include <initializer_list>
#include <utility>

#include "kba/vector/polygon/poly_memory.h"
#include "kba/vector/polygon/sweep_structures.h"

namespace {
// Keeps the graph in index-addressed arrays, where a connected edge sits in two doubly linked
// lists, one at its start and one at its end. Which pair of an edge's links belongs to a point is
// found by comparing the edge's start with that point, so ends and links have to change in the
// right order. Appending links an edge last at both points; deleting unlinks it and moves the last
// edge into the gap, so edge indexes do not outlive a deletion or an exchange. A null attachment
// array is switched off and is passed over.
int& NextLink(GraphEdge& e, bool at_start) { return at_start ? e.next_at_start : e.next_at_end; }
int& PrevLink(GraphEdge& e, bool at_start) { return at_start ? e.prev_at_start : e.prev_at_end; }

template <typename T>
bool Realloc(T*& array, int capacity) {
  if (!array) return true;
  // Asks for one element at least, because realloc to size 0 may free the block and answer null,
  // which would read as a failure.
  void* grown = PolyRealloc(array, sizeof(T) * static_cast<size_t>(capacity > 0 ? capacity : 1));
  if (!grown) return false;
  array = static_cast<T*>(grown);
  return true;
}

template <typename T>
bool Fresh(T*& array, int capacity) {
  PolyFree(array);
  array = static_cast<T*>(PolyMalloc(sizeof(T) * static_cast<size_t>(capacity > 0 ? capacity : 1)));
  return array != nullptr;
}

template <typename T>
void Release(T*& array) {
  PolyFree(array);
  array = nullptr;
}
}  // namespace

CPolyGraph::~CPolyGraph() {
  PolyFree(points);
  PolyFree(edges);
  PolyFree(point_sweep);
  PolyFree(geometry);
  PolyFree(source);
  PolyFree(result);
  PolyFree(origins);
  FreeSweepStructures(this);
}

bool CPolyGraph::GrowPoints(int wanted) {
  if (wanted <= point_capacity) return true;
  // The attachment grows first: if the points then fail to grow, it merely has more room than
  // point_capacity says.
  if (!Realloc(point_sweep, wanted)) return false;
  int capacity = point_capacity;
  if (!PolyResize(points, capacity, wanted)) return false;
  point_capacity = capacity;
  return true;
}

bool CPolyGraph::GrowEdges(int wanted) {
  if (wanted <= edge_capacity) return true;
  if (!Realloc(geometry, wanted) || !Realloc(source, wanted) || !Realloc(result, wanted) ||
      !Realloc(origins, wanted))
    return false;
  int capacity = edge_capacity;
  if (!PolyResize(edges, capacity, wanted)) return false;
  edge_capacity = capacity;
  return true;
}

bool CPolyGraph::Reset(int expected) {
  point_count = 0;
  edge_count = 0;
  kind = kPolyPolygon;
  flags &= ~(kGraphPointsAdded | kGraphEdgesUnordered);
  return GrowPoints(expected) && GrowEdges(expected);
}

void CPolyGraph::InitPointSweep(int p) {
  point_sweep[p] = PointSweepInfo{p, p, 0, -1, -1, nullptr, -1, points[p].x, points[p].y};
}

int CPolyGraph::AppendPoint(float x, float y) {
  // Twice the count plus one also works from an empty graph: the capacity runs 0, 1, 3, 7, 15.
  if (point_count == point_capacity && !GrowPoints(2 * point_count + 1)) return -1;
  const int p = point_count++;
  points[p] = GraphPoint{x, y, 0, 0, -1, -1, 0};
  if (point_sweep) InitPointSweep(p);
  flags |= kGraphPointsAdded;
  return p;
}

void CPolyGraph::InitEdgeAttachments(int e) {
  if (geometry) geometry[e] = EdgeGeometry{1, edges[e].dx, edges[e].dy, 0, 0, 0, 0, 0, 0};
  if (source) source[e] = EdgeSweepSource{nullptr, -1, -1, -1, -1, -1, nullptr, -1, -1, -1};
  if (result) result[e] = EdgeSweepResult{false, -1, -1, 0, 0, 0};
  if (origins) origins[e] = EdgeOrigin{-1, -1, 0, 0};
}

int CPolyGraph::AppendEdge(int from, int to) {
  // Refusing negative indexes lets the -1 of a failed AppendPoint be passed straight in and come
  // out as -1 again.
  if (from == to || from < 0 || to < 0) return -1;
  if (edge_count == edge_capacity && !GrowEdges(2 * edge_count + 1)) return -1;
  const int e = edge_count++;
  // Both ends begin at -1, so the disconnecting inside ConnectStart and ConnectEnd finds nothing
  // to unlink.
  edges[e] = GraphEdge{points[to].x - points[from].x, points[to].y - points[from].y, -1, -1, -1, -1, -1, -1};
  ConnectStart(e, from);
  ConnectEnd(e, to);
  InitEdgeAttachments(e);
  kind = kPolyGraph;
  flags |= kGraphEdgesUnordered;
  return e;
}

void CPolyGraph::Unlink(int e, int point, bool at_start) {
  GraphEdge& edge = edges[e];
  const int next = NextLink(edge, at_start), prev = PrevLink(edge, at_start);
  GraphPoint& p = points[point];
  if (prev >= 0) {
    // The neighbour may touch the point with its other end, so its own start decides which link to
    // patch. Taking 5 out of the list 3, 5, 8 sets 3's next to 8 and, below, 8's previous to 3.
    NextLink(edges[prev], edges[prev].start == point) = next;
  } else {
    p.first_edge = next;
  }
  if (next >= 0) {
    PrevLink(edges[next], edges[next].start == point) = prev;
  } else {
    p.last_edge = prev;
  }
  NextLink(edge, at_start) = -1;
  PrevLink(edge, at_start) = -1;
  if (at_start) {
    --p.out_degree;
  } else {
    --p.in_degree;
  }
}

void CPolyGraph::LinkLast(int e, int point, bool at_start) {
  GraphPoint& p = points[point];
  GraphEdge& edge = edges[e];
  PrevLink(edge, at_start) = p.last_edge;
  NextLink(edge, at_start) = -1;
  if (p.last_edge >= 0) {
    NextLink(edges[p.last_edge], edges[p.last_edge].start == point) = e;
  } else {
    p.first_edge = e;
  }
  p.last_edge = e;
  if (at_start) {
    ++p.out_degree;
  } else {
    ++p.in_degree;
  }
}

void CPolyGraph::DisconnectStart(int e) {
  if (edges[e].start < 0) return;
  Unlink(e, edges[e].start, true);
  edges[e].start = -1;
}

void CPolyGraph::DisconnectEnd(int e) {
  if (edges[e].end < 0) return;
  Unlink(e, edges[e].end, false);
  edges[e].end = -1;
}

void CPolyGraph::ConnectStart(int e, int point) {
  // The old link has to go while start still names the old point, since Unlink patches that
  // point's list. dx and dy stay as they are.
  DisconnectStart(e);
  edges[e].start = point;
  LinkLast(e, point, true);
}

void CPolyGraph::ConnectEnd(int e, int point) {
  DisconnectEnd(e);
  edges[e].end = point;
  LinkLast(e, point, false);
}

void CPolyGraph::DeleteEdge(int e) {
  if (e < 0 || e >= edge_count) return;
  DisconnectStart(e);
  DisconnectEnd(e);
  // With both ends unlinked, only the last edge has references to rewrite. Deleting edge 2 of six
  // turns edge 5 into edge 2, so a loop that deletes must look at the same index again.
  if (e != edge_count - 1) ExchangeEdges(e, edge_count - 1);
  --edge_count;
  kind = kPolyGraph;
  flags |= kGraphEdgesUnordered;
}

int CPolyGraph::PrevAt(int point, int e) const {
  if (edges[e].start == point) return edges[e].prev_at_start;
  if (edges[e].end == point) return edges[e].prev_at_end;
  return -1;
}

namespace {
// Rewrites the end `from` of every edge in the incidence list that starts at `first` into `to`.
void RewriteEnds(CPolyGraph& g, int first, int from, int to) {
  for (int e = first; e >= 0;) {
    // Read before the ends change: NextAt picks the link by comparing them with `from`.
    const int after = g.NextAt(from, e);
    if (g.edges[e].start == from) g.edges[e].start = to;
    if (g.edges[e].end == from) g.edges[e].end = to;
    e = after;
  }
}
}  // namespace

void CPolyGraph::ExchangePoints(int a, int b) {
  if (a == b) return;
  // Through a marker, so that edges joining a and b come out right.
  const int marker = -2;
  // For an edge from a to b the three passes give start -2, then end a, then start b, which is the
  // edge from b to a. Without the marker it would briefly have b at both ends, and the second pass
  // would turn both into a.
  RewriteEnds(*this, points[a].first_edge, a, marker);
  RewriteEnds(*this, points[b].first_edge, b, a);
  RewriteEnds(*this, points[a].first_edge, marker, b);
  std::swap(points[a], points[b]);
  if (point_sweep) std::swap(point_sweep[a], point_sweep[b]);
}

namespace {
int Swapped(int value, int a, int b) { return value == a ? b : value == b ? a : value; }

void SwapLinks(GraphEdge& edge, int a, int b) {
  for (int* link : {&edge.next_at_start, &edge.prev_at_start, &edge.next_at_end, &edge.prev_at_end})
    *link = Swapped(*link, a, b);
}

template <int N>
bool Contains(const int (&values)[N], int count, int value) {
  for (int i = 0; i < count; ++i)
    if (values[i] == value) return true;
  return false;
}
}  // namespace

void CPolyGraph::ExchangeEdges(int a, int b) {
  if (a == b) return;
  // Every reference to a becomes b and back, in the neighbours' links, in the points' first and
  // last edges and in the two records; then the records change places.
  int neighbours[8], neighbour_count = 0;
  for (int e : {a, b}) {
    const GraphEdge& edge = edges[e];
    // Four links of two edges give at most eight neighbours. Each is taken once, because swapping
    // a and b twice in the same record would undo the exchange.
    for (int n : {edge.next_at_start, edge.prev_at_start, edge.next_at_end, edge.prev_at_end})
      if (n >= 0 && n != a && n != b && !Contains(neighbours, neighbour_count, n)) neighbours[neighbour_count++] = n;
  }
  for (int i = 0; i < neighbour_count; ++i) SwapLinks(edges[neighbours[i]], a, b);
  int ends[4], end_count = 0;
  for (int point : {edges[a].start, edges[a].end, edges[b].start, edges[b].end})
    if (point >= 0 && !Contains(ends, end_count, point)) ends[end_count++] = point;
  for (int i = 0; i < end_count; ++i) {
    points[ends[i]].first_edge = Swapped(points[ends[i]].first_edge, a, b);
    points[ends[i]].last_edge = Swapped(points[ends[i]].last_edge, a, b);
  }
  // If a = 2 comes just before b = 5 in a list, 2's next of 5 becomes 2; once the records change
  // places, edge 5 is followed by edge 2.
  SwapLinks(edges[a], a, b);
  SwapLinks(edges[b], a, b);
  std::swap(edges[a], edges[b]);
  if (geometry) std::swap(geometry[a], geometry[b]);
  if (source) std::swap(source[a], source[b]);
  if (result) std::swap(result[a], result[b]);
  if (origins) std::swap(origins[a], origins[b]);
}

// The edge keeps its place in both lists. Neighbours name it by index and find the right link from
// its ends, so nothing in them changes.
void CPolyGraph::FlipEdge(int e) {
  GraphEdge& edge = edges[e];
  std::swap(edge.start, edge.end);
  std::swap(edge.next_at_start, edge.next_at_end);
  std::swap(edge.prev_at_start, edge.prev_at_end);
  edge.dx = -edge.dx;
  edge.dy = -edge.dy;
  if (edge.start >= 0) ++points[edge.start].out_degree, --points[edge.start].in_degree;
  if (edge.end >= 0) ++points[edge.end].in_degree, --points[edge.end].out_degree;
  if (geometry) {
    geometry[e].weight = -geometry[e].weight;
    geometry[e].rdx = -geometry[e].rdx;
    geometry[e].rdy = -geometry[e].rdy;
  }
  if (result) std::swap(result[e].left_winding, result[e].right_winding);
  if (origins) std::swap(origins[e].t_start, origins[e].t_end);
}

bool CPolyGraph::IsEulerian(bool directed) const {
  for (int p = 0; p < point_count; ++p) {
    const GraphPoint& point = points[p];
    // The directed test wants as many edges in as out, the other an even total. Points without
    // edges pass, and so does a graph without points.
    if (directed ? point.in_degree != point.out_degree : (point.in_degree + point.out_degree) % 2 != 0) return false;
  }
  return true;
}

bool CPolyGraph::SetFlag(uint32_t bit, bool on) {
  const uint32_t before = flags;
  flags = on ? flags | bit : flags & ~bit;
  return before != flags;
}

bool CPolyGraph::Attach(uint32_t bit, bool on) {
  // An attachment already on keeps its contents; it is not set up afresh, so a caller that needs
  // starting values writes them itself.
  if (((flags & bit) != 0) == on) return true;
  bool ok = true;
  switch (bit) {
    case kGraphPointSweep:
      if (on) {
        // Room is taken for the capacity, not the count, so appending up to the capacity needs no
        // further allocation.
        ok = Fresh(point_sweep, point_capacity);
        for (int p = 0; ok && p < point_count; ++p) InitPointSweep(p);
      } else {
        Release(point_sweep);
      }
      break;
    case kGraphEdgeGeometry:
      ok = on ? Fresh(geometry, edge_capacity) : (Release(geometry), true);
      for (int e = 0; ok && on && e < edge_count; ++e) geometry[e] = EdgeGeometry{1, edges[e].dx, edges[e].dy, 0, 0, 0, 0, 0, 0};
      break;
    case kGraphEdgeSource:
      ok = on ? Fresh(source, edge_capacity) : (Release(source), true);
      for (int e = 0; ok && on && e < edge_count; ++e)
        source[e] = EdgeSweepSource{nullptr, -1, -1, -1, -1, -1, nullptr, -1, -1, -1};
      break;
    case kGraphEdgeResult:
      ok = on ? Fresh(result, edge_capacity) : (Release(result), true);
      for (int e = 0; ok && on && e < edge_count; ++e) result[e] = EdgeSweepResult{false, -1, -1, 0, 0, 0};
      break;
    case kGraphEdgeOrigin:
      ok = on ? Fresh(origins, edge_capacity) : (Release(origins), true);
      for (int e = 0; ok && on && e < edge_count; ++e) origins[e] = EdgeOrigin{-1, -1, 0, 0};
      break;
    default:
      return false;
  }
  // After a failed allocation the array is null and the bit stays clear, so the two agree.
  if (ok) SetFlag(bit, on);
  return ok;
}
