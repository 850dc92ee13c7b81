// SPDX-License-Identifier: GPL-3.0-or-later
// The balanced tree with its neighbour list, the node pool and the event heap of the sweep.
#include "kba/vector/polygon/sweep_structures.h"

#include "kba/vector/polygon/poly_graph.h"
#include <new>

#include "kba/vector/polygon/poly_memory.h"

// Maintains two views of the same nodes, a height-balanced tree and a doubly linked neighbour
// list, so each insertion, removal or replacement has to update both. Tree changes are made first
// at the node, then a walk up the parents corrects balances and rotates where one reaches 2 or -2.
// Heap events and nodes point at each other, and AddEvent, Unlink and MoveSlot keep those
// references in step with the pending counts of the points. Pool and heap are allocated together
// for one owning graph, whose flag decides whether they are freed.
void InitTreeNode(CBalancedListNode* node) {
  node->left_neighbour = node->right_neighbour = node->parent = nullptr;
  node->left_child = node->right_child = nullptr;
  node->balance = 0;
}

// Follows left children down to the first node in order of the subtree. A null argument comes back
// as null, and a node without a left child is its own answer.
CBalancedListNode* LeftmostDescendant(CBalancedListNode* node) {
  while (node && node->left_child) node = node->left_child;
  return node;
}

CBalancedListNode* RightmostDescendant(CBalancedListNode* node) {
  while (node && node->right_child) node = node->right_child;
  return node;
}

namespace {
// Changes only the list, not the tree. Either side may be null at the ends of the list, in which
// case there is no facing link to set.
void LinkBetween(CBalancedListNode* node, CBalancedListNode* left, CBalancedListNode* right) {
  node->left_neighbour = left;
  node->right_neighbour = right;
  if (left) left->right_neighbour = node;
  if (right) right->left_neighbour = node;
}

void UnlinkFromList(CBalancedListNode* node) {
  if (node->left_neighbour) node->left_neighbour->right_neighbour = node->right_neighbour;
  if (node->right_neighbour) node->right_neighbour->left_neighbour = node->left_neighbour;
  node->left_neighbour = node->right_neighbour = nullptr;
}

// The link that holds `node` in its parent, or the root.
CBalancedListNode** HoldingLink(CBalancedListNode* node, CBalancedListNode** root) {
  // The answer is a pointer to the link itself, so the caller can overwrite it. It must be taken
  // while node->parent still holds the old parent, and before that parent's child link is changed.
  CBalancedListNode* parent = node->parent;
  if (!parent) return root;
  return parent->left_child == node ? &parent->left_child : &parent->right_child;
}

// Lifts x's right child y into x's place and hands y's left subtree to x, which keeps the order:
// x, then that subtree, then y. The right child must exist, and the balance fields are left to
// Rebalance.
CBalancedListNode* RotateLeft(CBalancedListNode* x, CBalancedListNode** root) {
  CBalancedListNode* y = x->right_child;
  *HoldingLink(x, root) = y;
  y->parent = x->parent;
  x->right_child = y->left_child;
  if (y->left_child) y->left_child->parent = x;
  y->left_child = x;
  x->parent = y;
  return y;
}

CBalancedListNode* RotateRight(CBalancedListNode* x, CBalancedListNode** root) {
  CBalancedListNode* y = x->left_child;
  *HoldingLink(x, root) = y;
  y->parent = x->parent;
  x->left_child = y->right_child;
  if (y->right_child) y->right_child->parent = x;
  y->right_child = x;
  x->parent = y;
  return y;
}

// Repairs a node whose balance reached +2 or -2; answers the new root of its subtree, or null
// when a rotation met a missing child. `shrunk` tells whether the subtree's height dropped
// (for removals).
CBalancedListNode* Rebalance(CBalancedListNode* p, CBalancedListNode** root, bool* shrunk) {
  const bool heavy_left = p->balance > 0;
  CBalancedListNode* child = heavy_left ? p->left_child : p->right_child;
  if (!child) return nullptr;
  // With sign, both mirror cases share one set of formulas: a child balance times sign is positive
  // when the child leans the same way as p.
  const int sign = heavy_left ? 1 : -1;
  // A child that leans the same way, or not at all, needs one rotation. An even child occurs only
  // after a removal: p at 2 and child at 0 become 1 and -1, and the subtree keeps its height, so
  // the walk upwards can stop.
  if (child->balance * sign >= 0) {
    // Single rotation.
    const bool even = child->balance == 0;
    CBalancedListNode* top = heavy_left ? RotateRight(p, root) : RotateLeft(p, root);
    p->balance = even ? sign : 0;
    child->balance = even ? -sign : 0;
    *shrunk = !even;
    return top;
  }
  // The child leans the other way, so its inner child is lifted by two rotations to the top. This
  // check comes before the first rotation, so a missing grandchild leaves the links as they were.
  CBalancedListNode* grand = heavy_left ? child->right_child : child->left_child;
  if (!grand) return nullptr;
  if (heavy_left) {
    RotateLeft(child, root);
    RotateRight(p, root);
  } else {
    RotateRight(child, root);
    RotateLeft(p, root);
  }
  // The two halves of grand are shared out between p and child, and the one receiving the shorter
  // half ends up leaning. For p at 2, child at -1 and grand at 1, p becomes -1 and child 0; with
  // grand at -1, p becomes 0 and child 1.
  p->balance = grand->balance == sign ? -sign : 0;
  child->balance = grand->balance == -sign ? sign : 0;
  grand->balance = 0;
  *shrunk = true;
  return grand;
}

int RetraceInsert(CBalancedListNode* node, CBalancedListNode** root) {
  // Climbs from the new leaf while subtrees keep growing. A parent that turns 0 had its shorter
  // side filled, so its height is unchanged and nothing above is affected; one that turns 1 or -1
  // grew by a level, so the climb goes on.
  for (CBalancedListNode *child = node, *p = node->parent; p; child = p, p = p->parent) {
    p->balance += p->left_child == child ? 1 : -1;
    if (p->balance == 0) return kTreeDone;
    if (p->balance == 2 || p->balance == -2) {
      bool shrunk = false;
      // After an insertion a rotation brings the subtree back to the height it had before, so no
      // ancestor needs correcting.
      return Rebalance(p, root, &shrunk) ? kTreeDone : kTreeBalanceError;
    }
  }
  return kTreeDone;
}

// The subtree on side `left` of `p` lost one level of height.
int RetraceRemove(CBalancedListNode* p, bool left, CBalancedListNode** root) {
  while (p) {
    p->balance += left ? -1 : 1;
    // The node was even before, so its other side still carries the full height and the ancestors
    // see no change. This is the reverse of insertion, where reaching 0 ends the walk.
    if (p->balance == 1 || p->balance == -1) return kTreeDone;
    CBalancedListNode* top = p;
    if (p->balance != 0) {
      bool shrunk = false;
      top = Rebalance(p, root, &shrunk);
      if (!top) return kTreeBalanceError;
      // The loop goes on only if the rotated subtree lost a level. Unlike insertion, one removal
      // can therefore cause rotations at several levels.
      if (!shrunk) return kTreeDone;
    }
    CBalancedListNode* parent = top->parent;
    // The side must be found from top, since after a rotation it is top and no longer p that hangs
    // from the parent.
    if (parent) left = parent->left_child == top;
    p = parent;
  }
  return kTreeDone;
}

void Attach(CBalancedListNode* node, CBalancedListNode* parent, bool as_left) {
  node->parent = parent;
  (as_left ? parent->left_child : parent->right_child) = node;
}
}  // namespace

int TreeInsert(CBalancedListNode* node, CBalancedListNode** root, int kind, CBalancedListNode* left,
               CBalancedListNode* right, bool rebalance) {
  node->parent = node->left_child = node->right_child = nullptr;
  node->balance = 0;
  // An empty tree takes the node as root whatever the kind, and left and right are ignored.
  if (!*root) {
    *root = node;
    node->left_neighbour = node->right_neighbour = nullptr;
    return kTreeDone;
  }
  switch (kind) {
    case kInsertEqual:
      if (!left) return kTreeInsertionError;
      if (!left->right_child) {
        Attach(node, left, false);
      } else {
        // When left already has a right subtree, the place directly after left in order is the
        // free left link of that subtree's first node.
        Attach(node, LeftmostDescendant(left->right_child), true);
      }
      LinkBetween(node, left, left->right_neighbour);
      break;
    case kInsertFirst:
      if (!right || right->left_child) return kTreeInsertionError;
      Attach(node, right, true);
      LinkBetween(node, right->left_neighbour, right);
      break;
    case kInsertLast:
      if (!left || left->right_child) return kTreeInsertionError;
      Attach(node, left, false);
      LinkBetween(node, left, left->right_neighbour);
      break;
    case kInsertBetween:
      // For two adjacent nodes at least one of the facing child links is free: if right has a left
      // subtree, left is the last node in it and so has no right child. Both being taken means the
      // pair was not adjacent.
      if (right && !right->left_child) {
        Attach(node, right, true);
      } else if (left && !left->right_child) {
        Attach(node, left, false);
      } else {
        return kTreeInsertionError;
      }
      LinkBetween(node, left, right);
      break;
    default:
      return kTreeInsertionError;
  }
  // Without rebalance the node is attached and linked, but the balances of its ancestors stay as
  // they were.
  return rebalance ? RetraceInsert(node, root) : kTreeDone;
}

int TreeRemove(CBalancedListNode* node, CBalancedListNode** root, bool rebalance) {
  UnlinkFromList(node);
  CBalancedListNode* start = nullptr;
  bool left_side = false;
  // A node with two children is replaced by its predecessor in order, which is relinked rather
  // than copied, so pointers held to other nodes stay valid.
  if (node->left_child && node->right_child) {
    CBalancedListNode* pred = RightmostDescendant(node->left_child);
    if (pred->right_child) return kTreeRemovalError;
    if (pred == node->left_child) {
      // The predecessor is the direct left child and moves up with its own left subtree, so the
      // level is lost on its left side and the retrace starts at the predecessor itself.
      start = pred;
      left_side = true;
    } else {
      start = pred->parent;
      left_side = false;
      // The predecessor lies deeper, so its left subtree fills its old place. The loss of height
      // is then on the right of its former parent, where the retrace begins.
      start->right_child = pred->left_child;
      if (pred->left_child) pred->left_child->parent = start;
      pred->left_child = node->left_child;
      node->left_child->parent = pred;
    }
    pred->right_child = node->right_child;
    node->right_child->parent = pred;
    // The predecessor takes over the removed node's balance, which still describes the heights
    // before the removal; the retrace then corrects it on its way up.
    pred->balance = node->balance;
    *HoldingLink(node, root) = pred;
    pred->parent = node->parent;
  } else {
    CBalancedListNode* child = node->left_child ? node->left_child : node->right_child;
    start = node->parent;
    if (start) left_side = start->left_child == node;
    *HoldingLink(node, root) = child;
    if (child) child->parent = node->parent;
  }
  node->parent = node->left_child = node->right_child = nullptr;
  node->balance = 0;
  // With no start the removed node was a root with at most one child, and no ancestor is left to
  // correct.
  return rebalance && start ? RetraceRemove(start, left_side, root) : kTreeDone;
}

// The balance is copied along with the links, so no retrace is needed. The replacement must have
// the same place in the sweep order, and must not be in the tree already, because its old links
// are overwritten without being closed.
void ReplaceTreeNode(CBalancedListNode* node, CBalancedListNode* other, CBalancedListNode** root) {
  if (node == other) return;
  *HoldingLink(node, root) = other;
  other->parent = node->parent;
  other->left_child = node->left_child;
  other->right_child = node->right_child;
  other->balance = node->balance;
  if (other->left_child) other->left_child->parent = other;
  if (other->right_child) other->right_child->parent = other;
  other->left_neighbour = node->left_neighbour;
  other->right_neighbour = node->right_neighbour;
  if (other->left_neighbour) other->left_neighbour->right_neighbour = other;
  if (other->right_neighbour) other->right_neighbour->left_neighbour = other;
  InitTreeNode(node);
}

void RetargetNode(SweepNode* node, CPolyGraph* graph, int edge) {
  node->graph = graph;
  node->edge = edge;
  // The pending counts are not lowered here. Events of the node have to go through Unlink first,
  // while graph and edge still lead to the point that was counted.
  node->left_event = node->right_event = nullptr;
}

// ---- The event heap ----

namespace {
// The end of the node's edge with the larger index: the lower end in the sweep.
int& LowerEndPending(const SweepNode* node) {
  const GraphEdge& edge = node->graph->edges[node->edge];
  return node->graph->point_sweep[edge.start > edge.end ? edge.start : edge.end].pending;
}
}  // namespace

// Arguments are heap positions, not slots. Events at exactly the same point are not above each
// other, so Sift leaves them in place.
bool CSweepEventHeap::Above(int a, int b) const {
  const SweepEvent &ea = slots[positions[a]], &eb = slots[positions[b]];
  return ea.y < eb.y || (ea.y == eb.y && ea.x < eb.x);
}

bool CSweepEventHeap::AddEvent(SweepNode* left, SweepNode* right, double x, double y, float t_left, float t_right) {
  // The slot array does not grow, which keeps the event addresses stored in the nodes valid.
  if (count >= capacity) return false;
  const int slot = count;
  SweepEvent& event = slots[slot];
  event = SweepEvent{left, right, x, y, t_left, t_right, count};
  left->right_event = &event;
  right->left_event = &event;
  // Each of the two edges counts the event at its own lower end. If the edges share that end, its
  // count rises by two, and Unlink takes both away again.
  ++LowerEndPending(left);
  ++LowerEndPending(right);
  positions[count++] = slot;
  Sift(count - 1);
  return true;
}

bool CSweepEventHeap::PeekEvent(SweepNode** left, SweepNode** right, double* x, double* y, float* t_left,
                                float* t_right) const {
  if (count == 0) return false;
  const SweepEvent& top = slots[positions[0]];
  *left = top.left;
  *right = top.right;
  *x = top.x;
  *y = top.y;
  *t_left = top.t_left;
  *t_right = top.t_right;
  return true;
}

void CSweepEventHeap::Unlink(SweepEvent* event) {
  if (event->left) {
    --LowerEndPending(event->left);
    event->left->right_event = nullptr;
  }
  if (event->right) {
    --LowerEndPending(event->right);
    event->right->left_event = nullptr;
  }
  event->left = event->right = nullptr;
}

void CSweepEventHeap::MoveSlot(int from, int to) {
  if (from == to) return;
  SweepEvent& moved = slots[to];
  moved = slots[from];
  if (moved.left) moved.left->right_event = &moved;
  if (moved.right) moved.right->left_event = &moved;
  // The record still knows its heap position, so only the entry there has to name the new slot.
  // The record formerly in the target slot is overwritten, so it must have been unlinked before.
  positions[moved.heap_position] = to;
}

void CSweepEventHeap::Sift(int position) {
  // Swaps entries of positions, not the event records, so the nodes' event pointers stay correct
  // during sifting.
  auto exchange = [&](int a, int b) {
    const int slot = positions[a];
    positions[a] = positions[b];
    positions[b] = slot;
    slots[positions[a]].heap_position = a;
    slots[positions[b]].heap_position = b;
  };
  // Both directions are tried because the event may have replaced any other one. If it rises, the
  // second loop ends at once. The parent of position 4 is (4 - 1) / 2 = 1, whose children are 3
  // and 4.
  while (position > 0 && Above(position, (position - 1) / 2)) {
    exchange(position, (position - 1) / 2);
    position = (position - 1) / 2;
  }
  for (;;) {
    const int a = 2 * position + 1, b = a + 1;
    int best = position;
    if (a < count && Above(a, best)) best = a;
    if (b < count && Above(b, best)) best = b;
    if (best == position) return;
    exchange(position, best);
    position = best;
  }
}

bool AllocateSweepStructures(CPolyGraph* owner, int edges) {
  // A graph that already owns structures keeps them with their present capacity, and the edge
  // count passed in is not looked at.
  if (owner->flags & kGraphSweepOwned) return true;
  const int capacity = edges > 0 ? edges : 1;
  auto* pool = static_cast<SweepNodePool*>(PolyMalloc(sizeof(SweepNodePool)));
  auto* nodes = static_cast<SweepNode*>(PolyMalloc(sizeof(SweepNode) * capacity));
  auto* heap = static_cast<CSweepEventHeap*>(PolyMalloc(sizeof(CSweepEventHeap)));
  auto* slots = static_cast<SweepEvent*>(PolyMalloc(sizeof(SweepEvent) * capacity));
  auto* positions = static_cast<int*>(PolyMalloc(sizeof(int) * capacity));
  if (!pool || !nodes || !heap || !slots || !positions) {
    PolyFree(pool);
    PolyFree(nodes);
    PolyFree(heap);
    PolyFree(slots);
    PolyFree(positions);
    return false;
  }
  *pool = SweepNodePool{0, capacity, nodes, nullptr};
  // The block is raw memory, so the constructor is run in place to set the count to 0 before the
  // arrays are attached.
  new (heap) CSweepEventHeap();
  heap->capacity = capacity;
  heap->slots = slots;
  heap->positions = positions;
  owner->pool = pool;
  owner->heap = heap;
  owner->flags |= kGraphSweepOwned;
  return true;
}

void FreeSweepStructures(CPolyGraph* owner) {
  if (!(owner->flags & kGraphSweepOwned)) return;
  // The inner arrays go first, as their addresses are read from the pool and heap blocks. Clearing
  // the flag at the end makes a second call do nothing.
  PolyFree(owner->pool->nodes);
  PolyFree(owner->pool);
  PolyFree(owner->heap->slots);
  PolyFree(owner->heap->positions);
  PolyFree(owner->heap);
  owner->pool = nullptr;
  owner->heap = nullptr;
  owner->flags &= ~kGraphSweepOwned;
}
