// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree on the headless host over real folders made under a scratch root: how each
// shell mode roots it, how expanding and collapsing make and drop master-tree nodes, how it
// follows folders changed by another process and removed media, and how its selection and focus
// behave towards the host.
#include "klu/browser/navigators/shell_navigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "kba/album.h"
#include "kba/folder_api.h"
#include "kba/folder_tree.h"
#include "kba/media_events.h"
#include "kba/removable_media.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/navigators/tests/shell_navigator_fixture.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/shell/namespace.h"
#include "platform/ui/image_list.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/folder_openings.h"

namespace {

using namespace shell_tree_test;

TEST_F(ShellNavigatorTest, EachModeRootsTheTreeAtItsFolder) {
  struct Case {
    int mode;
    bool virtualItems;
  };
  for (const Case& c : {Case{3, false}, Case{5, true}}) {
    SCOPED_TRACE(c.mode);
    kp::ComPtr<IKluPath> folder;
    tree_.SetRoot(c.mode);
    tree_.GetDefaultPath(&folder);
    ASSERT_TRUE(folder);
    const HTREEITEM root = tree_.GetRootItem();
    ASSERT_NE(root, nullptr);
    kp::ComPtr<IKluPath> rootPath;
    ASSERT_EQ(tree_.GetItemPath(root, rootPath.Put()), S_OK);
    EXPECT_TRUE(SamePath(rootPath.Get(), folder.Get()));
    EXPECT_TRUE(IsExpanded(root));
    EXPECT_EQ(tree_.IsVirtualItem(root), c.virtualItems);
  }
  // The pictures root lists its sub-folders in name order.
  tree_.SetRoot(3);
  EXPECT_EQ(ChildTexts(tree_.GetRootItem()), ListedByFind(root_));
  // A mode without a folder leaves the tree empty.
  EXPECT_TRUE(tree_.SetRoot(9));
  EXPECT_EQ(tree_.GetRootItem(), nullptr);
  kp::ComPtr<IKluPath> none;
  tree_.GetDefaultPath(&none);
  EXPECT_FALSE(none);
}

TEST_F(ShellNavigatorTest, ComputerModeOpensWithTheComputerExpanded) {
  ASSERT_TRUE(tree_.SetRoot(CKluNavigatorShell::kComputerMode));
  kp::ComPtr<IKluPath> computer;
  tree_.GetDefaultPath(&computer);
  ASSERT_TRUE(computer);
  const HTREEITEM item = tree_.FindItemOfPath(computer.Get());
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(IsExpanded(item));
  EXPECT_NE(tree_.GetChildItem(item), nullptr);
  EXPECT_TRUE(tree_.CanShowPath(computer.Get()));
}

TEST_F(ShellNavigatorTest, ExpandingMakesANodeAndCollapsingKeepsOrDropsIt) {
  tree_.SetRoot(3);
  const HTREEITEM alpha = ChildNamed(tree_.GetRootItem(), L"alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(tree_.RecordOf(alpha)->node, nullptr) << "no node before the first expansion";
  ASSERT_TRUE(tree_.Expand(alpha, TVE_EXPAND));
  ASSERT_NE(tree_.RecordOf(alpha)->node, nullptr);
  EXPECT_EQ(ChildTexts(alpha), std::vector<std::wstring>{L"inner"});
  const bool releases = tree_.ReleasesOnCollapse(alpha);
  tree_.Expand(alpha, TVE_COLLAPSE);
  EXPECT_EQ(tree_.RecordOf(alpha)->node == nullptr, releases);
  EXPECT_EQ(tree_.GetChildItem(alpha) == nullptr, releases);
  // A second expansion shows the same children either way.
  ASSERT_TRUE(tree_.Expand(alpha, TVE_EXPAND));
  EXPECT_EQ(ChildTexts(alpha), std::vector<std::wstring>{L"inner"});
}

// Whether another program finds a folder (a link to one counts) inside the folder.
bool FindFindsASubfolder(const fs::path& folder) {
  const kelvo::test::RunResult found = kelvo::test::RunProgram(
      "/usr/bin/find", {folder.string() + "/", "-mindepth", "1", "-maxdepth", "1", "-xtype", "d", "-print", "-quit"});
  return !found.out.empty();
}

// The shapes of folder that a children button tells apart, made inside `shapes`.
void MakeShapes(const fs::path& shapes) {
  for (const char* name : {"nested/child", "hidden inside/.cache", "locked/sub", "many files/last", ".hidden/sub",
                           "plain", "links inside", "file links", "album", "empty"}) {
    fs::create_directories(shapes / name);
  }
  for (const char* name : {"plain/a.txt", "plain/b.jpg", "plain/c.zip", "file links/target.txt"}) {
    kelvo::test::WriteFileBytes(shapes / name, "x");
  }
  for (int i = 0; i < 300; ++i) kelvo::test::WriteFileBytes(shapes / "many files" / ("f" + std::to_string(i)), "x");
  fs::create_directory_symlink("../nested", shapes / "links inside" / "to nested");
  fs::create_symlink("target.txt", shapes / "file links" / "to file");
  fs::create_symlink("nowhere", shapes / "file links" / "dangling");
  fs::create_directory_symlink("nested", shapes / "to nested");
  EXPECT_TRUE(KdaAlbumSetAttrW(kp::Utf8ToWide((shapes / "album").string()).c_str(), L"HtmlSite", L"Title", L"Harbour"));
  fs::permissions(shapes / "locked", fs::perms::none);
}

// On a disk folder and on tmpfs, whose link counts tell of real sub-folders but not of links.
TEST_F(ShellNavigatorTest, EachFolderHasAChildrenButtonWhenItHoldsAFolder) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  const fs::path memory = fs::path("/dev/shm") / ("kelvo-shapes-" + std::to_string(::getpid()));
  for (const fs::path& base : {root_, memory}) {
    SCOPED_TRACE(base.string());
    const fs::path shapes = base / "shapes";
    MakeShapes(shapes);
    coordinator_.SetMyPicturesFolder(kp::Utf8ToWide(base.string()).c_str());
    tree_.SetRoot(3);
    const HTREEITEM item = tree_.FindItemOfPath(PathOf(shapes).Get());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(tree_.Expand(item, TVE_EXPAND));
    std::vector<std::pair<std::wstring, bool>> shown;
    for (HTREEITEM child = tree_.GetChildItem(item); child; child = tree_.GetNextSiblingItem(child)) {
      TVITEMW values{};
      values.hItem = child;
      values.mask = TVIF_HANDLE | TVIF_CHILDREN;
      ASSERT_TRUE(tree_.GetItem(&values));
      shown.emplace_back(tree_.GetItemText(child).GetString(), values.cChildren != 0);
    }
    // A hidden folder is not shown, though it gives the folder holding it a button; an album's
    // data file and an archive file give none.
    std::vector<std::pair<std::wstring, bool>> expected;
    for (const char* name : {"album", "empty", "file links", "hidden inside", "links inside", "locked", "many files",
                             "nested", "plain", "to nested"}) {
      expected.emplace_back(kp::Utf8ToWide(name), FindFindsASubfolder(shapes / name));
    }
    fs::permissions(shapes / "locked", fs::perms::owner_all);
    EXPECT_EQ(shown, expected);
    // The oracle itself tells the shapes apart.
    EXPECT_TRUE(FindFindsASubfolder(shapes / "links inside"));
    EXPECT_FALSE(FindFindsASubfolder(shapes / "file links"));
  }
  tree_.SetRoot(0);
  fs::remove_all(memory);
}

// Walking to a folder inserts all its siblings; only those drawn are looked into for their
// children button, and each as it is drawn shows the button its sub-folders give it. On tmpfs
// a folder's link count tells of its sub-folders, so only a folder without one is read.
TEST_F(ShellNavigatorTest, SiblingsInsertedOnTheWayAreLookedIntoOnlyWhenDrawn) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  const fs::path base = fs::path("/dev/shm") / ("kelvo-wide-" + std::to_string(::getpid()));
  std::vector<fs::path> siblings;
  for (int i = 0; i < 80; ++i) {
    const fs::path folder = base / "wide" / (i < 10 ? "s0" : "s") += std::to_string(i);
    fs::create_directories(i % 2 ? folder / "sub" : folder);
    siblings.push_back(folder);
  }
  coordinator_.SetMyPicturesFolder(kp::Utf8ToWide(base.string()).c_str());
  tree_.SetRoot(3);
  kelvo::test::FolderOpenings openings(siblings);
  const HTREEITEM first = tree_.FindItemOfPath(PathOf(base / "wide/s00").Get());
  ASSERT_NE(first, nullptr);
  KdaCheckForEvents(0);
  for (const std::string& name : openings.Opened()) EXPECT_EQ(name, "s00") << "looked into before it was drawn";

  tree_.EnsureVisible(first);
  tree_.UpdateWindow();
  const std::set<std::string> drawn = openings.Opened();
  EXPECT_TRUE(drawn.count("s02")) << "a sibling in view without a sub-folder";
  EXPECT_FALSE(drawn.count("s01")) << "a sibling in view whose link count tells of its sub-folder";
  EXPECT_FALSE(drawn.count("s78")) << "a sibling out of view";
  // The button sits half an indent before the item's image.
  int imageWidth = 0, imageHeight = 0;
  ImageList_GetIconSize(tree_.GetImageList(TVSIL_NORMAL), &imageWidth, &imageHeight);
  const int indent = static_cast<int>(tree_.GetIndent());
  for (const char* name : {"s01", "s02"}) {
    const HTREEITEM item = ChildNamed(tree_.GetParentItem(first), kp::Utf8ToWide(name).c_str());
    RECT label{};
    ASSERT_TRUE(tree_.GetItemRect(item, &label, TRUE));
    UINT where = 0;
    EXPECT_EQ(tree_.HitTest(CPoint(label.left - imageWidth - indent / 2, (label.top + label.bottom) / 2), &where), item);
    EXPECT_EQ(where == TVHT_ONITEMBUTTON, FindFindsASubfolder(base / "wide" / name)) << name;
  }
  tree_.SetRoot(0);
  fs::remove_all(base);
}

TEST_F(ShellNavigatorTest, AFolderWhoseNodeCannotBeMadeDoesNotExpand) {
  tree_.SetRoot(3);
  const HTREEITEM beta = ChildNamed(tree_.GetRootItem(), L"beta");
  ASSERT_NE(beta, nullptr);
  // The folder goes behind the tree's back: its node cannot be opened any more.
  fs::remove(root_ / "beta");
  TVITEMW children{};
  children.hItem = beta;
  children.mask = TVIF_HANDLE | TVIF_CHILDREN;
  children.cChildren = 1;
  tree_.SetItem(&children);
  EXPECT_FALSE(tree_.Expand(beta, TVE_EXPAND) && IsExpanded(beta));
  EXPECT_FALSE(IsExpanded(beta));
  EXPECT_EQ(tree_.GetChildItem(beta), nullptr);
  EXPECT_EQ(tree_.RecordOf(beta)->node, nullptr);
}

TEST_F(ShellNavigatorTest, RemovingTheLastSubFolderCollapsesTheParentAndReleasesItsNode) {
  tree_.SetRoot(3);
  const HTREEITEM gamma = ItemOf("gamma");
  ASSERT_NE(gamma, nullptr);
  ASSERT_TRUE(tree_.Expand(gamma, TVE_EXPAND));
  ASSERT_NE(tree_.RecordOf(gamma)->node, nullptr);
  fs::remove(root_ / "gamma" / "only");
  EXPECT_TRUE(DeliverUntil(root_ / "gamma", [&] { return tree_.GetChildItem(gamma) == nullptr; }));
  EXPECT_FALSE(IsExpanded(gamma));
  EXPECT_EQ(tree_.RecordOf(gamma)->node, nullptr);
  // It lists itself afresh when expanded again.
  fs::create_directory(root_ / "gamma" / "later");
  DeliverUntil(root_ / "gamma", [&] { return tree_.Expand(gamma, TVE_EXPAND) && !ChildTexts(gamma).empty(); });
  EXPECT_EQ(ChildTexts(gamma), std::vector<std::wstring>{L"later"});
}

TEST_F(ShellNavigatorTest, TheTreeFollowsFoldersChangedByAnotherProcess) {
  tree_.SetRoot(3);
  const HTREEITEM alpha = ItemOf("alpha");
  ASSERT_TRUE(tree_.Expand(alpha, TVE_EXPAND));
  const struct {
    const char* script;
  } changes[] = {
      {"mkdir zeta && mkdir alpha/kappa && mkdir delta"},
      {"rmdir beta && mv alpha/inner alpha/outer"},
      {"mv delta alpha/delta && mkdir alpha/kappa/lambda"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.script);
    const kelvo::test::RunResult run = kelvo::test::RunProgram("/bin/sh", {"-c", change.script}, {}, root_);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto matches = [&] {
      return ChildTexts(tree_.GetRootItem()) == ListedByFind(root_) && ChildTexts(alpha) == ListedByFind(root_ / "alpha");
    };
    EXPECT_TRUE(DeliverUntil(root_, [&] {
      KdaFolderForceRescanFromPathEx(nullptr, kp::Utf8ToWide((root_ / "alpha").string()).c_str(), 0);
      return matches();
    }));
    EXPECT_EQ(ChildTexts(tree_.GetRootItem()), ListedByFind(root_));
    EXPECT_EQ(ChildTexts(alpha), ListedByFind(root_ / "alpha"));
  }
}

TEST_F(ShellNavigatorTest, ItemsFollowTheOrderOfTheirFolder) {
  tree_.SetRoot(3);
  const HTREEITEM root = tree_.GetRootItem();
  IKdaFolder* folder = nullptr;
  ASSERT_EQ(KdaContextGetMasterTree(context_)->GetFolder(tree_.RecordOf(root)->node, &folder), S_OK);
  std::vector<std::wstring> expected = ListedByFind(root_);
  for (const int32_t byName : {-2, 2}) {
    SCOPED_TRACE(byName);
    ASSERT_EQ(folder->SetSortMode(byName), S_OK);
    KdaCheckForEvents(0);
    if (byName < 0) std::reverse(expected.begin(), expected.end());
    else std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ChildTexts(root), expected);
  }
}

TEST_F(ShellNavigatorTest, ARemovedMediumMovesTheSelectionToTheNearestMountedAncestor) {
  tree_.SetRoot(3);
  const HTREEITEM deep = ItemOf("alpha/inner/deep");
  ASSERT_NE(deep, nullptr);
  ASSERT_TRUE(tree_.SelectItem(deep));
  // The medium under "inner" goes: its folders can no longer be listed.
  fs::remove_all(root_ / "alpha" / "inner");
  KdaMediumEvent removed{};
  const std::wstring mount = kp::Utf8ToWide((root_ / "alpha" / "inner").string()) + L"/";
  std::copy(mount.begin(), mount.end(), removed.root);
  tree_.OnFolderTreeEvent(KDA_MEDIUM_REMOVED, &removed);
  kp::ComPtr<IKluPath> selected;
  ASSERT_EQ(tree_.GetItemPath(tree_.GetSelectedItem(), selected.Put()), S_OK);
  EXPECT_TRUE(SamePath(selected.Get(), PathOf(root_ / "alpha").Get()));
  // A medium elsewhere leaves the selection alone.
  const std::wstring other = kp::Utf8ToWide((root_ / "beta").string()) + L"/";
  std::fill(std::begin(removed.root), std::end(removed.root), L'\0');
  std::copy(other.begin(), other.end(), removed.root);
  const HTREEITEM before = tree_.GetSelectedItem();
  tree_.OnFolderTreeEvent(KDA_MEDIUM_REMOVED, &removed);
  EXPECT_EQ(tree_.GetSelectedItem(), before);
}

TEST_F(ShellNavigatorTest, AClickKeepsItsItemWhileTheHostSelectsAnotherPath) {
  tree_.SetRoot(3);
  const HTREEITEM beta = ItemOf("beta");
  const kp::ComPtr<IKluPath> other = PathOf(root_ / "empty");
  bool asked = false;
  host_.onSelected = [&] {
    asked = true;
    EXPECT_FALSE(tree_.SelectPath(other.Get()));
  };
  RECT text{};
  ASSERT_TRUE(tree_.GetItemRect(beta, &text, TRUE));
  const LPARAM at = MAKELPARAM((text.left + text.right) / 2, (text.top + text.bottom) / 2);
  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  tree_.SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(asked);
  EXPECT_EQ(tree_.GetSelectedItem(), beta);
  ASSERT_FALSE(host_.told.empty());
  EXPECT_TRUE(SamePath(host_.told.back().Get(), PathOf(root_ / "beta").Get()));
  // Outside a press the host's request is followed.
  host_.onSelected = nullptr;
  EXPECT_TRUE(tree_.SelectPath(other.Get()));
  kp::ComPtr<IKluPath> selected;
  tree_.GetItemPath(tree_.GetSelectedItem(), selected.Put());
  EXPECT_TRUE(SamePath(selected.Get(), other.Get()));
}

TEST_F(ShellNavigatorTest, TakingTheFocusWithNothingSelectedLeavesTheBrowserWhereItWas) {
  tree_.SetRoot(3);
  ASSERT_EQ(tree_.GetSelectedItem(), nullptr);
  host_.told.clear();
  ::SetFocus(tree_.GetSafeHwnd());
  EXPECT_EQ(::GetFocus(), tree_.GetSafeHwnd());
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
  EXPECT_TRUE(host_.told.empty());
}

}  // namespace
