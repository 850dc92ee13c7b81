// SPDX-License-Identifier: GPL-3.0-or-later
// The thin functions through which the document code makes, walks and edits its lists. Every
// one accepts a null node or list and then does nothing (answers null, 0 or -1).
#pragma once

#include <cstdint>

#include "vexport/model/server.h"

namespace vexport {

// nodeCreate flags choosing the node kind; anything else makes an object node.
constexpr uint32_t kNodeMemory = 0x20000;
constexpr uint32_t kNodeNoReference = 0x40000;

// The user flag of a node whose object is selected.
constexpr uint32_t kNodeSelected = 1;

// The callback of the walks: nonzero stops a walk, or marks the node a search looks for.
using NodeProc = int (*)(CNode* node, void* data);

// A new empty list (one reference) with the fast index switched as asked; null without memory.
CStdServer* srvCreate(int fast_index);
void srvEnableFastIndex(CServer* server, int on);
void objRelease(CObjBase* object);

// A new detached node holding `data`: a heap block (kNodeMemory), a node it stands for without
// a reference (kNodeNoReference), else an object whose reference it takes over.
CNode* nodeCreate(void* data, uint32_t flags);
// A new detached link node standing for `node` (a reference to it is added).
CNode* nodeCreateLink(CNode* node);
CObjBase* nodeGetObject(CNode* node);
CObjBase* nodeGetLinkedObject(CNode* node);
CNode* nodeGetNext(CNode* node);
CNode* nodeGetPrev(CNode* node);
const char* nodeGetName(CNode* node);
uint32_t nodeGetUserFlags(CNode* node);
void nodeSetUserFlags(CNode* node, uint32_t bits);
void nodeClearUserFlags(CNode* node, uint32_t bits);
void nodeRelease(CNode* node);
// Takes the node out of its list; the list's reference goes to the caller.
CNode* nodeDetach(CNode* node);
// One place towards the end / the start of its list; nothing at that end.
void nodeMoveUp(CNode* node);
void nodeMoveDown(CNode* node);
ULONG nodeLockServerForRead(CNode* node);
ULONG nodeLockServerForWrite(CNode* node);
ULONG nodeUnlockServer(CNode* node);

CNode* srvGetFirst(CServer* server);
uint32_t srvGetCount(CStdServer* server);
CNode* srvGetNode(CServer* server, uint32_t index);
int32_t srvGetAbsIndex(CServer* server, CNode* node);
// The linking functions take over the caller's reference to the node and answer it (null when
// the list refused it).
// After the list's own last node (of a union list: not a member's).
CNode* srvAddToEnd(CStdServer* server, CNode* node);
CNode* srvAddAfter(CServer* server, CNode* after, CNode* node);
// Before `before`; at the end when it is null.
CNode* srvAddBefore(CStdServer* server, CNode* before, CNode* node);
// Detaches the node and releases it.
void srvDeleteNode(CNode* node);
void srvDeleteObjectNode(CServer* server, CObjBase* object);
CNode* srvFindNode(CServer* server, CObjBase* object);
ULONG srvLockForRead(CServer* server);
ULONG srvLockForWrite(CServer* server);
ULONG srvUnlock(CServer* server);
// Calls `proc` for each node from the first (only nodes whose user flags share a bit with a
// mask whose low 16 bits are not 0) until it answers nonzero; answers that node, else null.
CNode* srvForEach(CServer* server, NodeProc proc, void* data, uint32_t mask);

// The nodes before `node` whose user flags have kNodeSelected set; -1 when the node is not in
// the list.
int32_t srvCountFlaggedBefore(CServer* server, CNode* node);

// The first node whose label (on the node it stands for) equals `label` byte for byte; the
// second form starts after the given node.
CNode* FindNodeByLabel(CServer* server, const char* label);
CNode* nodeFindNextByLabel(CNode* node, const char* label);

}  // namespace vexport
