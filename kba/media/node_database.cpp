// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/node_database.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace {

constexpr uint32_t kRefusedNodeFlags = 0x20000u | 0x40000u;

// Whether a node takes part in a walk with the mask.
bool Chosen(CStdNode* node, uint16_t mask) { return mask == 0 || (KDBEGetUserFlags(node) & mask) != 0; }

// Detaches a node from its list and attaches it after `after` (at the head when null).
void Relink(CStdNode* node, CStdNode* after) {
  CStdServer* const server = node->Server();
  server->Detach(node);
  server->Attach(node, after);
}

}  // namespace

KBA_API void* KDBEAlloc(size_t size) { return std::malloc(size); }

KBA_API void KDBEFree(void* memory) { std::free(memory); }

KBA_API CStdServer* KDBECreateServer(int fast_index) {
  auto* server = new (std::nothrow) CStdServer(FALSE);
  if (!server) return nullptr;
  server->LockForWrite();
  server->EnableFastIndex(fast_index);
  server->Unlock();
  return server;
}

KBA_API void KDBEDestroyServer(CStdServer* server) {
  if (server) server->Release();
}

KBA_API CStdNode* KDBECreateNode(CObjBase* object, uint32_t flags) {
  if (flags & kRefusedNodeFlags) return nullptr;
  return new (std::nothrow) CStdNode(object);
}

KBA_API CStdNode* KDBECreateLinkNode(CStdNode*) { return nullptr; }

KBA_API CStdNode* KDBEGetLinkNode(CStdNode* node) { return node; }

KBA_API void KDBEDestroyNode(CStdNode* node) {
  if (node) node->Release();
}

KBA_API CObjBase* KDBEGetData(CStdNode* node) { return node ? node->Data() : nullptr; }

KBA_API CStdServer* KDBEGetServer(CStdNode* node) { return node ? node->Server() : nullptr; }

KBA_API CStdNode* KDBEGetFirstNode(CStdServer* server) { return server ? server->GetFirst() : nullptr; }

KBA_API CStdNode* KDBEGetLastNode(CStdServer* server) { return server ? server->GetLast() : nullptr; }

KBA_API CStdNode* KDBEGetNextNode(CStdNode* node) { return node && node->Server() ? node->Server()->GetNext(node) : nullptr; }

KBA_API CStdNode* KDBEGetPrevNode(CStdNode* node) { return node && node->Server() ? node->Server()->GetPrev(node) : nullptr; }

KBA_API uint32_t KDBEGetCount(CStdServer* server) { return server ? server->GetCount() : 0; }

KBA_API CStdNode* KDBEAddToEnd(CStdServer* server, CStdNode* node) { return server->Attach(node, server->GetLast()); }

KBA_API CStdNode* KDBEAddToBegin(CStdServer* server, CStdNode* node) { return server->Attach(node, nullptr); }

KBA_API CStdNode* KDBEAddAfter(CStdServer* server, CStdNode* where, CStdNode* node) {
  return server->Attach(node, where);
}

KBA_API CStdNode* KDBEAddBefore(CStdServer* server, CStdNode* where, CStdNode* node) {
  return where ? server->Attach(node, server->GetPrev(where)) : KDBEAddToEnd(server, node);
}

KBA_API void KDBEDelete(CStdServer* server, CObjBase* object) { KDBEDelete(server->FindNode(object)); }

KBA_API void KDBEDelete(CStdNode* node) {
  if (CStdNode* removed = KDBERemove(node)) removed->Release();
}

KBA_API CStdNode* KDBERemove(CStdServer* server, CObjBase* object) { return KDBERemove(server->FindNode(object)); }

KBA_API CStdNode* KDBERemove(CStdNode* node) {
  return node && node->Server() ? node->Server()->Detach(node) : nullptr;
}

KBA_API CStdNode* KDBEFindNode(CStdServer* server, CObjBase* object) { return server->FindNode(object); }

KBA_API CStdNode* KDBEGetNode(CStdServer* server, int64_t position) {
  return server->GetNode(static_cast<uint32_t>(position));
}

KBA_API CStdNode* KDBEGetNode(CStdServer* server, CStdNode* node, int64_t offset) {
  return KDBEGetNode(server, int64_t{server->GetAbsIndex(node)} + offset);
}

KBA_API CStdNode* KDBEGetNode(CStdServer* server, int64_t a, int64_t b) { return KDBEGetNode(server, a + b); }

KBA_API int64_t KDBEGetAbsIndex(CStdServer* server, CStdNode* node) { return server->GetAbsIndex(node); }

KBA_API int64_t KDBEGetRelIndex(CStdServer* server, CStdNode* from, CStdNode* node) {
  return KDBEGetAbsIndex(server, from) + KDBEGetAbsIndex(server, node);
}

KBA_API void KDBESetFastIndex(CStdServer* server, int on) { server->EnableFastIndex(on); }

KBA_API void KDBECreateFastIndex(CStdServer* server) { server->CreateFastIndex(); }

KBA_API uint16_t KDBEGetUserFlags(CStdNode* node) { return static_cast<uint16_t>(node->Flags() & CStdNode::kUserFlags); }

KBA_API void KDBESetUserFlags(CStdNode* node, uint16_t mask) { node->SetFlags(node->Flags() | mask); }

KBA_API void KDBEResetUserFlags(CStdNode* node, uint16_t mask) { node->SetFlags(node->Flags() & ~uint32_t{mask}); }

// The earlier of an adjacent pair goes first, so both kinds of pair end exchanged.
KBA_API void KDBESwapNodes(CStdNode* a, CStdNode* b) {
  if (!a || !b || a == b || !a->Server() || a->Server() != b->Server()) return;
  CStdServer* const server = a->Server();
  if (server->GetPrev(a) == b) std::swap(a, b);
  CStdNode* const before_a = server->GetPrev(a);
  Relink(a, b);
  Relink(b, before_a);
}

KBA_API void KDBEToEnd(CStdNode* node) {
  CStdServer* const server = KDBEGetServer(node);
  if (!server || server->GetLast() == node) return;
  Relink(node, server->GetLast());
}

KBA_API void KDBEToBegin(CStdNode* node) {
  CStdServer* const server = KDBEGetServer(node);
  if (!server || server->GetFirst() == node) return;
  Relink(node, nullptr);
}

KBA_API void KDBEMoveForward(CStdNode* node) {
  if (CStdNode* next = KDBEGetNextNode(node)) Relink(node, next);
}

KBA_API void KDBEMoveBackward(CStdNode* node) {
  if (CStdNode* previous = KDBEGetPrevNode(node)) Relink(node, KDBEGetPrevNode(previous));
}

KBA_API void KDBEForEach(CStdServer* server, KDBENodeProc proc, void* data, uint16_t mask) {
  KDBEForEach(KDBEGetFirstNode(server), proc, data, mask);
}

KBA_API void KDBEForEach(CStdNode* node, KDBENodeProc proc, void* data, uint16_t mask) {
  for (; node; node = KDBEGetNextNode(node)) {
    if (Chosen(node, mask) && proc(node, data)) return;
  }
}

KBA_API CStdNode* KDBEFindFirst(CStdServer* server, KDBENodeProc proc, void* data, uint16_t mask) {
  return KDBEFindNext(KDBEGetFirstNode(server), proc, data, mask);
}

KBA_API CStdNode* KDBEFindNext(CStdNode* node, KDBENodeProc proc, void* data, uint16_t mask) {
  for (; node; node = KDBEGetNextNode(node)) {
    if (Chosen(node, mask) && proc(node, data)) return node;
  }
  return nullptr;
}

KBA_API void KDBELockForRead(CStdServer* server) { server->LockForRead(); }

KBA_API void KDBELockForWrite(CStdServer* server) { server->LockForWrite(); }

KBA_API void KDBEUnlock(CStdServer* server) { server->Unlock(); }

KBA_API void KDBELockForRead(CStdNode* node) { KDBELockForRead(node->Server()); }

KBA_API void KDBELockForWrite(CStdNode* node) { KDBELockForWrite(node->Server()); }

KBA_API void KDBEUnlock(CStdNode* node) { KDBEUnlock(node->Server()); }
