// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's reference-counted object base and its node lists: `CServer`, the
// interface of a list, `CStdServer`, a doubly linked chain of `CStdNode` with an optional
// position index, and `CIterator`, a cursor over one list. A list holds one reference to each
// of its nodes and a node one to the object it holds. The lists give no exclusion between
// threads: their locks only keep the list alive.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

class KBA_API CObjBase {
 public:
  // No parent, extra word 0, one reference.
  CObjBase();
  // Copies the parent and the extra word; the new object has one reference.
  CObjBase(const CObjBase& source);
  // Copies the parent and the extra word; the reference count stays.
  CObjBase& operator=(const CObjBase& source);
  virtual ~CObjBase();

  // Answers the count after the increment.
  virtual ULONG AddRef();
  // At 0 the object deletes itself; answers the count after the decrement.
  virtual ULONG Release();
  virtual void SetParent(CObjBase* parent);

  CObjBase* Parent() const { return parent_; }
  int32_t Value() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  ULONG References() const { return static_cast<ULONG>(references_.load()); }

 private:
  CObjBase* parent_ = nullptr;
  int32_t value_ = 0;  // a word kept for derived classes
  std::atomic<int32_t> references_{1};
};

class CStdServer;

// One element of a list, holding one reference to its object. A node is detached (bit 31 of its
// flags set, no list, no neighbours) from its making until attached and again once detached;
// its destruction releases its object.
class KBA_API CStdNode : public CObjBase {
 public:
  static constexpr uint32_t kDetached = 0x80000000u;
  static constexpr uint32_t kUserFlags = 0xFFFFu;

  // Takes over the caller's reference to `data` (may be null).
  explicit CStdNode(CObjBase* data = nullptr);
  CStdNode(const CStdNode&) = delete;
  CStdNode& operator=(const CStdNode&) = delete;
  ~CStdNode() override;

  CStdServer* Server() const { return server_; }
  CObjBase* Data() const { return data_; }
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  // The node's position in its list's fast index (-1 until an index placed it).
  int32_t Index() const { return index_; }

 private:
  friend class CStdServer;
  CStdServer* server_ = nullptr;
  CObjBase* data_ = nullptr;
  CStdNode* previous_ = nullptr;
  CStdNode* next_ = nullptr;
  uint32_t flags_ = kDetached;
  int32_t index_ = -1;
};

class KBA_API CServer : public CObjBase {
 public:
  CServer();
  // Copies the object base (parent and extra word; one reference).
  CServer(const CServer& source);
  // Assigns the object base (parent and extra word; the reference count stays).
  CServer& operator=(const CServer& source);
  ~CServer() override;

  virtual CStdNode* GetFirst() = 0;
  virtual CStdNode* GetLast() = 0;
  // The neighbour; null for a null node.
  virtual CStdNode* GetPrev(CStdNode* node) = 0;
  virtual CStdNode* GetNext(CStdNode* node) = 0;
  // Links a detached node after `after` (at the head when null), taking over the caller's
  // reference, and answers it; null for a null node, a node in a list or an `after` elsewhere.
  virtual CStdNode* Attach(CStdNode* node, CStdNode* after) = 0;
  // Unlinks a node of this list and hands the list's reference to the caller; null otherwise.
  virtual CStdNode* Detach(CStdNode* node) = 0;
  // The first node that holds the object, or null.
  virtual CStdNode* FindNode(CObjBase* object) = 0;
  // Switches the fast index on (building it) or off (freeing it); nothing when it is so.
  virtual void EnableFastIndex(int on) = 0;
  virtual void CreateFastIndex() = 0;
  // The node at a zero-based position, or null; no reference is added.
  virtual CStdNode* GetNode(uint32_t position) = 0;
  // The zero-based position of a node, 0xFFFFFFFF when it is not in this list.
  virtual uint32_t GetAbsIndex(CStdNode* node) = 0;
  virtual ULONG LockForRead() = 0;
  virtual ULONG LockForWrite() = 0;
  virtual ULONG Unlock() = 0;
};

// Copying a list would share its nodes and index, so that both copies released them: a list
// cannot be copied.
class KBA_API CStdServer : public CServer {
 public:
  explicit CStdServer(BOOL fast_index = FALSE);
  CStdServer(const CStdServer&) = delete;
  CStdServer& operator=(const CStdServer&) = delete;
  // Takes every node out of the list (marking it detached) and releases it.
  ~CStdServer() override;

  CStdNode* GetFirst() override;
  CStdNode* GetLast() override;
  CStdNode* GetPrev(CStdNode* node) override;
  CStdNode* GetNext(CStdNode* node) override;
  CStdNode* Attach(CStdNode* node, CStdNode* after) override;
  CStdNode* Detach(CStdNode* node) override;
  CStdNode* FindNode(CObjBase* object) override;
  void EnableFastIndex(int on) override;
  // Rebuilds the position index (one pass); without memory for it the list is walked instead.
  void CreateFastIndex() override;
  CStdNode* GetNode(uint32_t position) override;
  uint32_t GetAbsIndex(CStdNode* node) override;
  // Both locks add a reference to the list, Unlock drops one; they exclude nobody.
  ULONG LockForRead() override;
  ULONG LockForWrite() override;
  ULONG Unlock() override;

  uint32_t GetCount() const { return count_; }

 private:
  void DestroyFastIndex();
  bool AppendToFastIndex(CStdNode* node);

  uint32_t count_ = 0;
  CStdNode* first_ = nullptr;
  CStdNode* last_ = nullptr;
  int fast_index_ = 0;
  CStdNode** index_ = nullptr;  // the nodes in list order while switched on and not empty
  uint32_t capacity_ = 0;       // the places in index_, at least count_
};

// The callback of the walks: nonzero ends a walk, or marks the node a search looks for.
using KDBENodeProc = int (*)(CStdNode* node, void* data);

// A cursor over one list: a position, a stored position and the locks it holds, all given back
// by its destructor. The position moves to a list's first node when the node under it goes.
class KBA_API CIterator {
 public:
  // Positioned on the list's first node, holding no lock.
  explicit CIterator(CStdServer* server);
  CIterator(const CIterator&) = delete;
  CIterator& operator=(const CIterator&) = delete;
  virtual ~CIterator();

  void LockForRead();
  void LockForWrite();
  // Gives back one lock; nothing when none is held.
  void Unlock();
  bool IsLocked() const { return locked_ != 0; }

  CStdNode* NextPos();
  CStdNode* PrevPos();
  void StorePos() { stored_ = position_; }
  void RestorePos();
  CStdNode* FirstPos();
  CStdNode* LastPos();
  CStdNode* SetFirstPos() { return FirstPos(); }
  CStdNode* SetLastPos() { return LastPos(); }
  void SetPos(CStdNode* node) { position_ = node; }
  CStdNode* GetPos() const { return position_; }
  CStdNode* GetNode() const { return position_; }
  // The node `offset` places after the position.
  CStdNode* GetPos(int offset);
  CStdNode* GetNode(int offset) { return GetPos(offset); }
  CStdServer* GetServer() const { return server_; }

  // Move, then answer the new position's object (null at the end).
  CObjBase* operator++();
  CObjBase* operator--();
  // Answer the position's object, then move.
  CObjBase* operator++(int);
  CObjBase* operator--(int);
  CObjBase* operator()() const;
  // The object of the node `offset` places after the position; null without a position.
  CObjBase* operator[](int offset);

  int64_t GetCount() const;
  void SetFastIndex(int on);
  void CreateFastIndex();
  // The index of a node (or of an object's node) relative to the position.
  int64_t GetIndex(CStdNode* node);
  int64_t GetIndex(CObjBase* object);

  CStdNode* CreateNode(CObjBase* object);
  // Link nodes are not kept: always null.
  CStdNode* CreateLinkNode(CStdNode*) { return nullptr; }
  // Each adds the node and makes it the position.
  CStdNode* AddToEnd(CStdNode* node);
  CStdNode* AddToBegin(CStdNode* node);
  CStdNode* AddAfter(CStdNode* node);
  CStdNode* AddBefore(CStdNode* node);
  CStdNode* AddAfterNode(CStdNode* where, CStdNode* node);
  CStdNode* AddBeforeNode(CStdNode* where, CStdNode* node);
  void SwapNodes(CStdNode* a, CStdNode* b);
  void SwapNode(CStdNode* b);
  void ToEnd(CStdNode* node);
  void ToBegin(CStdNode* node);
  void MoveForward(CStdNode* node);
  void MoveBackward(CStdNode* node);
  // The same for the position's node.
  void ToEnd() { ToEnd(position_); }
  void ToBegin() { ToBegin(position_); }
  void MoveForward() { MoveForward(position_); }
  void MoveBackward() { MoveBackward(position_); }

  // Detach and release a node (an object's node, or the position's), keeping the position on
  // a node of the list.
  void Delete(CStdNode* node);
  void Delete(CObjBase* object);
  void Delete();
  // Detach it and hand it to the caller.
  CStdNode* Remove(CStdNode* node);
  CStdNode* Remove(CObjBase* object);
  CStdNode* Remove();

  // The position's user flags.
  void SetFlags(uint16_t mask);
  void ResetFlags(uint16_t mask);
  uint16_t GetFlags() const;

  // The whole list, or from `node` on when it is not null.
  void ForEach(KDBENodeProc proc, void* data, uint16_t mask);
  void ForEach(CStdNode* node, KDBENodeProc proc, void* data, uint16_t mask);
  CStdNode* FindFirst(KDBENodeProc proc, void* data, uint16_t mask);
  CStdNode* FindNext(CStdNode* node, KDBENodeProc proc, void* data, uint16_t mask);

 private:
  // Moves the position and the stored position off a node that leaves the list.
  void LetGo(CStdNode* node);

  CStdNode* position_ = nullptr;
  CStdNode* stored_ = nullptr;
  CStdServer* server_ = nullptr;
  int locked_ = 0;
  int depth_ = 0;
};
