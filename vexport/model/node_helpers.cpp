// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/node_helpers.h"

#include <cstring>
#include <new>

namespace vexport {
namespace {

// Wraps nodes and lists in functions that check for null, and adds locking to the edits and to the
// walks that need it. Functions that attach a node, and the two walks srvForEach and
// srvCountFlaggedBefore, run as a lambda inside UnderLock, which pairs each lock with its unlock.
// The plain getters, the label searches and nodeDetach take no lock here; nodeLockServerForRead,
// srvLockForWrite and their like let a caller hold one across several calls.
bool LabelIs(CNode* node, const char* label) {
  const char* text = node->Text();
  // A null on either side never matches, so searching for a null label does not find unlabelled
  // nodes.
  return text != nullptr && label != nullptr && std::strcmp(text, label) == 0;
}

// The given node is tested too; a caller that wants to skip it passes its successor.
CNode* FindLabelFrom(CServer* server, CNode* node, const char* label) {
  for (; node != nullptr; node = server->GetNext(node))
    if (LabelIs(node, label)) return node;
  return nullptr;
}

// Runs `work` on a list under its read or write lock.
template <typename Work>
auto UnderLock(CServer* server, bool write, Work work) {
  if (write)
    server->LockForWrite();
  else
    server->LockForRead();
  // The result is kept until the lock is given back, so `work` has to return a value; lambdas with
  // nothing to tell return 0.
  auto result = work();
  server->Unlock();
  return result;
}

template <typename Work>
auto UnderWriteLock(CServer* server, Work work) {
  return UnderLock(server, true, work);
}

}  // namespace

CStdServer* srvCreate(int fast_index) {
  auto* server = new (std::nothrow) CStdServer();
  if (server == nullptr) return nullptr;
  UnderWriteLock(server, [&] {
    server->EnableFastIndex(fast_index);
    return 0;
  });
  return server;
}

void srvEnableFastIndex(CServer* server, int on) {
  if (server != nullptr) server->EnableFastIndex(on);
}

void objRelease(CObjBase* object) {
  if (object != nullptr) object->Release();
}

CNode* nodeCreate(void* data, uint32_t flags) {
  CNode* node;
  // kNodeMemory wins when both flags are set.
  if ((flags & kNodeMemory) != 0)
    node = new (std::nothrow) CMemNode();
  else if ((flags & kNodeNoReference) != 0)
    node = new (std::nothrow) CNoRefNode();
  else
    node = new (std::nothrow) CObjBaseNode();
  // When no memory is left for the node, `data` is not touched and stays the caller's to dispose
  // of.
  if (node != nullptr) node->SetData(data);
  return node;
}

CNode* nodeCreateLink(CNode* node) {
  if (node == nullptr) return nullptr;
  auto* link = new (std::nothrow) CLinkNode();
  // SetData resolves `node` to its real node, so a link to a link holds the final node directly.
  if (link != nullptr) link->SetData(node);
  return link;
}

CObjBase* nodeGetObject(CNode* node) { return node != nullptr ? node->Object() : nullptr; }

CObjBase* nodeGetLinkedObject(CNode* node) { return nodeGetObject(node); }

CNode* nodeGetNext(CNode* node) { return node != nullptr ? node->GetNext() : nullptr; }

CNode* nodeGetPrev(CNode* node) { return node != nullptr ? node->GetPrev() : nullptr; }

const char* nodeGetName(CNode* node) { return node != nullptr ? node->Text() : nullptr; }

uint32_t nodeGetUserFlags(CNode* node) { return node != nullptr ? node->UserFlags() : 0; }

void nodeSetUserFlags(CNode* node, uint32_t bits) {
  // The bits are added to those already set: flags 1 with bits 4 give 5. Bits above the low 16 are
  // dropped by SetUserFlags.
  if (node != nullptr) node->SetUserFlags(node->UserFlags() | bits);
}

void nodeClearUserFlags(CNode* node, uint32_t bits) {
  if (node != nullptr) node->SetUserFlags(node->UserFlags() & ~bits);
}

void nodeRelease(CNode* node) { objRelease(node); }

CNode* nodeDetach(CNode* node) {
  if (node == nullptr || node->Server() == nullptr) return nullptr;
  return node->Server()->Detach(node);
}

void nodeMoveUp(CNode* node) {
  if (node == nullptr || node->Server() == nullptr || node->GetNext() == nullptr) return;
  CServer* server = node->Server();
  // Read before Detach, since detaching clears the node's links. In A, B, C, moving B up attaches
  // it after C and gives A, C, B.
  CNode* after = node->GetNext();
  UnderWriteLock(server, [&] { return server->Attach(server->Detach(node), after); });
}

void nodeMoveDown(CNode* node) {
  if (node == nullptr || node->Server() == nullptr || node->GetPrev() == nullptr) return;
  CServer* server = node->Server();
  // Two steps back, because the node has to land in front of its predecessor. In A, B, C, moving C
  // down attaches it after A; moving B down passes null, as nothing precedes A.
  CNode* after = node->GetPrev()->GetPrev();
  UnderWriteLock(server, [&] { return server->Attach(server->Detach(node), after); });
}

ULONG nodeLockServerForRead(CNode* node) {
  return node != nullptr ? srvLockForRead(node->Server()) : 0;
}

ULONG nodeLockServerForWrite(CNode* node) {
  return node != nullptr ? srvLockForWrite(node->Server()) : 0;
}

// Finds the list through the node, so it cannot unlock once OnDetach has cleared the node's
// server. Callers that detach under the lock should keep the list and use srvUnlock.
ULONG nodeUnlockServer(CNode* node) { return node != nullptr ? srvUnlock(node->Server()) : 0; }

CNode* srvGetFirst(CServer* server) { return server != nullptr ? server->GetFirst() : nullptr; }

uint32_t srvGetCount(CStdServer* server) { return server != nullptr ? server->GetCount() : 0; }

CNode* srvGetNode(CServer* server, uint32_t index) {
  return server != nullptr ? server->GetNode(index) : nullptr;
}

int32_t srvGetAbsIndex(CServer* server, CNode* node) {
  return server != nullptr ? server->GetAbsIndex(node) : -1;
}

CNode* srvAddToEnd(CStdServer* server, CNode* node) {
  if (server == nullptr) return nullptr;
  // The last node is looked up under the lock, so it is still the last one when the new node is
  // attached.
  return UnderWriteLock(server, [&] { return server->Attach(node, server->OwnLast()); });
}

CNode* srvAddAfter(CServer* server, CNode* after, CNode* node) {
  if (server == nullptr) return nullptr;
  return UnderWriteLock(server, [&] { return server->Attach(node, after); });
}

CNode* srvAddBefore(CStdServer* server, CNode* before, CNode* node) {
  if (server == nullptr) return nullptr;
  // Handed on before any lock is taken here, as srvAddToEnd takes its own.
  if (before == nullptr) return srvAddToEnd(server, node);
  return UnderWriteLock(server, [&] { return server->Attach(node, before->GetPrev()); });
}

// For a node in no list nodeDetach answers null, so nothing is released and the reference stays
// with its holder.
void srvDeleteNode(CNode* node) { nodeRelease(nodeDetach(node)); }

void srvDeleteObjectNode(CServer* server, CObjBase* object) {
  if (server == nullptr) return;
  UnderWriteLock(server, [&] {
    // Finding and detaching share one write lock, so the node found is still in the list when it
    // is taken out.
    nodeRelease(server->Detach(server->FindNode(object)));
    return 0;
  });
}

CNode* srvFindNode(CServer* server, CObjBase* object) {
  return server != nullptr ? server->FindNode(object) : nullptr;
}

ULONG srvLockForRead(CServer* server) { return server != nullptr ? server->LockForRead() : 0; }

ULONG srvLockForWrite(CServer* server) { return server != nullptr ? server->LockForWrite() : 0; }

ULONG srvUnlock(CServer* server) { return server != nullptr ? server->Unlock() : 0; }

CNode* srvForEach(CServer* server, NodeProc proc, void* data, uint32_t mask) {
  if (server == nullptr || proc == nullptr) return nullptr;
  // Mask 3 visits nodes with flag 1 or flag 2 set; mask 0x10000 has no low bits and visits every
  // node.
  const uint32_t wanted = mask & CNode::kUserFlags;
  return UnderLock(server, false, [&]() -> CNode* {
    for (CNode* node = server->GetFirst(); node != nullptr; node = server->GetNext(node)) {
      if (wanted != 0 && (node->UserFlags() & wanted) == 0) continue;
      // The callback runs under the read lock, and the walk then steps on from this node, so the
      // callback must leave it in the list.
      if (proc(node, data) != 0) return node;
    }
    return nullptr;
  });
}

int32_t srvCountFlaggedBefore(CServer* server, CNode* node) {
  if (server == nullptr || node == nullptr) return -1;
  return UnderLock(server, false, [&]() -> int32_t {
    int32_t flagged = 0;
    for (CNode* member = server->GetFirst(); member != nullptr; member = server->GetNext(member)) {
      // Compared before counting, so the node's own flag is left out: with A and C selected in A,
      // B, C, the answer for C is 1.
      if (member == node) return flagged;
      if ((member->UserFlags() & kNodeSelected) != 0) ++flagged;
    }
    return -1;
  });
}

CNode* FindNodeByLabel(CServer* server, const char* label) {
  return server != nullptr ? FindLabelFrom(server, server->GetFirst(), label) : nullptr;
}

CNode* nodeFindNextByLabel(CNode* node, const char* label) {
  if (node == nullptr || node->Server() == nullptr) return nullptr;
  // Starts at the successor, so passing each result back in walks through all the matches.
  return FindLabelFrom(node->Server(), node->Server()->GetNext(node), label);
}

}  // namespace vexport
