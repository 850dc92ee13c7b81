// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/node_database.h"

#include <gtest/gtest.h>

namespace {

TEST(NodeDatabase, GetNodeFindsPositionsWithAndWithoutTheIndex) {
  for (const BOOL indexed : {FALSE, TRUE}) {
    auto* server = new CStdServer(indexed);
    EXPECT_EQ(KDBEGetNode(server, 0), nullptr);
    CStdNode* nodes[3] = {new CStdNode, new CStdNode, new CStdNode};
    CStdNode* after = nullptr;
    for (CStdNode* node : nodes) {
      ASSERT_EQ(server->Attach(node, after), node);
      after = node;
    }
    for (int64_t position = 0; position < 3; ++position) {
      EXPECT_EQ(KDBEGetNode(server, position), nodes[position]) << indexed << position;
    }
    EXPECT_EQ(KDBEGetNode(server, 3), nullptr);
    EXPECT_EQ(KDBEGetNode(server, -1), nullptr);
    EXPECT_EQ(KDBEGetNode(server, (int64_t{1} << 32) + 1), nodes[1]);  // the low 32 bits count
    EXPECT_EQ(server->References(), 1u);
    EXPECT_EQ(nodes[0]->References(), 1u);
    KDBEDestroyServer(server);
  }
}

TEST(NodeDatabase, DestroyGivesBackOneReference) {
  KDBEDestroyServer(nullptr);
  auto* server = new CStdServer(FALSE);
  auto* node = new CStdNode;
  ASSERT_EQ(server->Attach(node, nullptr), node);
  node->AddRef();  // the test keeps the node to see it released by the server
  server->LockForRead();
  KDBEDestroyServer(server);  // the lock's reference keeps it alive
  EXPECT_EQ(server->References(), 1u);
  EXPECT_EQ(node->References(), 2u);
  server->Unlock();  // the last reference: the server goes and releases its node
  EXPECT_EQ(node->References(), 1u);
  EXPECT_NE(node->Flags() & CStdNode::kDetached, 0u);
  node->Release();
}

}  // namespace
