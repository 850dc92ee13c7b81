// SPDX-License-Identifier: GPL-3.0-or-later
// The node-database calls: the flat functions over the page engine's node lists (node_server.h)
// through which the engine and its callers make, walk and rearrange lists. Null lists and nodes
// answer null or do nothing where a call says so; none takes a lock that excludes anyone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/export.h"
#include "kba/node_server.h"

// Plain heap memory; KDBEFree ignores null.
KBA_API void* KDBEAlloc(size_t size);
KBA_API void KDBEFree(void* memory);

// A new list with one reference, its fast index switched as asked.
KBA_API CStdServer* KDBECreateServer(int fast_index);
// Gives back one reference of the list (null: nothing); the last one destroys it with its
// nodes.
KBA_API void KDBEDestroyServer(CStdServer* server);
// A new detached node taking over the caller's reference to the object; null when flag bit 17
// or 18 (requests no list serves) is set or no memory is left, the caller keeping its reference.
KBA_API CStdNode* KDBECreateNode(CObjBase* object, uint32_t flags);
// Link nodes are not kept: always null, and a node is its own link node.
KBA_API CStdNode* KDBECreateLinkNode(CStdNode* node);
KBA_API CStdNode* KDBEGetLinkNode(CStdNode* node);
// Releases the caller's reference to a node.
KBA_API void KDBEDestroyNode(CStdNode* node);

KBA_API CObjBase* KDBEGetData(CStdNode* node);
KBA_API CStdServer* KDBEGetServer(CStdNode* node);
KBA_API CStdNode* KDBEGetFirstNode(CStdServer* server);
KBA_API CStdNode* KDBEGetLastNode(CStdServer* server);
KBA_API CStdNode* KDBEGetNextNode(CStdNode* node);
KBA_API CStdNode* KDBEGetPrevNode(CStdNode* node);
KBA_API uint32_t KDBEGetCount(CStdServer* server);

// Attach at the tail, at the head, after `where` (null: at the head) or before `where` (null:
// at the tail); each answers the node.
KBA_API CStdNode* KDBEAddToEnd(CStdServer* server, CStdNode* node);
KBA_API CStdNode* KDBEAddToBegin(CStdServer* server, CStdNode* node);
KBA_API CStdNode* KDBEAddAfter(CStdServer* server, CStdNode* where, CStdNode* node);
KBA_API CStdNode* KDBEAddBefore(CStdServer* server, CStdNode* where, CStdNode* node);
// Detach a node (or the object's node) and release it.
KBA_API void KDBEDelete(CStdServer* server, CObjBase* object);
KBA_API void KDBEDelete(CStdNode* node);
// Detach a node (or the object's node) and hand it to the caller.
KBA_API CStdNode* KDBERemove(CStdServer* server, CObjBase* object);
KBA_API CStdNode* KDBERemove(CStdNode* node);
KBA_API CStdNode* KDBEFindNode(CStdServer* server, CObjBase* object);

// The node at the zero-based position (its low 32 bits, unsigned), `offset` places after a
// node, or at a + b; null past the end. No reference is added.
KBA_API CStdNode* KDBEGetNode(CStdServer* server, int64_t position);
KBA_API CStdNode* KDBEGetNode(CStdServer* server, CStdNode* node, int64_t offset);
KBA_API CStdNode* KDBEGetNode(CStdServer* server, int64_t a, int64_t b);
// The position of a node, 4294967295 when it is not in the list.
KBA_API int64_t KDBEGetAbsIndex(CStdServer* server, CStdNode* node);
// The position of `node` plus that of `from`: with `from` the first node, the node's position.
KBA_API int64_t KDBEGetRelIndex(CStdServer* server, CStdNode* from, CStdNode* node);
KBA_API void KDBESetFastIndex(CStdServer* server, int on);
KBA_API void KDBECreateFastIndex(CStdServer* server);

// The low 16 bits of a node's flags; setting and clearing never touch bit 31.
KBA_API uint16_t KDBEGetUserFlags(CStdNode* node);
KBA_API void KDBESetUserFlags(CStdNode* node, uint16_t mask);
KBA_API void KDBEResetUserFlags(CStdNode* node, uint16_t mask);

// Exchange two nodes' places in their list, adjacent or not, given in either order.
KBA_API void KDBESwapNodes(CStdNode* a, CStdNode* b);
// Move a node to the tail, to the head, one place towards the tail or towards the head;
// nothing when it is there already.
KBA_API void KDBEToEnd(CStdNode* node);
KBA_API void KDBEToBegin(CStdNode* node);
KBA_API void KDBEMoveForward(CStdNode* node);
KBA_API void KDBEMoveBackward(CStdNode* node);

// Walks from the head (or from a node on; a null node does nothing) over the nodes whose user
// flags share a bit with the mask (every node for mask 0), until the callback answers nonzero.
// The next node is read after the callback, which must not detach the node it is given.
KBA_API void KDBEForEach(CStdServer* server, KDBENodeProc proc, void* data, uint16_t mask);
KBA_API void KDBEForEach(CStdNode* node, KDBENodeProc proc, void* data, uint16_t mask);
// The first node from the head (or from a node itself on) for which the callback answers
// nonzero, else null.
KBA_API CStdNode* KDBEFindFirst(CStdServer* server, KDBENodeProc proc, void* data, uint16_t mask);
KBA_API CStdNode* KDBEFindNext(CStdNode* node, KDBENodeProc proc, void* data, uint16_t mask);

// A list's (or a node's list's) locks: each takes or gives back one reference.
KBA_API void KDBELockForRead(CStdServer* server);
KBA_API void KDBELockForWrite(CStdServer* server);
KBA_API void KDBEUnlock(CStdServer* server);
KBA_API void KDBELockForRead(CStdNode* node);
KBA_API void KDBELockForWrite(CStdNode* node);
KBA_API void KDBEUnlock(CStdNode* node);
