// SPDX-License-Identifier: GPL-3.0-or-later
// The state of one sweep of Normalize or Combine, shared by the sweep's main loop, its snap
// rounding and its winding numbers. Private to the polygon core.
#pragma once

#include "kba/vector/polygon/poly_graph.h"
#include "kba/vector/polygon/sweep_structures.h"

constexpr float kGridStep = 1.0f / 32;

enum SweepChangeKind : int { kChangeEnter = 0, kChangeLeave = 1, kChangeCross = 2 };

struct SweepEdgeRef {
  CPolyGraph* graph;
  int edge;
  bool Valid() const { return graph && edge >= 0; }
  EdgeSweepSource& Source() const { return graph->source[edge]; }
};

struct SweepChange {
  int kind;
  int point;
  SweepEdgeRef edge, second, left, right;
};

struct PolySweep {
  CPolyGraph* result;
  CPolyGraph* sources[2];
  int source_count;
  bool combine;
  PolyBoolOp op;
  SweepChange* changes = nullptr;
  int change_count = 0, change_capacity = 0;
  float row_y = 0;
  int row_first = 0;
  SweepEdgeRef row_edges{nullptr, -1};  // the row's list of edges with changes
  int* remap = nullptr;                 // old index - row_first -> merged index
  int remap_capacity = 0;
  bool failed = false;
};

// The grid point nearest to the value (halves away from zero).
float RoundToGrid(double value);

// Snap rounding and re-emission.
void AddChange(PolySweep& s, int point, int kind, SweepEdgeRef edge, SweepEdgeRef second);
int MergeRowPoints(PolySweep& s, int first, int end);
bool PassesNearPoint(const PolySweep& s, SweepEdgeRef e, int point);
void ExtendRowRanges(PolySweep& s, int end, int first);
void ReemitRowEdges(PolySweep& s, int end, int first);

// Edge merging and winding numbers on the result.
bool MergeDuplicateEdges(CPolyGraph& result);
bool ComputeWindings(CPolyGraph& result);
