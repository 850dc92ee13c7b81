// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/iterator.h"

namespace vexport {

// Walks and edits one list through a remembered position, and chains cells by links kept in the
// cells themselves. The cursor only borrows its server, which must outlive it, and the walking
// calls take no lock, so a caller brackets them with LockForRead or LockForWrite and Unlock.
// Additions go through MoveTo, so the position follows a node the list accepted and stays put when
// it refused one. The chain functions are independent of the cursor and work on one link kind per
// call.
CIterator::CIterator(CStdServer* server) : server_(server) {
  server_->LockForRead();
  position_ = server_->GetFirst();
  server_->Unlock();
}

CIterator::~CIterator() {
  for (; locks_ != 0; --locks_) server_->Unlock();
}

void CIterator::LockForRead() {
  server_->LockForRead();
  ++locks_;
  locked_ = 1;
}

void CIterator::LockForWrite() {
  server_->LockForWrite();
  ++locks_;
  locked_ = 1;
}

void CIterator::Unlock() {
  // Without this return a surplus call would wrap locks_ from 0 to 4294967295, and the destructor
  // would then go on unlocking.
  if (locked_ == 0) return;
  server_->Unlock();
  if (--locks_ == 0) locked_ = 0;
}

CNode* CIterator::FirstPos() { return position_ = server_->GetFirst(); }

int32_t CIterator::PositionIndex() { return server_->GetAbsIndex(position_); }

CNode* CIterator::GetPos(int32_t offset) {
  const int32_t index = PositionIndex();
  // The sum is checked before the cast because a negative index would turn into a huge unsigned
  // one: index 2 with offset -3 gives -1, hence null.
  if (index < 0 || index + offset < 0) return nullptr;
  return server_->GetNode(static_cast<uint32_t>(index + offset));
}

CObjBase* CIterator::operator++(int) {
  if (position_ == nullptr) return nullptr;
  CObjBase* object = position_->Object();
  // The cursor leaves the node before the caller sees its object, so it no longer stands on a node
  // the caller may then delete.
  position_ = server_->GetNext(position_);
  return object;
}

CObjBase* CIterator::operator()() { return position_ != nullptr ? position_->Object() : nullptr; }

CObjBase* CIterator::operator[](int32_t offset) {
  if (position_ == nullptr) return nullptr;
  return nodeGetObject(GetPos(offset));
}

int32_t CIterator::GetIndex(CObjBase* object) {
  const int32_t position = position_ != nullptr ? PositionIndex() : 0;
  const int32_t found = server_->GetAbsIndex(server_->FindNode(object));
  return found < 0 ? -1 : position + found;
}

CNode* CIterator::MoveTo(CNode* node) {
  if (node != nullptr) position_ = node;
  return node;
}

CNode* CIterator::AddToEnd(CNode* node) { return MoveTo(srvAddToEnd(server_, node)); }

CNode* CIterator::AddAfter(CNode* node) { return MoveTo(srvAddAfter(server_, position_, node)); }

CNode* CIterator::AddAfterNode(CNode* after, CNode* node) { return MoveTo(srvAddAfter(server_, after, node)); }

CNode* CIterator::AddBeforeNode(CNode* before, CNode* node) {
  return MoveTo(srvAddBefore(server_, before, node));
}

void CellChainInit(CellChain* chain) { *chain = {nullptr, nullptr, nullptr, 1}; }

void CellChainAppend(CellChain* chain, CellLinks* element, int kind) {
  CellLinks::Pair& links = element->kind[kind];
  if (chain->empty != 0) {
    chain->first = element;
    links.next = links.previous = nullptr;
    chain->empty = 0;
  } else {
    // After the first append last is still null: with A alone, B links behind first and becomes
    // last, and C then links behind B.
    CellLinks* tail = chain->last != nullptr ? chain->last : chain->first;
    links.previous = tail;
    tail->kind[kind].next = element;
    chain->last = element;
  }
  chain->current = element;
}

void CellChainAppendNew(CellChain* chain, CellLinks* element, int kind) {
  const CellLinks::Pair& links = element->kind[kind];
  if (links.next != nullptr || links.previous != nullptr) return;
  // A chain that is all zeros has no first element yet claims not to be empty; setting the flag
  // keeps the append from following a null tail.
  if (chain->first == nullptr) chain->empty = 1;
  CellChainAppend(chain, element, kind);
}

void CellChainRemove(CellChain* chain, CellLinks* element, int kind) {
  const CellLinks::Pair& links = element->kind[kind];
  if (links.previous != nullptr) {
    links.previous->kind[kind].next = links.next;
    if (links.next != nullptr) links.next->kind[kind].previous = links.previous;
    // A later append links after the new tail, never after the removed element.
    if (chain->last == element) chain->last = links.previous;
    if (chain->current == element) chain->current = links.previous;
    return;
  }
  if (links.next != nullptr) {
    chain->first = links.next;
    links.next->kind[kind].previous = nullptr;
    return;
  }
  // Only the chain's sole element empties it; an element of no chain changes nothing.
  if (chain->first == element) CellChainInit(chain);
}

}  // namespace vexport
