// SPDX-License-Identifier: GPL-3.0-or-later
// The pack's lists: linking at both ends, the position index against the walk after random
// edits, union lists visiting their members in place, node kinds and what they do with their
// data, the helper functions, and the lock that counts nesting and never waits.
#include "vexport/model/server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "platform/win/process.h"
#include "vexport/model/node_helpers.h"

namespace {

using namespace vexport;

// An object that counts its live instances, to see who releases what.
struct Counted : CObjBase {
  static inline int live = 0;
  explicit Counted(int id = 0) : id(id) { ++live; }
  ~Counted() override { --live; }
  int id;
};

// A list of object nodes holding Counted objects 0..n-1.
struct List {
  CStdServer* server = srvCreate(0);
  std::vector<CNode*> nodes;
  explicit List(int n = 0, int fast = 0) {
    srvEnableFastIndex(server, fast);
    for (int i = 0; i < n; ++i) nodes.push_back(srvAddToEnd(server, nodeCreate(new Counted(i), 0)));
  }
  ~List() { server->Release(); }
  std::vector<int> Walk() const {
    std::vector<int> ids;
    for (CNode* node = server->GetFirst(); node != nullptr; node = server->GetNext(node))
      ids.push_back(static_cast<Counted*>(node->Object())->id);
    return ids;
  }
};

int IdOf(CNode* node) { return static_cast<Counted*>(node->Object())->id; }

TEST(ServerTest, LinksAtTheFrontAndAfterANode) {
  List list;
  CNode* only = nodeCreate(new Counted(1), 0);
  ASSERT_EQ(list.server->Attach(only, nullptr), only);
  EXPECT_EQ(list.server->GetFirst(), only);
  EXPECT_EQ(list.server->GetLast(), only);
  EXPECT_FALSE(only->IsDetached());
  EXPECT_EQ(only->Server(), list.server);

  CNode* front = list.server->Attach(nodeCreate(new Counted(0), 0), nullptr);
  list.server->Attach(nodeCreate(new Counted(2), 0), only);
  EXPECT_EQ(list.Walk(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.server->GetPrev(list.server->GetLast()), only);
  EXPECT_EQ(front->GetPrev(), nullptr);
  EXPECT_EQ(list.server->GetCount(), 3u);
}

TEST(ServerTest, DetachingTheOnlyNodeEmptiesTheList) {
  List list(1);
  CNode* node = list.server->Detach(list.nodes[0]);
  ASSERT_EQ(node, list.nodes[0]);
  EXPECT_EQ(list.server->GetFirst(), nullptr);
  EXPECT_EQ(list.server->GetLast(), nullptr);
  EXPECT_EQ(list.server->GetCount(), 0u);
  EXPECT_TRUE(node->IsDetached());
  EXPECT_EQ(node->Server(), nullptr);
  node->Release();
}

TEST(ServerTest, RefusesNodesThatAreNotItsToLink) {
  List first(2), second(1);
  CNode* loose = nodeCreate(new Counted(9), 0);
  EXPECT_EQ(first.server->Attach(first.nodes[0], nullptr), nullptr) << "already attached";
  EXPECT_EQ(first.server->Attach(loose, second.nodes[0]), nullptr) << "after of another list";
  EXPECT_EQ(first.server->Attach(nullptr, nullptr), nullptr);
  EXPECT_EQ(first.server->Detach(second.nodes[0]), nullptr);
  EXPECT_EQ(first.server->Detach(loose), nullptr);
  EXPECT_EQ(first.Walk(), (std::vector<int>{0, 1}));
  loose->Release();
}

TEST(ServerTest, FastIndexEndsAtTheLastNode) {
  List list(4, 1);
  EXPECT_EQ(list.server->GetNode(4), nullptr);
  EXPECT_EQ(list.server->GetNode(3), list.server->GetLast());
  List other(1, 1);
  EXPECT_EQ(list.server->GetAbsIndex(other.nodes[0]), -1);
  EXPECT_EQ(list.server->GetAbsIndex(nullptr), -1);
}

// Random inserts, deletes and moves, checked against a plain list after every step: the index
// and the walk must agree on every position, with the index switched on and off.
TEST(ServerTest, FastIndexFollowsTheWalkOrderAfterRandomEdits) {
  for (int fast : {1, 0}) {
    SCOPED_TRACE(fast);
    std::mt19937 random(89 + fast);
    List list(0, fast);
    std::list<int> model;
    int next_id = 0;
    for (int step = 0; step < 600; ++step) {
      const int count = static_cast<int>(model.size());
      const int at = count == 0 ? 0 : static_cast<int>(random() % count);
      switch (count == 0 ? 0 : random() % 4) {
        case 0: {  // insert before the node at `at` (at the end when the list is empty)
          CNode* before = list.server->GetNode(at);
          srvAddBefore(list.server, before, nodeCreate(new Counted(next_id), 0));
          model.insert(std::next(model.begin(), count == 0 ? 0 : at), next_id++);
          break;
        }
        case 1:
          srvAddAfter(list.server, list.server->GetNode(at), nodeCreate(new Counted(next_id), 0));
          model.insert(std::next(model.begin(), at + 1), next_id++);
          break;
        case 2:
          srvDeleteNode(list.server->GetNode(at));
          model.erase(std::next(model.begin(), at));
          break;
        case 3:
          if (at + 1 < count) {
            nodeMoveUp(list.server->GetNode(at));
            std::iter_swap(std::next(model.begin(), at), std::next(model.begin(), at + 1));
          }
          break;
      }
      ASSERT_EQ(list.Walk(), std::vector<int>(model.begin(), model.end())) << "step " << step;
      ASSERT_EQ(list.server->GetCount(), model.size());
      int position = 0;
      for (CNode* node = list.server->GetFirst(); node != nullptr; node = node->GetNext(), ++position) {
        ASSERT_EQ(list.server->GetNode(position), node);
        ASSERT_EQ(list.server->GetAbsIndex(node), position);
      }
      ASSERT_EQ(list.server->GetNode(position), nullptr);
    }
  }
}

TEST(ServerTest, MovesNodesOnePlaceAndStopsAtTheEnds) {
  List list(3);
  nodeMoveDown(list.nodes[0]);
  nodeMoveUp(list.nodes[2]);
  EXPECT_EQ(list.Walk(), (std::vector<int>{0, 1, 2}));
  nodeMoveDown(list.nodes[2]);
  EXPECT_EQ(list.Walk(), (std::vector<int>{0, 2, 1}));
  nodeMoveDown(list.nodes[2]);
  EXPECT_EQ(list.Walk(), (std::vector<int>{2, 0, 1}));
  nodeMoveUp(list.nodes[2]);
  EXPECT_EQ(list.Walk(), (std::vector<int>{0, 2, 1}));
}

// A union list of: [member a: empty] x [member b: b0 b1] y [member c: empty]
TEST(ServerTest, UnionListWalksMembersInPlaceOfTheirNodes) {
  auto* unions = new CUnionServer();
  List a, b(0), c;
  srvAddToEnd(b.server, nodeCreate(new Counted(10), 0));
  srvAddToEnd(b.server, nodeCreate(new Counted(11), 0));
  auto union_node = [](CServer* member) {
    auto* node = static_cast<CNode*>(CreateObjectByType(nullptr, kTypeUnionNode));
    node->SetData(member);
    return node;
  };
  srvAddToEnd(unions, union_node(a.server));
  srvAddToEnd(unions, nodeCreate(new Counted(1), 0));
  srvAddToEnd(unions, union_node(b.server));
  srvAddToEnd(unions, nodeCreate(new Counted(2), 0));
  srvAddToEnd(unions, union_node(c.server));

  std::vector<int> forward, backward;
  for (CNode* node = unions->GetFirst(); node != nullptr; node = unions->GetNext(node))
    forward.push_back(IdOf(node));
  for (CNode* node = unions->GetLast(); node != nullptr; node = unions->GetPrev(node))
    backward.push_back(IdOf(node));
  EXPECT_EQ(forward, (std::vector<int>{1, 10, 11, 2}));
  EXPECT_EQ(backward, (std::vector<int>{2, 11, 10, 1}));
  EXPECT_EQ(unions->FindNode(b.server->GetLast()->Object()), b.server->GetLast());

  // Taking a member's node out of the union list ends the visits of that member.
  CNode* stand_in = unions->OwnFirst()->GetNext()->GetNext();
  ASSERT_EQ(TypeOf(stand_in), kTypeUnionNode);
  srvDeleteNode(stand_in);
  forward.clear();
  for (CNode* node = unions->GetFirst(); node != nullptr; node = unions->GetNext(node))
    forward.push_back(IdOf(node));
  EXPECT_EQ(forward, (std::vector<int>{1, 2}));
  unions->Release();
}

TEST(ServerTest, LinkNodesAnswerForTheNodeTheyStandFor) {
  List list(2);
  ASSERT_TRUE(list.nodes[1]->SetText("second"));
  CNode* link = nodeCreateLink(list.nodes[1]);
  CNode* link_to_link = nodeCreateLink(link);
  EXPECT_EQ(list.nodes[1]->References(), 3u) << "both links hold the real node";
  EXPECT_EQ(nodeGetLinkedObject(link_to_link), list.nodes[1]->Object());
  EXPECT_STREQ(nodeGetName(link_to_link), "second");
  nodeSetUserFlags(link_to_link, 0x5);
  nodeClearUserFlags(link, 0x1);
  EXPECT_EQ(nodeGetUserFlags(list.nodes[1]), 0x4u);

  List links;
  srvAddToEnd(links.server, link);
  srvAddToEnd(links.server, link_to_link);
  EXPECT_EQ(FindNodeByLabel(links.server, "second"), link);
  EXPECT_EQ(nodeFindNextByLabel(link, "second"), link_to_link);
  EXPECT_EQ(nodeFindNextByLabel(link_to_link, "second"), nullptr);
  EXPECT_EQ(FindNodeByLabel(links.server, "secon"), nullptr);
  srvDeleteNode(link_to_link);
  srvDeleteNode(link);
  EXPECT_EQ(list.nodes[1]->References(), 1u);
}

TEST(ServerTest, NodeKindsDisposeOfTheirData) {
  const int before = Counted::live;
  CNode* object_node = nodeCreate(new Counted, 0);
  EXPECT_EQ(Counted::live, before + 1);
  object_node->Release();
  EXPECT_EQ(Counted::live, before) << "an object node releases its object";

  auto* kept = new Counted;
  CNode* plain = static_cast<CNode*>(CreateObjectByType(nullptr, kTypeStdNode));
  plain->SetData(kept);
  plain->Release();
  EXPECT_EQ(kept->References(), 1u) << "a plain node leaves its data alone";
  kept->Release();

  // Sanitizers see a leak or a double free here.
  nodeCreate(std::malloc(64), kNodeMemory)->Release();

  CNode* target = nodeCreate(new Counted, 0);
  CNode* no_ref = nodeCreate(target, kNodeNoReference);
  EXPECT_EQ(target->References(), 1u);
  EXPECT_EQ(no_ref->Object(), target->Object());
  no_ref->Release();
  target->Release();
}

TEST(ServerTest, WalksOnlyNodesThatShareAFlagWithTheMask) {
  List list(4);
  nodeSetUserFlags(list.nodes[1], 0x2);
  nodeSetUserFlags(list.nodes[3], 0x3);
  std::vector<int> seen;
  auto collect = [](CNode* node, void* data) {
    static_cast<std::vector<int>*>(data)->push_back(IdOf(node));
    return 0;
  };
  srvForEach(list.server, collect, &seen, 0x2);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  seen.clear();
  srvForEach(list.server, collect, &seen, 0x10000);  // no user bit: every node
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  auto is_two = [](CNode* node, void*) { return IdOf(node) == 2 ? 1 : 0; };
  EXPECT_EQ(srvForEach(list.server, is_two, nullptr, 0), list.nodes[2]);
}

TEST(ServerTest, DestroyingAListReleasesEveryNode) {
  const int before = Counted::live;
  { List list(5); }
  EXPECT_EQ(Counted::live, before);
}

// The lock: one row per call in order, with the lock count, both flags and the reference count
// the list has after it.
TEST(ServerLockTest, CountsNestingOnOneThread) {
  struct Step {
    const char* call;
    ULONG count;
    bool read, write;
    ULONG references;
  };
  const Step steps[] = {
      {"read", 1, true, false, 2},  {"write", 2, true, true, 3},  {"read", 3, true, true, 4},
      {"unlock", 2, true, true, 3}, {"unlock", 1, true, true, 2}, {"unlock", 0, false, false, 1},
      {"unlock", 0, false, false, 1},  // a lock nobody holds: no reference is dropped
  };
  CStdServer* server = srvCreate(0);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.call);
    const std::string call = step.call;
    const ULONG count = call == "read"    ? server->LockForRead()
                        : call == "write" ? server->LockForWrite()
                                          : server->Unlock();
    EXPECT_EQ(count, step.count);
    EXPECT_EQ(server->IsReadLocked(), step.read);
    EXPECT_EQ(server->IsWriteLocked(), step.write);
    EXPECT_EQ(server->References(), step.references);
  }
  server->Release();
}

// Another thread's lock call returns at once and takes the ownership over, except while the
// owner holds it for writing, when it only counts.
TEST(ServerLockTest, NeverWaitsForAnotherThread) {
  CStdServer* server = srvCreate(0);
  auto on_other_thread = [server](bool write) {
    return std::async(std::launch::async, [server, write] {
      return std::make_pair(write ? server->LockForWrite() : server->LockForRead(), GetCurrentThreadId());
    }).get();
  };
  server->LockForRead();
  auto [count, other] = on_other_thread(true);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(server->Owner(), other);
  EXPECT_TRUE(server->IsWriteLocked());
  server->LockForWrite();
  EXPECT_EQ(server->Owner(), GetCurrentThreadId());
  server->LockForRead();  // the writing owner only counts
  EXPECT_EQ(server->Owner(), GetCurrentThreadId());
  auto [count2, reader] = on_other_thread(false);
  EXPECT_EQ(count2, 5u);
  EXPECT_EQ(server->Owner(), reader);
  for (int i = 0; i < 5; ++i) server->Unlock();
  EXPECT_FALSE(server->IsReadLocked());
  EXPECT_EQ(server->References(), 1u);
  server->Release();
}

// Many threads locking and unlocking one list at once: the count returns to 0 and the list
// keeps its one reference (the thread checker watches the bookkeeping).
TEST(ServerLockTest, LocksFromManyThreadsBalance) {
  CStdServer* server = srvCreate(0);
  std::vector<std::future<void>> workers;
  for (int t = 0; t < 4; ++t)
    workers.push_back(std::async(std::launch::async, [server, t] {
      for (int i = 0; i < 2000; ++i) {
        (i + t) % 2 ? server->LockForRead() : server->LockForWrite();
        server->Unlock();
      }
    }));
  for (auto& worker : workers) worker.get();
  EXPECT_FALSE(server->IsReadLocked());
  EXPECT_FALSE(server->IsWriteLocked());
  EXPECT_EQ(server->References(), 1u);
  server->Release();
}

}  // namespace
