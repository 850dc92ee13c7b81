// SPDX-License-Identifier: GPL-3.0-or-later
// The node lists against a std::list model: seeded random scripts of insertions, removals,
// swaps and moves through the flat calls and the iterator (fast index on and off, removal
// during a walk, nodes that hold no object), checked after every step; the edge cases of the
// calls as a table; the iterator's locks; walks with flag masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <random>
#include <type_traits>
#include <vector>

#include "kba/node_database.h"
#include "kba/node_server.h"

namespace {

// A held object that counts the live ones, so that every release is seen.
class Item final : public CObjBase {
 public:
  explicit Item(int id) : id_(id) { ++live; }
  ~Item() override { --live; }
  int id() const { return id_; }
  static inline int live = 0;

 private:
  int id_;
};

int IdOf(CStdNode* node) {
  const auto* item = static_cast<Item*>(KDBEGetData(node));
  return item ? item->id() : -1;  // -1: a node that holds no object
}

// A list and its model, compared after every step.
class Scripted {
 public:
  explicit Scripted(int fast) : server_(KDBECreateServer(fast)) {}
  ~Scripted() { KDBEDestroyServer(server_); }

  CStdServer* server() const { return server_; }
  std::list<int>& model() { return model_; }

  CStdNode* NodeAt(size_t at) { return KDBEGetNode(server_, static_cast<int64_t>(at)); }
  std::list<int>::iterator ModelAt(size_t at) { return std::next(model_.begin(), static_cast<long>(at)); }
  CStdNode* NewNode(int id) { return KDBECreateNode(id < 0 ? nullptr : new Item(id), 0); }

  void Check(const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(KDBEGetCount(server_), model_.size());
    std::vector<int> forward;
    for (CStdNode* node = KDBEGetFirstNode(server_); node; node = KDBEGetNextNode(node)) forward.push_back(IdOf(node));
    std::vector<int> backward;
    for (CStdNode* node = KDBEGetLastNode(server_); node; node = KDBEGetPrevNode(node)) backward.push_back(IdOf(node));
    std::reverse(backward.begin(), backward.end());
    const std::vector<int> expected(model_.begin(), model_.end());
    ASSERT_EQ(forward, expected);
    ASSERT_EQ(backward, expected);
    uint32_t at = 0;
    for (CStdNode* node = KDBEGetFirstNode(server_); node; node = KDBEGetNextNode(node), ++at) {
      ASSERT_EQ(KDBEGetNode(server_, int64_t{at}), node);
      ASSERT_EQ(KDBEGetAbsIndex(server_, node), at);
      ASSERT_EQ(KDBEGetServer(node), server_);
      ASSERT_EQ(node->Flags() & CStdNode::kDetached, 0u);
    }
    ASSERT_EQ(KDBEGetNode(server_, int64_t{at}), nullptr);
  }

 private:
  CStdServer* server_;
  std::list<int> model_;
};

// A list with no chain of its own, to reach CServer's copies.
class EmptyServer final : public CServer {
 public:
  using CServer::CServer;
  using CServer::operator=;
  CStdNode* GetFirst() override { return nullptr; }
  CStdNode* GetLast() override { return nullptr; }
  CStdNode* GetPrev(CStdNode*) override { return nullptr; }
  CStdNode* GetNext(CStdNode*) override { return nullptr; }
  CStdNode* Attach(CStdNode*, CStdNode*) override { return nullptr; }
  CStdNode* Detach(CStdNode*) override { return nullptr; }
  CStdNode* FindNode(CObjBase*) override { return nullptr; }
  void EnableFastIndex(int) override {}
  void CreateFastIndex() override {}
  CStdNode* GetNode(uint32_t) override { return nullptr; }
  uint32_t GetAbsIndex(CStdNode*) override { return 0xFFFFFFFFu; }
  ULONG LockForRead() override { return 0; }
  ULONG LockForWrite() override { return 0; }
  ULONG Unlock() override { return 0; }
};

static_assert(!std::is_copy_constructible_v<CStdServer> && !std::is_copy_assignable_v<CStdServer>);

TEST(NodeLists, CopiesTakeParentAndExtraWordButNotTheCount) {
  CObjBase parent;
  EmptyServer source;
  source.SetParent(&parent);
  source.SetValue(7);
  source.AddRef();
  EXPECT_EQ(source.AddRef(), 3u);
  EmptyServer copy(source);
  EXPECT_EQ(copy.References(), 1u);
  EXPECT_EQ(copy.Parent(), &parent);
  EXPECT_EQ(copy.Value(), 7);
  EmptyServer target;
  target.AddRef();
  target = source;
  EXPECT_EQ(target.References(), 2u);
  EXPECT_EQ(target.Parent(), &parent);
  EXPECT_EQ(target.Value(), 7);
}

TEST(NodeLists, RandomScriptsMatchAStdListModel) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Scripted list(static_cast<int>(seed % 2));
    auto& model = list.model();
    auto pick = [&](size_t size) { return static_cast<size_t>(random() % size); };
    int next_id = 0;
    for (int step = 0; step < 600; ++step) {
      const size_t size = model.size();
      // Every tenth new node holds no object.
      const int id = next_id % 10 == 9 ? -1 : next_id;
      switch (random() % 12) {
        case 0:
          KDBEAddToEnd(list.server(), list.NewNode(id));
          model.push_back(id);
          ++next_id;
          break;
        case 1:
          KDBEAddToBegin(list.server(), list.NewNode(id));
          model.push_front(id);
          ++next_id;
          break;
        case 2: {
          const size_t at = size ? pick(size) : 0;
          KDBEAddAfter(list.server(), size ? list.NodeAt(at) : nullptr, list.NewNode(id));
          model.insert(size ? std::next(list.ModelAt(at)) : model.begin(), id);
          ++next_id;
          break;
        }
        case 3: {
          const size_t at = size ? pick(size + 1) : 0;  // size: before nothing, at the end
          KDBEAddBefore(list.server(), list.NodeAt(at), list.NewNode(id));
          model.insert(list.ModelAt(at), id);
          ++next_id;
          break;
        }
        case 4:
          if (!size) break;
          if (const size_t at = pick(size); true) {
            KDBEDelete(list.NodeAt(at));
            model.erase(list.ModelAt(at));
          }
          break;
        case 5:
          if (!size) break;
          if (const size_t at = pick(size); true) {
            CStdNode* removed = KDBERemove(list.NodeAt(at));
            EXPECT_EQ(KDBEGetServer(removed), nullptr);
            EXPECT_NE(removed->Flags() & CStdNode::kDetached, 0u);
            model.erase(list.ModelAt(at));
            KDBEDestroyNode(removed);
          }
          break;
        case 6:
          if (size < 2) break;
          if (const size_t a = pick(size), b = pick(size); a != b) {
            KDBESwapNodes(list.NodeAt(a), list.NodeAt(b));
            std::iter_swap(list.ModelAt(a), list.ModelAt(b));
          }
          break;
        case 7:
          if (!size) break;
          if (const size_t at = pick(size); true) {
            KDBEToEnd(list.NodeAt(at));
            model.splice(model.end(), model, list.ModelAt(at));
          }
          break;
        case 8:
          if (!size) break;
          if (const size_t at = pick(size); true) {
            KDBEToBegin(list.NodeAt(at));
            model.splice(model.begin(), model, list.ModelAt(at));
          }
          break;
        case 9:
          if (!size) break;
          if (const size_t at = pick(size); true) {
            KDBEMoveForward(list.NodeAt(at));
            if (at + 1 < size) std::iter_swap(list.ModelAt(at), list.ModelAt(at + 1));
          }
          break;
        case 10:
          if (!size) break;
          if (const size_t at = pick(size); true) {
            KDBEMoveBackward(list.NodeAt(at));
            if (at > 0) std::iter_swap(list.ModelAt(at), list.ModelAt(at - 1));
          }
          break;
        case 11:
          KDBESetFastIndex(list.server(), static_cast<int>(random() % 2));
          break;
      }
      list.Check("after a step");
    }
    // Removal during a walk: the iterator deletes every node whose object has an even id; the
    // position of a deleted node moves to the list's first node, so the walk starts again.
    CIterator walk(list.server());
    while (walk.GetPos()) {
      if (IdOf(walk.GetPos()) % 2 == 0) {
        walk.Delete();
      } else {
        walk.NextPos();
      }
    }
    model.remove_if([](int value) { return value % 2 == 0; });
    list.Check("after the walk");
  }
  EXPECT_EQ(Item::live, 0) << "every held object was released";
}

// The fast index keeps each node's position in the node itself; a new node has none.
TEST(NodeLists, TheFastIndexNumbersEveryNode) {
  Scripted list(1);
  for (int id = 0; id < 5; ++id) KDBEAddToBegin(list.server(), list.NewNode(id));
  KDBEDelete(KDBEGetNode(list.server(), int64_t{2}));
  for (uint32_t at = 0; at < 4; ++at) EXPECT_EQ(KDBEGetNode(list.server(), int64_t{at})->Index(), int32_t(at));
  CStdNode* detached = list.NewNode(9);
  EXPECT_EQ(detached->Index(), -1);
  EXPECT_EQ(detached->Flags(), CStdNode::kDetached);
  EXPECT_EQ(KDBEGetAbsIndex(list.server(), detached), 4294967295);
  KDBEDestroyNode(detached);
}

// The calls' edge cases on the list 0 1 2 3, each step from a fresh list.
TEST(NodeLists, EdgeCasesOfTheCalls) {
  const struct {
    const char* what;
    void (*step)(CStdServer* list);
    std::vector<int> after;
  } cases[] = {
      {"adding before nothing appends", [](CStdServer* l) { KDBEAddBefore(l, nullptr, KDBECreateNode(new Item(9), 0)); },
       {0, 1, 2, 3, 9}},
      {"adding after nothing inserts at the head",
       [](CStdServer* l) { KDBEAddAfter(l, nullptr, KDBECreateNode(new Item(9), 0)); }, {9, 0, 1, 2, 3}},
      {"the last to the end", [](CStdServer* l) { KDBEToEnd(KDBEGetLastNode(l)); }, {0, 1, 2, 3}},
      {"the first to the head", [](CStdServer* l) { KDBEToBegin(KDBEGetFirstNode(l)); }, {0, 1, 2, 3}},
      {"the last forward", [](CStdServer* l) { KDBEMoveForward(KDBEGetLastNode(l)); }, {0, 1, 2, 3}},
      {"the first backward", [](CStdServer* l) { KDBEMoveBackward(KDBEGetFirstNode(l)); }, {0, 1, 2, 3}},
      {"the second backward", [](CStdServer* l) { KDBEMoveBackward(KDBEGetNode(l, int64_t{1})); }, {1, 0, 2, 3}},
      {"an adjacent pair", [](CStdServer* l) { KDBESwapNodes(KDBEGetNode(l, int64_t{1}), KDBEGetNode(l, int64_t{2})); },
       {0, 2, 1, 3}},
      {"an adjacent pair backwards",
       [](CStdServer* l) { KDBESwapNodes(KDBEGetNode(l, int64_t{2}), KDBEGetNode(l, int64_t{1})); }, {0, 2, 1, 3}},
      {"the ends", [](CStdServer* l) { KDBESwapNodes(KDBEGetLastNode(l), KDBEGetFirstNode(l)); }, {3, 1, 2, 0}},
      {"an object deleted", [](CStdServer* l) { KDBEDelete(l, KDBEGetData(KDBEGetNode(l, int64_t{2}))); }, {0, 1, 3}},
      {"the node two after the first", [](CStdServer* l) { KDBEDelete(KDBEGetNode(l, KDBEGetFirstNode(l), 2)); },
       {0, 1, 3}},
      {"a node of a sum of places", [](CStdServer* l) { KDBEDelete(KDBEGetNode(l, int64_t{1}, int64_t{2})); }, {0, 1, 2}},
      {"a refused node", [](CStdServer* l) { EXPECT_EQ(KDBECreateNode(nullptr, 0x20000), nullptr); }, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int fast : {0, 1}) {
      Scripted list(fast);
      for (int id = 0; id < 4; ++id) {
        KDBEAddToEnd(list.server(), list.NewNode(id));
        list.model().push_back(id);
      }
      c.step(list.server());
      list.model().assign(c.after.begin(), c.after.end());
      list.Check(c.what);
    }
  }
  EXPECT_EQ(Item::live, 0);
  EXPECT_EQ(KDBECreateNode(nullptr, 0x40000), nullptr);
  EXPECT_EQ(KDBECreateLinkNode(nullptr), nullptr);
}

int CountVisit(CStdNode*, void* count) {
  ++*static_cast<int*>(count);
  return 0;
}

int IsThree(CStdNode* node, void*) { return IdOf(node) == 3; }

TEST(NodeLists, WalksChooseNodesByTheirUserFlags) {
  Scripted list(0);
  for (int id = 0; id < 6; ++id) KDBEAddToEnd(list.server(), list.NewNode(id));
  KDBESetUserFlags(KDBEGetNode(list.server(), int64_t{1}), 0x0001);
  KDBESetUserFlags(KDBEGetNode(list.server(), int64_t{3}), 0x0003);
  KDBEResetUserFlags(KDBEGetNode(list.server(), int64_t{3}), 0x0001);
  int visits = 0;
  KDBEForEach(list.server(), CountVisit, &visits, 0);
  EXPECT_EQ(visits, 6);
  visits = 0;
  KDBEForEach(list.server(), CountVisit, &visits, 0x0003);
  EXPECT_EQ(visits, 2);
  visits = 0;
  KDBEForEach(KDBEGetNode(list.server(), int64_t{2}), CountVisit, &visits, 0x0002);
  EXPECT_EQ(visits, 1);
  KDBEForEach(static_cast<CStdNode*>(nullptr), CountVisit, &visits, 0);
  EXPECT_EQ(KDBEFindFirst(list.server(), IsThree, nullptr, 0), KDBEGetNode(list.server(), int64_t{3}));
  EXPECT_EQ(KDBEFindFirst(list.server(), IsThree, nullptr, 0x0001), nullptr);
  EXPECT_EQ(KDBEFindNext(KDBEGetNode(list.server(), int64_t{3}), IsThree, nullptr, 0),
            KDBEGetNode(list.server(), int64_t{3}));
  // The list's own bit 31 is neither shown nor touched by the user flags.
  CStdNode* detached = list.NewNode(7);
  KDBESetUserFlags(detached, 0x8001);
  EXPECT_EQ(KDBEGetUserFlags(detached), 0x8001);
  KDBEResetUserFlags(detached, 0xFFFF);
  EXPECT_EQ(detached->Flags(), CStdNode::kDetached);
  KDBEDestroyNode(detached);
}

TEST(NodeLists, TheIteratorKeepsItsPositionOnTheList) {
  Scripted list(0);
  for (int id = 0; id < 4; ++id) KDBEAddToEnd(list.server(), list.NewNode(id));
  CIterator at(list.server());
  EXPECT_EQ(IdOf(at.GetPos()), 0);
  EXPECT_EQ(static_cast<Item*>(++at)->id(), 1);
  EXPECT_EQ(static_cast<Item*>(at++)->id(), 1);
  EXPECT_EQ(IdOf(at.GetPos()), 2);
  EXPECT_EQ(static_cast<Item*>(at[1])->id(), 3);
  EXPECT_EQ(at.GetIndex(at.GetPos()), 2 + 2) << "the position's index added to the node's";
  at.FirstPos();
  EXPECT_EQ(at.GetIndex(KDBEGetLastNode(list.server())), 3);
  at.StorePos();
  at.LastPos();
  at.Delete();  // the position elsewhere than first: it moves to the first node
  EXPECT_EQ(IdOf(at.GetPos()), 0);
  at.Delete();  // the first node: it moves to the new first
  EXPECT_EQ(IdOf(at.GetPos()), 1);
  at.RestorePos();  // the stored node went: the position stays
  EXPECT_EQ(IdOf(at.GetPos()), 1);
  at.AddAfter(list.NewNode(8));
  EXPECT_EQ(IdOf(at.GetPos()), 8);
  at.AddBefore(list.NewNode(9));
  list.model() = {1, 9, 8, 2};
  list.Check("after the iterator's additions");
  CStdNode* removed = at.Remove(static_cast<CObjBase*>(KDBEGetData(KDBEGetLastNode(list.server()))));
  EXPECT_EQ(IdOf(removed), 2);
  KDBEDestroyNode(removed);
  EXPECT_EQ(at.GetCount(), 3);
  // Moves without a node move the position's.
  at.MoveForward();
  at.SetFirstPos();
  at.ToEnd();
  list.model() = {8, 9, 1};
  list.Check("after moving the position's nodes");
  EXPECT_EQ(IdOf(at.GetNode()), 1);
  EXPECT_EQ(IdOf(at.SetLastPos()), 1);
  at.MoveBackward();
  at.SetFirstPos();
  at.ToBegin();  // already first: nothing
  list.model() = {8, 1, 9};
  list.Check("after moving the position's node back");
  EXPECT_EQ(at.CreateLinkNode(at.GetNode()), nullptr);
}

TEST(NodeLists, IteratorLocksHoldTheListUntilGivenBack) {
  CStdServer* server = KDBECreateServer(0);
  EXPECT_EQ(server->References(), 1u);
  {
    CIterator walk(server);
    EXPECT_EQ(server->References(), 1u) << "the constructor's lock is given back";
    walk.LockForRead();
    walk.LockForWrite();
    walk.Unlock();
    EXPECT_TRUE(walk.IsLocked());
    EXPECT_EQ(server->References(), 2u);
    KDBEDestroyServer(server);  // the creator lets go; the iterator's lock keeps the list
    EXPECT_EQ(server->References(), 1u);
  }  // the destructor gives back the last lock, and the list goes
  EXPECT_EQ(Item::live, 0);
}

}  // namespace
