// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/sweep_helpers.h"

#include <cmath>
#include <initializer_list>

#include "kba/vector/polygon/poly_graph.h"

namespace {
// Keeps a sweep's active edges in left-to-right order in a balanced tree, with a heap of events
// between neighbours. Nodes and events sit in packed arrays, so a removal moves the last entry
// into the gap and repairs the links to it. Three links must agree: a graph's source entry names
// its edge's node, neighbours share one event, and each event knows its heap position. Insertion
// drops the event between the nodes it separates. The constant is the bound below which a point
// counts as lying on an edge.
constexpr double kOnLine = 1e-6;

// Takes the lower-numbered vertex as the upper end, so vertex numbers must follow the sweep's
// order.
int UpperEnd(const SweepNode* node) {
  const GraphEdge& edge = node->graph->edges[node->edge];
  return edge.start < edge.end ? edge.start : edge.end;
}

// Negative when the direction (dx, dy) leaves a shared point to the left of the node's edge.
double DirectionSide(const SweepNode* node, double dx, double dy) {
  double nx = 0, ny = 0;
  DownDirection(node, &nx, &ny);
  // A cross product: for an edge going (0, 1), the direction (-1, 1) gives -1 * 1 - 1 * 0 = -1, so
  // it leaves to the left.
  return dx * ny - dy * nx;
}

// Whether the node's edge starts or ends at the vertex (same graph) or at its position.
bool TouchesVertex(const SweepNode* node, CPolyGraph* graph, int vertex) {
  const GraphEdge& edge = node->graph->edges[node->edge];
  if (node->graph == graph) return edge.start == vertex || edge.end == vertex;
  const PointSweepInfo& v = graph->point_sweep[vertex];
  for (int end : {edge.start, edge.end}) {
    const PointSweepInfo& p = node->graph->point_sweep[end];
    // Across graphs the positions must match exactly; no tolerance is applied.
    if (p.rx == v.rx && p.ry == v.ry) return true;
  }
  return false;
}

// Drops the event between two nodes that become separated.
void SeparateNeighbours(CSweepEventHeap* heap, SweepNode* left, SweepNode* right) {
  // The pair's event is one object seen from both sides, so it is removed once.
  if (left && right && left->right_event && left->right_event == right->left_event)
    RemoveEventAt(heap, left->right_event);
}

int InsertBetween(SweepNodePool* pool, CSweepEventHeap* heap, SweepNode* node, SweepNode* left, SweepNode* right) {
  SeparateNeighbours(heap, left, right);
  const int kind = !left ? kInsertFirst : !right ? kInsertLast : kInsertBetween;
  return TreeInsert(node, &pool->root, kind, left, right, true);
}
}  // namespace

// Returns null when the pool is full. The new node is known to its graph but is not in the tree
// until one of the insert functions places it.
SweepNode* NewSweepNode(SweepNodePool* pool, CPolyGraph* graph, int edge) {
  if (pool->count >= pool->capacity) return nullptr;
  SweepNode* node = &pool->nodes[pool->count++];
  InitTreeNode(node);
  RetargetNode(node, graph, edge);
  graph->source[edge].node = node;
  return node;
}

void MoveSweepNode(SweepNodePool* pool, SweepNode* source, SweepNode* destination) {
  if (source == destination) return;
  ReplaceTreeNode(source, destination, &pool->root);
  RetargetNode(destination, source->graph, source->edge);
  destination->left_event = source->left_event;
  destination->right_event = source->right_event;
  // The node is the right side of its left event and the left side of its right event.
  if (destination->left_event) destination->left_event->right = destination;
  if (destination->right_event) destination->right_event->left = destination;
  // Changed just when it still names the source, as another node may have taken over the edge.
  if (destination->graph->source[destination->edge].node == source)
    destination->graph->source[destination->edge].node = destination;
}

// The last node moves into the freed place: removing nodes[1] of 5 moves nodes[4] there. Pointers
// to the last node go stale, so fetch it again through its graph's source entry.
int RemoveFromSweep(SweepNodePool* pool, CSweepEventHeap* heap, SweepNode* node, bool rebalance) {
  RemoveNodeEvents(heap, node);
  const int status = TreeRemove(node, &pool->root, rebalance);
  InitTreeNode(node);
  RetargetNode(node, nullptr, -1);
  SweepNode* last = &pool->nodes[pool->count - 1];
  if (last != node) MoveSweepNode(pool, last, node);
  if (--pool->count == 0) pool->root = nullptr;
  return status;
}

// Exchanges the edges, not the nodes, so the tree's links stay untouched. Event links are not
// changed either.
void SwapWithRightNeighbour(SweepNode* node) {
  SweepNode* right = node->Right();
  if (!right) return;
  CPolyGraph* graph = node->graph;
  const int edge = node->edge;
  node->graph = right->graph;
  node->edge = right->edge;
  right->graph = graph;
  right->edge = edge;
  node->graph->source[node->edge].node = node;
  right->graph->source[right->edge].node = right;
}

// Closes two gaps, one in the heap order and one in the slots. With 6 events, removing slot 2 at
// position 1 puts the last position's entry at 1, moves slot 5 into slot 2 and sifts from 1.
void RemoveEventAt(CSweepEventHeap* heap, SweepEvent* event) {
  const int slot = static_cast<int>(event - heap->slots);
  const int position = event->heap_position;
  heap->Unlink(event);
  const int last = heap->count - 1;
  if (position != last) {
    heap->positions[position] = heap->positions[last];
    heap->slots[heap->positions[position]].heap_position = position;
  }
  heap->MoveSlot(last, slot);
  heap->count = last;
  if (position < heap->count) heap->Sift(position);
}

void RemoveNodeEvent(CSweepEventHeap* heap, SweepNode* node, bool left) {
  SweepEvent* event = left ? node->left_event : node->right_event;
  if (event) RemoveEventAt(heap, event);
}

// The right event is read from the node after the left one is gone, because that removal can move
// it to another slot.
void RemoveNodeEvents(CSweepEventHeap* heap, SweepNode* node) {
  RemoveNodeEvent(heap, node, true);
  RemoveNodeEvent(heap, node, false);
}

bool ExtractEvent(CSweepEventHeap* heap, SweepNode** left, SweepNode** right, double* x, double* y, float* t_left,
                  float* t_right) {
  if (!heap->PeekEvent(left, right, x, y, t_left, t_right)) return false;
  // Removed after the outputs are read, since removal reuses the slot.
  RemoveEventAt(heap, &heap->slots[heap->positions[0]]);
  return true;
}

int LocateInSweep(SweepNode* start, double x, double y, double dx, double dy, SweepNode** left, SweepNode** right) {
  for (SweepNode* node = start; node;) {
    const PointSweepInfo& upper = node->graph->point_sweep[UpperEnd(node)];
    double nx = 0, ny = 0;
    DownDirection(node, &nx, &ny);
    // For an edge from (10, 0) going (0, 1), the point (7, 4) gives 1 * (7 - 10) - 0 = -3, so the
    // search goes left.
    double side = ny * (x - upper.rx) - nx * (y - upper.ry);
    // On the edge, the direction decides; an exact tie goes right.
    if (std::fabs(side) < kOnLine) side = dx * ny - dy * nx;
    if (side < 0) {
      if (!node->left_child) {
        *right = node;
        *left = node->Left();
        return *left ? kInsertBetween : kInsertFirst;
      }
      node = static_cast<SweepNode*>(node->left_child);
    } else {
      if (!node->right_child) {
        *left = node;
        *right = node->Right();
        return *right ? kInsertBetween : kInsertLast;
      }
      node = static_cast<SweepNode*>(node->right_child);
    }
  }
  *left = *right = nullptr;
  // Reached just when `start` is null.
  return kInsertFirst;
}

int InsertInSweep(SweepNodePool* pool, CSweepEventHeap* heap, SweepNode* node, int vertex) {
  if (!pool->root) return TreeInsert(node, &pool->root, kInsertFirst, nullptr, nullptr, true);
  const PointSweepInfo& v = node->graph->point_sweep[vertex];
  double dx = 0, dy = 0;
  DownDirection(node, &dx, &dy);
  SweepNode *left = nullptr, *right = nullptr;
  LocateInSweep(static_cast<SweepNode*>(pool->root), v.rx, v.ry, dx, dy, &left, &right);
  return InsertBetween(pool, heap, node, left, right);
}

// Replaces the search from the root with a walk from `neighbour`, passing nodes that touch the
// vertex until the direction fits. An equal direction goes to the right, as in LocateInSweep.
int InsertBesideInSweep(SweepNodePool* pool, CSweepEventHeap* heap, SweepNode* node, SweepNode* neighbour,
                        int vertex) {
  double dx = 0, dy = 0;
  DownDirection(node, &dx, &dy);
  SweepNode* q = neighbour;
  if (DirectionSide(q, dx, dy) < 0) {
    while (q->Left() && TouchesVertex(q->Left(), node->graph, vertex) && DirectionSide(q->Left(), dx, dy) < 0)
      q = q->Left();
    return InsertBetween(pool, heap, node, q->Left(), q);
  }
  while (q->Right() && TouchesVertex(q->Right(), node->graph, vertex) && DirectionSide(q->Right(), dx, dy) >= 0)
    q = q->Right();
  return InsertBetween(pool, heap, node, q, q->Right());
}
