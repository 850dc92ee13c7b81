// SPDX-License-Identifier: GPL-3.0-or-later
// CPolyGraph: the planar graph of the polygon core. Float points and directed edges, every
// point with a doubly linked list of the edges that touch it, and attachment arrays parallel to
// the points or edges that the sweep and the conversions switch on while they run.
// Normalize and Combine run the sweep (snap rounding to a 1/32 grid, winding numbers, fill
// rule or boolean selection); ToPath writes the contours back as float path commands.
#pragma once

#include <cstdint>

class CFloatPath;
class CPolyGraph;
struct SweepNode;
class CSweepEventHeap;
struct SweepNodePool;

enum PolyFillRule : int { PFR_EVENODD = 0, PFR_NONZERO = 1, PFR_POSITIVE = 2, PFR_NONE = 3 };
enum PolyBoolOp : int { PBO_UNION = 0, PBO_INTERSECTION = 1, PBO_DIFFERENCE = 2, PBO_XOR = 3 };

// Status codes of Normalize and Combine. PGS_OUT_OF_MEMORY: memory could not be obtained; the
// result has been emptied.
constexpr int PGS_OK = 0;
constexpr int PGS_NOT_EULERIAN = 4;
constexpr int PGS_INPUT_ERROR = 5;
constexpr int PGS_OUT_OF_MEMORY = 6;

enum PolyGraphKind : int { kPolyGraph = 0, kPolyPolygon = 1 };

// Flag word bits.
constexpr uint32_t kGraphPointsAdded = 0x1;
constexpr uint32_t kGraphEdgesUnordered = 0x2;
constexpr uint32_t kGraphPointSweep = 0x4;
constexpr uint32_t kGraphEdgeGeometry = 0x8;
constexpr uint32_t kGraphEdgeSource = 0x10;
constexpr uint32_t kGraphEdgeResult = 0x20;
constexpr uint32_t kGraphSweepOwned = 0x40;
constexpr uint32_t kGraphEdgeOrigin = 0x200;

struct GraphPoint {
  float x, y;
  int in_degree, out_degree;
  int first_edge, last_edge;
  int total_degree;  // recorded when a sweep finishes
};

struct GraphEdge {
  float dx, dy;
  int start, end;
  int next_at_start, prev_at_start;
  int next_at_end, prev_at_end;
};

struct PointSweepInfo {
  int old_index, new_index;
  int pending;       // intersection events that involve an edge ending here
  int left_edge;
  int next_linked;   // the next point waiting for the same edge's winding
  CPolyGraph* left_graph;
  int left_graph_edge;  // the edge immediately left of the point when it entered the sweep
  float rx, ry;         // rounded position
};

struct EdgeGeometry {
  int weight;
  float rdx, rdy;  // rounded vector
  double length2, length, inv_length2, inv_length;
  double sine, cosine;
};

struct EdgeSweepSource {
  SweepNode* node;
  int first_linked;
  int start_result, end_result;
  int leftmost, rightmost;
  CPolyGraph* next_graph;
  int next_edge;
  int last_reached;
  int last_row;
};

struct EdgeSweepResult {
  bool marked;
  int next, prev;
  int left_winding, right_winding;
  int order;
};

struct EdgeOrigin {
  int path_id, command;
  float t_start, t_end;
};

class CPolyGraph {
 public:
  CPolyGraph() = default;
  ~CPolyGraph();
  CPolyGraph(const CPolyGraph&) = delete;
  CPolyGraph& operator=(const CPolyGraph&) = delete;

  // False when memory could not be obtained (the counts are then 0).
  bool Reset(int expected);
  // Room for `wanted` edges in the edges and their attachments; false when memory ran out.
  bool ReserveEdges(int wanted) { return GrowEdges(wanted); }
  // Each answers the new index, or -1 (also when memory ran out).
  int AppendPoint(float x, float y);
  int AppendEdge(int from, int to);
  void DeleteEdge(int e);
  void ConnectStart(int e, int point);
  void ConnectEnd(int e, int point);
  void DisconnectStart(int e);
  void DisconnectEnd(int e);
  void ExchangePoints(int a, int b);
  void ExchangeEdges(int a, int b);
  void OrderPoints(int first, int last);
  // False when memory for the ordering could not be obtained (the points then as they were).
  bool OrderPointsOnGrid();
  // False when memory for the ordering could not be obtained.
  bool OrderEdgesAtPoints();
  void FlipEdge(int e);
  bool IsEulerian(bool directed) const;
  // Switches an attachment (one of the attachment flag bits) on or off; false when memory for
  // it could not be obtained.
  bool Attach(uint32_t bit, bool on);
  bool SetFlag(uint32_t bit, bool on);

  int Normalize(CPolyGraph* source, PolyFillRule rule, bool invert);
  int Combine(CPolyGraph* a, CPolyGraph* b, PolyBoolOp op);
  void ToPath(CFloatPath* destination, int path_count, CFloatPath* const* paths);

  // The next edge in `point`'s incidence list after `e`, -1 at its end.
  int NextAt(int point, int e) const {
    if (edges[e].start == point) return edges[e].next_at_start;
    if (edges[e].end == point) return edges[e].next_at_end;
    return -1;
  }
  int PrevAt(int point, int e) const;
  // The end of `e` other than `point`.
  int FarEnd(int e, int point) const { return edges[e].start == point ? edges[e].end : edges[e].start; }

  int point_count = 0, point_capacity = 0;
  GraphPoint* points = nullptr;
  int edge_count = 0, edge_capacity = 0;
  GraphEdge* edges = nullptr;
  int kind = kPolyPolygon;
  uint32_t flags = 0;
  PointSweepInfo* point_sweep = nullptr;
  EdgeGeometry* geometry = nullptr;
  EdgeSweepSource* source = nullptr;
  EdgeSweepResult* result = nullptr;
  EdgeOrigin* origins = nullptr;
  SweepNodePool* pool = nullptr;
  CSweepEventHeap* heap = nullptr;

 private:
  bool GrowPoints(int wanted);
  bool GrowEdges(int wanted);
  void Unlink(int e, int point, bool at_start);
  void LinkLast(int e, int point, bool at_start);
  void QuickSortPoints(int first, int last, bool on_grid);
  bool PointBefore(int a, int b, bool on_grid) const;
  // Moves old point order[k] to index k, its edges following it.
  void PlacePointsInOrder(const int* order, PointSweepInfo* sweep_copy, GraphPoint* copy);
  void InitPointSweep(int p);
  void InitEdgeAttachments(int e);
};
