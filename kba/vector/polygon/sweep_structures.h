// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep line's structures: a height-balanced tree of the edges that the sweep line crosses,
// whose nodes are also linked in order as a doubly linked list, the fixed pool of its nodes,
// and the min-heap of pending intersections between neighbouring edges (by y, then x).
#pragma once

class CPolyGraph;
struct SweepEvent;

// Status codes of the tree operations.
constexpr int kTreeDone = 0;
constexpr int kTreeBalanceError = 1;
constexpr int kTreeRemovalError = 2;
constexpr int kTreeInsertionError = 3;

// Insertion kinds: right after L; before R with nothing on the left; after L with nothing on
// the right; between L and R.
constexpr int kInsertEqual = 1;
constexpr int kInsertFirst = 2;
constexpr int kInsertLast = 3;
constexpr int kInsertBetween = 4;

struct CBalancedListNode {
  CBalancedListNode* left_neighbour;
  CBalancedListNode* right_neighbour;
  CBalancedListNode* parent;
  CBalancedListNode* left_child;
  CBalancedListNode* right_child;
  int balance;  // height of the left subtree minus height of the right subtree
};

void InitTreeNode(CBalancedListNode* node);
CBalancedListNode* LeftmostDescendant(CBalancedListNode* node);
CBalancedListNode* RightmostDescendant(CBalancedListNode* node);
int TreeInsert(CBalancedListNode* node, CBalancedListNode** root, int kind, CBalancedListNode* left,
               CBalancedListNode* right, bool rebalance);
int TreeRemove(CBalancedListNode* node, CBalancedListNode** root, bool rebalance);
// `other` takes `node`'s list position, parent and children; `node` is left unlinked.
void ReplaceTreeNode(CBalancedListNode* node, CBalancedListNode* other, CBalancedListNode** root);

struct SweepNode : CBalancedListNode {
  SweepEvent* left_event;   // shared with the left neighbour
  SweepEvent* right_event;  // shared with the right neighbour
  CPolyGraph* graph;
  int edge;
  SweepNode* Left() const { return static_cast<SweepNode*>(left_neighbour); }
  SweepNode* Right() const { return static_cast<SweepNode*>(right_neighbour); }
};

// The node stands for another edge; its events are cleared and its tree place kept.
void RetargetNode(SweepNode* node, CPolyGraph* graph, int edge);

struct SweepNodePool {
  int count, capacity;
  SweepNode* nodes;
  CBalancedListNode* root;
};

struct SweepEvent {
  SweepNode* left;
  SweepNode* right;
  double x, y;  // the crossing as computed, rounded to the grid only when it is taken
  float t_left, t_right;
  int heap_position;
};

class CSweepEventHeap {
 public:
  int count = 0, capacity = 0;
  SweepEvent* slots = nullptr;
  int* positions = nullptr;  // heap position -> slot

  // False when the heap is full: then nothing changes.
  bool AddEvent(SweepNode* left, SweepNode* right, double x, double y, float t_left, float t_right);
  bool PeekEvent(SweepNode** left, SweepNode** right, double* x, double* y, float* t_left, float* t_right) const;
  // Clears the nodes' references to the event and lowers the pending counts AddEvent raised.
  void Unlink(SweepEvent* event);
  // Moves the event record of slot `from` into slot `to`, its nodes and position following.
  void MoveSlot(int from, int to);
  // Restores the heap order for the event at `position`.
  void Sift(int position);

 private:
  bool Above(int a, int b) const;
};

// The pool and heap of a sweep over graphs with `edges` source edges, owned by `owner` (its
// flag 0x40); false when memory cannot be obtained (nothing is then held).
bool AllocateSweepStructures(CPolyGraph* owner, int edges);
void FreeSweepStructures(CPolyGraph* owner);
