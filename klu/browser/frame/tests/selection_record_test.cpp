// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser's folder gives the commands, over a real folder of ImageMagick photos, a RAW
// name, a read-only photo and a sub-folder: the capability bits and plug-in sets of mixed
// selections, the item arrays and the file list against the folder on disk, the pending focus
// of a second click, the coordinator's notices and lock, the address combo, a real album folder
// and a real filter copied into the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kba/album.h"
#include "kba/folder_api.h"
#include "kba/folder_filter.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/browser/frame/selection_flags.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/options/plugin_menu_items.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Records what the folder tells its window and the coordinator.
class Owner : public IBrowserFolderOwner {
 public:
  // An empty body leaves no trace, so a test can only check the calls that the recording overrides
  // below store.
  void RequestStatusRefresh() override {}
  void RequestFireChanged() override {}
  void OnFocusChanged() override {}
  void OnLocationGone() override {}
  bool RefusesFolders() override { return false; }
  std::wstring GetDefaultFolder() override { return {}; }
  void NotifyFolderOpened(IKluPath*) override { ++opened; }
  // Keeps every notice in order of arrival, so a test clears the vector first when it wants only
  // the later ones.
  void NotifyFocusItem(KDAITEM item) override { told.push_back(item); }
  // Follows the latest call: a null location turns the flag off again.
  void UpdateAddressBar(IKluPath* location) override { addressShown = location != nullptr; }
  void NotifyActivated(IUnknown* folder) override { activatedWith.push_back(folder); }
  uint32_t NavigatorOpenFlags() override { return navigatorFlags; }
  // The flags are stored even when no target is set; the null answer then stands for no other
  // location.
  IKluPath* FilterBarLocation(IKluPath*, uint32_t flags) override {
    filterBarFlags = flags;
    // The temporary pointer takes a reference of its own and Detach hands that one to the caller,
    // so catalogueTarget still holds its own afterwards.
    return catalogueTarget ? kp::ComPtr<IKluPath>(catalogueTarget.Get()).Detach() : nullptr;
  }
  void ViewRefreshAll() override { ++fullRefreshes; }
  // Hands out the address of the member itself, so a test changes what the folder sees by
  // assigning plugins before it opens a folder.
  const std::vector<CKLUPlugins_MenuItem>* PluginMenuItems() override { return &plugins; }
  // No clock runs here. The request is only noted, and a test plays the timer by calling
  // OnPendingFocusTimer itself.
  void StartTimer(uint32_t id, uint32_t milliseconds) override { timers.push_back({id, milliseconds}); }
  void StopTimer(uint32_t id) override { stopped.push_back(id); }
  // The ticket is kept instead of being posted; a test delivers it later, or twice, through
  // TakeDeferredRename.
  void PostDeferredRename(uint32_t ticket) override { renames.push_back(ticket); }

  int opened = 0;
  int fullRefreshes = 0;
  uint32_t navigatorFlags = 0;
  uint32_t filterBarFlags = 0;
  kp::ComPtr<IKluPath> catalogueTarget;
  bool addressShown = false;
  // Raw pointers without a reference: compare them, but do not call through them.
  std::vector<IUnknown*> activatedWith;
  std::vector<KDAITEM> told;
  std::vector<std::pair<uint32_t, uint32_t>> timers;
  std::vector<uint32_t> stopped;
  std::vector<uint32_t> renames;
  std::vector<CKLUPlugins_MenuItem> plugins;
};

// The extensions are written without a dot. As the expected sets show, a kPublish item with none
// accepts every non-empty selection, while a kAcquire item is offered even with nothing selected.
CKLUPlugins_MenuItem Plugin(int kind, std::vector<std::wstring> extensions) {
  CKLUPlugins_MenuItem item;
  item.kind = kind;
  item.extensions = std::move(extensions);
  return item;
}

// Turns the bits into item indexes that gtest can compare and print. Indexes from kItems upwards
// are not looked at.
std::set<int> Members(const PluginItemSet& set) {
  std::set<int> members;
  for (int index = 0; index < PluginItemSet::kItems; ++index) {
    if (set.Has(index)) members.insert(index);
  }
  return members;
}

// Gives each test a fresh folder on disk with five entries (three photos, one RAW name and "sub")
// and a browser folder attached to the recording owner. Nothing is open after SetUp: a test opens
// a folder first, mostly through OpenListed, and reads the folder's answers once the events have
// been delivered.
class SelectionRecordTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    // The base goes first because Attach below needs the context it provides.
    StartedMediaTest::SetUp();
    root_ = kelvo::test::MakeTempDir("record");
    fs::create_directories(root_ / "sub");
    browser_test::MakePhoto(root_ / "a.jpg", "64x48");
    browser_test::MakePhoto(root_ / "b.png", "40x30");
    browser_test::MakePhoto(root_ / "ro.jpg", "32x32");
    fs::permissions(root_ / "ro.jpg", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The content is plain text on purpose: the RAW capability expected below rests on the name
    // alone.
    std::ofstream(root_ / "c.cr2", std::ios::binary) << "not really a raw file";
    using P = CKLUPlugins_MenuItem;
    // The positions 0 to 3 in this list are the numbers in the expected plug-in sets: 0 takes jpg,
    // 1 any selection, 2 no selection needed, 3 cr2 or nef.
    owner_.plugins = {Plugin(P::kPublish, {L"jpg"}), Plugin(P::kPublish, {}), Plugin(P::kAcquire, {}),
                      Plugin(P::kPublish, {L"cr2", L"nef"})};
    ASSERT_TRUE(folder_.Attach(context_));
  }
  void TearDown() override {
    // The folder is closed while the base's media context still exists, and the files go last,
    // when nothing is listing them.
    folder_.CloseFolder();
    StartedMediaTest::TearDown();
    fs::remove_all(root_);
  }

  std::wstring Wide(const fs::path& path) const { return kp::Utf8ToWide(path.string()); }
  // Opens the folder with no flags and no focus name, then delivers events until exactly `count`
  // items are listed. False when the opening fails or the count is not reached within WaitUntil's
  // limit. For root_ the count is 5, as the sub-folder is an item too.
  bool OpenListed(const fs::path& folder, int count) {
    return folder_.OpenPathText(0, Wide(folder).c_str(), nullptr) && browser_test::WaitUntil([&] {
             return KdaFolderGetItemCount(folder_.GetFolderHandle()) == count;
           });
  }
  KDAITEM Item(const char* name) const { return folder_.FindItemByFileName(kp::Utf8ToWide(name).c_str()); }
  // The buffer starts zeroed, so a null node or an item that cannot be fetched gives an empty name
  // instead of failing.
  std::string NameOf(KDAITEM node) const {
    kp::ComPtr<IKdaItem> item;
    wchar_t name[MAX_PATH] = {};
    if (node && SUCCEEDED(folder_.GetFolder()->GetItem(node, item.Put(), 5))) item->GetDisplayName(name, MAX_PATH);
    return kp::WideToUtf8(name);
  }
  std::vector<std::string> Names(const std::vector<KDAITEM>& items) const {
    std::vector<std::string> names;
    for (KDAITEM item : items) names.push_back(NameOf(item));
    return names;
  }
  // Starts from an empty selection and adds the names one by one, so their order in the list is
  // the order of selection: the last name is the latest.
  void Select(const std::vector<const char*>& names) {
    folder_.DeselectAll();
    for (const char* name : names) folder_.SelectByMouse(Item(name), false, true, true);
  }

  fs::path root_;
  Owner owner_;
  // Declared after owner_, so it is destroyed first and the owner it points to outlives it.
  CBrowserFolder folder_{&owner_};
};

// Walks one open folder through several selections, then changes the files on disk. The selected
// half of the record must follow the selection, while the half for all items changes only with the
// files.
TEST_F(SelectionRecordTest, CapabilityBitsAndPluginSetsFollowMixedSelections) {
  ASSERT_TRUE(OpenListed(root_, 5));
  namespace ic = item_caps;
  // The bits expected of any JPEG by name. The read-only one has them too, as the writable bit
  // speaks of the name and not of the file's permissions.
  constexpr uint32_t kJpeg = ic::kFilePath | ic::kJpegName | ic::kFile | ic::kMetadataWritableName |
                             ic::kMetadataReadableName;
  const struct {
    const char* what;
    std::vector<const char*> selection;
    // Bits that must be set, followed by bits that must be clear. A bit in neither mask is not
    // checked: for the PNG that leaves the metadata bits open. With nothing selected, `lacks` is
    // ~0u, so the whole value must be 0.
    uint32_t has;
    uint32_t lacks;
    std::set<int> plugins;
  } cases[] = {
      {"none", {}, 0, ~0u, {2}},
      {"a JPEG", {"a.jpg"}, kJpeg, ic::kRawName, {0, 1, 2}},
      {"a read-only JPEG", {"ro.jpg"}, kJpeg, ic::kRawName, {0, 1, 2}},
      {"a PNG", {"b.png"}, ic::kFilePath | ic::kFile, ic::kJpegName | ic::kRawName, {1, 2}},
      {"a RAW name", {"c.cr2"}, ic::kFilePath | ic::kFile | ic::kRawName, ic::kJpegName, {1, 2, 3}},
      {"a folder", {"sub"}, ic::kFilePath, ic::kFile | ic::kJpegName | ic::kRawName, {1, 2}},
      {"a folder and a RAW name", {"sub", "c.cr2"}, ic::kFilePath | ic::kFile | ic::kRawName, ic::kJpegName,
       {1, 2, 3}},
      {"everything", {"a.jpg", "b.png", "c.cr2", "ro.jpg", "sub"}, kJpeg | ic::kRawName, 0, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    Select(c.selection);
    // The record follows the folder's own report of the change.
    ASSERT_TRUE(browser_test::WaitUntil([&] {
      // Both conditions are needed: `has` alone could already be met by the previous, wider
      // selection. Going from "a folder and a RAW name" to "everything" adds bits, going from a
      // JPEG to the PNG removes kJpegName.
      return (folder_.GetSelectionCaps().capsSelected & c.has) == c.has &&
             (folder_.GetSelectionCaps().capsSelected & c.lacks) == 0;
    })) << c.what << ": " << std::hex << folder_.GetSelectionCaps().capsSelected;
    const SelectionCaps& record = folder_.GetSelectionCaps();
    // The whole folder holds JPEGs and a RAW name in every round, so these bits stay set whatever
    // is selected.
    EXPECT_EQ(record.capsAll & (kJpeg | ic::kRawName), kJpeg | ic::kRawName) << c.what;
    // What is selected is part of what is listed, so no selected bit may be absent from the bits
    // for all items.
    EXPECT_EQ(record.capsAll & record.capsSelected, record.capsSelected) << c.what;
    EXPECT_EQ(Members(record.setAll), (std::set<int>{0, 1, 2, 3})) << c.what;
    EXPECT_EQ(Members(record.setSelected), c.plugins) << c.what;
  }
  // The only RAW file goes: no visible item has a RAW name any more.
  fs::remove(root_ / "c.cr2");
  EXPECT_TRUE(browser_test::WaitUntil([&] { return !(folder_.GetSelectionCaps().capsAll & ic::kRawName); }));
  // Item 3 wants cr2 or nef and no such file is left; item 1, without extensions, still finds the
  // others.
  EXPECT_EQ(Members(folder_.GetSelectionCaps().setAll), (std::set<int>{0, 1, 2}));
  // Another arrives.
  std::ofstream(root_ / "d.nef", std::ios::binary) << "not a raw file either";
  EXPECT_TRUE(browser_test::WaitUntil([&] { return folder_.GetSelectionCaps().capsAll & ic::kRawName; }));
  // A nef brings item 3 back, since one matching extension of its list is enough.
  EXPECT_EQ(Members(folder_.GetSelectionCaps().setAll), (std::set<int>{0, 1, 2, 3}));
  folder_.CloseFolder();
  // A closed folder has no items, so nothing of the old record may remain.
  EXPECT_EQ(folder_.GetSelectionCaps().capsAll, 0u);
}

// More menu items than the set has room for must fill it without writing past its words.
TEST_F(SelectionRecordTest, PluginItemsBeyondTheSetsSizeAreNeverSet) {
  owner_.plugins.assign(1500, Plugin(CKLUPlugins_MenuItem::kPublish, {L"jpg"}));
  ASSERT_TRUE(OpenListed(root_, 5));
  const SelectionCaps& record = folder_.GetSelectionCaps();
  // All 1500 items accept jpg and the folder has JPEGs, so every bit that exists is set and the
  // surplus items have none.
  for (uint32_t word : record.setAll.words) EXPECT_EQ(word, 0xFFFFFFFFu);
  // Item i is bit (i >> 5) of word (i & 31).
  PluginItemSet set;
  // For 33, 33 >> 5 is 1 and 33 & 31 is 1: bit 1 of word 1, hence the value 2 below. Index 1024
  // lies past the end and must leave no bit, neither its own nor one wrapped round to a lower
  // index.
  set.Set(33);
  set.Set(1024);
  EXPECT_EQ(set.words[1], 2u);
  EXPECT_EQ(Members(set), std::set<int>{33});
}

TEST_F(SelectionRecordTest, ItemArraysAndTheFileListMatchTheFolderOnDisk) {
  ASSERT_TRUE(OpenListed(root_, 5));
  // With nothing selected the list is wholly empty, without even its terminators, and the effects
  // pointer may be null.
  EXPECT_TRUE(folder_.GetSelectionFileList(nullptr).empty());
  std::set<std::string> onDisk;
  for (const auto& entry : fs::directory_iterator(root_)) onDisk.insert(entry.path().filename().string());
  const std::vector<std::string> all = Names(folder_.GetItemArray(KDA_LIST_ITEMS));
  // Compared as sets, because the directory iterator gives its entries in no particular order.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), onDisk);

  // Chosen against the view order: the selection order (the latest first) is kept apart from it.
  Select({"a.jpg", "c.cr2", "sub"});
  // Selected as a.jpg, c.cr2, sub, so the latest first reads sub, c.cr2, a.jpg. The ordered list
  // follows the view instead: the folder, then the files by name.
  EXPECT_EQ(Names(folder_.GetItemArray(KDA_LIST_SELECTION)), (std::vector<std::string>{"sub", "c.cr2", "a.jpg"}));
  EXPECT_EQ(Names(folder_.GetItemArray(KDA_LIST_SELECTION_ORDERED)),
            (std::vector<std::string>{"sub", "a.jpg", "c.cr2"}));

  int effects = 0;
  const std::vector<wchar_t> list = folder_.GetSelectionFileList(&effects);
  // Checked before the last two characters are read, as a shorter list would make those indexes
  // wrap below zero.
  ASSERT_GE(list.size(), 2u);
  // The list is a run of zero-terminated paths closed by one more zero, so it ends in two.
  EXPECT_EQ(list[list.size() - 1], L'\0');
  EXPECT_EQ(list[list.size() - 2], L'\0');
  std::vector<fs::path> paths;
  // Each step skips a path and its terminator; the extra zero at the end looks like an empty path
  // and stops the loop.
  for (const wchar_t* entry = list.data(); *entry != L'\0'; entry += wcslen(entry) + 1) {
    paths.push_back(kp::WideToUtf8(entry));
  }
  ASSERT_EQ(paths.size(), 3u);
  // The file list keeps the order of selection, latest first, and not the order of the view.
  const char* expected[] = {"sub", "c.cr2", "a.jpg"};
  for (size_t i = 0; i < paths.size(); ++i) {
    // Asks the file system whether both name the same file, so a different spelling of the path
    // does not matter.
    EXPECT_TRUE(fs::equivalent(paths[i], root_ / expected[i])) << paths[i];
  }
  EXPECT_EQ(effects, 7);
}

TEST_F(SelectionRecordTest, ASecondClickFocusesAndRenamesOnlyAfterTheDelay) {
  ASSERT_TRUE(OpenListed(root_, 5));
  // The focus starts on another item, so that its move to b.png can be seen.
  folder_.SetFocusItem(Item("a.jpg"), selection_flags::kFocus);
  folder_.SetPendingFocus(Item("b.png"));
  ASSERT_EQ(owner_.timers.size(), 1u);
  EXPECT_EQ(owner_.timers[0], std::make_pair(kPendingFocusTimer, kPendingFocusDelay));
  EXPECT_EQ(NameOf(folder_.GetFocusItem()), "a.jpg") << "the focus waits for the timer";
  // Stands in for the timer running out: the focus moves now and a rename ticket is posted.
  folder_.OnPendingFocusTimer();
  EXPECT_EQ(NameOf(folder_.GetFocusItem()), "b.png");
  ASSERT_EQ(owner_.renames.size(), 1u);
  EXPECT_TRUE(folder_.TakeDeferredRename(owner_.renames[0]));
  EXPECT_FALSE(folder_.TakeDeferredRename(owner_.renames[0])) << "a posted rename runs once";

  // A double-click (a button going down) cancels it: the timer firing late does nothing.
  folder_.SetPendingFocus(Item("b.png"));
  // Cancelling stops the timer and also forgets the item. The second part matters when the timer's
  // message is already under way: the late call below must find nothing to do, so the count of
  // renames stays at 1.
  folder_.CancelPendingFocus();
  EXPECT_EQ(owner_.stopped.back(), kPendingFocusTimer);
  folder_.OnPendingFocusTimer();
  EXPECT_EQ(owner_.renames.size(), 1u);
  // A null item only stops the timer.
  const size_t started = owner_.timers.size();
  folder_.SetPendingFocus(nullptr);
  EXPECT_EQ(owner_.timers.size(), started);
}

// The rename the timer posted belongs to its folder and its item: whatever changed before the
// posted request arrives drops it, so the edit never opens on an item the user did not click.
TEST_F(SelectionRecordTest, APostedRenameIsDroppedOnceItsFolderOrItsItemChanged) {
  struct Change {
    const char* what;
    std::function<void()> apply;
    // Whether the ticket must still be accepted after `apply`.
    bool renames;
  };
  const Change changes[] = {
      {"nothing changed", [] {}, true},
      {"another folder opened",
       [this] { ASSERT_TRUE(folder_.OpenPathText(kOpenQuiet, Wide(root_ / "sub").c_str(), nullptr)); }, false},
      {"the folder closed", [this] { folder_.CloseFolder(); }, false},
      {"another item focused", [this] { folder_.SetFocusItem(Item("a.jpg"), selection_flags::kFocus); }, false},
      {"a second click asked for a newer rename",
       [this] {
         folder_.SetPendingFocus(Item("b.png"));
         folder_.OnPendingFocusTimer();
       },
       false},
  };
  for (const Change& change : changes) {
    // Each round opens the folder anew, since the change before it may have left another folder
    // open or none at all.
    ASSERT_TRUE(OpenListed(root_, 5)) << change.what;
    folder_.SetPendingFocus(Item("b.png"));
    folder_.OnPendingFocusTimer();
    ASSERT_FALSE(owner_.renames.empty());
    // The tickets of earlier rounds are still in the vector, so the last one is taken, and before
    // the change: the second-click case posts a newer ticket, and it is the older one that must be
    // refused.
    const uint32_t ticket = owner_.renames.back();
    change.apply();
    EXPECT_EQ(folder_.TakeDeferredRename(ticket), change.renames) << change.what;
  }
}

TEST_F(SelectionRecordTest, TheCoordinatorHearsOfOpeningsAndFocusUnlessLocked) {
  ASSERT_TRUE(OpenListed(root_, 5));
  // Opened without kOpenQuiet, so the coordinator is told once.
  EXPECT_EQ(owner_.opened, 1);
  EXPECT_TRUE(owner_.addressShown);
  ASSERT_TRUE(folder_.OpenPathText(kOpenQuiet, Wide(root_ / "sub").c_str(), nullptr));
  EXPECT_EQ(owner_.opened, 1) << "a quiet opening is not told";
  ASSERT_TRUE(OpenListed(root_, 5));
  folder_.SetFocusItem(Item("a.jpg"), selection_flags::kFocus);

  // The openings and the focus move above may have left notices of their own.
  owner_.told.clear();
  // Locks are counted: after two of them, one unlock still keeps the coordinator quiet and the
  // second lets notices through.
  folder_.LockCoordinatorNotify(true);
  folder_.LockCoordinatorNotify(true);
  folder_.TellCoordinatorFocus();
  folder_.LockCoordinatorNotify(false);
  folder_.TellCoordinatorFocus();
  EXPECT_TRUE(owner_.told.empty());
  folder_.LockCoordinatorNotify(false);
  folder_.TellCoordinatorFocus();
  // Exactly one entry: the two notices held back under the lock are dropped, not delivered later.
  EXPECT_EQ(owner_.told, std::vector<KDAITEM>{Item("a.jpg")});

  // The information input panel moves the focus; the address combo opens and answers locations.
  EXPECT_EQ(folder_.OnInfoInputNotify(kInfoInputNext), 1);
  // Only a move away from a.jpg is checked here, whichever item comes next; the step back must
  // then land on a.jpg again.
  EXPECT_NE(NameOf(folder_.GetFocusItem()), "a.jpg");
  EXPECT_EQ(folder_.OnInfoInputNotify(kInfoInputPrev), 1);
  EXPECT_EQ(NameOf(folder_.GetFocusItem()), "a.jpg");
  IKluPath* asked = nullptr;
  EXPECT_EQ(folder_.OnAddressComboNotify(kAddressAskLocation, &asked), 1);
  ASSERT_NE(asked, nullptr);
  // The answer is 1 for the location already open and 0 for a different one; asking opens nothing.
  EXPECT_EQ(folder_.OnAddressComboNotify(kAddressLocationChanged, &asked), 1);
  kp::ComPtr<IKluPath> sub;
  ASSERT_TRUE(SUCCEEDED(KluCreateShellPathFromPath(Wide(root_ / "sub").c_str(), sub.Put())));
  IKluPath* other = sub.Get();
  EXPECT_EQ(folder_.OnAddressComboNotify(kAddressLocationChanged, &other), 0);
  EXPECT_EQ(folder_.OnAddressComboNotify(kAddressOpen, &other), 1);
  // After kAddressOpen the folder really is the one passed in.
  EXPECT_EQ(kp::WideToUtf8(folder_.GetFolderText()), (root_ / "sub").string());
  // The location came with a reference for the asker, which is given back here.
  asked->Release();

  // Closing tells the coordinator the focus is gone, unless locked.
  owner_.told.clear();
  // A single lock is enough, as both earlier ones have been released.
  folder_.LockCoordinatorNotify(true);
  folder_.CloseFolder();
  EXPECT_TRUE(owner_.told.empty());
}

TEST_F(SelectionRecordTest, AFocusNameWaitsForItsItemAndActivationTellsOfAVanishedFolder) {
  const fs::path sub = root_ / "sub";
  // No late.jpg exists yet. The folder opens all the same and keeps the name for an item that may
  // still arrive.
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(sub).c_str(), L"late.jpg"));
  ASSERT_TRUE(browser_test::WaitUntil([&] { return folder_.GetFolder()->IsComplete(); }));
  // Checked once the scan is complete, so the focus is empty because the item is absent, not
  // because the listing is unfinished.
  EXPECT_EQ(folder_.GetFocusItem(), nullptr);
  // Made first to show that an item with another name does not take the waiting focus.
  browser_test::MakePhoto(sub / "early.jpg", "16x16");
  browser_test::MakePhoto(sub / "late.jpg", "16x16");
  ASSERT_TRUE(browser_test::WaitUntil([&] { return folder_.GetFocusItem() != nullptr; }));
  EXPECT_EQ(NameOf(folder_.GetFocusItem()), "late.jpg");
  // The awaited item is selected as well as focused, and early.jpg is not.
  EXPECT_EQ(Names(folder_.GetItemArray(KDA_LIST_SELECTION)), std::vector<std::string>{"late.jpg"});

  // Activated: the coordinator hears of the folder, or of none once its path is gone.
  folder_.OnActivated();
  fs::remove_all(sub);
  folder_.OnActivated();
  // The first activation passes the open folder's handle; the second, with the directory removed,
  // passes null.
  EXPECT_EQ(owner_.activatedWith, (std::vector<IUnknown*>{folder_.GetFolderHandle(), nullptr}));
}

TEST_F(SelectionRecordTest, TheFilterBarAndTheNavigatorHaveTheirSayInEveryOpening) {
  // The filter bar answers another location for a query: that one is listed, the caller's is kept.
  ASSERT_TRUE(SUCCEEDED(KluCreateShellPathFromPath(Wide(root_ / "sub").c_str(), owner_.catalogueTarget.Put())));
  owner_.navigatorFlags = kOpenQuiet;
  // Asks for root_ while the filter bar answers "sub", so the listed folder and the remembered
  // path differ from here on.
  ASSERT_TRUE(folder_.OpenPathText(kOpenFilterSwitch, Wide(root_).c_str(), nullptr));
  // The filter bar sees the caller's flags joined with the navigator's, so the navigator is asked
  // before it.
  EXPECT_EQ(owner_.filterBarFlags, kOpenFilterSwitch | kOpenQuiet);
  EXPECT_EQ(kp::WideToUtf8(folder_.GetFolderText()), (root_ / "sub").string());
  kp::ComPtr<IKluPath> asked;
  ASSERT_TRUE(SUCCEEDED(KluCreateShellPathFromPath(Wide(root_).c_str(), asked.Put())));
  // GetPath keeps the location asked for, while GetFolderText above names the one listed.
  EXPECT_EQ(folder_.GetPath()->IsEqual(asked.Get()), S_OK);
  EXPECT_EQ(owner_.opened, 0) << "the navigator's own flags keep the coordinator quiet";

  // A reload ends once: the view is drawn again a single time.
  folder_.BeginReload();
  folder_.FinishReload();
  // A second finish without a new BeginReload must not draw the view again.
  folder_.FinishReload();
  EXPECT_EQ(owner_.fullRefreshes, 1);
  EXPECT_FALSE(folder_.IsReloading());
}

TEST_F(SelectionRecordTest, AnAlbumFolderShowsItsBarsAndIsScannedAgain) {
  const fs::path album = root_ / "album";
  fs::create_directories(album);
  browser_test::MakePhoto(album / "p.jpg", "20x20");
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(Wide(album).c_str()));
  tagKdaAlbumAttr attributes{};
  // The mask names the two attributes that are filled in below.
  attributes.mask = KDA_ALBUM_CD_BURN | KDA_ALBUM_RESCAN_DISABLED;
  attributes.cdBurnAlbum = 1;
  attributes.rescanDisabled = 1;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(Wide(album).c_str(), &attributes));
  wchar_t ini[MAX_PATH] = {};
  ASSERT_TRUE(KdaAlbumGetIniNameW(Wide(album).c_str(), ini, MAX_PATH));
  // Reads the file afresh at each call, because opening the album rewrites it between the checks.
  const auto fileText = [&] {
    std::ifstream in(fs::path(kp::WideToUtf8(ini)));
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_NE(fileText().find("DisabledRescan"), std::string::npos);

  // The count is 1 for p.jpg alone, so the album's ini file is not listed as an item.
  ASSERT_TRUE(OpenListed(album, 1));
  EXPECT_TRUE(folder_.ShowsBurnBar());
  // Only the burn attribute was set, so the other bar stays hidden.
  EXPECT_FALSE(folder_.ShowsHtmlSiteBar());
  // Opening the album drops the entry that disabled rescanning, and the burn entry next to it must
  // survive that rewrite.
  EXPECT_EQ(fileText().find("DisabledRescan"), std::string::npos) << fileText();
  EXPECT_NE(fileText().find("CDBurnAlbum"), std::string::npos);
  // A plain folder hides the bars again.
  ASSERT_TRUE(OpenListed(root_ / "sub", 0));
  EXPECT_FALSE(folder_.ShowsBurnBar());
  // The owner needs write access to the directory for TearDown to be able to delete what is in it.
  fs::permissions(album, fs::perms::owner_all);
}

TEST_F(SelectionRecordTest, TheBrowserFilterIsCopiedIntoEveryFolderAndAFilterPutAsideReturns) {
  kp::ComPtr<IKdaFilter> jpegs;
  // Attach takes over the reference that the creation returned, without adding another.
  jpegs.Attach(KdaCreateFilter(context_));
  ASSERT_TRUE(jpegs);
  ASSERT_EQ(jpegs->SetWildcards(L"*.jpg"), S_OK);
  // Set before any folder is open; the opening that follows must apply it.
  folder_.SetFilter(jpegs.Get());
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_).c_str(), nullptr));
  // Waits for the scan to complete and not for a count, as the filter decides how many items are
  // listed.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return folder_.GetFolder()->IsComplete(); }));
  std::vector<std::string> shown = Names(folder_.GetItemArray(KDA_LIST_ITEMS));
  std::set<std::string> files(shown.begin(), shown.end());
  // Sub-folders are left out of the comparison, because only the files show what the wildcard
  // does. Erasing a name that is absent does nothing.
  files.erase("sub");
  EXPECT_EQ(files, (std::set<std::string>{"a.jpg", "ro.jpg"}));

  kp::ComPtr<IKdaFilter> pngs;
  pngs.Attach(KdaCreateFilter(context_));
  ASSERT_EQ(pngs->SetWildcards(L"*.png"), S_OK);
  // Put aside while the JPEG filter is still in use. The two openings that follow, away to "sub"
  // and back, must make it the current one.
  folder_.SetSavedFilter(pngs.Get());
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_ / "sub").c_str(), nullptr));
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(root_).c_str(), nullptr));
  EXPECT_EQ(folder_.GetFilter(), pngs.Get());
  // The saved place is emptied when its filter returns, so it comes back once.
  EXPECT_EQ(folder_.GetSavedFilter(), nullptr);
  ASSERT_TRUE(browser_test::WaitUntil([&] { return folder_.GetFolder()->IsComplete(); }));
  shown = Names(folder_.GetItemArray(KDA_LIST_ITEMS));
  files = std::set<std::string>(shown.begin(), shown.end());
  files.erase("sub");
  // The same folder now lists the PNG instead of the JPEGs, so the returned filter has reached the
  // folder and not just the browser.
  EXPECT_EQ(files, std::set<std::string>{"b.png"});
}

}  // namespace
