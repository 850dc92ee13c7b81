// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/node_server.h"

#include <new>

CObjBase::CObjBase() = default;

CObjBase::CObjBase(const CObjBase& source) : parent_(source.parent_), value_(source.value_) {}

CObjBase& CObjBase::operator=(const CObjBase& source) {
  parent_ = source.parent_;
  value_ = source.value_;
  return *this;
}

CObjBase::~CObjBase() = default;

ULONG CObjBase::AddRef() { return ++references_; }

ULONG CObjBase::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

void CObjBase::SetParent(CObjBase* parent) { parent_ = parent; }

CServer::CServer() = default;

CServer::CServer(const CServer& source) = default;

CServer& CServer::operator=(const CServer& source) {
  CObjBase::operator=(source);
  return *this;
}

CServer::~CServer() = default;

CStdServer::CStdServer(BOOL fast_index) : fast_index_(fast_index ? TRUE : FALSE) {}

CStdServer::~CStdServer() {
  while (CStdNode* node = first_) {
    first_ = node->next_;
    node->server_ = nullptr;
    node->previous_ = node->next_ = nullptr;
    node->flags_ |= CStdNode::kDetached;
    --count_;
    node->Release();
  }
  last_ = nullptr;
  delete[] index_;
}

CStdNode* CStdServer::GetFirst() { return first_; }

CStdNode* CStdServer::GetLast() { return last_; }

CStdNode* CStdServer::GetPrev(CStdNode* node) { return node && node->server_ == this ? node->previous_ : nullptr; }

CStdNode* CStdServer::GetNext(CStdNode* node) { return node && node->server_ == this ? node->next_ : nullptr; }

int CStdServer::Attach(CStdNode* node, CStdNode* after) {
  if (!node || node->server_ || (after && after->server_ != this)) return 0;
  node->server_ = this;
  node->flags_ &= ~CStdNode::kDetached;
  node->previous_ = after;
  node->next_ = after ? after->next_ : first_;
  (node->next_ ? node->next_->previous_ : last_) = node;
  (after ? after->next_ : first_) = node;
  ++count_;
  CreateFastIndex();
  return 1;
}

int CStdServer::Detach(CStdNode* node) {
  if (!node || node->server_ != this) return 0;
  (node->previous_ ? node->previous_->next_ : first_) = node->next_;
  (node->next_ ? node->next_->previous_ : last_) = node->previous_;
  node->server_ = nullptr;
  node->previous_ = node->next_ = nullptr;
  --count_;
  CreateFastIndex();
  return 1;
}

int CStdServer::FindNode(CStdNode* node) { return node && node->server_ == this ? 1 : 0; }

void CStdServer::EnableFastIndex(BOOL enable) {
  fast_index_ = enable ? TRUE : FALSE;
  CreateFastIndex();
}

// Rebuilds the position index; without memory for it the list is walked instead.
void CStdServer::CreateFastIndex() {
  delete[] index_;
  index_ = nullptr;
  if (!fast_index_ || count_ == 0) return;
  index_ = new (std::nothrow) CStdNode*[count_];
  if (!index_) return;
  uint32_t at = 0;
  for (CStdNode* node = first_; node; node = node->next_) index_[at++] = node;
}

CStdNode* CStdServer::GetNode(uint32_t position) {
  if (position >= count_) return nullptr;
  if (index_) return index_[position];
  CStdNode* node = GetFirst();
  for (uint32_t step = 0; node && step < position; ++step) node = GetNext(node);
  return node;
}

int32_t CStdServer::GetAbsIndex(CStdNode* node) {
  if (!node || node->server_ != this) return -1;
  int32_t position = 0;
  for (CStdNode* walk = first_; walk && walk != node; walk = walk->next_) ++position;
  return position;
}

ULONG CStdServer::LockForRead() { return AddRef(); }

ULONG CStdServer::LockForWrite() { return LockForRead(); }

ULONG CStdServer::Unlock() { return Release(); }
