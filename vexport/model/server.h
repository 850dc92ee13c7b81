// SPDX-License-Identifier: GPL-3.0-or-later
// The pack's lists: `CServer`, the interface of a list; `CStdServer`, a doubly linked chain of
// nodes with an optional position index; `CUnionServer`, a list whose walk visits the nodes of
// its member lists in place of the nodes that stand for them. A list holds one reference to
// each of its nodes.
//
// The lock is a nesting counter, not an exclusion: it keeps a reference to the list and records
// the thread that took it, and no call ever waits. Callers keep threads apart themselves.
#pragma once

#include <cstdint>
#include <forward_list>
#include <mutex>
#include <vector>

#include "vexport/model/node.h"

namespace vexport {

class CServer : public CObjBase {
 public:
  virtual CNode* GetFirst() = 0;
  virtual CNode* GetLast() = 0;
  // The neighbours; null for a null node.
  virtual CNode* GetPrev(CNode* node) = 0;
  virtual CNode* GetNext(CNode* node) = 0;
  // Links a detached node after `after` (at the front when null), taking over the caller's
  // reference; answers the node, or null (and changes nothing) for a null or attached node or
  // an `after` of another list.
  virtual CNode* Attach(CNode* node, CNode* after) = 0;
  // Unlinks a node of this list, handing the list's reference to the caller; null otherwise.
  virtual CNode* Detach(CNode* node) = 0;
  virtual CNode* FindNode(CObjBase* object) = 0;
  virtual void EnableFastIndex(int on) = 0;
  virtual void CreateFastIndex() = 0;
  virtual CNode* GetNode(uint32_t index) = 0;
  virtual int32_t GetAbsIndex(CNode* node) = 0;
  // Records that `node` of this list stands for the list `member`.
  virtual void AddUnion(CServer* member, CNode* node) = 0;
  virtual void RemoveUnion(CServer* member) = 0;
  // Answer the lock count after the change.
  virtual ULONG LockForRead() = 0;
  virtual ULONG LockForWrite() = 0;
  virtual ULONG Unlock() = 0;
};

class CStdServer : public CServer {
 public:
  CStdServer() = default;
  // Takes every node out (first to last) and releases it.
  ~CStdServer() override;

  uint32_t GetType() override { return kTypeStdServer; }

  CNode* GetFirst() override { return first_; }
  CNode* GetLast() override { return last_; }
  CNode* GetPrev(CNode* node) override { return node != nullptr ? node->GetPrev() : nullptr; }
  CNode* GetNext(CNode* node) override { return node != nullptr ? node->GetNext() : nullptr; }
  CNode* Attach(CNode* node, CNode* after) override;
  CNode* Detach(CNode* node) override;
  CNode* FindNode(CObjBase* object) override;
  void EnableFastIndex(int on) override;
  // Rebuilds the index in one pass while switched on; without memory for it the list is walked.
  void CreateFastIndex() override;
  CNode* GetNode(uint32_t index) override;
  int32_t GetAbsIndex(CNode* node) override;
  void AddUnion(CServer* member, CNode* node) override;
  void RemoveUnion(CServer* member) override;
  ULONG LockForRead() override;
  ULONG LockForWrite() override;
  // A lock nobody holds is left alone (answers 0, releases nothing).
  ULONG Unlock() override;

  uint32_t GetCount() const { return count_; }
  // The list's own end nodes (a union list's walk may answer a member's nodes instead).
  CNode* OwnFirst() const { return first_; }
  CNode* OwnLast() const { return last_; }
  bool IsReadLocked() const;
  bool IsWriteLocked() const;
  DWORD Owner() const;

 protected:
  // The node of this list that stands for `member`, or null.
  CNode* UnionNodeOf(CServer* member);

 private:
  struct UnionEntry {
    CServer* member;
    CNode* node;
  };

  ULONG Lock(bool write);

  uint32_t lock_count_ = 0;
  mutable std::mutex guard_;  // the lock bookkeeping and the union list
  uint32_t count_ = 0;
  CNode* first_ = nullptr;
  CNode* last_ = nullptr;
  int32_t fast_index_on_ = 0;
  std::vector<CNode*> fast_index_;
  int32_t read_locked_ = 0;
  int32_t write_locked_ = 0;
  DWORD owner_ = 0;
  std::forward_list<UnionEntry> unions_;  // newest first
};

class CUnionServer : public CStdServer {
 public:
  uint32_t GetType() override { return kTypeUnionServer; }
  CNode* GetFirst() override;
  CNode* GetLast() override;
  CNode* GetPrev(CNode* node) override;
  CNode* GetNext(CNode* node) override;

 private:
  // From `node` of this list on (or back), the first node to visit: an ordinary node, or the
  // first (last) node of a member that is not empty.
  CNode* EnterForward(CNode* node);
  CNode* EnterBackward(CNode* node);
};

}  // namespace vexport
