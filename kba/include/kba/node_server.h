// SPDX-License-Identifier: GPL-3.0-or-later
// The vector engine's reference-counted object base and its node servers: `CServer`, the
// interface of a container of nodes, and `CStdServer`, a doubly linked list of `CStdNode` with
// an optional position index. A server holds one reference to each of its nodes.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

class KBA_API CObjBase {
 public:
  // No parent, value 0, one reference.
  CObjBase();
  // Copies the parent and the value; the new object has one reference.
  CObjBase(const CObjBase& source);
  // Copies the parent and the value; the reference count stays.
  CObjBase& operator=(const CObjBase& source);
  virtual ~CObjBase();

  virtual ULONG AddRef();
  // At 0 the object deletes itself; answers the count after the decrement.
  virtual ULONG Release();
  virtual void SetParent(CObjBase* parent);

  CObjBase* Parent() const { return parent_; }
  int32_t Value() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  ULONG References() const { return references_; }

 private:
  CObjBase* parent_ = nullptr;
  int32_t value_ = 0;
  std::atomic<ULONG> references_{1};
};

class CStdServer;

// One node of a server's list. A node taken out of a list by its server's destruction has
// bit 31 of its flags set.
class KBA_API CStdNode : public CObjBase {
 public:
  static constexpr uint32_t kDetached = 0x80000000u;

  CStdServer* Server() const { return server_; }
  uint32_t Flags() const { return flags_; }

 private:
  friend class CStdServer;
  CStdServer* server_ = nullptr;
  CStdNode* previous_ = nullptr;
  CStdNode* next_ = nullptr;
  uint32_t flags_ = 0;
};

class KBA_API CServer : public CObjBase {
 public:
  CServer();
  // Copies the object base (parent and value; one reference).
  CServer(const CServer& source);
  // Assigns the object base (parent and value; the reference count stays).
  CServer& operator=(const CServer& source);
  ~CServer() override;

  virtual CStdNode* GetFirst() = 0;
  virtual CStdNode* GetLast() = 0;
  virtual CStdNode* GetPrev(CStdNode* node) = 0;
  virtual CStdNode* GetNext(CStdNode* node) = 0;
  // Puts a node that belongs to no server into the list after `after` (first when null) and
  // takes over the caller's reference: 1, or 0 when the node cannot be attached.
  virtual int Attach(CStdNode* node, CStdNode* after) = 0;
  // Takes a node out of the list and hands the server's reference to the caller: 1, or 0.
  virtual int Detach(CStdNode* node) = 0;
  // 1 when the node is in this server's list.
  virtual int FindNode(CStdNode* node) = 0;
  virtual void EnableFastIndex(BOOL enable) = 0;
  virtual void CreateFastIndex() = 0;
  // The node at a zero-based position, or null; no reference is added.
  virtual CStdNode* GetNode(uint32_t position) = 0;
  // The zero-based position of a node of this list, or -1.
  virtual int32_t GetAbsIndex(CStdNode* node) = 0;
  virtual ULONG LockForRead() = 0;
  virtual ULONG LockForWrite() = 0;
  virtual ULONG Unlock() = 0;
};

// Copying a list server would share its nodes and index, so that both copies released them:
// a server cannot be copied.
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
  int Attach(CStdNode* node, CStdNode* after) override;
  int Detach(CStdNode* node) override;
  int FindNode(CStdNode* node) override;
  void EnableFastIndex(BOOL enable) override;
  void CreateFastIndex() override;
  CStdNode* GetNode(uint32_t position) override;
  int32_t GetAbsIndex(CStdNode* node) override;
  // Both locks add a reference to the server, Unlock drops one.
  ULONG LockForRead() override;
  ULONG LockForWrite() override;
  ULONG Unlock() override;

  uint32_t Count() const { return count_; }

 private:
  uint32_t count_ = 0;
  CStdNode* first_ = nullptr;
  CStdNode* last_ = nullptr;
  BOOL fast_index_ = FALSE;
  CStdNode** index_ = nullptr;  // the nodes in list order while switched on and not empty
};
