// SPDX-License-Identifier: GPL-3.0-or-later
// Operations on the sweep line's node pool, tree and event heap: taking and freeing nodes
// (the pool stays packed), moving and swapping node contents, removing and popping events,
// locating where an edge enters the tree and inserting it there so that no event between
// nodes that are no longer neighbours survives.
#pragma once

#include "kba/vector/polygon/poly_graph.h"
#include "kba/vector/polygon/sweep_structures.h"

// The next pool node, standing for `edge` of `graph`; null when the pool is full.
SweepNode* NewSweepNode(SweepNodePool* pool, CPolyGraph* graph, int edge);
// Drops the node's events, removes it from the tree and packs the pool (its last node moves
// into the freed slot); answers the tree's status.
int RemoveFromSweep(SweepNodePool* pool, CSweepEventHeap* heap, SweepNode* node, bool rebalance);
// `destination` takes `source`'s tree place, list place and contents; tables and events follow.
void MoveSweepNode(SweepNodePool* pool, SweepNode* source, SweepNode* destination);
// The node and its right neighbour exchange the edges they stand for.
void SwapWithRightNeighbour(SweepNode* node);
void RemoveNodeEvents(CSweepEventHeap* heap, SweepNode* node);
// Removes the event shared with the left neighbour (`left`) or with the right one.
void RemoveNodeEvent(CSweepEventHeap* heap, SweepNode* node, bool left);
void RemoveEventAt(CSweepEventHeap* heap, SweepEvent* event);
// Pops the top event; false on an empty heap.
bool ExtractEvent(CSweepEventHeap* heap, SweepNode** left, SweepNode** right, double* x, double* y, float* t_left,
                  float* t_right);
// Where an edge leaving the point (x, y) downwards with direction (dx, dy) enters the tree
// below `start`: a kind of insertion and its left and right nodes.
int LocateInSweep(SweepNode* start, double x, double y, double dx, double dy, SweepNode** left, SweepNode** right);
// Inserts `node` (standing for a down edge of `vertex` of its graph) by position.
int InsertInSweep(SweepNodePool* pool, CSweepEventHeap* heap, SweepNode* node, int vertex);
// Inserts `node` beside `neighbour`, which stands for another edge leaving the same vertex,
// in the order of the edges' directions among the nodes that touch the vertex.
int InsertBesideInSweep(SweepNodePool* pool, CSweepEventHeap* heap, SweepNode* node, SweepNode* neighbour,
                        int vertex);
// The rounded direction of the node's edge from its upper end (smaller index) to its lower end.
inline void DownDirection(const SweepNode* node, double* dx, double* dy) {
  const GraphEdge& edge = node->graph->edges[node->edge];
  const EdgeGeometry& g = node->graph->geometry[node->edge];
  const double sign = edge.start < edge.end ? 1 : -1;
  *dx = sign * g.rdx;
  *dy = sign * g.rdy;
}
