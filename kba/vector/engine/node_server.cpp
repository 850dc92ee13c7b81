// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/node_server.h"

#include <algorithm>
#include <new>

// Keeps reference-counted objects in a doubly linked list of nodes, with an optional array that
// finds a node by position in one step. Attach and Detach are where the chain, count_ and a node's
// server_ change together, and each then extends, keeps or rebuilds the array. A node's server_
// tells which list it is in, and the methods that take a node check it first. The array is a
// shortcut: when it is switched off or memory for it runs out, lookups walk the chain instead.
CObjBase::CObjBase() = default;

// The reference count is not copied: references to the source say nothing about who holds the
// copy.
CObjBase::CObjBase(const CObjBase& source) : parent_(source.parent_), value_(source.value_) {}

CObjBase& CObjBase::operator=(const CObjBase& source) {
  parent_ = source.parent_;
  value_ = source.value_;
  return *this;
}

CObjBase::~CObjBase() = default;

ULONG CObjBase::AddRef() { return static_cast<ULONG>(++references_); }

ULONG CObjBase::Release() {
  const int32_t left = --references_;
  if (left == 0) {
    delete this;
    return 0;
  }
  return static_cast<ULONG>(left);
}

void CObjBase::SetParent(CObjBase* parent) { parent_ = parent; }

// Takes over the caller's reference to the data without adding one; the destructor releases it.
CStdNode::CStdNode(CObjBase* data) : data_(data) {}

CStdNode::~CStdNode() {
  if (data_) data_->Release();
  data_ = nullptr;
}

CServer::CServer() = default;

CServer::CServer(const CServer& source) = default;

CServer& CServer::operator=(const CServer& source) {
  CObjBase::operator=(source);
  return *this;
}

CServer::~CServer() = default;

CStdServer::CStdServer(BOOL fast_index) : fast_index_(fast_index ? 1 : 0) {}

CStdServer::~CStdServer() {
  // Detached before it is released, so that a node someone else still holds is left with a null
  // server_ and not a pointer to a dead list.
  while (CStdNode* node = first_) {
    Detach(node);
    node->Release();
  }
  DestroyFastIndex();
}

CStdNode* CStdServer::GetFirst() { return first_; }

CStdNode* CStdServer::GetLast() { return last_; }

CStdNode* CStdServer::GetPrev(CStdNode* node) { return node && node->server_ == this ? node->previous_ : nullptr; }

CStdNode* CStdServer::GetNext(CStdNode* node) { return node && node->server_ == this ? node->next_ : nullptr; }

// A node already in a list, or a place in another list, would tie two chains together.
CStdNode* CStdServer::Attach(CStdNode* node, CStdNode* after) {
  if (!node || node->server_ || (after && after->server_ != this)) return nullptr;
  node->previous_ = after;
  // Read before after->next_ is overwritten below. Putting B after A in the list A C links B to C
  // first, then C back to B and A on to B. A null `after` means the front.
  node->next_ = after ? after->next_ : first_;
  (node->next_ ? node->next_->previous_ : last_) = node;
  (after ? after->next_ : first_) = node;
  // Raised before the index is touched, because AppendToFastIndex takes count_ - 1 as the new
  // node's position.
  ++count_;
  node->flags_ &= ~CStdNode::kDetached;
  node->server_ = this;
  if (!AppendToFastIndex(node)) CreateFastIndex();
  return node;
}

CStdNode* CStdServer::Detach(CStdNode* node) {
  if (!node || node->server_ != this) return nullptr;
  (node->previous_ ? node->previous_->next_ : first_) = node->next_;
  (node->next_ ? node->next_->previous_ : last_) = node->previous_;
  // Taken before next_ is cleared. When the last of 5 indexed nodes leaves, entries 0 to 3 stay
  // right; entry 4 is out of reach behind GetNode's range check until the next append overwrites
  // it.
  const bool was_last = node->next_ == nullptr;
  --count_;
  node->flags_ |= CStdNode::kDetached;
  node->server_ = nullptr;
  node->previous_ = node->next_ = nullptr;
  // The last node leaving moves no other position; any other renumbers those after it.
  if (!(index_ && was_last && count_ > 0)) CreateFastIndex();
  return node;
}

CStdNode* CStdServer::FindNode(CObjBase* object) {
  for (CStdNode* node = first_; node; node = node->next_) {
    if (node->data_ == object) return node;
  }
  return nullptr;
}

void CStdServer::EnableFastIndex(int on) {
  const int wanted = on ? 1 : 0;
  if (wanted == fast_index_) return;
  fast_index_ = wanted;
  // Serves both ways: it drops the old array first and builds a new one just when the index is on.
  CreateFastIndex();
}

void CStdServer::DestroyFastIndex() {
  delete[] index_;
  index_ = nullptr;
  capacity_ = 0;
}

// A node that went to the end of an indexed list takes the next position, so filling a list
// in order costs one step a node instead of a renumbering. The array grows by doubling; false
// when the index must be built again instead.
bool CStdServer::AppendToFastIndex(CStdNode* node) {
  if (!index_ || node != last_) return false;
  if (count_ > capacity_) {
    // With capacity 4 and a fifth node the array grows to 8. count_ is used instead when doubling
    // falls short of it, also when the doubling wraps around.
    const uint32_t grown = capacity_ * 2 >= count_ ? capacity_ * 2 : count_;
    CStdNode** bigger = new (std::nothrow) CStdNode*[grown];
    if (!bigger) return false;
    // count_ already includes the new node, which has no entry yet, so one entry fewer is copied.
    std::copy(index_, index_ + count_ - 1, bigger);
    delete[] index_;
    index_ = bigger;
    capacity_ = grown;
  }
  index_[count_ - 1] = node;
  node->index_ = static_cast<int32_t>(count_ - 1);
  return true;
}

void CStdServer::CreateFastIndex() {
  DestroyFastIndex();
  if (!fast_index_ || count_ == 0) return;
  index_ = new (std::nothrow) CStdNode*[count_];
  if (!index_) return;
  capacity_ = count_;
  int32_t at = 0;
  for (CStdNode* node = first_; node; node = node->next_, ++at) {
    index_[at] = node;
    node->index_ = at;
  }
}

CStdNode* CStdServer::GetNode(uint32_t position) {
  if (position >= count_) return nullptr;
  if (index_) return index_[position];
  CStdNode* node = first_;
  for (uint32_t step = 0; node && step < position; ++step) node = node->next_;
  return node;
}

uint32_t CStdServer::GetAbsIndex(CStdNode* node) {
  constexpr uint32_t kNotFound = 0xFFFFFFFFu;
  if (!node || node->server_ != this) return kNotFound;
  // A node's index_ is kept up to date just while the array exists; without it the position is
  // counted along the chain.
  if (index_) return static_cast<uint32_t>(node->index_);
  uint32_t position = 0;
  for (CStdNode* walk = first_; walk; walk = walk->next_, ++position) {
    if (walk == node) return position;
  }
  return kNotFound;
}

// A lock here is a reference that keeps the server alive, the same for reading and writing. The
// Unlock that drops the last reference deletes the server.
ULONG CStdServer::LockForRead() { return AddRef(); }

ULONG CStdServer::LockForWrite() { return AddRef(); }

ULONG CStdServer::Unlock() { return Release(); }
