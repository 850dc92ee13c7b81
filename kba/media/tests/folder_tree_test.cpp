// SPDX-License-Identifier: GPL-3.0-or-later
// The master folder tree over real folders: nodes made on the way down to a path, folders made
// and deleted on disk reported to the listeners.
#include "kba/folder_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct Codes {
  std::vector<int32_t> seen;
  static HRESULT Callback(void* user, tagKdaContext*, int32_t code, KdaOperation*, void*) {
    static_cast<Codes*>(user)->seen.push_back(code);
    return S_OK;
  }
  int Count(int32_t code) const { return static_cast<int>(std::count(seen.begin(), seen.end(), code)); }
};

class MasterTree : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    listener_ = KdaNotifyCreateFromCallback(context_, &Codes::Callback, &codes_);
  }
  void TearDown() override {
    KdaNotifyClose(listener_);
    StartedMedia::TearDown();
    fs::remove(kelvo::test::JournalPath());
  }
  kp::ComPtr<IKluPath> PathOf(const fs::path& path) {
    kp::ComPtr<IKluPath> made;
    EXPECT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(path.string()).c_str(), made.Put()), S_OK);
    return made;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("master_tree");
  KdaNotify* listener_ = nullptr;
  Codes codes_;
};

TEST_F(MasterTree, GrowsDownToAPathAndFollowsTheDisk) {
  fs::create_directories(dir_ / "a" / "b" / "c");
  kelvo::test::WriteFileBytes(dir_ / "a" / "photo.jpg", "x");
  IKdaTree* tree = KdaContextGetMasterTree(context_);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(KdaContextGetMasterTree(context_), tree);
  ASSERT_EQ(tree->Advise(listener_), S_OK);
  EXPECT_EQ(tree->Unadvise(reinterpret_cast<KdaNotify*>(&codes_)), E_INVALIDARG);
  KdaTreeNode* root = nullptr;
  ASSERT_EQ(tree->GetRoot(&root), S_OK);
  EXPECT_EQ(tree->RemoveNode(root), E_UNEXPECTED);

  // Every level down from the desktop is made on the way: computer, "/", and each folder.
  KdaTreeNode* deepest = nullptr;
  ASSERT_EQ(tree->CreateNodeForPath(PathOf(dir_ / "a" / "b" / "c").Get(), &deepest), S_OK);
  int depth = 0;
  for (KdaTreeNode* node = deepest; node != root; ++depth) {
    KdaTreeNode* parent = nullptr;
    ASSERT_EQ(tree->GetParent(node, &parent, nullptr), S_OK);
    node = parent;
  }
  const int components = static_cast<int>(std::distance(dir_.begin(), dir_.end()));  // "/" and each name
  EXPECT_EQ(depth, components + 1 + 3);
  EXPECT_EQ(codes_.Count(KDA_TREE_NODE_CREATED), depth);
  EXPECT_EQ(tree->HasChildren(deepest), S_FALSE);

  // A file's node is its folder's, with the file's item handle (the node lists folders only,
  // so the file is not among its items).
  KdaTreeNode* folderNode = nullptr;
  KDAITEM item = nullptr;
  EXPECT_EQ(tree->GetNodeForPath(PathOf(dir_ / "a" / "b").Get(), &folderNode, &item), S_OK);
  EXPECT_NE(item, nullptr);

  // A folder made on disk is announced as 300; a deleted one takes its nodes with it, children
  // first, as 305.
  fs::create_directory(dir_ / "a" / "b" / "new");
  codes_.seen.clear();
  for (int round = 0; round < 100 && codes_.Count(KDA_TREE_ITEM_ADDED) == 0; ++round) {
    KdaCheckForEvents(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GE(codes_.Count(KDA_TREE_ITEM_ADDED), 1);
  fs::remove_all(dir_ / "a" / "b");
  codes_.seen.clear();
  for (int round = 0; round < 100 && codes_.Count(KDA_TREE_NODE_REMOVED) < 2; ++round) {
    KdaCheckForEvents(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(codes_.Count(KDA_TREE_NODE_REMOVED), 2) << "the nodes of b and c";
  EXPECT_EQ(tree->Unadvise(listener_), S_OK);
}

}  // namespace
