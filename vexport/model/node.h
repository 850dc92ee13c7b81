// SPDX-License-Identifier: GPL-3.0-or-later
// The elements of the pack's lists. Every kind has the same fields and differs only in what it
// does with the data it holds: left alone, a counted object, a heap block, a link to another
// node, or a whole member list. Accessors of the object, the label and the user flags answer for
// the node a node stands for (a link answers for the node it links).
#pragma once

#include <cstdint>

#include "vexport/model/obj_base.h"

namespace vexport {

class CServer;

class CNode : public CObjBase {
 public:
  static constexpr uint32_t kDetached = 0x80000000u;
  static constexpr uint32_t kUserFlags = 0xFFFFu;

  CNode() = default;
  // Frees the label; the kinds dispose of their data.
  ~CNode() override;

  // The node this node stands for: itself, or for a link the linked node.
  virtual CNode* GetRealNode() = 0;
  virtual CNode* GetNext() = 0;
  virtual CNode* GetPrev() = 0;
  virtual void SetData(void* data) = 0;
  // Hands the data to the caller and clears it.
  virtual void* TakeData() = 0;
  virtual void OnAttach(CServer* server) = 0;
  virtual int32_t OnDetach() = 0;

  // Follows GetRealNode to the node that stands for itself.
  CNode* RealNode();
  CObjBase* Object() { return static_cast<CObjBase*>(RealNode()->data_); }
  void* Data() const { return data_; }
  const char* Text() { return RealNode()->label_; }
  // Replaces the label of the node this one stands for with a copy (null clears it); false when
  // no memory is left for the copy.
  bool SetText(const char* text);
  uint32_t UserFlags() { return RealNode()->flags_ & kUserFlags; }
  void SetUserFlags(uint32_t flags);
  bool IsDetached() const { return (flags_ & kDetached) != 0; }
  CServer* Server() const { return server_; }
  int32_t FastIndex() const { return fast_index_; }

 protected:
  void AttachTo(CServer* server);
  void DetachFromList();

  CServer* server_ = nullptr;
  void* data_ = nullptr;
  CNode* previous_ = nullptr;
  CNode* next_ = nullptr;
  char* label_ = nullptr;
  uint32_t flags_ = kDetached;
  int32_t fast_index_ = -1;

 private:
  friend class CStdServer;
};

// Keeps its data without owning it.
class CStdNode : public CNode {
 public:
  CNode* GetRealNode() override { return this; }
  CNode* GetNext() override { return next_; }
  CNode* GetPrev() override { return previous_; }
  void SetData(void* data) override { data_ = data; }
  void* TakeData() override;
  void OnAttach(CServer* server) override { AttachTo(server); }
  int32_t OnDetach() override;
  uint32_t GetType() override { return kTypeStdNode; }
};

// Stands for another node (the real node of the one given), holding a reference to it, and
// registers itself with its list as standing for the linked node's list.
class CLinkNode : public CStdNode {
 public:
  ~CLinkNode() override;
  CNode* GetRealNode() override { return Linked(); }
  void SetData(void* data) override;
  // Also releases the linked node before handing it over.
  void* TakeData() override;
  void OnAttach(CServer* server) override;
  int32_t OnDetach() override;
  uint32_t GetType() override { return kTypeLinkNode; }

 private:
  CNode* Linked() const { return static_cast<CNode*>(data_); }
};

// Holds an object, taking over the caller's reference; releases it when destroyed.
class CObjBaseNode : public CStdNode {
 public:
  ~CObjBaseNode() override;
  uint32_t GetType() override { return kTypeObjBaseNode; }
};

// Holds a block of the C heap; frees it when destroyed.
class CMemNode : public CStdNode {
 public:
  ~CMemNode() override;
  uint32_t GetType() override { return kTypeMemNode; }
};

// Holds a member list (with a reference) and registers it with its own list.
class CUnionNode : public CStdNode {
 public:
  ~CUnionNode() override;
  void SetData(void* data) override;
  void OnAttach(CServer* server) override;
  int32_t OnDetach() override;
  uint32_t GetType() override { return kTypeUnionNode; }

  virtual CNode* GetMemberFirst();
  virtual CNode* GetMemberLast();
  virtual CNode* GetMemberPrev(CNode* node);
  virtual CNode* GetMemberNext(CNode* node);

  CServer* Member() const { return static_cast<CServer*>(data_); }
};

// Stands for another node without a reference to it.
class CNoRefNode : public CStdNode {
 public:
  CNode* GetRealNode() override { return static_cast<CNode*>(data_); }
  void SetData(void* data) override;
  uint32_t GetType() override { return kTypeNoRefNode; }
};

// The low 16 bits of an object's type code.
inline uint32_t TypeOf(CObjBase* object) { return object->GetType() & 0xFFFFu; }

}  // namespace vexport
