// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's folder on real folders of photos made by ImageMagick: binding, going up, back and
// forward through the history, the selection rules, the status counts against the files' sizes,
// files made and removed by another process, a folder that vanishes, and the background
// thumbnails that start with the prefetch timer.
#include "klu/browser/frame/browser_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kba/cache_manager.h"
#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/media_worker.h"
#include "kba/removable_media.h"
#include "kba/thread_calls.h"
#include "klu/browser/frame/selection_flags.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Records what the folder asks of its window.
class Owner : public IBrowserFolderOwner {
 public:
  void RequestStatusRefresh() override { ++statusRequests; }
  void RequestFireChanged() override { ++fireRequests; }
  void OnFocusChanged() override { ++focusChanges; }
  void OnLocationGone() override { locationGone = true; }
  bool RefusesFolders() override { return refusing; }
  std::wstring GetDefaultFolder() override { return defaultFolder; }
  void ViewAddItem(KDAITEM) override { ++added; }
  void UpdateAddressBar(IKluPath* location) override { addressBarLocations.push_back(location); }
  bool PrefetchingOn() override { return prefetching; }
  void StartTimer(uint32_t id, uint32_t) override { timers.insert(id); }
  void StopTimer(uint32_t id) override { timers.erase(id); }

  int statusRequests = 0;
  int fireRequests = 0;
  int focusChanges = 0;
  int added = 0;
  bool locationGone = false;
  bool refusing = false;
  bool prefetching = false;
  std::set<uint32_t> timers;  // running
  std::wstring defaultFolder;
  std::vector<IKluPath*> addressBarLocations;
};

using browser_test::MakePhoto;

class BrowserFolderTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    root_ = kelvo::test::MakeTempDir("browse");
    fs::create_directories(root_ / "sub" / "deeper");
    const std::pair<const char*, const char*> photos[] = {
        {"a.jpg", "64x48"}, {"b.jpg", "96x64"}, {"c.png", "80x60"}, {"d.jpg", "120x90"}};
    for (const auto& [name, size] : photos) MakePhoto(root_ / "sub" / name, size);
    ASSERT_TRUE(folder_.Attach(context_));
  }
  void TearDown() override {
    folder_.CloseFolder();
    StartedMediaTest::TearDown();
    fs::remove_all(root_);
  }

  std::wstring Wide(const fs::path& path) const { return kp::Utf8ToWide(path.string()); }
  std::string Shown() const { return kp::WideToUtf8(folder_.GetFolderText()); }
  bool WaitUntil(const std::function<bool()>& done) { return browser_test::WaitUntil(done, false); }
  bool Listed(int count) {
    return WaitUntil([&] { return folder_.HasFolder() && KdaFolderGetItemCount(folder_.GetFolderHandle()) == count; });
  }
  std::string NameOf(KDAITEM node) const {
    kp::ComPtr<IKdaItem> item;
    wchar_t name[MAX_PATH] = {};
    if (node && SUCCEEDED(folder_.GetFolder()->GetItem(node, item.Put(), 5))) item->GetDisplayName(name, MAX_PATH);
    return kp::WideToUtf8(name);
  }
  KDAITEM Item(const char* name) const { return folder_.FindItemByFileName(kp::Utf8ToWide(name).c_str()); }
  std::set<std::string> Selected() const {
    std::set<std::string> names;
    IUnknown* handle = folder_.GetFolderHandle();
    for (KDAITEM node = KdaFolderGetNextItem(handle, nullptr); node; node = KdaFolderGetNextItem(handle, node)) {
      if (folder_.IsItemSelected(node)) names.insert(NameOf(node));
    }
    return names;
  }

  fs::path root_;
  Owner owner_;
  CBrowserFolder folder_{&owner_};
};

TEST_F(BrowserFolderTest, GoesUpFocusingTheFolderLeftAndBackAndForwardThroughTheHistory) {
  const fs::path sub = root_ / "sub";
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(sub / "deeper").c_str(), nullptr));
  EXPECT_EQ(Shown(), (sub / "deeper").string());
  EXPECT_TRUE(folder_.OpenParentFolder(0, true));
  EXPECT_EQ(Shown(), (sub / "deeper").string()) << "a test for a parent opens nothing";

  // Up twice: each time the folder just left is focused and selected.
  ASSERT_TRUE(folder_.OpenParentFolder(0, false));
  EXPECT_EQ(Shown(), sub.string());
  ASSERT_TRUE(Listed(5));
  ASSERT_TRUE(WaitUntil([&] { return folder_.GetFocusItem() != nullptr; }));
  EXPECT_EQ(NameOf(folder_.GetFocusItem()), "deeper");
  EXPECT_EQ(Selected(), std::set<std::string>{"deeper"});
  ASSERT_TRUE(folder_.OpenParentFolder(0, false));
  EXPECT_EQ(Shown(), root_.string());
  ASSERT_TRUE(WaitUntil([&] { return folder_.GetFocusItem() != nullptr; }));
  EXPECT_EQ(NameOf(folder_.GetFocusItem()), "sub");

  // Back, back, forward; a new visit drops the forward entries.
  EXPECT_EQ(folder_.History().CountBack(), 2);
  EXPECT_EQ(kp::WideToUtf8(folder_.History().GetBackText(0)), "sub");
  ASSERT_TRUE(folder_.GoBack(0));
  EXPECT_EQ(Shown(), sub.string());
  ASSERT_TRUE(folder_.GoBack(0));
  EXPECT_EQ(Shown(), (sub / "deeper").string());
  EXPECT_FALSE(folder_.GoBack(0));
  EXPECT_EQ(folder_.History().CountForward(), 2);
  ASSERT_TRUE(folder_.GoForward(1));
  EXPECT_EQ(Shown(), root_.string());
  ASSERT_TRUE(folder_.GoBack(1));
  EXPECT_EQ(folder_.History().CountForward(), 2);
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(sub).c_str(), nullptr));
  EXPECT_EQ(folder_.History().CountForward(), 0);
  EXPECT_EQ(folder_.History().CountBack(), 1);
}

TEST_F(BrowserFolderTest, TheOpenLocationStaysAndRefusedFoldersLeaveItOpen) {
  const fs::path sub = root_ / "sub";
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(sub).c_str(), L"B.JPG"));
  ASSERT_TRUE(Listed(5));
  ASSERT_TRUE(WaitUntil([&] { return folder_.GetFocusItem() != nullptr; }));
  EXPECT_EQ(NameOf(folder_.GetFocusItem()), "b.jpg");
  IUnknown* handle = folder_.GetFolderHandle();

  // The same location again: the folder, focus and selection are kept.
  EXPECT_TRUE(folder_.OpenPathText(0, Wide(sub).c_str(), L"a.jpg"));
  EXPECT_EQ(folder_.GetFolderHandle(), handle);
  EXPECT_EQ(NameOf(folder_.GetFocusItem()), "b.jpg");
  EXPECT_EQ(Selected(), std::set<std::string>{"b.jpg"});

  // A window that refuses folders (a modal dialog runs) keeps its folder, but for the start folder.
  owner_.refusing = true;
  EXPECT_FALSE(folder_.OpenPathText(0, Wide(root_).c_str(), nullptr));
  EXPECT_EQ(folder_.GetFolderHandle(), handle);
  folder_.SetOpeningStartFolder(true);
  EXPECT_TRUE(folder_.OpenPathText(0, Wide(root_).c_str(), nullptr));
  folder_.SetOpeningStartFolder(false);
  owner_.refusing = false;
  EXPECT_EQ(Shown(), root_.string());
  EXPECT_FALSE(folder_.OpenPathText(0, Wide(root_ / "missing").c_str(), nullptr));
  EXPECT_EQ(Shown(), root_.string());
  EXPECT_FALSE(folder_.OpenPathText(0, L"", nullptr));
}

TEST_F(BrowserFolderTest, ClicksAndKeysFollowTheSelectionRules) {
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_ / "sub").c_str(), nullptr));
  ASSERT_TRUE(Listed(5));
  // By name, folders first.
  std::vector<std::string> order;
  IUnknown* handle = folder_.GetFolderHandle();
  for (KDAITEM node = KdaFolderGetNextItem(handle, nullptr); node; node = KdaFolderGetNextItem(handle, node)) {
    order.push_back(NameOf(node));
  }
  ASSERT_EQ(order, (std::vector<std::string>{"deeper", "a.jpg", "b.jpg", "c.png", "d.jpg"}));
  using Set = std::set<std::string>;
  enum Kind { kFocusOnly, kClick, kNext, kPrev, kFirst, kLast, kSpace };
  const struct {
    Kind kind;
    const char* item;
    bool shift;
    bool control;
    const char* focus;
    Set selected;
  } steps[] = {
      // Shift+click without an anchor selects from the focused item to the clicked one.
      {kFocusOnly, "a.jpg", false, false, "a.jpg", {}},
      {kClick, "c.png", true, false, "c.png", {"a.jpg", "b.jpg", "c.png"}},
      {kClick, "b.jpg", false, false, "b.jpg", {"b.jpg"}},
      {kClick, "d.jpg", true, false, "d.jpg", {"b.jpg", "c.png", "d.jpg"}},
      {kClick, "c.png", false, true, "c.png", {"b.jpg", "d.jpg"}},
      // Control+arrow moves only the focus (at the last item it stays); space then toggles it.
      {kNext, nullptr, false, true, "d.jpg", {"b.jpg", "d.jpg"}},
      {kNext, nullptr, false, true, "d.jpg", {"b.jpg", "d.jpg"}},
      {kSpace, nullptr, false, true, "d.jpg", {"b.jpg"}},
      {kSpace, nullptr, false, true, "d.jpg", {"b.jpg", "d.jpg"}},
      {kPrev, nullptr, false, false, "c.png", {"c.png"}},
      {kPrev, nullptr, true, false, "b.jpg", {"b.jpg", "c.png"}},
      {kFirst, nullptr, true, true, "deeper", {"deeper", "a.jpg", "b.jpg", "c.png"}},
      {kLast, nullptr, false, false, "d.jpg", {"d.jpg"}},
  };
  for (const auto& step : steps) {
    switch (step.kind) {
      case kFocusOnly: folder_.SetFocusItem(Item(step.item), selection_flags::kFocus); break;
      case kClick: folder_.SelectByMouse(Item(step.item), step.shift, step.control, true); break;
      case kNext: folder_.FocusNextItem(step.shift, step.control); break;
      case kPrev: folder_.FocusPrevItem(step.shift, step.control); break;
      case kFirst: folder_.FocusFirstItem(step.shift, step.control); break;
      case kLast: folder_.FocusLastItem(step.shift, step.control); break;
      case kSpace: folder_.SelectByKeyboard(nullptr, step.shift, step.control, true); break;
    }
    EXPECT_EQ(NameOf(folder_.GetFocusItem()), step.focus) << step.kind << " " << (step.item ? step.item : "");
    EXPECT_EQ(Selected(), step.selected) << step.kind << " " << step.focus;
  }
  EXPECT_TRUE(folder_.IsSingleSelection());
  folder_.SelectAll();
  EXPECT_EQ(Selected().size(), 5u);
  EXPECT_FALSE(folder_.IsSingleSelection());
  folder_.InvertSelection();
  EXPECT_FALSE(folder_.HasSelection());
  // Found by name: the only selected item, with the notification posted.
  const int fires = owner_.fireRequests;
  EXPECT_TRUE(folder_.FocusItemByName(L"sub/B.jpg"));
  EXPECT_EQ(Selected(), Set{"b.jpg"});
  EXPECT_EQ(owner_.fireRequests, fires + 1);
  EXPECT_FALSE(folder_.FocusItemByName(L"nothing.jpg"));
  // A click on no item clears the selection.
  folder_.SelectByMouse(nullptr, false, false, true);
  EXPECT_FALSE(folder_.HasSelection());
  // Without a focused item a moving key focuses and selects the first item.
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_).c_str(), nullptr));
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_ / "sub").c_str(), nullptr));
  ASSERT_TRUE(Listed(5));
  ASSERT_EQ(folder_.GetFocusItem(), nullptr);
  folder_.FocusNextItem(true, false);
  EXPECT_EQ(NameOf(folder_.GetFocusItem()), "deeper");
  EXPECT_EQ(Selected(), Set{"deeper"});
}

// A catalogue query's folder item is a catalogue location whatever the letter case of its
// scheme; disk folders, photos and no item are not. The open folder answers for its own item.
TEST_F(BrowserFolderTest, CatalogueLocationsAreTheItemsOfCatalogueQueries) {
  const auto queryItem = [&](const wchar_t* text) {
    kp::ComPtr<IKluPath> query;
    kp::ComPtr<IKdaItem> item;
    EXPECT_EQ(KluCreateIndexQueryPath(text, query.Put()), S_OK);
    if (query) EXPECT_EQ(query->CreateItem(context_, item.Put(), 5, nullptr), S_OK);
    return item;
  };
  const auto diskItem = [&](const fs::path& path) {
    kp::ComPtr<IKluPath> location;
    kp::ComPtr<IKdaItem> item;
    EXPECT_EQ(KluCreateShellPathFromPath(Wide(path).c_str(), location.Put()), S_OK);
    if (location) EXPECT_EQ(location->CreateItem(context_, item.Put(), 5, nullptr), S_OK);
    return item;
  };
  const struct {
    const char* what;
    kp::ComPtr<IKdaItem> item;
    bool catalogue;
  } items[] = {
      {"a full-text query", queryItem(L"index://ft:cat"), true},
      {"a query whose scheme is upper-case", queryItem(L"INDEX://rating:5"), true},
      {"a disk folder", diskItem(root_ / "sub"), false},
      {"a photo", diskItem(root_ / "sub" / "d.jpg"), false},
      {"no item", nullptr, false},
  };
  for (const auto& entry : items) EXPECT_EQ(IsCatalogueItem(entry.item.Get()), entry.catalogue) << entry.what;

  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_ / "sub").c_str(), nullptr));
  EXPECT_FALSE(folder_.IsCatalogueLocation());
  kp::ComPtr<IKluPath> query;
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://ft:cat", query.Put()), S_OK);
  ASSERT_TRUE(folder_.OpenPath(0, query.Get(), nullptr));
  EXPECT_TRUE(folder_.IsCatalogueLocation());
  folder_.CloseFolder();
  EXPECT_FALSE(folder_.IsCatalogueLocation());
}

TEST_F(BrowserFolderTest, FindsItemsByNameAndTellsOfTheFocusedOne) {
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_ / "sub").c_str(), nullptr));
  ASSERT_TRUE(Listed(5));
  const struct {
    const wchar_t* name;
    const char* byName;      // what the whole name finds
    const char* byFileName;  // what the name after its last separator finds
  } finds[] = {
      {L"b.jpg", "b.jpg", "b.jpg"},
      {L"B.JPG", "b.jpg", "b.jpg"},
      {L"elsewhere/b.jpg", "", "b.jpg"},
      {L"deeper", "deeper", "deeper"},
      {L"b", "", ""},
      {L"", "", ""},
  };
  for (const auto& f : finds) {
    EXPECT_EQ(NameOf(folder_.FindItemByName(f.name)), f.byName) << kp::WideToUtf8(f.name);
    EXPECT_EQ(NameOf(folder_.FindItemByFileName(f.name)), f.byFileName) << kp::WideToUtf8(f.name);
  }
  wchar_t text[MAX_PATH] = L"stale";
  ASSERT_TRUE(folder_.GetItemSecondText(Item("c.png"), text, MAX_PATH));
  EXPECT_EQ(kp::WideToUtf8(text), "c.png");
  EXPECT_FALSE(folder_.GetItemSecondText(nullptr, text, MAX_PATH));
  EXPECT_STREQ(text, L"");

  // Nothing focused: no location and no image type.
  EXPECT_FALSE(folder_.GetFocusedPathObject());
  EXPECT_EQ(folder_.GetFocusedImageType(), 0);
  const int photoType = KdaFolderGetImageType(folder_.GetFolderHandle(), Item("d.jpg"), nullptr);
  EXPECT_NE(photoType, 0);
  for (const char* name : {"d.jpg", "deeper"}) {
    ASSERT_TRUE(folder_.FocusItemByName(kp::Utf8ToWide(name).c_str()));
    const kp::ComPtr<IKluPath> location = folder_.GetFocusedPathObject();
    ASSERT_TRUE(location) << name;
    kp::ComPtr<IKdaItem> item;
    ASSERT_EQ(location->CreateItem(context_, item.Put(), 5, nullptr), S_OK) << name;
    wchar_t path[MAX_PATH] = {};
    ASSERT_EQ(item->GetFilePath(path, MAX_PATH), S_OK);
    EXPECT_EQ(kp::WideToUtf8(path), (root_ / "sub" / name).string());
    EXPECT_EQ(folder_.GetFocusedImageType(), std::string(name) == "d.jpg" ? photoType : 0) << name;
  }
}

TEST(SelectionFlags, WordsOfClicksAndKeys) {
  namespace sf = selection_flags;
  const struct {
    bool shift, control, notify;
    uint32_t word;
  } mouse[] = {{true, true, true, 0xC0000003}, {true, false, true, 0xE0000003}, {false, true, true, 0xC0000002},
               {false, false, true, 0xE0000001}, {true, true, false, 0x40000003}, {true, false, false, 0x60000003},
               {false, true, false, 0x40000002}, {false, false, false, 0x60000001}};
  for (const auto& c : mouse) EXPECT_EQ(sf::ForMouse(c.shift, c.control, c.notify), c.word) << c.shift << c.control;
  const struct {
    bool shift, control, space;
    uint32_t word;
  } keys[] = {{false, true, true, 0xC0000002}, {true, true, true, 0xC0000002}, {true, false, true, 0xC0000003},
              {false, false, true, 0xC0000001}, {true, true, false, 0xC0000003}, {true, false, false, 0xE0000003},
              {false, true, false, 0xC0000000}, {false, false, false, 0xE0000001}};
  for (const auto& c : keys) EXPECT_EQ(sf::ForKeyboard(c.shift, c.control, c.space), c.word) << c.shift << c.control;
}

TEST_F(BrowserFolderTest, CountsFilesOfOtherProgramsAndFallsBackWhenTheFolderGoes) {
  const fs::path sub = root_ / "sub";
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(sub).c_str(), L"d.jpg"));
  ASSERT_TRUE(Listed(5));
  ASSERT_TRUE(WaitUntil([&] { return folder_.GetFocusItem() != nullptr; }));

  // The counts and sizes of the status bar, against the files on disk.
  uint64_t all = 0;
  for (const char* name : {"a.jpg", "b.jpg", "c.png", "d.jpg"}) all += fs::file_size(sub / name);
  BrowserFolderCounts counts = folder_.GetCounts();
  EXPECT_EQ(counts.items, 5);
  EXPECT_EQ(counts.selected, 1);
  EXPECT_EQ(counts.allSize, all);
  EXPECT_EQ(counts.selectedSize, fs::file_size(sub / "d.jpg"));

  // A photo made by another program appears; removing the focused file moves the focus on.
  const int added = owner_.added;
  MakePhoto(sub / "e.jpg", "50x50");
  ASSERT_TRUE(WaitUntil([&] { return Item("e.jpg") != nullptr; }));
  EXPECT_GT(owner_.added, added);
  ASSERT_TRUE(folder_.FocusItemByName(L"e.jpg"));
  fs::remove(sub / "e.jpg");
  ASSERT_TRUE(WaitUntil([&] { return Item("e.jpg") == nullptr; }));
  EXPECT_NE(folder_.GetFocusItem(), nullptr);
  EXPECT_NE(NameOf(folder_.GetFocusItem()), "e.jpg");

  // The folder vanishes: its nearest existing ancestor opens.
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(sub / "deeper").c_str(), nullptr));
  fs::remove_all(sub);
  ASSERT_TRUE(WaitUntil([&] { return owner_.locationGone; }));
  folder_.OpenNearestExistingFolder();
  EXPECT_EQ(Shown(), root_.string());
  // Nothing of the walk up exists: the default folder.
  owner_.defaultFolder = Wide(root_);
  fs::path gone = root_ / "x";
  fs::create_directories(gone / "y");
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(gone / "y").c_str(), nullptr));
  EXPECT_FALSE(folder_.OpenPathText(kOpenMustExist, Wide(root_ / "x" / "nope").c_str(), nullptr));
}

// A folder whose read rights are taken away while it is open is left, at its next listing, the
// way a removed one is: the nearest folder above it that opens is shown. Permissions bind every user but the
// superuser, so the case runs without its rights in a child process.
TEST_F(BrowserFolderTest, AFolderWhoseRightsGoIsLeftForTheNearestFolderThatOpens) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto leave = [this] {
    const fs::path locked = root_ / "mine" / "locked";
    if (!kelvo::test::LeaveSuperuserRights()) std::_Exit(10);
    fs::create_directories(locked);
    MakePhoto(locked / "a.jpg", "20x20");
    if (!folder_.OpenPathText(0, Wide(locked).c_str(), nullptr) || !Listed(1)) std::_Exit(11);
    fs::permissions(locked, fs::perms::none);
    folder_.GetFolder()->Refresh();  // as the user's refresh does
    if (!WaitUntil([&] { return owner_.locationGone; })) std::_Exit(12);
    folder_.OpenNearestExistingFolder();
    const bool moved = Shown() == (root_ / "mine").string();
    fs::permissions(locked, fs::perms::owner_all);
    std::_Exit(moved ? 0 : 13);
  };
  EXPECT_EXIT(leave(), testing::ExitedWithCode(0), "");
}

// A disc mounted and unmounted, replayed by the media layer's monitor from a mount table this
// test rewrites: each change is one medium event, and each refreshes the address bar with the
// open location.
TEST_F(BrowserFolderTest, AMediumComingOrGoingRefreshesTheAddressBarWithTheOpenLocation) {
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_ / "sub").c_str(), nullptr));
  ASSERT_TRUE(Listed(5));
  ASSERT_EQ(tcInit(), 1);
  ASSERT_EQ(tcAttachThread(), 1);
  const std::string base = "22 28 0:21 / /proc rw - proc proc rw\n28 1 254:0 / / rw - ext4 /dev/vda rw\n";
  const std::string disc = "50 28 11:50 / /media/kelvo/disc ro - iso9660 /dev/sr5 ro\n";
  const fs::path table = root_ / "mountinfo";
  kelvo::test::WriteFileBytes(table, base);
  KdaMediumMonitorStop();
  ASSERT_TRUE(KdaMediumMonitorStartFromFile(table.c_str()));
  IKluPath* const open = folder_.GetPath();
  for (const std::string& lines : {base + disc, base}) {
    owner_.addressBarLocations.clear();
    kelvo::test::WriteFileBytes(table, lines);
    KdaMediumMonitorRecheck();
    ASSERT_TRUE(WaitUntil([&] {
      tcProcessCalls(0);
      return !owner_.addressBarLocations.empty();
    })) << (lines == base ? "unmounted" : "mounted");
    for (IKluPath* location : owner_.addressBarLocations) EXPECT_EQ(location, open);
  }
  KdaMediumMonitorStop();
  tcDetachThread();
  tcDone();
}

}  // namespace

// With prefetching on, a folder's thumbnails load in the background into the disk cache, but
// only once the prefetch timer fires and the media worker answered what the view asked for at
// two ticks in a row: opening asks for none, so the page in view goes first, and the thread
// waits for one more tick, in which it takes the desktop's events, before the requests hold it.
// A folder left before its timer fired stops the timer.
TEST_F(BrowserFolderTest, BackgroundThumbnailsWaitForThePrefetchTimerAndThePageInView) {
  const fs::path big = root_ / "sub" / "big.jpg";
  const auto made = kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", "6000x4000", "gradient:red-blue", big.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  kp::ComPtr<IKluCacheManager> cache;
  ASSERT_EQ(KdaContextGetCacheManager(context_, cache.Put()), S_OK);
  const fs::path cacheFolder = kelvo::test::MakeTempDir("prefetch-cache");
  ASSERT_EQ(cache->Open(Wide(cacheFolder).c_str(), FALSE, 100), S_OK);
  const auto cached = [&] {
    int capacity = 0, used = 0;
    cache->GetCounts(&capacity, &used);
    return used;
  };
  // What the small photos' thumbnails are: S_FALSE none asked, E_PENDING on its way.
  const auto smallStates = [&] {
    std::vector<HRESULT> states;
    IUnknown* handle = folder_.GetFolderHandle();
    for (KDAITEM node = KdaFolderGetNextItem(handle, nullptr); node; node = KdaFolderGetNextItem(handle, node)) {
      if (NameOf(node) != "deeper" && NameOf(node) != "big.jpg") states.push_back(folder_.GetFolder()->CollectItemThumbnail(node));
    }
    return states;
  };
  const auto workerBusy = [] { return KdaThreadSpeculativeWaitForRequestChangeFirst(0, nullptr) != 0; };
  owner_.prefetching = true;

  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_ / "sub").c_str(), nullptr));
  ASSERT_TRUE(Listed(6));
  EXPECT_EQ(owner_.timers, std::set<uint32_t>{kPrefetchTimer});
  folder_.CloseFolder();
  EXPECT_TRUE(owner_.timers.empty()) << "the timer of a folder left runs on";

  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_ / "sub").c_str(), nullptr));
  ASSERT_TRUE(Listed(6));
  EXPECT_EQ(smallStates(), std::vector<HRESULT>(4, S_FALSE)) << "thumbnails asked for before the timer";
  // The view asks for the big photo's thumbnail: while the worker serves it, the timer waits.
  const KDAITEM bigItem = Item("big.jpg");
  ASSERT_EQ(folder_.GetFolder()->SetItemVisible(bigItem, TRUE, FALSE), S_OK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!workerBusy() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(workerBusy());
  folder_.OnPrefetchTimer();
  EXPECT_EQ(owner_.timers, std::set<uint32_t>{kPrefetchTimer}) << "the timer did not wait for the worker";
  EXPECT_EQ(smallStates(), std::vector<HRESULT>(4, S_FALSE)) << "background thumbnails asked for before the page in view";

  HIMAGE thumbnail = 0;
  ASSERT_TRUE(WaitUntil([&] { return folder_.GetFolder()->GetItemThumbnail(bigItem, &thumbnail) == S_OK && !workerBusy(); }));
  folder_.OnPrefetchTimer();
  EXPECT_EQ(owner_.timers, std::set<uint32_t>{kPrefetchTimer}) << "no tick went by after the worker answered";
  EXPECT_EQ(smallStates(), std::vector<HRESULT>(4, S_FALSE)) << "background thumbnails asked for at the first idle tick";
  folder_.OnPrefetchTimer();
  EXPECT_TRUE(owner_.timers.empty());
  EXPECT_EQ(smallStates(), std::vector<HRESULT>(4, E_PENDING));
  EXPECT_TRUE(WaitUntil([&] { return cached() == 5; })) << cached() << " of the 5 photos cached";
  folder_.CloseFolder();
  cache->Close();
  fs::remove_all(cacheFolder);
}
