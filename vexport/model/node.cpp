// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/node.h"

#include <cstdlib>
#include <cstring>

#include "vexport/model/server.h"

namespace vexport {

// Implements list nodes that share one untyped data pointer and differ in who owns what it points
// to. Labels and user flags are reached through RealNode, so setting them on a link changes the
// linked node. OnAttach records the list in server_ and, for links and unions, registers the list
// behind the data with it. OnDetach takes that registration back while server_ is still set, and
// then clears the list fields.
CNode::~CNode() { std::free(label_); }

CNode* CNode::RealNode() {
  CNode* node = this;
  // Ends at a node that answers itself, or at one that answers null, such as a link without data,
  // which then stands for itself.
  for (CNode* real = node->GetRealNode(); real != nullptr && real != node; real = node->GetRealNode())
    node = real;
  return node;
}

bool CNode::SetText(const char* text) {
  CNode* real = RealNode();
  char* copy = nullptr;
  if (text != nullptr) {
    copy = strdup(text);
    if (copy == nullptr) return false;
  }
  // Freed only after the copy exists: a failed copy keeps the old label, and `text` may be the old
  // label itself.
  std::free(real->label_);
  real->label_ = copy;
  return true;
}

void CNode::SetUserFlags(uint32_t flags) {
  CNode* real = RealNode();
  // Only the low 16 bits are replaced: 0x80000001 given 0x10004 becomes 0x80000004, with kDetached
  // kept.
  real->flags_ = (real->flags_ & ~kUserFlags) | (flags & kUserFlags);
}

void CNode::AttachTo(CServer* server) {
  flags_ &= ~kDetached;
  server_ = server;
}

void CNode::DetachFromList() {
  flags_ |= kDetached;
  // Only this node's own fields are cleared; the neighbours' links are not touched here.
  server_ = nullptr;
  previous_ = nullptr;
  next_ = nullptr;
}

void* CStdNode::TakeData() {
  void* data = data_;
  data_ = nullptr;
  return data;
}

int32_t CStdNode::OnDetach() {
  DetachFromList();
  return 0;
}

CLinkNode::~CLinkNode() {
  if (Linked() != nullptr) Linked()->Release();
}

void CLinkNode::SetData(void* data) {
  CNode* linked = data != nullptr ? static_cast<CNode*>(data)->RealNode() : nullptr;
  // Added before the old reference is released, so setting the same node again cannot destroy it.
  if (linked != nullptr) linked->AddRef();
  if (Linked() != nullptr) Linked()->Release();
  data_ = linked;
}

void* CLinkNode::TakeData() {
  CNode* linked = Linked();
  data_ = nullptr;
  if (linked != nullptr) linked->Release();
  return linked;
}

void CLinkNode::OnAttach(CServer* server) {
  AttachTo(server);
  // A linked node that is in no list has nothing to register.
  if (Linked() != nullptr && Linked()->Server() != nullptr) server->AddUnion(Linked()->Server(), this);
}

int32_t CLinkNode::OnDetach() {
  // Must run before CStdNode::OnDetach, which clears server_.
  if (server_ != nullptr && Linked() != nullptr && Linked()->Server() != nullptr)
    server_->RemoveUnion(Linked()->Server());
  return CStdNode::OnDetach();
}

CObjBaseNode::~CObjBaseNode() {
  if (data_ != nullptr) static_cast<CObjBase*>(data_)->Release();
}

CMemNode::~CMemNode() { std::free(data_); }

CUnionNode::~CUnionNode() {
  if (Member() != nullptr) Member()->Release();
}

void CUnionNode::SetData(void* data) {
  auto* member = static_cast<CServer*>(data);
  // As with links, the new reference comes first in case both lists are the same.
  if (member != nullptr) member->AddRef();
  if (Member() != nullptr) Member()->Release();
  data_ = member;
}

void CUnionNode::OnAttach(CServer* server) {
  AttachTo(server);
  if (Member() != nullptr) server->AddUnion(Member(), this);
}

int32_t CUnionNode::OnDetach() {
  if (server_ != nullptr && Member() != nullptr) server_->RemoveUnion(Member());
  return CStdNode::OnDetach();
}

CNode* CUnionNode::GetMemberFirst() { return Member() != nullptr ? Member()->GetFirst() : nullptr; }

CNode* CUnionNode::GetMemberLast() { return Member() != nullptr ? Member()->GetLast() : nullptr; }

CNode* CUnionNode::GetMemberPrev(CNode* node) {
  return Member() != nullptr ? Member()->GetPrev(node) : nullptr;
}

CNode* CUnionNode::GetMemberNext(CNode* node) {
  return Member() != nullptr ? Member()->GetNext(node) : nullptr;
}

void CNoRefNode::SetData(void* data) {
  // The real node is stored uncounted, so it has to outlive this node or be replaced here first.
  data_ = data != nullptr ? static_cast<CNode*>(data)->RealNode() : nullptr;
}

}  // namespace vexport
