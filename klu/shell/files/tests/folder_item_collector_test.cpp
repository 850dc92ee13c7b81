// SPDX-License-Identifier: GPL-3.0-or-later
// Collecting the items of a real folder of the folder model: scopes, levels, limits, the
// folder's own item, links left alone and a cancel.
#include "klu/shell/files/folder_item_collector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Collects items from a real folder opened through the folder model and compares their paths,
// relative to the root, with the expected lists. Open brings a folder up to date before it is
// used, and Collected turns a result into strings and frees it. The tree has files on three
// levels, a branch with folders only, and two links to folders, whose contents must not appear in
// a result. The tests vary scope, depth and limit, then select one file and cancel a collection
// midway.
class FolderItemCollectorTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    root_ = kelvo::test::MakeTempDir("items") / "photos";
    fs::create_directories(root_ / "sub" / "deeper");
    fs::create_directories(root_ / "only" / "folders");
    for (const char* name : {"a.jpg", "b.jpg", "sub/c.jpg", "sub/deeper/d.jpg"}) {
      kelvo::test::WriteFileBytes(root_ / name, "x");
    }
    fs::create_directory_symlink(root_ / "sub", root_ / "to-sub");
    // Leads from deeper back to sub. If links were entered, c.jpg and d.jpg would turn up again
    // under longer paths.
    fs::create_directory_symlink("..", root_ / "sub" / "deeper" / "up");  // a loop
    // Opened only after the tree is complete, so the first scan finds every file.
    folder_ = Open(root_);
  }
  void TearDown() override {
    // The folder has to be closed while the media services that opened it are still running.
    KdaFolderClose(folder_);
    StartedMediaTest::TearDown();
  }
  // The caller owns the returned folder and has to close it with KdaFolderClose.
  IUnknown* Open(const fs::path& path) {
    IUnknown* folder = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(path.string()).c_str());
    EXPECT_NE(folder, nullptr);
    if (!folder) return nullptr;
    // The rescan and the event check that follows bring the folder's list up to date before a test
    // collects from it.
    KdaFolderForceRescan(folder);
    kp::ComPtr<IKdaFolder> object;
    folder->QueryInterface(IID_IKdaFolder, object.PutVoid());
    object->CheckForEvents();
    return folder;
  }
  // The collected paths below the root ("." for the root), or "null".
  std::vector<std::string> Collected(CCollectedItems* list) {
    // A null list becomes the word "null", so the table can tell "no list" from a list without
    // entries.
    if (!list) return {"null"};
    std::vector<std::string> paths;
    for (int i = 0; i < list->GetSize(); ++i) {
      const fs::path path = kp::WideToUtf8(*(*list)[i].path);
      paths.push_back(path == root_ ? "." : fs::relative(path, root_).string());
      EXPECT_NE((*list)[i].item, nullptr);
    }
    // Frees the list it was given, so a result can be passed in only once; the strings returned
    // are copies.
    FreeCollectedItems(list);
    return paths;
  }

  fs::path root_;
  IUnknown* folder_ = nullptr;
};

TEST_F(FolderItemCollectorTest, ScopesLevelsAndLimits) {
  using Paths = std::vector<std::string>;
  // For levels and limit, -1 means unbounded. A limit of 1 ends the collection at the first file,
  // a.jpg, while a limit of 0 yields no list at all.
  const struct Case {
    const char* what;
    int scope, levels, limit;
    BOOL files, itself;
    Paths expected;
  } cases[] = {
      {"the folder's files", kCollectItems, -1, -1, TRUE, FALSE, {"a.jpg", "b.jpg"}},
      {"with every subfolder, each entered once", kCollectWithSubfolders, -1, -1, TRUE, FALSE,
       {"a.jpg", "b.jpg", "sub/c.jpg", "sub/deeper/d.jpg"}},
      {"one level down", kCollectWithSubfolders, 1, -1, TRUE, FALSE, {"a.jpg", "b.jpg", "sub/c.jpg"}},
      {"the folder itself first", kCollectItems, -1, -1, TRUE, TRUE, {".", "a.jpg", "b.jpg"}},
      {"a quick test", kCollectWithSubfolders, -1, 1, TRUE, FALSE, {"a.jpg"}},
      {"no files asked for", kCollectWithSubfolders, -1, -1, FALSE, FALSE, {"null"}},
      {"a limit of none", kCollectItems, -1, 0, TRUE, FALSE, {"null"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Collected(CollectFolderItems(c.scope, folder_, 0, c.levels, c.limit, c.files, c.itself, nullptr, nullptr)),
              c.expected);
  }
  // A folder that holds only folders has nothing in its own scope.
  IUnknown* folders = Open(root_ / "only");
  // Finding nothing gives null, not an empty list, even though the folder has a subfolder.
  EXPECT_EQ(Collected(CollectFolderItems(kCollectItems, folders, 0, -1, 1, TRUE, FALSE, nullptr, nullptr)),
            Paths{"null"});
  KdaFolderClose(folders);
  EXPECT_EQ(CollectFolderItems(kCollectItems, nullptr, 0, -1, -1, TRUE, FALSE, nullptr, nullptr), nullptr);
}

TEST_F(FolderItemCollectorTest, TheSelectionAndACancelDuringTheWalk) {
  kp::ComPtr<IKdaFolder> object;
  ASSERT_EQ(folder_->QueryInterface(IID_IKdaFolder, object.PutVoid()), S_OK);
  // Null asks for the first item, and each item is then handed back to get the one after it, until
  // null ends the walk.
  for (KDAITEM node = KdaFolderGetNextItem(folder_, nullptr); node; node = KdaFolderGetNextItem(folder_, node)) {
    kp::ComPtr<IKdaItem> item;
    wchar_t path[MAX_PATH] = {};
    ASSERT_EQ(object->GetItem(node, item.Put(), 0), S_OK);
    item->GetFilePath(path, MAX_PATH);
    // The selection is made on the folder's own entry, the node, not on the item object that was
    // fetched to read the path.
    if (fs::path(kp::WideToUtf8(path)).filename() == "b.jpg") object->SelectItem(node);
  }
  EXPECT_EQ(Collected(CollectFolderItems(kCollectSelection, folder_, 0, -1, -1, TRUE, FALSE, nullptr, nullptr)),
            std::vector<std::string>{"b.jpg"});

  // The cancel comes while the subfolders are walked: nothing is handed back.
  int asked = 0;
  // Each question raises the counter. Starting from 0, the first four answers are 0 and the fifth,
  // 5 > 4, cancels.
  const CollectCancelCallback cancelLater = [](void* data) -> int { return ++*static_cast<int*>(data) > 4; };
  EXPECT_EQ(CollectFolderItems(kCollectWithSubfolders, folder_, 0, -1, -1, TRUE, FALSE, cancelLater, &asked), nullptr);
  // At least five questions were asked, so the cancel came after the collection had begun.
  EXPECT_GT(asked, 4);
  // Starting at 100, the very first question already cancels, this time in the scope without
  // subfolders.
  int never = 100;
  EXPECT_EQ(CollectFolderItems(kCollectItems, folder_, 0, -1, -1, TRUE, FALSE, cancelLater, &never), nullptr);
}

}  // namespace
