// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/node_server.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// A server with no list of its own, to reach CServer's copies.
class EmptyServer final : public CServer {
 public:
  using CServer::CServer;
  using CServer::operator=;
  CStdNode* GetFirst() override { return nullptr; }
  CStdNode* GetLast() override { return nullptr; }
  CStdNode* GetPrev(CStdNode*) override { return nullptr; }
  CStdNode* GetNext(CStdNode*) override { return nullptr; }
  int Attach(CStdNode*, CStdNode*) override { return 0; }
  int Detach(CStdNode*) override { return 0; }
  int FindNode(CStdNode*) override { return 0; }
  void EnableFastIndex(BOOL) override {}
  void CreateFastIndex() override {}
  CStdNode* GetNode(uint32_t) override { return nullptr; }
  int32_t GetAbsIndex(CStdNode*) override { return -1; }
  ULONG LockForRead() override { return 0; }
  ULONG LockForWrite() override { return 0; }
  ULONG Unlock() override { return 0; }
};

static_assert(!std::is_copy_constructible_v<CStdServer> && !std::is_copy_assignable_v<CStdServer>);

TEST(NodeServer, CopiesTakeParentAndValueButNotTheCount) {
  CObjBase parent;
  EmptyServer source;
  source.SetParent(&parent);
  source.SetValue(7);
  source.AddRef();
  source.AddRef();
  EmptyServer copy(source);
  EXPECT_EQ(copy.References(), 1u);
  EXPECT_EQ(copy.Parent(), &parent);
  EXPECT_EQ(copy.Value(), 7);
  EmptyServer target;
  target.AddRef();
  target = source;
  EXPECT_EQ(target.References(), 2u);
  EXPECT_EQ(target.Parent(), &parent);
  EXPECT_EQ(target.Value(), 7);
}

TEST(NodeServer, ListFindsNodesByPositionWithAndWithoutIndex) {
  for (const BOOL fast : {FALSE, TRUE}) {
    SCOPED_TRACE(fast);
    auto* server = new CStdServer(fast);
    CStdNode* nodes[3] = {new CStdNode, new CStdNode, new CStdNode};
    ASSERT_EQ(server->Attach(nodes[0], nullptr), 1);
    ASSERT_EQ(server->Attach(nodes[2], nodes[0]), 1);
    ASSERT_EQ(server->Attach(nodes[1], nodes[0]), 1);
    EXPECT_EQ(server->Attach(nodes[1], nullptr), 0);  // already in a list
    EXPECT_EQ(server->Count(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(server->GetNode(i), nodes[i]);
      EXPECT_EQ(server->GetAbsIndex(nodes[i]), static_cast<int32_t>(i));
    }
    EXPECT_EQ(server->GetNode(3), nullptr);
    EXPECT_EQ(server->GetLast(), nodes[2]);
    EXPECT_EQ(server->GetPrev(nodes[1]), nodes[0]);
    ASSERT_EQ(server->Detach(nodes[1]), 1);
    EXPECT_EQ(server->GetNode(1), nodes[2]);
    EXPECT_EQ(server->FindNode(nodes[1]), 0);
    nodes[1]->Release();
    EXPECT_EQ(server->LockForRead(), 2u);
    EXPECT_EQ(server->Unlock(), 1u);
    // The last release takes the nodes out, marks them and drops the server's references.
    nodes[2]->AddRef();
    EXPECT_EQ(server->Release(), 0u);
    EXPECT_EQ(nodes[2]->Server(), nullptr);
    EXPECT_EQ(nodes[2]->Flags() & CStdNode::kDetached, CStdNode::kDetached);
    EXPECT_EQ(nodes[2]->Release(), 0u);
  }
}

}  // namespace
