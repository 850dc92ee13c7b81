// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's image list and its walk over real folders of the folder model:
// the listed files in the folder's order, sub-folders entered once even through
// a link to an ancestor, the selection, the start image and the kinds left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "klu/shell/files/folder_object.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/viewer/viewer_folder_walk.h"
#include "platform/ui/message_log.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A path object's references beside the one the caller holds.
ULONG OtherReferences(IKluPath* path) {
  // Release returns the count left after it, so the AddRef and Release pair reads the count
  // without changing it. With the test and the list each holding one reference, AddRef makes 3,
  // Release returns 2 and the result is 1.
  path->AddRef();
  return path->Release() - 1;
}

// The returned entry carries the one reference that creating the path object gave, and whoever
// receives the entry must release it or pass it on. A failed creation is reported by EXPECT, but
// the entry is still returned.
ViewerImageEntry EntryFor(const wchar_t* path) {
  ViewerImageEntry entry;
  wcsncpy(entry.path, path, MAX_PATH - 1);
  EXPECT_EQ(S_OK, KluCreateShellPathFromPath(path, &entry.pathObject));
  return entry;
}

TEST(ViewerImageListTest, RemoveAllReleasesUnlessLockedAndFreeEntriesKeepsReferences) {
  for (const int locked : {0, 1}) {
    SCOPED_TRACE(locked);
    ViewerImageList list;
    ViewerImageEntry a = EntryFor(L"/photos/a.jpg"), b = EntryFor(L"/photos/b.jpg");
    // Append takes over the entry's own reference and adds none. This extra one keeps the object
    // alive after RemoveAll, so its count can still be read.
    a.pathObject->AddRef();
    b.pathObject->AddRef();  // the test's own references, to watch the list's go
    ViewerImageNode* first = list.Append(a);
    ViewerImageNode* second = list.Append(b);
    ASSERT_EQ(list.first, first);
    ASSERT_EQ(list.last, second);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->previous, first);
    EXPECT_STREQ(second->entry.path, L"/photos/b.jpg");
    list.locked = locked;
    list.RemoveAll();
    EXPECT_EQ(OtherReferences(a.pathObject), 0u);
    EXPECT_EQ(OtherReferences(b.pathObject), 0u);
    // The flag is set only in the locked pass, where marked nodes remain to be compacted later.
    // Their path references are gone in both passes.
    EXPECT_EQ(list.hasRemoved, locked);
    if (locked) {
      // The nodes stay, marked, for the positions held elsewhere.
      EXPECT_EQ(list.first, first);
      EXPECT_TRUE(first->flags & kViewerNodeRemoved);
      EXPECT_TRUE(second->flags & kViewerNodeRemoved);
    } else {
      EXPECT_EQ(list.first, nullptr);
      EXPECT_EQ(list.last, nullptr);
    }
    a.pathObject->Release();
    b.pathObject->Release();
  }
  ViewerImageList list;
  ViewerImageEntry entry = EntryFor(L"/photos/c.jpg");
  // No extra reference is taken here, so the Release below reaches 0 only if FreeEntries dropped
  // the node without touching the path object.
  list.Append(entry);
  list.FreeEntries();
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(entry.pathObject->Release(),
            0u);  // the list left the reference to the caller
}

// The list's names in order, walking the links both ways; a mismatch shows as "broken".
std::string Order(const ViewerImageList& list) {
  // The prefix "/photos/" is eight characters long, so index 8 is the letter of the file name. The
  // raw links are followed, so nodes marked as removed still show up in the result.
  std::string forward, backward;
  for (ViewerImageNode* node = list.first; node; node = node->next) forward += char(node->entry.path[8]);
  for (ViewerImageNode* node = list.last; node; node = node->previous) backward.insert(0, 1, char(node->entry.path[8]));
  return forward == backward ? forward : "broken";
}

// Builds a list with one entry per letter and keeps the nodes by their starting place, so a test
// can still name a node after the list has been reordered. The list owns the path references.
struct Letters {
  explicit Letters(const char* names) {
    for (const char* c = names; *c; ++c) {
      const std::wstring path = std::wstring(L"/photos/") + wchar_t(*c) + L".jpg";
      nodes.push_back(list.Append(EntryFor(path.c_str())));
    }
  }
  ViewerImageList list;
  std::vector<ViewerImageNode*> nodes;
};

TEST(ViewerImageListTest, SwapExchangesAnyTwoPlacesKeepingBothLinks) {
  const struct {
    int a, b;
    const char* expected;
  } cases[] = {
      {0, 1, "bacde"}, {1, 0, "bacde"}, {3, 4, "abced"}, {0, 4, "ebcda"}, {4, 0, "ebcda"},
      {1, 3, "adcbe"}, {2, 2, "abcde"}, {0, 2, "cbade"},
  };
  // Swap changes the list, so each case gets a fresh one. Neighbours are tried in both orders
  // because their links point at each other, the ends because first and last must follow, and 2
  // with 2 must change nothing.
  for (const auto& test : cases) {
    SCOPED_TRACE(std::to_string(test.a) + " with " + std::to_string(test.b));
    Letters letters("abcde");
    letters.list.Swap(letters.nodes[test.a], letters.nodes[test.b]);
    EXPECT_EQ(Order(letters.list), test.expected);
  }
}

TEST(ViewerImageListTest, WalksPassOverMarkedNodesUntilTheUnlockedListCompacts) {
  Letters letters("abcde");
  ViewerImageList& list = letters.list;
  ViewerImageEntry taken;
  // While the list is locked, Remove only marks a node, which leaves the raw chain at five nodes
  // for the checks below.
  list.locked = 1;
  list.Remove(letters.nodes[0], &taken);  // the caller takes the first one's reference
  list.Remove(letters.nodes[2], nullptr);
  list.Remove(letters.nodes[4], nullptr);
  EXPECT_STREQ(taken.path, L"/photos/a.jpg");
  taken.pathObject->Release();
  EXPECT_EQ(list.GetCount(), 2);
  // With a, c and e marked, only b and d count: b has index 0 and d index 1, although d is the
  // fourth node in the chain.
  EXPECT_EQ(list.GetAt(0), letters.nodes[1]);
  ViewerImageEntry copy;
  EXPECT_EQ(list.GetAt(1, &copy), letters.nodes[3]);
  EXPECT_STREQ(copy.path, L"/photos/d.jpg");
  EXPECT_EQ(list.GetAt(2), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.IndexOf(letters.nodes[3]), 1);
  EXPECT_EQ(list.IndexOf(letters.nodes[2]), -1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  EXPECT_EQ(list.Last(), letters.nodes[3]);
  EXPECT_EQ(ViewerImageList::NextOf(letters.nodes[1]), letters.nodes[3]);
  EXPECT_EQ(ViewerImageList::PreviousOf(letters.nodes[1]), nullptr);
  EXPECT_EQ(ViewerImageList::NextOf(letters.nodes[3]), nullptr);
  // Compacting while locked keeps the nodes marked, only the flag goes.
  list.Compact();
  EXPECT_EQ(Order(list), "abcde");
  EXPECT_EQ(list.hasRemoved, 0);
  // The locked Compact cleared this flag while the marked nodes stayed, so it is set again by hand
  // before the unlocked attempt.
  list.hasRemoved = 1;
  list.locked = 0;
  list.Compact();
  EXPECT_EQ(Order(list), "bd");
  // On an unlocked list Remove unlinks the node at once, with no Compact needed.
  list.Remove(list.first, nullptr);
  EXPECT_EQ(Order(list), "d");
}

// Gives each test a small folder tree on disk, opened through the folder model, with two directory
// links that would make a careless walk repeat folders or never end.
class ViewerFolderWalkTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    root_ = kelvo::test::MakeTempDir("viewer-list") / "photos";
    fs::create_directories(root_ / "sub" / "deeper");
    for (const char* name : {"a.jpg", "b.jpg", "sub/c.jpg", "sub/deeper/d.jpg"}) {
      // One byte is no decodable image, so the listing tested here cannot depend on reading
      // picture data.
      kelvo::test::WriteFileBytes(root_ / name, "x");
    }
    fs::create_directory_symlink(root_ / "sub", root_ / "to-sub");
    // The target is resolved from the folder holding the link: from sub/deeper, ".." is sub and
    // "../.." is the root.
    fs::create_directory_symlink("../..", root_ / "sub" / "deeper" / "up");  // back to the top
    folder_ = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_NE(folder_, nullptr);
    KdaFolderForceRescan(folder_);
    object_ = FolderObject(folder_);
    object_->CheckForEvents();
  }
  void TearDown() override {
    // The object's reference is dropped before its folder is closed, and the base class is torn
    // down last, the reverse of SetUp.
    object_ = nullptr;
    KdaFolderClose(folder_);
    StartedMediaTest::TearDown();
  }
  // The listed paths below the root; every entry holds a path object.
  std::vector<std::string> Listed(const ViewerImageList& list) {
    std::vector<std::string> paths;
    for (ViewerImageNode* node = list.first; node; node = node->next) {
      EXPECT_NE(node->entry.pathObject, nullptr);
      EXPECT_EQ(node->entry.rotation, 0);
      // fs::relative resolves links, so a file reached through to-sub would also read "sub/c.jpg".
      // A folder walked twice therefore shows as a duplicate name.
      paths.push_back(fs::relative(kp::WideToUtf8(node->entry.path), root_).string());
    }
    return paths;
  }
  // Finds the item by selecting it and reading the first selected one. The selection is cleared
  // again because a selected file can itself set the start index of a walk.
  KDAITEM NodeNamed(const wchar_t* name) {
    object_->SelectByName(name);
    KDAITEM node = nullptr;
    KDAPOSITION position = nullptr;
    object_->GetNextItem(&node, &position, KDA_LIST_SELECTION);
    object_->DeselectAll();
    return node;
  }

  fs::path root_;
  IUnknown* folder_ = nullptr;
  kp::ComPtr<IKdaFolder> object_;
};

TEST_F(ViewerFolderWalkTest, ListsByTypeAndSkipsEnteringEveryFolderOnce) {
  using Paths = std::vector<std::string>;
  const struct Case {
    const char* what;
    int type;
    // Skipping bitmaps leaves out the .jpg files too, so that case expects an empty list from a
    // walk that still returns 1.
    BOOL skipBitmap;
    const wchar_t* selected;
    Paths expected;
    // Stays at -1 unless the walk finds a start: selecting b.jpg among all files gives 1, while
    // listing just the selected files leaves it alone.
    int startIndex;
  } cases[] = {
      {"the folder's files", kViewerListAllFiles, FALSE, nullptr, {"a.jpg", "b.jpg"}, -1},
      {"the selected file starts", kViewerListAllFiles, FALSE, L"b.jpg", {"a.jpg", "b.jpg"}, 1},
      {"the selected files only", kViewerListSelected, FALSE, L"b.jpg", {"b.jpg"}, -1},
      {"every sub-folder once, links to walked folders left",
       kViewerListWithSubfolders,
       FALSE,
       nullptr,
       {"a.jpg", "b.jpg", "sub/c.jpg", "sub/deeper/d.jpg"},
       -1},
      {"bitmaps skipped", kViewerListWithSubfolders, TRUE, nullptr, {}, -1},
  };
  // Whether the browser lists sub-folders or hides them, they are walked, and
  // its own filter stays as it was.
  const uint32_t shown = KdaFolderGetFilter(folder_) | 0x1;
  // Bit 0x1 shows sub-folders; the first pass has it set and the second has it cleared, with the
  // other bits unchanged.
  for (const uint32_t filter : {shown, shown & ~0x1u}) {
    KdaFolderSetFilter(folder_, filter);
    object_->CheckForEvents();
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.what) + (filter & 0x1 ? ", sub-folders shown" : ", sub-folders hidden"));
      // All cases share one folder object, so a selection left by the previous case would change
      // this one.
      object_->DeselectAll();
      if (test.selected) object_->SelectByName(test.selected);
      SlideShowSettings settings;
      settings.StartIndex = -1;  // as the viewer sets it before a walk
      settings.Type = test.type;
      settings.SkipBitmap = test.skipBitmap;
      ViewerImageList list;
      CViewerFolderWalk walk;
      EXPECT_EQ(walk.CollectFolder(folder_, &settings, &list, nullptr), 1);
      EXPECT_EQ(Listed(list), test.expected);
      EXPECT_EQ(walk.GetListedCount(), static_cast<int>(test.expected.size()));
      EXPECT_EQ(settings.StartIndex, test.startIndex);
      EXPECT_EQ(KdaFolderGetFilter(folder_), filter);
    }
  }
}

TEST_F(ViewerFolderWalkTest, StartNodeGivesStartIndexAndNoFolderFails) {
  SlideShowSettings settings;
  settings.StartIndex = -1;
  ViewerImageList list;
  CViewerFolderWalk walk;
  const KDAITEM b = NodeNamed(L"b.jpg");
  ASSERT_NE(b, nullptr);
  // Nothing is selected now, so the start index can come only from the node passed in: b.jpg is
  // second after a.jpg, hence 1.
  ASSERT_EQ(walk.CollectFolder(folder_, &settings, &list, b), 1);
  EXPECT_EQ(settings.StartIndex, 1);

  SlideShowSettings fresh;
  ViewerImageList empty;
  EXPECT_EQ(walk.CollectFolder(nullptr, &fresh, &empty, nullptr), 0);
  EXPECT_EQ(empty.first, nullptr);
  // The walk object is the one used above, so this also shows that its earlier count does not
  // carry over.
  EXPECT_EQ(walk.GetListedCount(), 0);
}

TEST_F(ViewerFolderWalkTest, ProgressWindowCancelsBetweenNodesLeavingTheListEmpty) {
  // The progress window's Cancel arrives while the walk runs: only its messages are served.
  kp::ui::null_host::MessageLog log{L"ViewerWalkProgress"};
  CViewerFolderWalk walk;
  constexpr UINT kCancel = WM_USER + 1;
  // The handler holds the walk by reference, so the window is destroyed at the end of the test
  // while the walk still exists.
  log.SetHandler([&walk](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != kCancel) return std::nullopt;
    walk.CancelListing();
    return 0;
  });
  const HWND progress = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_CAPTION, 0, 0, 200, 200,
                                        nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(progress, nullptr);
  walk.progressWindow = progress;
  SlideShowSettings settings;
  settings.Type = kViewerListWithSubfolders;
  ViewerImageList list;
  // Posting leaves the message in the queue until the walk serves the window. Sending it would run
  // CancelListing before CollectFolder had even started.
  PostMessageW(progress, kCancel, 0, 0);
  EXPECT_EQ(walk.CollectFolder(folder_, &settings, &list, nullptr), 0);
  EXPECT_TRUE(walk.listingCancelled);
  EXPECT_EQ(list.first, nullptr);
  // How far the walk got before the cancel is not fixed, so the count is only required to be below
  // the full four, even though the list itself is emptied.
  EXPECT_LT(walk.GetListedCount(), 4);
  // Without a cancel the same walk lists the whole tree.
  EXPECT_EQ(walk.CollectFolder(folder_, &settings, &list, nullptr), 1);
  // The same walk object is used again, so an earlier cancel must not stop a later listing.
  EXPECT_EQ(walk.GetListedCount(), 4);
  DestroyWindow(progress);
}

}  // namespace
