// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/server.h"

#include <new>

#include "platform/win/process.h"

namespace vexport {

// Keeps an ordered chain of nodes, a position index over it and the bookkeeping of locks and
// member lists. Attach and Detach change the links and the count first, then tell the node, then
// rebuild the index. Searches that do not use the index go through the virtual GetFirst and
// GetNext, so in a union list they visit the members' nodes. The mutex covers the lock fields and
// the union entries, not the chain. On destruction the index is switched off first, so that taking
// out the nodes one by one does not rebuild it each time.
CStdServer::~CStdServer() {
  {
    std::lock_guard<std::mutex> hold(guard_);
    read_locked_ = write_locked_ = 1;
    owner_ = GetCurrentThreadId();
  }
  fast_index_on_ = 0;
  while (first_ != nullptr) {
    CNode* node = Detach(first_);
    node->Release();
  }
}

CNode* CStdServer::Attach(CNode* node, CNode* after) {
  if (node == nullptr || !node->IsDetached()) return nullptr;
  if (after != nullptr && after->server_ != this) return nullptr;
  node->previous_ = after;
  if (after != nullptr) {
    node->next_ = after->next_;
    after->next_ = node;
  } else {
    node->next_ = first_;
    first_ = node;
  }
  // The node's next_ is settled in both branches above, so one test serves all cases: a node with
  // a follower is linked back from it, and one without becomes the last. The first node of an
  // empty list thus ends up as both first_ and last_.
  if (node->next_ != nullptr)
    node->next_->previous_ = node;
  else
    last_ = node;
  ++count_;
  node->OnAttach(this);
  // With the index on, this is a full pass over the chain for each node added: 1000 calls make
  // about 500,000 steps. Filling a long list before switching the index on needs a single pass.
  CreateFastIndex();
  return node;
}

CNode* CStdServer::Detach(CNode* node) {
  if (node == nullptr || node->server_ != this || node->IsDetached()) return nullptr;
  if (node->previous_ != nullptr)
    node->previous_->next_ = node->next_;
  else
    first_ = node->next_;
  if (node->next_ != nullptr)
    node->next_->previous_ = node->previous_;
  else
    last_ = node->previous_;
  --count_;
  node->OnDetach();
  // The old position means nothing outside this list; the rebuild below renumbers the nodes that
  // stay.
  node->fast_index_ = -1;
  CreateFastIndex();
  return node;
}

CNode* CStdServer::FindNode(CObjBase* object) {
  for (CNode* node = GetFirst(); node != nullptr; node = GetNext(node))
    if (node->Object() == object) return node;
  return nullptr;
}

void CStdServer::EnableFastIndex(int on) {
  // Any nonzero value counts as on, so a call with 1 and then one with 5 rebuilds nothing the
  // second time.
  const int32_t value = on != 0 ? 1 : 0;
  if (fast_index_on_ == value) return;
  fast_index_on_ = value;
  CreateFastIndex();
}

void CStdServer::CreateFastIndex() {
  fast_index_.clear();
  fast_index_.shrink_to_fit();
  if (fast_index_on_ == 0 || count_ == 0) return;
  try {
    // The one allocation is made up front, so the push_back calls below cannot run out of memory
    // halfway. On failure the index stays empty, which GetNode and GetAbsIndex take as the sign to
    // walk the list.
    fast_index_.reserve(count_);
  } catch (const std::bad_alloc&) {
    return;
  }
  int32_t position = 0;
  for (CNode* node = first_; node != nullptr; node = node->next_) {
    node->fast_index_ = position++;
    fast_index_.push_back(node);
  }
}

CNode* CStdServer::GetNode(uint32_t index) {
  if (!fast_index_.empty()) return index < fast_index_.size() ? fast_index_[index] : nullptr;
  CNode* node = GetFirst();
  for (uint32_t i = 0; node != nullptr && i < index; ++i) node = GetNext(node);
  return node;
}

int32_t CStdServer::GetAbsIndex(CNode* node) {
  if (node == nullptr) return -1;
  // The server is checked because a node of another list may carry a position from that list's own
  // index.
  if (!fast_index_.empty()) return node->server_ == this ? node->fast_index_ : -1;
  int32_t position = 0;
  for (CNode* walk = GetFirst(); walk != nullptr; walk = GetNext(walk), ++position)
    if (walk == node) return position;
  return -1;
}

void CStdServer::AddUnion(CServer* member, CNode* node) {
  std::lock_guard<std::mutex> hold(guard_);
  // The entry holds plain pointers and takes no reference, so it must be removed before the member
  // or the node goes away. If a member is entered twice, UnionNodeOf finds the newer entry, while
  // RemoveUnion drops both.
  unions_.push_front({member, node});
}

void CStdServer::RemoveUnion(CServer* member) {
  std::lock_guard<std::mutex> hold(guard_);
  unions_.remove_if([member](const UnionEntry& entry) { return entry.member == member; });
}

CNode* CStdServer::UnionNodeOf(CServer* member) {
  std::lock_guard<std::mutex> hold(guard_);
  for (const UnionEntry& entry : unions_)
    if (entry.member == member) return entry.node;
  return nullptr;
}

ULONG CStdServer::Lock(bool write) {
  AddRef();
  std::lock_guard<std::mutex> hold(guard_);
  const DWORD caller = GetCurrentThreadId();
  // The owner's nested calls only count; any other call takes the ownership over.
  ++lock_count_;
  read_locked_ = 1;
  // A read lock nested in a write lock leaves the write flag set.
  if (write) write_locked_ = 1;
  owner_ = caller;
  return lock_count_;
}

ULONG CStdServer::LockForRead() { return Lock(false); }

ULONG CStdServer::LockForWrite() { return Lock(true); }

ULONG CStdServer::Unlock() {
  ULONG count;
  {
    std::lock_guard<std::mutex> hold(guard_);
    if (lock_count_ == 0) return 0;
    count = --lock_count_;
    // The flags fall only with the outermost lock: after a read lock, a write lock and one Unlock
    // the count is 1 and both flags are still set. The owner's thread id is left as it was.
    if (count == 0) read_locked_ = write_locked_ = 0;
  }
  // Undoes the AddRef in Lock. It has to come after the block that holds the mutex, because it may
  // drop the last reference and destroy the list together with that mutex.
  Release();
  return count;
}

bool CStdServer::IsReadLocked() const {
  std::lock_guard<std::mutex> hold(guard_);
  return read_locked_ != 0;
}

bool CStdServer::IsWriteLocked() const {
  std::lock_guard<std::mutex> hold(guard_);
  return write_locked_ != 0;
}

DWORD CStdServer::Owner() const {
  std::lock_guard<std::mutex> hold(guard_);
  return owner_;
}

CNode* CUnionServer::EnterForward(CNode* node) {
  for (; node != nullptr; node = node->GetNext()) {
    if (TypeOf(node) != kTypeUnionNode) return node;
    // A member without nodes is passed over: if the chain is an empty member's node, then one
    // whose member holds b, the walk enters at b.
    if (CNode* first = static_cast<CUnionNode*>(node)->GetMemberFirst()) return first;
  }
  return nullptr;
}

CNode* CUnionServer::EnterBackward(CNode* node) {
  for (; node != nullptr; node = node->GetPrev()) {
    if (TypeOf(node) != kTypeUnionNode) return node;
    if (CNode* last = static_cast<CUnionNode*>(node)->GetMemberLast()) return last;
  }
  return nullptr;
}

CNode* CUnionServer::GetFirst() { return EnterForward(CStdServer::GetFirst()); }

CNode* CUnionServer::GetLast() { return EnterBackward(CStdServer::GetLast()); }

CNode* CUnionServer::GetNext(CNode* node) {
  if (node == nullptr) return nullptr;
  if (node->Server() == this) return EnterForward(node->GetNext());
  CServer* member = node->Server();
  if (member == nullptr) return nullptr;
  if (CNode* next = member->GetNext(node)) return next;
  // The member is used up, so the walk returns to this list through the node that stands for it.
  // With a, U, c here and m1, m2 in U's member, the order is a, m1, m2, c: after m2 the lookup
  // finds U, and c follows it. Without an entry from AddUnion the walk ends here.
  CNode* stand_in = UnionNodeOf(member);
  return stand_in != nullptr ? EnterForward(stand_in->GetNext()) : nullptr;
}

CNode* CUnionServer::GetPrev(CNode* node) {
  if (node == nullptr) return nullptr;
  if (node->Server() == this) return EnterBackward(node->GetPrev());
  CServer* member = node->Server();
  if (member == nullptr) return nullptr;
  if (CNode* previous = member->GetPrev(node)) return previous;
  // The mirror of GetNext: in the same example m1 has no predecessor in its member, so the walk
  // goes from U back to a.
  CNode* stand_in = UnionNodeOf(member);
  return stand_in != nullptr ? EnterBackward(stand_in->GetPrev()) : nullptr;
}

}  // namespace vexport
