// SPDX-License-Identifier: GPL-3.0-or-later
// Normalize and Combine: one sweep from the smallest y to the largest over the points of one
// graph, or of two at once, with the edges the sweep line crosses kept in a balanced tree and
// the crossings of neighbouring edges waiting in a heap. Every point produced lies on the 1/32
// grid; afterwards duplicate edges merge, every edge gets its windings, and the fill rule or the
// boolean operation keeps, reverses or removes it.
#include <cmath>

#include "kba/vector/polygon/poly_memory.h"
#include "kba/vector/polygon/poly_sweep.h"
#include "kba/vector/styles/sweep_helpers.h"

// In double: crossings are kept as computed until the sweep takes them, and rounded once, to
// the grid point nearest to them. (Far from the origin a float's step reaches half a cell: a
// crossing rounded to float first could land on a tie and then on the next cell, whose square
// the crossing edges miss, and crossings closer than a float's step lost their order.)
float RoundToGrid(double value) {
  double scaled = value * 32;
  // The cast cuts towards zero, so half a cell is added away from zero first: 0.05 gives 1.6, then
  // 2.1, then 2/32 = 0.0625, and -0.05 gives -0.0625. Zero takes the -0.5 branch and still comes
  // out as 0.
  scaled += scaled > 0 ? 0.5 : -0.5;
  return static_cast<float>(static_cast<double>(static_cast<int64_t>(scaled)) / 32);
}

namespace {
// A meeting point of two edges, with its position along each from start (0) to end (1); both
// positions are -1 when the edges already meet at a common upper end.
struct Crossing {
  double x, y;
  float t_left, t_right;
};

struct EdgeEnds {
  const PointSweepInfo *start, *end;
  int upper, lower;
  double dx, dy;  // from the upper end to the lower end
};

EdgeEnds EndsOf(const SweepNode* node) {
  const GraphEdge& edge = node->graph->edges[node->edge];
  // The sources' points are sorted by ry, then rx, so the smaller index is the end the sweep meets
  // first; on a horizontal edge that is the left one.
  EdgeEnds ends{&node->graph->point_sweep[edge.start], &node->graph->point_sweep[edge.end],
                edge.start < edge.end ? edge.start : edge.end, edge.start < edge.end ? edge.end : edge.start, 0, 0};
  DownDirection(node, &ends.dx, &ends.dy);
  return ends;
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

bool OppositeSigns(double a, double b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }

bool XRangesOverlap(const EdgeEnds& l, const EdgeEnds& r) {
  const double l0 = std::fmin(l.start->rx, l.end->rx), l1 = std::fmax(l.start->rx, l.end->rx);
  const double r0 = std::fmin(r.start->rx, r.end->rx), r1 = std::fmax(r.start->rx, r.end->rx);
  return l1 >= r0 && r1 >= l0;
}

bool EdgeIntersection(const SweepNode* left, const SweepNode* right, bool other_graphs_only, Crossing* out) {
  const EdgeEnds l = EndsOf(left), r = EndsOf(right);
  // y grows downwards along the sweep, and only edges that close in on each other can still cross.
  // Left (1, 1) and right (-1, 1) give 1*1 - 1*(-1) = 2 and go on; exchanged they give -2 and are
  // dropped, as parallels are with 0.
  if (!XRangesOverlap(l, r) || Cross(l.dx, l.dy, r.dx, r.dy) <= 0) return false;
  const bool same_graph = left->graph == right->graph;
  if (same_graph) {
    // Here the edges leave one upper point with the left one heading further right, so they stand
    // in the wrong order from the start. The crossing is put at that point, which makes the sweep
    // exchange them.
    if (l.upper == r.upper) {
      if (l.lower == r.lower) return false;
      const PointSweepInfo& upper = left->graph->point_sweep[l.upper];
      *out = Crossing{upper.rx, upper.ry, -1, -1};
      return true;
    }
    if (l.lower == r.lower) return false;
  }
  if (other_graphs_only && same_graph) return false;
  const GraphEdge& le = left->graph->edges[left->edge];
  const GraphEdge& re = right->graph->edges[right->edge];
  const double lsx = l.start->rx, lsy = l.start->ry, lex = l.end->rx, ley = l.end->ry;
  const double rsx = r.start->rx, rsy = r.start->ry, rex = r.end->rx, rey = r.end->ry;
  // k and p tell on which side of right's line left's start and end lie, q and m the same for
  // right's ends and left's line. With left from (0, 0) to (2, 2) and right from (2, 0) to (0, 2),
  // k = 4, p = -4, q = -4 and m = 4: both pairs differ in sign, both positions are 0.5 and the
  // crossing is (1, 1).
  const double k = Cross(r.dx, r.dy, lsx - rsx, lsy - rsy), p = Cross(r.dx, r.dy, lex - rsx, ley - rsy);
  const double q = Cross(l.dx, l.dy, rsx - lsx, rsy - lsy), m = Cross(l.dx, l.dy, rex - lsx, rey - lsy);
  const bool l_start_upper = le.start == l.upper, r_start_upper = re.start == r.upper;
  if (OppositeSigns(k, p) && OppositeSigns(q, m)) {
    out->t_left = static_cast<float>(k / (k - p));
    out->t_right = static_cast<float>(q / (q - m));
    if (left->graph->geometry[left->edge].sine <= right->graph->geometry[right->edge].sine) {
      out->x = (lsx * -p + lex * k) / (k - p);
      out->y = (lsy * -p + ley * k) / (k - p);
    } else {
      out->x = (rsx * -m + rex * q) / (q - m);
      out->y = (rsy * -m + rey * q) / (q - m);
    }
    return true;
  }
  // One edge's end lies on or beside the other's line: the crossing is at that end.
  auto end_of = [](const EdgeEnds& e, bool start_end, bool start_upper, Crossing* c, float* t, float tv) {
    // Only an upper end counts. With a lower end the answer is false, and what was already written
    // to `out` must not be used.
    const bool upper = start_end == start_upper;
    if (!upper) return false;
    const PointSweepInfo* point = start_end ? e.start : e.end;
    c->x = point->rx;
    c->y = point->ry;
    *t = tv;
    return true;
  };
  if (OppositeSigns(k, p)) {
    out->t_left = static_cast<float>(k / (k - p));
    if (q == 0) return end_of(r, true, r_start_upper, out, &out->t_right, 0);
    if (m == 0) return end_of(r, false, r_start_upper, out, &out->t_right, 1);
    if (q > 0 && m > 0 && l_start_upper) return end_of(r, q < m, r_start_upper, out, &out->t_right, q < m ? 0 : 1);
    if (q < 0 && m < 0 && !l_start_upper) return end_of(r, m < q, r_start_upper, out, &out->t_right, m < q ? 0 : 1);
    return false;
  }
  out->t_right = static_cast<float>(q - m != 0 ? q / (q - m) : 0);
  if (k == 0) return end_of(l, true, l_start_upper, out, &out->t_left, 0);
  if (p == 0) return end_of(l, false, l_start_upper, out, &out->t_left, 1);
  if (k > 0 && p > 0 && !r_start_upper) return end_of(l, k < p, l_start_upper, out, &out->t_left, k < p ? 0 : 1);
  if (k < 0 && p < 0 && r_start_upper) return end_of(l, p < k, l_start_upper, out, &out->t_left, p < k ? 0 : 1);
  return false;
}

// One pass of the sweep line: merges the sorted points of the sources with the waiting crossings,
// appends a rounded point to the result for each, and updates the tree of crossed edges. Merging
// equal points waits until the row of points with the same y is complete. The heap and pool are
// taken from the result when the object is built, so they have to be allocated before.
class SweepRun {
 public:
  explicit SweepRun(PolySweep& s) : s_(s), heap_(s.result->heap), pool_(s.result->pool) {}
  void Run();

 private:
  int NextSource() const;
  void TestPair(SweepNode* left, SweepNode* right);
  void ProcessEvent(int point);
  void ProcessPoint(CPolyGraph* graph, int vertex, int point);
  void RecordLeft(int point, const SweepNode* node);
  void EnterDown(CPolyGraph* graph, int edge, SweepNode* node, int point);
  int FinishRow(int end);

  PolySweep& s_;
  CSweepEventHeap* heap_;
  SweepNodePool* pool_;
  int next_[2] = {0, 0};
};

// The graph whose point comes next (-1 when all are taken); at equal positions B's first.
int SweepRun::NextSource() const {
  const bool a_left = next_[0] < s_.sources[0]->point_count;
  if (s_.source_count == 1) return a_left ? 0 : -1;
  const bool b_left = next_[1] < s_.sources[1]->point_count;
  if (!a_left) return b_left ? 1 : -1;
  if (!b_left) return 0;
  const PointSweepInfo& a = s_.sources[0]->point_sweep[next_[0]];
  const PointSweepInfo& b = s_.sources[1]->point_sweep[next_[1]];
  return b.ry > a.ry || (b.ry == a.ry && b.rx > a.rx) ? 0 : 1;
}

void SweepRun::TestPair(SweepNode* left, SweepNode* right) {
  if (!left || !right || left->right_event || right->left_event) return;
  Crossing c{};
  if (EdgeIntersection(left, right, s_.combine, &c))
    heap_->AddEvent(left, right, c.x, c.y, c.t_left, c.t_right);
}

void SweepRun::Run() {
  for (;;) {
    const int which = NextSource();
    SweepNode *left = nullptr, *right = nullptr;
    double ex = 0, ey = 0;
    float tl = 0, tr = 0;
    const bool have_event = heap_->PeekEvent(&left, &right, &ex, &ey, &tl, &tr);
    if (!have_event && which < 0) break;
    bool take_event = have_event;
    if (have_event && which >= 0) {
      const PointSweepInfo& p = s_.sources[which]->point_sweep[next_[which]];
      // A crossing strictly before the point goes first, and at the same position the point does.
      // While crossings with edges that end at the point are pending, the heap is worked off first
      // whatever the positions, because the point takes these edges out of the tree.
      take_event = p.pending > 0 || p.ry > ey || (p.ry == ey && p.rx > ex);
    }
    int vertex = -1;
    double x = ex, y = ey;
    if (!take_event) {
      vertex = next_[which]++;
      const GraphPoint& source_point = s_.sources[which]->points[vertex];
      if (source_point.first_edge < 0) continue;
      x = s_.sources[which]->point_sweep[vertex].rx;
      y = s_.sources[which]->point_sweep[vertex].ry;
    }
    int point = s_.result->AppendPoint(RoundToGrid(x), RoundToGrid(y));
    if (point < 0) {
      s_.failed = true;
      return;
    }
    if (s_.result->points[point].y > s_.row_y) {
      // The new point already stands behind the old row, and merging may shorten that row, so its
      // index has to be taken from the answer.
      point = FinishRow(point);
      s_.row_first = point;
      s_.row_y = s_.result->points[point].y;
    }
    if (take_event) {
      ProcessEvent(point);
    } else {
      ProcessPoint(s_.sources[which], vertex, point);
    }
    if (s_.failed) return;
  }
  FinishRow(s_.result->point_count);
}

void SweepRun::ProcessEvent(int point) {
  SweepNode *left = nullptr, *right = nullptr;
  double x = 0, y = 0;
  float tl = 0, tr = 0;
  ExtractEvent(heap_, &left, &right, &x, &y, &tl, &tr);
  // After the exchange these two edges have other outer neighbours, so events with the old ones no
  // longer hold.
  RemoveNodeEvent(heap_, left, true);
  RemoveNodeEvent(heap_, right, false);
  AddChange(s_, point, kChangeCross, {left->graph, left->edge}, {right->graph, right->edge});
  SwapWithRightNeighbour(left);
  TestPair(left->Left(), left);
  TestPair(right, right->Right());
}

void SweepRun::RecordLeft(int point, const SweepNode* node) {
  PointSweepInfo& info = s_.result->point_sweep[point];
  const SweepNode* left = node->Left();
  info.left_graph = left ? left->graph : nullptr;
  info.left_graph_edge = left ? left->edge : -1;
}

void SweepRun::EnterDown(CPolyGraph* graph, int edge, SweepNode* node, int point) {
  TestPair(node, node->Right());
  TestPair(node->Left(), node);
  graph->source[edge].last_reached = point;
  AddChange(s_, point, kChangeEnter, {graph, edge}, {nullptr, -1});
}

// Edges whose other end has a smaller index end here and leave the tree; the others enter it. When
// both kinds exist, the last ending edge hands its node to the last entering one, which saves a
// removal and a search. For vertex 4 with edges to 1, 2, 6 and 7 in that order, the edge to 1 is
// removed, the node of the edge to 2 takes the edge to 7, and the edge to 6 is inserted beside it.
void SweepRun::ProcessPoint(CPolyGraph* graph, int vertex, int point) {
  int downs = 0, last_up = -1, last_down = -1;
  for (int e = graph->points[vertex].first_edge; e >= 0; e = graph->NextAt(vertex, e)) {
    if (graph->FarEnd(e, vertex) < vertex) {
      last_up = e;
    } else {
      ++downs;
      last_down = e;
    }
  }
  if (downs == 0 || (last_up >= 0 && !graph->source[last_up].node)) last_up = -1;
  auto ends_here = [&](const SweepNode* n) {
    const GraphEdge& edge = n->graph->edges[n->edge];
    return n->graph == graph && (edge.start == vertex || edge.end == vertex);
  };
  for (int e = graph->points[vertex].first_edge; e >= 0; e = graph->NextAt(vertex, e)) {
    if (graph->FarEnd(e, vertex) > vertex || e == last_up || !graph->source[e].node) continue;
    AddChange(s_, point, kChangeLeave, {graph, e}, {nullptr, -1});
    SweepNode* node = graph->source[e].node;
    SweepNode *left = node->Left(), *right = node->Right();
    // Removal fills the freed slot with the pool's last node. If a neighbour was that node, its
    // pointer is stale afterwards and has to name the slot of `node` instead.
    const SweepNode* moved = &pool_->nodes[pool_->count - 1];
    graph->source[e].node = nullptr;
    RemoveFromSweep(pool_, heap_, node, true);
    if (left == moved) left = node;
    if (right == moved) right = node;
    // Closing the gap makes these two neighbours. If one of them ends here too, it is about to go
    // or be given another edge, so the test would be wasted.
    if (left && right && !ends_here(left) && !ends_here(right)) TestPair(left, right);
  }
  SweepNode* beside = nullptr;
  bool recorded = false;
  if (downs > 0 && last_up >= 0) {
    AddChange(s_, point, kChangeLeave, {graph, last_up}, {nullptr, -1});
    SweepNode* node = graph->source[last_up].node;
    graph->source[last_up].node = nullptr;
    // The waiting events belong to the edge that ends here and would be wrong for its successor.
    RemoveNodeEvents(heap_, node);
    RetargetNode(node, graph, last_down);
    graph->source[last_down].node = node;
    EnterDown(graph, last_down, node, point);
    beside = node;
  } else if (downs > 0) {
    SweepNode* node = NewSweepNode(pool_, graph, last_down);
    if (!node || InsertInSweep(pool_, heap_, node, vertex) != kTreeDone) {
      s_.failed = true;
      return;
    }
    RecordLeft(point, node);
    recorded = true;
    EnterDown(graph, last_down, node, point);
    beside = node;
  }
  for (int e = graph->points[vertex].first_edge; e >= 0; e = graph->NextAt(vertex, e)) {
    if (graph->FarEnd(e, vertex) < vertex || e == last_down) continue;
    SweepNode* node = NewSweepNode(pool_, graph, e);
    if (!node || InsertBesideInSweep(pool_, heap_, node, beside, vertex) != kTreeDone) {
      s_.failed = true;
      return;
    }
    if (!recorded) RecordLeft(point, node);
    recorded = true;
    EnterDown(graph, e, node, point);
  }
}

// Finishes the row of points from the row's first point up to `end`; the point at `end`, when
// there is one, moves down behind the merged points. Answers its new index.
int SweepRun::FinishRow(int end) {
  const int first = s_.row_first;
  CPolyGraph& result = *s_.result;
  const bool has_next = end < result.point_count;
  if (end > first) {
    // Joins the row's points that coincide; remap then gives the new index of an old one. With
    // first 10 and end 13, if 11 falls on 10, remap reads 10, 10, 11 and merged is 12; the point
    // at 13 moves to 12.
    const int merged = MergeRowPoints(s_, first, end);
    if (s_.failed) return end;
    for (int i = first; i < merged; ++i) {
      PointSweepInfo& info = result.point_sweep[i];
      if (!info.left_graph || info.left_graph_edge < 0) continue;
      // Hangs the point on the list of the edge to its left, newest first: points 4 and then 7
      // give head 7, then 4, then -1. Doing this after the merge means the list holds the new
      // indexes.
      int& head = info.left_graph->source[info.left_graph_edge].first_linked;
      info.next_linked = head;
      head = i;
    }
    for (SweepEdgeRef e = s_.row_edges; e.Valid();) {
      EdgeSweepSource& src = e.Source();
      src.leftmost = s_.remap[src.leftmost - first];
      src.rightmost = s_.remap[src.rightmost - first];
      e = {src.next_graph, src.next_edge};
    }
    for (int i = 0; i < s_.change_count; ++i) {
      SweepChange& c = s_.changes[i];
      c.point = s_.remap[c.point - first];
      const GraphEdge& edge = c.edge.graph->edges[c.edge.edge];
      // An edge enters the tree at its upper end and leaves at its lower one, so for an edge that
      // starts below, the enter change fills end_result.
      const bool start_upper = edge.start < edge.end;
      if (c.kind == kChangeEnter) (start_upper ? c.edge.Source().start_result : c.edge.Source().end_result) = c.point;
      if (c.kind == kChangeLeave) (start_upper ? c.edge.Source().end_result : c.edge.Source().start_result) = c.point;
    }
    ExtendRowRanges(s_, merged, first);
    ReemitRowEdges(s_, merged, first);
    if (has_next) {
      result.points[merged] = result.points[end];
      result.point_sweep[merged] = result.point_sweep[end];
    }
    result.point_count = merged + (has_next ? 1 : 0);
    end = merged;
  }
  s_.change_count = 0;
  s_.row_edges = {nullptr, -1};
  return end;
}

bool PrepareSource(CPolyGraph* g) {
  if (!g->Attach(kGraphPointSweep, true) || !g->Attach(kGraphEdgeGeometry, true) || !g->Attach(kGraphEdgeSource, true))
    return false;
  for (int p = 0; p < g->point_count; ++p) {
    PointSweepInfo& info = g->point_sweep[p];
    info = PointSweepInfo{p, p, 0, -1, -1, nullptr, -1, RoundToGrid(g->points[p].x), RoundToGrid(g->points[p].y)};
  }
  for (int e = 0; e < g->edge_count; ++e) {
    const GraphEdge& edge = g->edges[e];
    EdgeGeometry& geo = g->geometry[e];
    geo.rdx = g->point_sweep[edge.end].rx - g->point_sweep[edge.start].rx;
    geo.rdy = g->point_sweep[edge.end].ry - g->point_sweep[edge.start].ry;
    const float length2 = geo.rdx * geo.rdx + geo.rdy * geo.rdy;
    geo.length2 = length2;
    // Ends that round to one grid point give length 0; the inverses are then 0 instead of
    // infinite, and sine and cosine become 0 too.
    geo.inv_length2 = length2 > 0 ? 1.0 / length2 : 0;
    geo.length = std::sqrt(geo.length2);
    geo.inv_length = geo.length > 0 ? 1.0 / geo.length : 0;
    geo.sine = geo.rdy * geo.inv_length;
    geo.cosine = geo.rdx * geo.inv_length;
    // Gives an edge and its reverse the same angle unless they are horizontal: (3, -4) has sine
    // -0.8 and cosine 0.6, which become 0.8 and -0.6, the same as for (-3, 4).
    if (geo.sine < 0) geo.sine = -geo.sine, geo.cosine = -geo.cosine;
    g->source[e] = EdgeSweepSource{nullptr, -1, -1, -1, -1, -1, nullptr, -1, -1, -1};
  }
  // Comes last, as it sorts by rx and ry. Edges keep their indexes, so geometry and source stay
  // matched, but the caller's points remain in the new order.
  return g->OrderPointsOnGrid();
}

void DetachSweep(CPolyGraph* g) {
  g->Attach(kGraphPointSweep, false);
  g->Attach(kGraphEdgeGeometry, false);
  g->Attach(kGraphEdgeSource, false);
  g->Attach(kGraphEdgeResult, false);
}

// Apart from the default case, an edge stays only where its windings put one side inside and the
// other outside. A reversal is asked for when the inside is on the right, so that kept edges have
// it on their left.
bool KeepEdge(int rule_or_op, bool combine, bool invert, int lw, int rw, bool* reverse) {
  auto decide = [&](bool keep, bool flip) {
    *reverse = flip;
    return keep || flip;
  };
  if (!combine) {
    switch (rule_or_op) {
      case PFR_EVENODD:
        // Windings 3 and 2 become 1 and 0, so the edge is kept; 3 and 1 become 1 and 1, both
        // inside, and it goes. The absolute value is needed because -1 % 2 is -1.
        lw = std::abs(lw % 2), rw = std::abs(rw % 2);
        return decide(lw > 0 && rw <= 0, lw <= 0 && rw > 0);
      case PFR_NONZERO:
        return decide(lw != 0 && rw == 0, lw == 0 && rw != 0);
      case PFR_POSITIVE:
        // invert makes negative windings the inside; the other rules do not look at it.
        if (invert) return decide(lw < 0 && rw >= 0, lw >= 0 && rw < 0);
        return decide(lw > 0 && rw <= 0, lw <= 0 && rw > 0);
      default:
        return decide(true, false);
    }
  }
  // Inside means a winding above 1: 2 and 1 keep the edge, 1 and 0 drop it.
  if (rule_or_op == PBO_INTERSECTION) return decide(lw > 1 && rw <= 1, lw <= 1 && rw > 1);
  if (rule_or_op == PBO_XOR) lw = std::abs(lw % 2), rw = std::abs(rw);
  return decide(lw >= 1 && rw < 1, lw < 1 && rw >= 1);
}

void SelectEdges(CPolyGraph& result, int rule_or_op, bool combine, bool invert) {
  if (!combine && rule_or_op >= PFR_NONE) return;
  for (int e = 0; e < result.edge_count;) {
    bool reverse = false;
    if (!KeepEdge(rule_or_op, combine, invert, result.result[e].left_winding, result.result[e].right_winding,
                  &reverse)) {
      result.geometry[e].weight = 0;
      // The last edge moves into this place, so e stays for the next round.
      result.DeleteEdge(e);
      continue;
    }
    if (reverse) result.FlipEdge(e);
    // Set after the flip, which negates the weight.
    result.geometry[e].weight = 1;
    ++e;
  }
}

void EmptyGraph(CPolyGraph& g) {
  g.point_count = 0;
  g.edge_count = 0;
}

// The sweep over the prepared sources into the prepared result, then merging, windings and
// selection; answers the status.
int SweepAndSelect(PolySweep& s, int rule_or_op, bool invert) {
  CPolyGraph& result = *s.result;
  int total_edges = 0;
  for (int i = 0; i < s.source_count; ++i) total_edges += s.sources[i]->edge_count;
  bool ok = true;
  for (int i = 0; ok && i < s.source_count; ++i) ok = PrepareSource(s.sources[i]);
  const bool origins = s.sources[0]->origins && (s.source_count == 1 || s.sources[1]->origins);
  ok = ok && result.Attach(kGraphPointSweep, true) && result.Attach(kGraphEdgeGeometry, true) &&
       result.Attach(kGraphEdgeSource, true) && result.Attach(kGraphEdgeResult, true) &&
       result.Attach(kGraphEdgeOrigin, origins) && AllocateSweepStructures(&result, total_edges);
  if (ok) {
    s.row_y = s.sources[0]->point_sweep[0].ry;
    for (int i = 1; i < s.source_count; ++i) s.row_y = std::fmin(s.row_y, s.sources[i]->point_sweep[0].ry);
    // Starting one below the smallest y makes the first point open a row. The sources are sorted
    // and have at least two points, so index 0 exists and holds their smallest y.
    s.row_y -= 1.0f;
    SweepRun(s).Run();
    ok = !s.failed;
  }
  PolyFree(s.changes);
  PolyFree(s.remap);
  if (ok) ok = MergeDuplicateEdges(result);
  if (ok) {
    for (int p = 0; p < result.point_count; ++p)
      result.points[p].total_degree = result.points[p].in_degree + result.points[p].out_degree;
    result.flags |= kGraphEdgesUnordered;
    ok = ComputeWindings(result);
  }
  if (ok) SelectEdges(result, rule_or_op, s.combine, invert);
  // Runs after failures as well, so the sources come back without sweep attachments in both cases.
  FreeSweepStructures(&result);
  DetachSweep(&result);
  for (int i = 0; i < s.source_count; ++i) DetachSweep(s.sources[i]);
  if (!ok) {
    EmptyGraph(result);
    return PGS_OUT_OF_MEMORY;
  }
  if (!result.IsEulerian(true)) {
    EmptyGraph(result);
    return PGS_NOT_EULERIAN;
  }
  // Appending and deleting edges marked the result as a plain graph; this makes it acceptable to
  // Combine.
  result.kind = kPolyPolygon;
  return PGS_OK;
}

// The sources' edges and a quarter more for their pieces at crossings: room that spares the
// result most of its growing (every growth copies the edges and all their attachments).
int ResultEdgesExpected(int source_edges) { return source_edges + source_edges / 4 + 64; }

bool TooSmall(const CPolyGraph* g) { return g->point_count < 2 || g->edge_count < 2; }
}  // namespace

int CPolyGraph::Normalize(CPolyGraph* source, PolyFillRule rule, bool invert) {
  if (!source || source == this) return PGS_INPUT_ERROR;
  // Reset comes before the remaining tests, so a refused or too small source leaves an empty
  // result.
  if (!Reset(source->point_count) || !ReserveEdges(ResultEdgesExpected(source->edge_count))) return PGS_OUT_OF_MEMORY;
  if (TooSmall(source)) return PGS_OK;
  if (!source->IsEulerian(true)) return PGS_INPUT_ERROR;
  PolySweep s{this, {source, nullptr}, 1, false, PBO_UNION};
  return SweepAndSelect(s, rule, invert);
}

int CPolyGraph::Combine(CPolyGraph* a, CPolyGraph* b, PolyBoolOp op) {
  if (!a || !b || a == b || a == this || b == this) return PGS_INPUT_ERROR;
  if (!Reset(a->point_count + b->point_count) || !ReserveEdges(ResultEdgesExpected(a->edge_count + b->edge_count)))
    return PGS_OUT_OF_MEMORY;
  if (TooSmall(a) || TooSmall(b)) return PGS_OK;
  // AppendEdge and DeleteEdge set kPolyGraph and a successful sweep sets kPolyPolygon, so a graph
  // built edge by edge goes through Normalize first. The sweep over two sources looks only for
  // crossings between them, apart from edges of one source that leave a common point.
  if (a->kind != kPolyPolygon || b->kind != kPolyPolygon) return PGS_INPUT_ERROR;
  PolySweep s{this, {a, b}, 2, true, op};
  return SweepAndSelect(s, op, false);
}
