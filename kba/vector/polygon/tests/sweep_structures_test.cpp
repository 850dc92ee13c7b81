// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep line's balanced tree, node pool and event heap: their invariants after seeded
// random operations, and the edge cases of empty, full and reordered structures.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kba/vector/polygon/poly_graph.h"
#include "kba/vector/polygon/sweep_structures.h"
#include "kba/vector/styles/sweep_helpers.h"

namespace {

// Height of the subtree; checks parents and balances on the way (-1 on a fault).
int CheckedHeight(const CBalancedListNode* node, const CBalancedListNode* parent) {
  // An empty subtree has height 0, so an empty tree passes and a leaf comes out as 1.
  if (!node) return 0;
  if (node->parent != parent) return -1;
  const int l = CheckedHeight(node->left_child, node), r = CheckedHeight(node->right_child, node);
  // The stored balance must be left height minus right height: a node with just a left leaf has l
  // = 1 and r = 0, so it must hold 1. A -1 from either child is passed up, so one fault anywhere
  // reaches the root.
  if (l < 0 || r < 0 || l - r != node->balance || node->balance < -1 || node->balance > 1) return -1;
  return 1 + std::max(l, r);
}

// Follows the child links alone, so ExpectTree can hold the neighbour links against an independent
// walk.
void InOrder(const CBalancedListNode* node, std::vector<const CBalancedListNode*>& out) {
  if (!node) return;
  InOrder(node->left_child, out);
  out.push_back(node);
  InOrder(node->right_child, out);
}

// The tree is balanced, and its in-order walk is the neighbour list and the expected order.
void ExpectTree(const CBalancedListNode* root, const std::vector<CBalancedListNode*>& order) {
  ASSERT_GE(CheckedHeight(root, nullptr), 0) << "parents and balances";
  std::vector<const CBalancedListNode*> walk;
  InOrder(root, walk);
  // Has to be fatal, because the loop below indexes both vectors by the same i.
  ASSERT_EQ(walk.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    ASSERT_EQ(walk[i], order[i]) << i;
    // The first node must have no left neighbour and the last no right one; null stands for both
    // ends.
    EXPECT_EQ(order[i]->left_neighbour, i ? order[i - 1] : nullptr);
    EXPECT_EQ(order[i]->right_neighbour, i + 1 < order.size() ? order[i + 1] : nullptr);
  }
}

// The vector order is a plain model of the tree: each step changes both, then compares them in
// full. Nodes are initialised once, before the loop, so a removed node must be fit for insertion
// again as TreeRemove leaves it.
TEST(SweepTree, StaysBalancedAndOrderedThroughRandomInsertionsAndRemovals) {
  std::vector<CBalancedListNode> nodes(600);
  for (CBalancedListNode& n : nodes) InitTreeNode(&n);
  CBalancedListNode* root = nullptr;
  std::vector<CBalancedListNode*> order, unused;
  for (CBalancedListNode& n : nodes) unused.push_back(&n);
  std::mt19937 random(224);
  for (int step = 0; step < 3000; ++step) {
    // Inserts about two times in three, so the tree grows until unused runs dry and a removal is
    // forced; an empty tree forces an insertion.
    const bool insert = order.empty() || (!unused.empty() && random() % 3 != 0);
    if (insert) {
      CBalancedListNode* node = unused.back();
      unused.pop_back();
      // The new node goes before order[at], and at may equal the size. With three nodes and at =
      // 3, left is order[2] and right is null, which gives kInsertLast.
      const size_t at = random() % (order.size() + 1);
      CBalancedListNode* left = at ? order[at - 1] : nullptr;
      CBalancedListNode* right = at < order.size() ? order[at] : nullptr;
      int kind = !left ? kInsertFirst : !right ? kInsertLast : kInsertBetween;
      // Now and then as "right after the left node", which finds its own place below it.
      if (left && random() % 4 == 0) kind = kInsertEqual;
      ASSERT_EQ(TreeInsert(node, &root, kind, left, right, true), kTreeDone) << step;
      order.insert(order.begin() + static_cast<long>(at), node);
    } else {
      const size_t at = random() % order.size();
      ASSERT_EQ(TreeRemove(order[at], &root, true), kTreeDone) << step;
      unused.push_back(order[at]);
      order.erase(order.begin() + static_cast<long>(at));
    }
    ExpectTree(root, order);
    // A fatal assertion inside ExpectTree leaves only that helper, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
  }
}

// With an empty tree even kInsertBetween with two null neighbours is accepted.
TEST(SweepTree, TheFirstNodeBecomesTheRootWithoutNeighbours) {
  CBalancedListNode a;
  InitTreeNode(&a);
  CBalancedListNode* root = nullptr;
  ASSERT_EQ(TreeInsert(&a, &root, kInsertBetween, nullptr, nullptr, true), kTreeDone);
  EXPECT_EQ(root, &a);
  EXPECT_EQ(a.left_neighbour, nullptr);
  EXPECT_EQ(a.right_neighbour, nullptr);
}

TEST(SweepTree, RemovingTheRootOfThreeKeepsTheOtherTwoInOrder) {
  CBalancedListNode n[3];
  for (CBalancedListNode& x : n) InitTreeNode(&x);
  CBalancedListNode* root = nullptr;
  // The middle node goes in first, so it is the root with a child on each side when it is removed.
  TreeInsert(&n[1], &root, kInsertFirst, nullptr, nullptr, true);
  TreeInsert(&n[0], &root, kInsertFirst, nullptr, &n[1], true);
  TreeInsert(&n[2], &root, kInsertLast, &n[1], nullptr, true);
  ASSERT_EQ(root, &n[1]);
  ASSERT_EQ(TreeRemove(&n[1], &root, true), kTreeDone);
  ExpectTree(root, {&n[0], &n[2]});
}

TEST(SweepTree, InsertionsThatCannotHoldAreRefused) {
  CBalancedListNode n[3];
  for (CBalancedListNode& x : n) InitTreeNode(&x);
  CBalancedListNode* root = nullptr;
  TreeInsert(&n[0], &root, kInsertFirst, nullptr, nullptr, true);
  // The tree is not empty now, and kInsertEqual has no left node to go after.
  EXPECT_EQ(TreeInsert(&n[1], &root, kInsertEqual, nullptr, nullptr, true), kTreeInsertionError);
  EXPECT_EQ(TreeInsert(&n[1], &root, 9, &n[0], nullptr, true), kTreeInsertionError);
  // The refused calls must have left n[1] out of the tree, as it is inserted here and the next
  // check relies on it being the right child of n[0].
  TreeInsert(&n[1], &root, kInsertLast, &n[0], nullptr, true);
  EXPECT_EQ(TreeInsert(&n[2], &root, kInsertLast, &n[0], nullptr, true), kTreeInsertionError)
      << "the node has a right child";
}

// A graph of vertical edges whose lower ends carry the pending counts of events.
class SweepGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    // Edge i runs from point 2i at (i, 0) to point 2i + 1 at (i, 10); edge 3 joins points 6 and 7.
    for (int i = 0; i < kEdges; ++i) {
      graph_.AppendPoint(static_cast<float>(i), 0);
      graph_.AppendPoint(static_cast<float>(i), 10);
    }
    for (int i = 0; i < kEdges; ++i) graph_.AppendEdge(2 * i, 2 * i + 1);
    ASSERT_TRUE(graph_.Attach(kGraphPointSweep, true) && graph_.Attach(kGraphEdgeGeometry, true) &&
                graph_.Attach(kGraphEdgeSource, true));
    ASSERT_TRUE(AllocateSweepStructures(&graph_, kEdges));
  }
  // No two edges share a point, so this count belongs to edge e alone.
  int Pending(int e) const { return graph_.point_sweep[graph_.edges[e].end].pending; }

  static constexpr int kEdges = 64;
  CPolyGraph graph_;
};

TEST_F(SweepGraph, EventsComeOutOrderedByYThenXThroughRandomRemovals) {
  SweepNodePool* pool = graph_.pool;
  CSweepEventHeap* heap = graph_.heap;
  std::vector<SweepNode*> nodes;
  for (int i = 0; i < kEdges; ++i) nodes.push_back(NewSweepNode(pool, &graph_, i));
  std::mt19937 random(30224);
  // Both bounds are included, giving 21 values of y for 32 events: some must share a y, so the
  // order by x is tested too.
  std::uniform_int_distribution<int> coordinate(0, 20);
  // Events between node 2k and 2k+1, some removed from the middle again.
  for (int k = 0; k + 1 < kEdges; k += 2)
    ASSERT_TRUE(heap->AddEvent(nodes[k], nodes[k + 1], static_cast<float>(coordinate(random)),
                               static_cast<float>(coordinate(random)), 0.5f, 0.5f));
  // Nodes 0, 8, ... 56 are each the left one of their pair, so the event dropped is the one on
  // their right: 8 of the 32 go.
  for (int k = 0; k + 1 < kEdges; k += 8) RemoveNodeEvent(heap, nodes[k], false);
  for (int i = 0; i < heap->count; ++i) {
    // positions leads from heap place to slot and heap_position leads back, while the nodes point
    // at the slot itself; removals must keep all of these in step.
    const SweepEvent& e = heap->slots[heap->positions[i]];
    EXPECT_EQ(e.heap_position, i);
    EXPECT_EQ(e.left->right_event, &e);
    EXPECT_EQ(e.right->left_event, &e);
  }
  std::vector<std::pair<double, double>> popped;
  SweepNode *l = nullptr, *r = nullptr;
  double x = 0, y = 0;
  float tl = 0, tr = 0;
  while (ExtractEvent(heap, &l, &r, &x, &y, &tl, &tr)) popped.push_back({y, x});
  EXPECT_EQ(popped.size(), static_cast<size_t>(kEdges / 2 - kEdges / 8));
  // The pairs hold y before x, so their default comparison is the expected event order.
  EXPECT_TRUE(std::is_sorted(popped.begin(), popped.end()));
  for (int e = 0; e < kEdges; ++e) EXPECT_EQ(Pending(e), 0) << "every pending count given back";
}

TEST_F(SweepGraph, PopsTheSpecifiedOrderAndRefusesWhenFull) {
  SweepNode* n[6];
  for (int i = 0; i < 6; ++i) n[i] = NewSweepNode(graph_.pool, &graph_, i);
  CSweepEventHeap* heap = graph_.heap;
  heap->AddEvent(n[0], n[1], 5, 1, 0, 0);
  heap->AddEvent(n[2], n[3], 2, 1, 0, 0);
  heap->AddEvent(n[4], n[5], 9, 0, 0, 0);
  SweepNode *l = nullptr, *r = nullptr;
  double x = 0, y = 0;
  float tl = 0, tr = 0;
  std::vector<double> xs;
  while (ExtractEvent(heap, &l, &r, &x, &y, &tl, &tr)) xs.push_back(x);
  // The event at y = 0 comes first despite its larger x; the two at y = 1 then follow by x, 2
  // before 5.
  EXPECT_EQ(xs, (std::vector<double>{9, 2, 5}));
  // Makes the emptied heap count as full, so the next event is refused.
  heap->capacity = 0;
  EXPECT_FALSE(heap->AddEvent(n[0], n[1], 1, 1, 0, 0));
  // A refused event must leave no trace: no pending count and no link from its node.
  EXPECT_EQ(Pending(0), 0);
  EXPECT_EQ(n[0]->right_event, nullptr);
  heap->capacity = kEdges;
}

TEST_F(SweepGraph, ThePoolStaysPackedAndItsTablesFollowAMovedNode) {
  SweepNodePool* pool = graph_.pool;
  pool->capacity = 3;
  SweepNode* a = NewSweepNode(pool, &graph_, 0);
  SweepNode* b = NewSweepNode(pool, &graph_, 1);
  SweepNode* c = NewSweepNode(pool, &graph_, 2);
  EXPECT_EQ(NewSweepNode(pool, &graph_, 3), nullptr) << "the pool is full";
  EXPECT_EQ(pool->count, 3);
  TreeInsert(a, &pool->root, kInsertFirst, nullptr, nullptr, true);
  TreeInsert(b, &pool->root, kInsertLast, a, nullptr, true);
  TreeInsert(c, &pool->root, kInsertBetween, b, nullptr, true);
  graph_.heap->AddEvent(b, c, 1, 2, 0, 0);
  graph_.source[0].node = nullptr;
  // Removing slot 0 moves the last node, edge 2, into it. From here a points at that moved node
  // and c no longer names a live one.
  RemoveFromSweep(pool, graph_.heap, a, true);
  EXPECT_EQ(pool->count, 2);
  // The last node (edge 2) now lives in the first slot.
  EXPECT_EQ(a->edge, 2);
  // Each reference to the moved node must follow it: the edge's table entry, the event's right
  // node, the neighbour link and the tree links.
  EXPECT_EQ(graph_.source[2].node, a);
  EXPECT_EQ(graph_.heap->slots[graph_.heap->positions[0]].right, a);
  EXPECT_EQ(b->right_neighbour, a);
  ExpectTree(pool->root, {b, a});
  pool->capacity = kEdges;
}

}  // namespace
