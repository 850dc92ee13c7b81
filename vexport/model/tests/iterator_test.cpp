// SPDX-License-Identifier: GPL-3.0-or-later
// The list cursor (moves, indices, edits and the locks its destructor gives back) and the cell
// chains of three independent kinds.
#include "vexport/model/iterator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vexport;

// Drives a list cursor over small server lists, then links bare elements into cell chains,
// checking positions and pointers after each step. The cursor tests build a ListOf whose items
// carry their insertion index as id, and IdOf turns what the cursor answers into that number, or
// -1 for no object. Because locals are destroyed in reverse order, a cursor declared after its
// list goes first and still finds the list there to unlock. The chain tests start from the Chains
// fixture, where a and c sit in chains of two kinds at once, so an edit to one kind can be seen to
// leave the other alone.
struct Item : CObjBase {
  explicit Item(int id) : id(id) {}
  int id;
};

int IdOf(CObjBase* object) { return object != nullptr ? static_cast<Item*>(object)->id : -1; }

struct ListOf {
  CStdServer* server = srvCreate(1);
  explicit ListOf(int n) {
    for (int i = 0; i < n; ++i) srvAddToEnd(server, nodeCreate(new Item(i), 0));
  }
  ~ListOf() { server->Release(); }
};

TEST(IteratorTest, WalksToTheEndAndStaysThere) {
  ListOf list(2);
  CIterator it(list.server);
  EXPECT_EQ(IdOf(it()), 0);
  EXPECT_EQ(IdOf(it++), 0);
  EXPECT_EQ(IdOf(it++), 1);
  EXPECT_EQ(it.GetPos(), nullptr);
  EXPECT_EQ(it++, nullptr);
  EXPECT_EQ(it(), nullptr);
  EXPECT_EQ(it[0], nullptr) << "no position";
  EXPECT_EQ(IdOf(it.FirstPos()->Object()), 0);
}

TEST(IteratorTest, IndicesCountFromThePosition) {
  ListOf list(5);
  CIterator it(list.server);
  CObjBase* third = list.server->GetNode(3)->Object();
  EXPECT_EQ(it.GetIndex(third), 3);
  it++;
  // The cursor now stands at index 1, so an offset of 2 reaches item 3 and an offset of 3 reaches
  // the last node, item 4; one more gives null.
  EXPECT_EQ(IdOf(it[2]), 3);
  EXPECT_EQ(it.GetPos(3), list.server->GetLast());
  EXPECT_EQ(it.GetPos(4), nullptr);
  EXPECT_EQ(it.GetIndex(third), 4) << "the position's index plus the object's";
  EXPECT_EQ(it.GetCount(), 5u);
}

// Trace, from 0 1: 10 goes in after the position (0 10 1), 11 before no node and so at the end, 12
// before the first, 13 at the end, and 14 after the first, which by then is 12.
TEST(IteratorTest, EditsMoveThePosition) {
  ListOf list(2);
  CIterator it(list.server);
  it.AddAfter(CIterator::CreateNode(new Item(10)));
  EXPECT_EQ(IdOf(it()), 10);
  it.AddBeforeNode(nullptr, CIterator::CreateNode(new Item(11)));
  EXPECT_EQ(it.GetPos(), list.server->GetLast());
  it.AddBeforeNode(list.server->GetFirst(), CIterator::CreateNode(new Item(12)));
  it.AddToEnd(CIterator::CreateNode(new Item(13)));
  it.AddAfterNode(list.server->GetFirst(), CIterator::CreateNode(new Item(14)));
  std::vector<int> ids;
  for (it.FirstPos(); it.GetPos() != nullptr;) ids.push_back(IdOf(it++));
  EXPECT_EQ(ids, (std::vector<int>{12, 14, 0, 10, 1, 11, 13}));
}

TEST(IteratorTest, DestructorGivesBackTheLocksStillCounted) {
  ListOf list(1);
  {
    CIterator it(list.server);
    EXPECT_FALSE(list.server->IsReadLocked()) << "the constructor's lock is given back";
    it.LockForRead();
    it.LockForRead();
    it.LockForWrite();
    it.Unlock();
    // Three locks less one unlock leave two. Each held lock also counts as a reference, so the
    // list shows its creator's one plus two.
    EXPECT_EQ(it.LocksHeld(), 2u);
    EXPECT_EQ(list.server->References(), 3u);
  }
  EXPECT_FALSE(list.server->IsReadLocked());
  EXPECT_EQ(list.server->References(), 1u);
  CIterator it(list.server);
  it.Unlock();  // none held: the list's count stays
  EXPECT_EQ(list.server->References(), 1u);
}

// Elements a, b, c chained by kind 1 (and a, c also by kind 0).
struct Chains {
  CellLinks a, b, c;
  CellChain one, zero;
  Chains() {
    CellChainInit(&one);
    CellChainInit(&zero);
    for (CellLinks* e : {&a, &b, &c}) CellChainAppend(&one, e, 1);
    CellChainAppend(&zero, &a, 0);
    CellChainAppend(&zero, &c, 0);
  }
};

TEST(CellChainTest, KindsLinkIndependently) {
  Chains s;
  EXPECT_EQ(s.one.first, &s.a);
  EXPECT_EQ(s.one.last, &s.c);
  EXPECT_EQ(s.one.current, &s.c);
  EXPECT_EQ(s.a.kind[1].next, &s.b);
  EXPECT_EQ(s.c.kind[1].previous, &s.b);
  CellChainRemove(&s.one, &s.b, 1);
  EXPECT_EQ(s.a.kind[1].next, &s.c);
  EXPECT_EQ(s.c.kind[1].previous, &s.a);
  EXPECT_EQ(s.a.kind[0].next, &s.c) << "kind 0 untouched";
  EXPECT_EQ(s.c.kind[0].previous, &s.a);
  EXPECT_EQ(s.b.kind[2].next, nullptr);
}

TEST(CellChainTest, RemovingEndsKeepsTheChainWhole) {
  Chains s;
  CellChainRemove(&s.one, &s.c, 1);
  CellLinks d;
  CellChainAppend(&s.one, &d, 1);
  // Removing the tail has to move the chain's last pointer back to b; otherwise d would be linked
  // behind c, which is no longer reachable from the first element.
  EXPECT_EQ(s.b.kind[1].next, &d) << "appended after the new tail, not the removed one";
  CellChainRemove(&s.one, &s.a, 1);
  EXPECT_EQ(s.one.first, &s.b);
  EXPECT_EQ(s.b.kind[1].previous, nullptr);

  CellChain single;
  CellChainInit(&single);
  CellLinks only, stranger;
  CellChainAppend(&single, &only, 2);
  // The stranger's links are null, just as those of a sole element are, so null links alone must
  // not be taken as a sign that the chain becomes empty.
  CellChainRemove(&single, &stranger, 2);
  EXPECT_EQ(single.first, &only) << "an element of no chain changes nothing";
  CellChainRemove(&single, &only, 2);
  EXPECT_EQ(single.empty, 1);
  EXPECT_EQ(single.first, nullptr);
}

TEST(CellChainTest, AppendNewSkipsLinkedElements) {
  Chains s;
  CellChainAppendNew(&s.one, &s.b, 1);
  EXPECT_EQ(s.one.last, &s.c);
  CellLinks d;
  CellChainAppendNew(&s.one, &d, 1);
  EXPECT_EQ(s.c.kind[1].next, &d);
  // This chain never goes through CellChainInit, yet the append must make e its first element and
  // leave it marked as not empty.
  CellChain fresh{};
  CellLinks e;
  CellChainAppendNew(&fresh, &e, 0);
  EXPECT_EQ(fresh.first, &e);
  EXPECT_EQ(fresh.empty, 0);
}

}  // namespace
