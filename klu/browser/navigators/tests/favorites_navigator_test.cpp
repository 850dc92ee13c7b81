// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites navigator on the headless host with the real registry store and the real
// folder journal: what it shows, how it follows saves of the list, its context menu and the
// selection it shares with the browser through its host.
#include "klu/browser/navigators/favorites_navigator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/change_journal.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/favorite_folders.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// A host that notes every selection a navigator reports, with its busy counter at the time.
class RecordingHost : public CKluNavigator {
 public:
  struct Told {
    kp::ComPtr<IKluPath> path;
    int busy;
  };
  BOOL OnNavigatorPathSelected(IKluPath* path) override {
    told.push_back({kp::ComPtr<IKluPath>(path), GetBusyCount()});
    return CKluNavigator::OnNavigatorPathSelected(path);
  }
  std::vector<Told> told;
};

bool SamePath(IKluPath* a, IKluPath* b) { return a && b && a->IsEqual(b) == S_OK; }

// The commands of the open context menu and whether each is greyed.
struct OfferedItem {
  UINT command;
  BOOL grayed;
};
std::vector<OfferedItem> OpenMenuItems() {
  std::vector<OfferedItem> items;
  const HWND menu = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr);
  auto* level = menu ? static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(menu)) : nullptr;
  for (int i = 0; level && i < level->ItemCount(); ++i) {
    if (!level->Item(i).bSeparator) items.push_back({level->Item(i).nCommand, level->Item(i).bGrayed});
  }
  return items;
}

void Press(std::initializer_list<UINT> keys) {
  for (const UINT vk : keys) {
    kp::ui::InjectKey(vk, true);
    kp::ui::InjectKey(vk, false);
  }
}

class FavoritesNavigatorTest : public BrowserWindowTest {
 protected:
  FavoritesNavigatorTest()
      : BrowserWindowTest("Software\\KelvoFavoritesNavigatorTest", L"FavoritesNavigatorMain", "favourites", true) {}

  void SetUp() override {
    BrowserWindowTest::SetUp();
    ::MoveWindow(browser_.GetSafeHwnd(), 300, 0, 480, 500, TRUE);
    ASSERT_TRUE(host_.CreateIn(CWnd::FromHandle(main_), 2));
    ::MoveWindow(host_.GetSafeHwnd(), 0, 0, 300, 500, TRUE);
    ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 300, 500}, &host_, 1));
    tree_.SetOwner(&host_);
    coordinator_.AddBrowser(&browser_);
    for (const char* name : {"a", "b", "c", "d", "elsewhere"}) fs::create_directories(root_ / name);
  }
  void TearDown() override {
    coordinator_.RemoveBrowser(&browser_);
    tree_.DestroyWindow();
    host_.DestroyWindow();
    BrowserWindowTest::TearDown();
  }

  kp::ComPtr<IKluPath> PathOf(const std::string& name) const {
    kp::ComPtr<IKluPath> path;
    EXPECT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide((root_ / name).string()).c_str(), path.Put()), S_OK);
    return path;
  }
  // Stores the list: one favourite per folder name, named after it.
  void SaveFavorites(const std::vector<std::string>& names) const {
    CFavoriteFolders favorites;
    for (const std::string& name : names) favorites.Add({kp::Utf8ToWide(name), PathOf(name)});
    favorites.Save();
  }
  std::vector<std::wstring> StoredNames() const {
    CFavoriteFolders favorites;
    favorites.Load();
    std::vector<std::wstring> names;
    SFavoriteFolder entry;
    for (int i = 0; favorites.GetAt(i, &entry); ++i) names.push_back(entry.name);
    return names;
  }
  // The root's text followed by its children's; empty without a root.
  std::vector<std::wstring> Shown() const {
    std::vector<std::wstring> texts;
    const HTREEITEM root = tree_.GetRootItem();
    if (!root) return texts;
    texts.emplace_back(tree_.GetItemText(root).GetString());
    for (HTREEITEM item = tree_.GetChildItem(root); item; item = tree_.GetNextSiblingItem(item)) {
      texts.emplace_back(tree_.GetItemText(item).GetString());
    }
    return texts;
  }
  HTREEITEM Favorite(int index) const {
    HTREEITEM item = tree_.GetChildItem(tree_.GetRootItem());
    while (item && index-- > 0) item = tree_.GetNextSiblingItem(item);
    return item;
  }
  bool RootExpanded() const { return (tree_.GetItemState(tree_.GetRootItem(), TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
  POINT ScreenPointOf(HTREEITEM item) const {
    RECT text{};
    tree_.GetItemRect(item, &text, TRUE);
    POINT point{(text.left + text.right) / 2, (text.top + text.bottom) / 2};
    ::ClientToScreen(tree_.GetSafeHwnd(), &point);
    return point;
  }
  // Lets the rebuild timer run once on the virtual clock.
  void LetTimerRun() {
    null_host::AdvanceClock(CKluNavigatorFavorites::kRebuildInterval);
    null_host::PumpMessages();
  }

  RecordingHost host_;
  CKluNavigatorFavorites tree_;
};

const std::wstring kRoot = L"Favourites";

TEST_F(FavoritesNavigatorTest, TheTreeShowsTheStoredFavouritesInListOrderUnderAnOpenRootWithNothingSelected) {
  const struct {
    const char* what;
    std::vector<std::string> favourites;
    std::vector<std::wstring> shown;
  } cases[] = {
      {"no favourites", {}, {}},
      {"three favourites", {"c", "a", "b"}, {kRoot, L"c", L"a", L"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveFavorites(c.favourites);
    tree_.Activate();
    EXPECT_EQ(Shown(), c.shown);
    if (tree_.GetRootItem()) EXPECT_TRUE(RootExpanded());
    EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
    EXPECT_TRUE(host_.told.empty());
    tree_.Deactivate();
    EXPECT_EQ(tree_.GetCount(), 0u) << "an inactive navigator holds no nodes";
  }
}

TEST_F(FavoritesNavigatorTest, ASavedListIsShownOnTheNextTimerTickWithTheRootKeepingItsExpansion) {
  const auto add_d = [this] { SaveFavorites({"a", "b", "c", "d"}); };
  const struct {
    const char* what;
    bool expanded;
    std::function<void()> change;
    std::vector<std::wstring> shown;
  } cases[] = {
      {"a favourite added, root open", true, add_d, {kRoot, L"a", L"b", L"c", L"d"}},
      {"a favourite added, root closed", false, add_d, {kRoot, L"a", L"b", L"c", L"d"}},
      {"a record of another list version", true,
       [] {
         KbaSaveRegIntW(L"Favorites", L"count", 1, 0);
         KluJournalPostRecords(L"klu12", 0, u"vldt", u"favr://", nullptr);
       },
       {kRoot, L"a", L"b", L"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveFavorites({"a", "b", "c"});
    tree_.Activate();
    tree_.Expand(tree_.GetRootItem(), c.expanded ? TVE_EXPAND : TVE_COLLAPSE);
    c.change();
    LetTimerRun();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(RootExpanded(), c.expanded);
    tree_.Deactivate();
  }
}

TEST_F(FavoritesNavigatorTest, RemovingAFavouriteIsOfferedForTheFavouriteRightClickedOnly) {
  constexpr int kOnRoot = -1, kFromKeyboard = -2;
  const struct {
    const char* what;
    int target;     // a favourite's index, kOnRoot or kFromKeyboard
    int selected;   // the favourite selected before, -1 for none
    BOOL enabled;
  } cases[] = {
      {"right click on a favourite", 1, -1, TRUE},
      {"right click on the selected favourite", 1, 1, TRUE},
      {"right click on another favourite than the selected one", 2, 0, TRUE},
      {"right click on the root", kOnRoot, -1, FALSE},
      {"keyboard with nothing highlighted", kFromKeyboard, -1, FALSE},
      {"keyboard with a favourite selected", kFromKeyboard, 0, FALSE},
  };
  SaveFavorites({"a", "b", "c"});
  tree_.Activate();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.SelectItem(c.selected >= 0 ? Favorite(c.selected) : nullptr);
    const HTREEITEM target = c.target == kOnRoot ? tree_.GetRootItem() : Favorite(c.target);
    std::vector<OfferedItem> offered;
    HTREEITEM markedMeanwhile = nullptr;
    null_host::WhenIdle([&] {
      offered = OpenMenuItems();
      markedMeanwhile = tree_.GetDropHilightItem();
      Press({VK_ESCAPE});
    });
    if (c.target == kFromKeyboard) {
      tree_.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree_.GetSafeHwnd()), MAKELPARAM(-1, -1));
    } else {
      null_host::Click(ScreenPointOf(target), kp::ui::MouseButton::kRight);
    }
    null_host::PumpMessages();
    ASSERT_EQ(offered.size(), 2u) << "no menu opened, or not the favourites' commands";
    EXPECT_EQ(offered[0].command, kRemoveFavoriteCommand);
    EXPECT_EQ(!offered[0].grayed, c.enabled);
    EXPECT_EQ(offered[1].command, kOrganizeFavoritesCommand);
    EXPECT_TRUE(offered[1].grayed) << "the organiser is not part of this build";
    if (c.target != kFromKeyboard) EXPECT_EQ(markedMeanwhile, target);
    EXPECT_EQ(tree_.GetDropHilightItem(), nullptr);
  }
}

TEST_F(FavoritesNavigatorTest, RemovingTakesTheEntryOutOfTheStoredListWhileItStillIsTheNodesFolder) {
  const struct {
    const char* what;
    std::vector<std::string> storedMeanwhile;  // empty: the list stays as the tree shows it
    std::vector<std::wstring> stored;
  } cases[] = {
      {"the entry is the node's folder", {}, {L"a", L"c"}},
      {"another folder took the entry's place", {"a", "elsewhere", "c"}, {L"a", L"elsewhere", L"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveFavorites({"a", "b", "c"});
    tree_.Activate();
    null_host::WhenIdle([&] {
      if (!c.storedMeanwhile.empty()) SaveFavorites(c.storedMeanwhile);
      Press({VK_DOWN, VK_RETURN});
    });
    null_host::Click(ScreenPointOf(Favorite(1)), kp::ui::MouseButton::kRight);
    null_host::PumpMessages();
    EXPECT_EQ(StoredNames(), c.stored);
    LetTimerRun();
    std::vector<std::wstring> shown{kRoot};
    shown.insert(shown.end(), c.stored.begin(), c.stored.end());
    EXPECT_EQ(Shown(), shown);
    EXPECT_TRUE(RootExpanded());
    tree_.Deactivate();
  }
}

TEST_F(FavoritesNavigatorTest, SelectingTheBrowsersPathTellsTheHostOnceAndMovesTheBrowserOnlyWhenTheHostIsNotBusy) {
  SaveFavorites({"a", "b", "c"});
  tree_.Activate();
  const struct {
    const char* what;
    bool hostBusy;
    const char* browserShows;
  } cases[] = {
      {"the host follows the browser", true, "elsewhere"},
      {"the host asks for the favourite", false, "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.SelectItem(nullptr);
    browser_.BrowseToFolder(PathOf("elsewhere").Get());
    null_host::PumpMessages();
    host_.told.clear();
    if (c.hostBusy) host_.EnterBusy();
    EXPECT_TRUE(tree_.SelectPath(PathOf("b").Get()));
    if (c.hostBusy) host_.LeaveBusy();
    null_host::PumpMessages();
    EXPECT_EQ(tree_.GetSelectedItem(), Favorite(1));
    ASSERT_EQ(host_.told.size(), 1u);
    EXPECT_TRUE(SamePath(host_.told[0].path.Get(), PathOf("b").Get()));
    EXPECT_EQ(host_.told[0].busy > 0, c.hostBusy);
    EXPECT_TRUE(SamePath(browser_.GetCurrentFolder(), PathOf(c.browserShows).Get()));
    EXPECT_EQ(host_.GetBusyCount(), 0);
  }
  // A path with no favourite takes the selection away and tells nothing.
  host_.told.clear();
  EXPECT_FALSE(tree_.SelectPath(PathOf("d").Get()));
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
  EXPECT_TRUE(host_.told.empty());
}

TEST_F(FavoritesNavigatorTest, FocusingTheTreeWithNothingSelectedNavigatesNothing) {
  SaveFavorites({"a", "b"});
  tree_.Activate();
  browser_.BrowseToFolder(PathOf("elsewhere").Get());
  null_host::PumpMessages();
  const std::function<void()> focusings[] = {
      [this] { ::SetFocus(tree_.GetSafeHwnd()); },
      [this] { null_host::Click(ScreenPointOf(tree_.GetRootItem())); },
  };
  for (const auto& focus : focusings) {
    ::SetFocus(main_);
    tree_.SelectItem(nullptr);
    host_.told.clear();
    focus();
    null_host::PumpMessages();
    EXPECT_EQ(::GetFocus(), tree_.GetSafeHwnd());
    for (const RecordingHost::Told& told : host_.told) EXPECT_GT(told.busy, 0) << "a selection moved the browser";
    EXPECT_TRUE(SamePath(browser_.GetCurrentFolder(), PathOf("elsewhere").Get()));
  }
}

}  // namespace
