// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/node_database.h"
#include "kba/node_server.h"

// Walks and edits the list of one server through the KDBE functions, keeping a current node in
// position_ that starts at the list's first node, read under a short read lock. Moves and
// additions store their result as the new position, while lookups by offset leave it alone.
// Deleting and removing go through LetGo first, so that neither position_ nor stored_ keeps
// pointing at a node that leaves. Locks taken through the iterator are counted in depth_, and the
// destructor returns those still held.
CIterator::CIterator(CStdServer* server) : server_(server) {
  KDBELockForRead(server_);
  position_ = KDBEGetFirstNode(server_);
  KDBEUnlock(server_);
}

// One unlock for each lock still counted, so the server must still exist when the iterator ends.
CIterator::~CIterator() {
  for (; depth_ > 0; --depth_) KDBEUnlock(server_);
}

void CIterator::LockForRead() {
  KDBELockForRead(server_);
  ++depth_;
  locked_ = 1;
}

void CIterator::LockForWrite() {
  KDBELockForWrite(server_);
  ++depth_;
  locked_ = 1;
}

// Read and write locks share one count. After LockForRead and LockForWrite depth_ is 2: the first
// Unlock leaves 1 with locked_ still set, the second clears it, and a third does nothing.
void CIterator::Unlock() {
  if (!locked_) return;
  KDBEUnlock(server_);
  if (--depth_ == 0) locked_ = 0;
}

CStdNode* CIterator::NextPos() { return position_ = KDBEGetNextNode(position_); }

CStdNode* CIterator::PrevPos() { return position_ = KDBEGetPrevNode(position_); }

// With nothing stored the position stays as it is. LetGo clears stored_ when its node leaves, so a
// restore cannot bring that node back.
void CIterator::RestorePos() {
  if (stored_) position_ = stored_;
}

CStdNode* CIterator::FirstPos() { return position_ = KDBEGetFirstNode(server_); }

CStdNode* CIterator::LastPos() { return position_ = KDBEGetLastNode(server_); }

CStdNode* CIterator::GetPos(int offset) { return KDBEGetNode(server_, position_, offset); }

CObjBase* CIterator::operator++() { return KDBEGetData(NextPos()); }

CObjBase* CIterator::operator--() { return KDBEGetData(PrevPos()); }

// The data is read before the move: standing on A with B next, it++ answers A's object while ++it
// answers B's.
CObjBase* CIterator::operator++(int) {
  CObjBase* const data = KDBEGetData(position_);
  NextPos();
  return data;
}

CObjBase* CIterator::operator--(int) {
  CObjBase* const data = KDBEGetData(position_);
  PrevPos();
  return data;
}

CObjBase* CIterator::operator()() const { return KDBEGetData(position_); }

CObjBase* CIterator::operator[](int offset) { return position_ ? KDBEGetData(GetPos(offset)) : nullptr; }

int64_t CIterator::GetCount() const { return KDBEGetCount(server_); }

void CIterator::SetFastIndex(int on) { KDBESetFastIndex(server_, on); }

void CIterator::CreateFastIndex() { KDBECreateFastIndex(server_); }

int64_t CIterator::GetIndex(CStdNode* node) { return KDBEGetRelIndex(server_, position_, node); }

int64_t CIterator::GetIndex(CObjBase* object) { return GetIndex(KDBEFindNode(server_, object)); }

CStdNode* CIterator::CreateNode(CObjBase* object) { return KDBECreateNode(object, 0); }

CStdNode* CIterator::AddToEnd(CStdNode* node) { return position_ = KDBEAddToEnd(server_, node); }

CStdNode* CIterator::AddToBegin(CStdNode* node) { return position_ = KDBEAddToBegin(server_, node); }

// The added node becomes the position, which decides the order of a series: from P, adding X then
// Y with AddAfter gives P X Y, with AddBefore Y X P.
CStdNode* CIterator::AddAfter(CStdNode* node) { return AddAfterNode(position_, node); }

CStdNode* CIterator::AddBefore(CStdNode* node) { return AddBeforeNode(position_, node); }

CStdNode* CIterator::AddAfterNode(CStdNode* where, CStdNode* node) {
  return position_ = KDBEAddAfter(server_, where, node);
}

CStdNode* CIterator::AddBeforeNode(CStdNode* where, CStdNode* node) {
  return position_ = KDBEAddBefore(server_, where, node);
}

void CIterator::SwapNodes(CStdNode* a, CStdNode* b) { KDBESwapNodes(a, b); }

void CIterator::SwapNode(CStdNode* b) { KDBESwapNodes(position_, b); }

void CIterator::ToEnd(CStdNode* node) { KDBEToEnd(node); }

void CIterator::ToBegin(CStdNode* node) { KDBEToBegin(node); }

void CIterator::MoveForward(CStdNode* node) { KDBEMoveForward(node); }

void CIterator::MoveBackward(CStdNode* node) { KDBEMoveBackward(node); }

// Must run while the node is still linked, since its successor may be needed. In a list A B C,
// losing B while standing on it moves to A, and losing A moves to B; a position on another node
// stays.
void CIterator::LetGo(CStdNode* node) {
  if (stored_ == node) stored_ = nullptr;
  if (position_ != node) return;
  position_ = KDBEGetFirstNode(server_);
  if (position_ == node) position_ = KDBEGetNextNode(node);
  if (position_ == node) position_ = nullptr;
}

void CIterator::Delete(CStdNode* node) {
  LetGo(node);
  KDBEDelete(node);
}

void CIterator::Delete(CObjBase* object) { Delete(KDBEFindNode(server_, object)); }

// The position is passed by value, so LetGo can move position_ without changing which node is
// deleted. Remove() relies on the same.
void CIterator::Delete() { Delete(position_); }

CStdNode* CIterator::Remove(CStdNode* node) {
  LetGo(node);
  return KDBERemove(node);
}

CStdNode* CIterator::Remove(CObjBase* object) { return Remove(KDBEFindNode(server_, object)); }

CStdNode* CIterator::Remove() { return Remove(position_); }

void CIterator::SetFlags(uint16_t mask) { KDBESetUserFlags(position_, mask); }

void CIterator::ResetFlags(uint16_t mask) { KDBEResetUserFlags(position_, mask); }

uint16_t CIterator::GetFlags() const { return KDBEGetUserFlags(position_); }

void CIterator::ForEach(KDBENodeProc proc, void* data, uint16_t mask) { KDBEForEach(server_, proc, data, mask); }

void CIterator::ForEach(CStdNode* node, KDBENodeProc proc, void* data, uint16_t mask) {
  // A null node means the whole list.
  if (node) {
    KDBEForEach(node, proc, data, mask);
  } else {
    KDBEForEach(server_, proc, data, mask);
  }
}

CStdNode* CIterator::FindFirst(KDBENodeProc proc, void* data, uint16_t mask) {
  return KDBEFindFirst(server_, proc, data, mask);
}

CStdNode* CIterator::FindNext(CStdNode* node, KDBENodeProc proc, void* data, uint16_t mask) {
  return KDBEFindNext(node, proc, data, mask);
}
