// SPDX-License-Identifier: GPL-3.0-or-later
// The polygon graph: its edits and orders, graphs built from paths, normalisation by the fill
// rules (crossings on the grid, cancelled edges), the combination's refusals, and failures of
// memory reported as such with an empty result.
#include <gtest/gtest.h>

#include <vector>

#include "kba/vector/polygon/float_path.h"
#include "kba/vector/polygon/poly_graph.h"
#include "kba/vector/polygon/poly_memory.h"
#include "kba/vector/polygon/poly_sweep.h"
#include "kba/vector/polygon/tests/polygon_samples.h"

namespace {

// A graph of the given points and edges.
void Build(CPolyGraph& g, const std::vector<RingPoint>& points, const std::vector<std::pair<int, int>>& edges) {
  // The reset starts the numbering again, so points and edges get the indices of their places in
  // the lists, on which the tests rely.
  g.Reset(0);
  for (const RingPoint& p : points) g.AppendPoint(static_cast<float>(p.x), static_cast<float>(p.y));
  for (const auto& [from, to] : edges) g.AppendEdge(from, to);
}

// Follows the chain of edges at the point until a negative index ends it. Incoming and outgoing
// edges are both listed, in chain order, so the tests can check order as well as membership.
std::vector<int> Incidence(const CPolyGraph& g, int p) {
  std::vector<int> list;
  for (int e = g.points[p].first_edge; e >= 0; e = g.NextAt(p, e)) list.push_back(e);
  return list;
}

TEST(PolyGraph, RefusesEdgesWithoutTwoEnds) {
  CPolyGraph g;
  Build(g, {{0, 0}, {1, 0}}, {});
  // An edge from a point to itself is refused, and so is a negative point index. Neither attempt
  // may change the edge count.
  EXPECT_EQ(g.AppendEdge(0, 0), -1);
  EXPECT_EQ(g.AppendEdge(-1, 1), -1);
  EXPECT_EQ(g.edge_count, 0);
}

TEST(PolyGraph, DeletingAMiddleEdgeMovesTheLastIntoItsIndex) {
  CPolyGraph g;
  Build(g, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  // Edge 3, running from 3 to 0, takes over index 1, which keeps the edge array dense. An index
  // held by a caller can therefore mean another edge after a deletion.
  g.DeleteEdge(1);
  ASSERT_EQ(g.edge_count, 3);
  EXPECT_EQ(g.edges[1].start, 3);
  EXPECT_EQ(g.edges[1].end, 0);
  // The moved edge keeps its place in the chains of both its ends; only its number changes from 3
  // to 1.
  EXPECT_EQ(Incidence(g, 3), (std::vector<int>{2, 1}));
  EXPECT_EQ(Incidence(g, 0), (std::vector<int>{0, 1}));
  // The deleted edge ran from 1 to 2, so it must be taken off the degrees of both points.
  EXPECT_EQ(g.points[1].out_degree, 0);
  EXPECT_EQ(g.points[2].in_degree, 0);
}

TEST(PolyGraph, FlippingTwiceRestoresTheEdge) {
  CPolyGraph g;
  Build(g, {{0, 0}, {3, 4}, {5, 0}}, {{0, 1}, {1, 2}, {2, 0}});
  // The origin array has to be attached before the next line writes to it.
  ASSERT_TRUE(g.Attach(kGraphEdgeOrigin, true));
  g.origins[0] = EdgeOrigin{1, 7, 0.25f, 0.75f};
  const GraphEdge before = g.edges[0];
  g.FlipEdge(0);
  EXPECT_EQ(g.edges[0].start, 1);
  // The parameters swap along with the ends, so t_start still belongs to the point where the edge
  // now starts.
  EXPECT_EQ(g.origins[0].t_start, 0.75f);
  // Edge 2 already ended at point 0, and the flipped edge 0 now does too.
  EXPECT_EQ(g.points[0].in_degree, 2);
  g.FlipEdge(0);
  EXPECT_EQ(g.edges[0].start, before.start);
  EXPECT_EQ(g.edges[0].dx, before.dx);
  EXPECT_EQ(g.origins[0].t_start, 0.25f);
  EXPECT_EQ(g.points[0].out_degree, 1);
  EXPECT_EQ(g.points[1].in_degree, 1);
}

TEST(PolyGraph, OrdersEdgesAroundAPointFromUpTurningRight) {
  CPolyGraph g;
  // Edges 1 and 3 end at the centre and the other two start there, so the order has to depend on
  // the direction away from the point and not on the edge's sense. With y growing downwards, edge
  // 3 goes up, 0 right, 1 down and 2 left.
  Build(g, {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}, {{0, 1}, {2, 0}, {0, 3}, {4, 0}});
  ASSERT_TRUE(g.OrderEdgesAtPoints());
  // Leaving directions: (1, 0), (0, 1), (-1, 0), (0, -1).
  EXPECT_EQ(Incidence(g, 0), (std::vector<int>{3, 0, 1, 2}));
}

TEST(PolyGraph, ATriangleIsEulerianAndAChordBreaksIt) {
  CPolyGraph g;
  Build(g, {{0, 0}, {4, 0}, {0, 3}}, {{0, 1}, {1, 2}, {2, 0}});
  EXPECT_TRUE(g.IsEulerian(true));
  EXPECT_TRUE(g.IsEulerian(false));
  // Point 0 now has two edges out and one in. That breaks the match of in and out as well as the
  // even total, so both forms of the check fail.
  g.AppendEdge(0, 2);
  EXPECT_FALSE(g.IsEulerian(true));
  EXPECT_FALSE(g.IsEulerian(false));
}

TEST(PolyGraph, GridRoundingTakesHalvesAwayFromZero) {
  // The grid step is 1/32. 0.015 is 0.48 steps and goes to 0, 0.016 is 0.512 steps and goes to 1,
  // and 1/64 is exactly half a step.
  const std::pair<float, float> cases[] = {{0.015f, 0}, {0.016f, 1.0f / 32}, {1.0f / 64, 1.0f / 32},
                                           {-1.0f / 64, -1.0f / 32}, {-0.015f, 0}, {100.5f, 100.5f}};
  // Exact comparison works here because these multiples of 1/32 have exact float values.
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundToGrid(value), rounded) << value;
}

TEST(PolyGraph, BuildsAClosedSquareOnceAndLoneSubpathPointsWithoutEdges) {
  CFloatPath path;
  path.MoveTo(0, 0);
  path.LineTo(10, 0);
  path.LineTo(10, 10);
  path.LineTo(0, 10);
  path.LineTo(0, 0);
  path.MoveTo(50, 50);
  // Floats near 50 are about 0.000004 apart, so this literal is 50 itself and the line has no
  // length.
  path.LineTo(50.000001f, 50);
  path.FlattenWithOrigins(1.0f);
  CPolyGraph g;
  path.BuildGraph(&g, 0, false, true);
  EXPECT_EQ(g.edge_count, 4) << "the last edge is reconnected to the start, not doubled";
  EXPECT_TRUE(g.IsEulerian(true));
  // Command 0 is the move, so the fourth edge, index 3, comes from command 4, the line back to the
  // start.
  EXPECT_EQ(g.origins[3].command, 4);
}

// Normalises the path under the rule into a graph.
int NormalizedGraph(CFloatPath& path, PolyFillRule rule, CPolyGraph& out) {
  path.FlattenWithOrigins(1.0f);
  CPolyGraph flat;
  // The graph is built from the polyline, so flattening has to come first. It writes into the
  // path, which is why the path is not const.
  path.BuildGraph(&flat, 0, false, true);
  return out.Normalize(&flat, rule, false);
}

TEST(PolyGraph, AFigureEightMeetsAtItsCrossingOnTheGrid) {
  for (const PolyFillRule rule : {PFR_EVENODD, PFR_NONZERO}) {
    CFloatPath path;
    path.MoveTo(0, 0);
    path.LineTo(10, 10.3f);
    path.LineTo(10, 0);
    path.LineTo(0, 10.3f);
    path.Close();
    CPolyGraph g;
    ASSERT_EQ(NormalizedGraph(path, rule, g), PGS_OK);
    int crossings = 0;
    for (int p = 0; p < g.point_count; ++p) {
      // An ordinary corner has two edge ends and the crossing has four, so the degree alone picks
      // it out.
      if (g.points[p].in_degree + g.points[p].out_degree != 4) continue;
      ++crossings;
      EXPECT_EQ(g.points[p].x, RoundToGrid(5));
      // 5.15 is 164.8 steps of 1/32 and goes to 165, which is 5.15625. The crossing thus moves
      // slightly off both diagonals.
      EXPECT_EQ(g.points[p].y, RoundToGrid(5.15f));
    }
    EXPECT_EQ(crossings, 1) << rule;
    // Each diagonal is split in two, which with the two upright sides makes 4 + 2 = 6.
    EXPECT_EQ(g.edge_count, 6) << "two triangles";
    EXPECT_EQ(g.kind, kPolyPolygon);
  }
}

TEST(PolyGraph, EdgesRunningBackAndForthCancel) {
  // A square with a spike out and back along the same line.
  CFloatPath path;
  path.MoveTo(0, 0);
  path.LineTo(10, 0);
  path.LineTo(20, 0);
  path.LineTo(10, 0);
  path.LineTo(10, 10);
  path.LineTo(0, 10);
  path.Close();
  for (const PolyFillRule rule : {PFR_EVENODD, PFR_NONZERO}) {
    CPolyGraph g;
    ASSERT_EQ(NormalizedGraph(path, rule, g), PGS_OK);
    // The stretch from 10 to 20 is run once each way and disappears, leaving the four sides of the
    // square.
    EXPECT_EQ(g.edge_count, 4) << rule;
  }
  // The square runs with its region on the right: negative windings, kept only when inverted.
  CPolyGraph positive;
  ASSERT_EQ(NormalizedGraph(path, PFR_POSITIVE, positive), PGS_OK);
  // An empty region is a valid result, so the status is still PGS_OK.
  EXPECT_EQ(positive.edge_count, 0);
  // Without a rule the spike's merged edge of weight 0 stays: a dead end, reported.
  CPolyGraph kept;
  EXPECT_EQ(NormalizedGraph(path, PFR_NONE, kept), PGS_NOT_EULERIAN);
  // A failed normalisation hands back an empty graph, not a partial one.
  EXPECT_EQ(kept.edge_count, 0);
  EXPECT_EQ(kept.point_count, 0);
}

TEST(PolyGraph, CombineRefusesTheSameGraphTwiceAndLeavesTheResult) {
  CFloatPath path;
  AddRect(path, 0, 0, 5, 5);
  CPolyGraph a, result;
  ASSERT_EQ(NormalizedGraph(path, PFR_EVENODD, a), PGS_OK);
  CFloatPath other;
  AddRect(other, 1, 1, 2, 2);
  // The result is filled beforehand, so that a refused call which cleared it would show in the
  // point count.
  ASSERT_EQ(NormalizedGraph(other, PFR_EVENODD, result), PGS_OK);
  const int points = result.point_count;
  EXPECT_EQ(result.Combine(&a, &a, PBO_UNION), PGS_INPUT_ERROR);
  EXPECT_EQ(result.Combine(&a, nullptr, PBO_UNION), PGS_INPUT_ERROR);
  EXPECT_EQ(result.point_count, points);
}

TEST(PolyGraph, NormalizeRefusesAGraphThatIsNotEulerian) {
  CPolyGraph g, out;
  // Each point has two edges, so an even degree is not enough to be accepted: point 0 has two
  // edges out and none in.
  Build(g, {{0, 0}, {4, 0}, {0, 3}}, {{0, 1}, {1, 2}, {0, 2}});
  EXPECT_EQ(out.Normalize(&g, PFR_EVENODD, false), PGS_INPUT_ERROR);
  EXPECT_EQ(out.edge_count, 0);
}

TEST(PolyGraph, FailedAllocationsAreReportedWithAnEmptyResult) {
  CFloatPath path;
  AddRect(path, 0, 0, 10, 10);
  AddRect(path, 5, 5, 15, 15);
  path.FlattenWithOrigins(1.0f);
  CPolyGraph flat;
  // The input graph is built before any failure is set, so only the allocations of Normalize are
  // put to the test.
  path.BuildGraph(&flat, 0, false, true);
  int reported = 0;
  // Each round sets the failure with a larger n, so different allocations are hit; rounds that get
  // through must give the full result.
  for (int n = 1; n < 60; ++n) {
    CPolyGraph out;
    PolyMemoryFailAfter(n);
    const int status = out.Normalize(&flat, PFR_EVENODD, false);
    // Switched off before the checks, so that nothing after Normalize is affected.
    PolyMemoryFailAfter(0);
    if (status == PGS_OUT_OF_MEMORY) {
      ++reported;
      EXPECT_EQ(out.point_count, 0);
      EXPECT_EQ(out.edge_count, 0);
    } else {
      EXPECT_EQ(status, PGS_OK);
      // Each square has two sides cut by the other, which gives it 4 + 2 = 6 edges, 12 for both.
      EXPECT_EQ(out.edge_count, 12) << n;
    }
  }
  // Makes sure the failures really took place; otherwise the loop could pass with successful runs
  // only.
  EXPECT_GT(reported, 5);
}

}  // namespace
