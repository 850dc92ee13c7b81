// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor through which the document code walks, locks and edits one list. Locks taken
// through it are counted and given back by its destructor.
#pragma once

#include <cstdint>

#include "vexport/model/node_helpers.h"

namespace vexport {

class CIterator {
 public:
  // Positioned on the list's first node, holding no lock.
  explicit CIterator(CStdServer* server);
  CIterator(const CIterator&) = delete;
  CIterator& operator=(const CIterator&) = delete;
  // Unlocks the list once per lock still counted.
  virtual ~CIterator();

  void LockForRead();
  void LockForWrite();
  // Gives back one lock; nothing when none is held.
  void Unlock();

  CNode* FirstPos();
  CNode* GetPos() const { return position_; }
  void SetPos(CNode* node) { position_ = node; }
  // The node `offset` places after the position (by index).
  CNode* GetPos(int32_t offset);
  // The position's object, then a move to the next node; null at the end.
  CObjBase* operator++(int);
  CObjBase* operator()();
  // The object of the node `offset` places after the position; null without a position.
  CObjBase* operator[](int32_t offset);
  // The position's index plus the index of the node that holds the object.
  int32_t GetIndex(CObjBase* object);
  uint32_t GetCount() const { return server_->GetCount(); }
  void CreateFastIndex() { server_->CreateFastIndex(); }

  // A new object node for `object` (taking over the caller's reference), in no list yet.
  static CNode* CreateNode(CObjBase* object) { return nodeCreate(object, 0); }
  // Each links the node and makes it the position; null when the list refused it.
  CNode* AddToEnd(CNode* node);
  CNode* AddAfter(CNode* node);
  CNode* AddAfterNode(CNode* after, CNode* node);
  // At the end when `before` is null.
  CNode* AddBeforeNode(CNode* before, CNode* node);
  // Calls `proc` for the nodes from the first on (masked as srvForEach does) until it answers
  // nonzero. FindFirst answers that node.
  void ForEach(NodeProc proc, void* data, uint32_t mask) { srvForEach(server_, proc, data, mask); }
  CNode* FindFirst(NodeProc proc, void* data, uint32_t mask) { return srvForEach(server_, proc, data, mask); }

  CStdServer* GetServer() const { return server_; }
  uint32_t LocksHeld() const { return locks_; }

 private:
  CNode* MoveTo(CNode* node);
  int32_t PositionIndex();

  CNode* position_ = nullptr;
  CStdServer* server_;
  int32_t locked_ = 0;
  uint32_t locks_ = 0;
};

// A chained element's three pairs of links, one pair per chain kind (0, 1, 2).
struct CellLinks {
  struct Pair {
    CellLinks* next = nullptr;
    CellLinks* previous = nullptr;
  };
  Pair kind[3];
};

struct CellChain {
  CellLinks* first;
  CellLinks* last;     // set from the second append on
  CellLinks* current;  // the element last appended
  int32_t empty;
};

void CellChainInit(CellChain* chain);
void CellChainAppend(CellChain* chain, CellLinks* element, int kind);
// Appends only an element not yet linked in that kind.
void CellChainAppendNew(CellChain* chain, CellLinks* element, int kind);
// Unlinks the element; its own links are left as they were.
void CellChainRemove(CellChain* chain, CellLinks* element, int kind);

}  // namespace vexport
