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
#include "klu/shell/panels/panel_context_menu.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// A host that notes every selection a navigator reports, with its busy counter at the time.
class RecordingHost : public CKluNavigator {
 public:
  // The path is held by a counted reference, so it can still be compared after the call that
  // reported it has returned.
  struct Told {
    kp::ComPtr<IKluPath> path;
    int busy;
  };
  // The entry is recorded before the base class acts on the selection, so the counter is the one
  // the navigator's report arrived with. The base class still decides what happens and what is
  // returned.
  BOOL OnNavigatorPathSelected(IKluPath* path) override {
    told.push_back({kp::ComPtr<IKluPath>(path), GetBusyCount()});
    return CKluNavigator::OnNavigatorPathSelected(path);
  }
  std::vector<Told> told;
};

// A null on either side counts as different, even when both are null, so a path that could not be
// made fails the expectation instead of matching another missing one.
bool SamePath(IKluPath* a, IKluPath* b) { return a && b && a->IsEqual(b) == S_OK; }

// The commands of the open context menu and whether each is greyed.
struct OfferedItem {
  UINT command;
  BOOL grayed;
};
// Has to be called while the menu is up, which is why the tests call it from a WhenIdle callback.
// With no popup window, or one that has no permanent CWnd, the list stays empty and the caller's
// size check reports it. Separators are left out, so indexes count commands only.
std::vector<OfferedItem> OpenMenuItems() {
  std::vector<OfferedItem> items;
  const HWND menu = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr);
  auto* level = menu ? static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(menu)) : nullptr;
  for (int i = 0; level && i < level->ItemCount(); ++i) {
    if (!level->Item(i).bSeparator) items.push_back({level->Item(i).nCommand, level->Item(i).bGrayed});
  }
  return items;
}

// Each key is released before the next one goes down, so this can't hold a modifier. The Tab test
// uses KeyDown and KeyUp for that.
void Press(std::initializer_list<UINT> keys) {
  for (const UINT vk : keys) {
    kp::ui::InjectKey(vk, true);
    kp::ui::InjectKey(vk, false);
  }
}

// Places a recording host at the left of the main window and the browser to its right, with the
// tree under test as the host's child. The helpers go through the real stored list and the tree's
// own items, so a test compares what is stored with what is shown.
class FavoritesNavigatorTest : public BrowserWindowTest {
 protected:
  FavoritesNavigatorTest()
      : BrowserWindowTest("Software\\KelvoFavoritesNavigatorTest", L"FavoritesNavigatorMain", "favourites", true) {}

  void SetUp() override {
    BrowserWindowTest::SetUp();
    ::MoveWindow(browser_.GetSafeHwnd(), 300, 0, 480, 500, TRUE);
    ASSERT_TRUE(host_.CreateIn(CWnd::FromHandle(main_), 2));
    ::MoveWindow(host_.GetSafeHwnd(), 0, 0, 300, 500, TRUE);
    // The tree under test takes the place of the host's own trees.
    for (CWnd* own : {static_cast<CWnd*>(&host_.Shell()), static_cast<CWnd*>(&host_.Timeline()),
                      static_cast<CWnd*>(&host_.Favorites())}) {
      own->DestroyWindow();
    }
    ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 300, 500}, &host_, 1));
    tree_.SetOwner(&host_);
    coordinator_.AddBrowser(&browser_);
    for (const char* name : {"a", "b", "c", "d", "elsewhere"}) fs::create_directories(root_ / name);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the browser leaves the coordinator first, then the tree goes before
    // its parent window, and the base fixture ends last.
    coordinator_.RemoveBrowser(&browser_);
    tree_.DestroyWindow();
    host_.DestroyWindow();
    BrowserWindowTest::TearDown();
  }

  kp::ComPtr<IKluPath> PathOf(const std::string& name) const {
    kp::ComPtr<IKluPath> path;
    // EXPECT is used because an ASSERT can't stand in a function that returns a value. On failure
    // the path returned may be null, which SamePath treats as unequal.
    EXPECT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide((root_ / name).string()).c_str(), path.Put()), S_OK);
    return path;
  }
  // Stores the list: one favourite per folder name, named after it.
  void SaveFavorites(const std::vector<std::string>& names) const {
    // Starts from an object that has loaded nothing, so the names given are the whole new list and
    // not an addition to the old one. An empty vector stores an empty list.
    CFavoriteFolders favorites;
    for (const std::string& name : names) favorites.Add({kp::Utf8ToWide(name), PathOf(name)});
    favorites.Save();
  }
  std::vector<std::wstring> StoredNames() const {
    // Loads into a fresh object, so the result comes from the store and not from what the tree
    // holds. The loop ends at the first index GetAt refuses.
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
    // Favorite(2) steps twice, from the first child to the third. An index past the end gives
    // null, and a negative one gives the first child, because the loop does not run.
    HTREEITEM item = tree_.GetChildItem(tree_.GetRootItem());
    while (item && index-- > 0) item = tree_.GetNextSiblingItem(item);
    return item;
  }
  bool RootExpanded() const { return (tree_.GetItemState(tree_.GetRootItem(), TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
  POINT ScreenPointOf(HTREEITEM item) const {
    RECT text{};
    // TRUE asks for the rectangle of the text alone, so the middle lies on the label and not on
    // the indent or the expand button. A label from 40 to 100 gives x = 70, which is then turned
    // into the screen coordinates that Click takes.
    tree_.GetItemRect(item, &text, TRUE);
    POINT point{(text.left + text.right) / 2, (text.top + text.bottom) / 2};
    ::ClientToScreen(tree_.GetSafeHwnd(), &point);
    return point;
  }
  // Lets the rebuild timer run once on the virtual clock.
  void LetTimerRun() {
    // Both steps are needed: moving the clock by a full interval makes the timer due, and pumping
    // the messages delivers it.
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
    // An empty list has no root item, so there is no expansion to check in that case.
    if (tree_.GetRootItem()) EXPECT_TRUE(RootExpanded());
    EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
    EXPECT_TRUE(host_.told.empty());
    // Deactivating between cases also makes the next Activate fill the tree from the newly stored
    // list.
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
         // Sets the stored count to 0 behind the tree's back. A tree that reloaded on this record
         // would lose its three favourites, so seeing all of them still there proves that the
         // record was passed over.
         KbaSaveRegIntW(L"Favorites", L"count", 1, 0);
         KluJournalPostRecords(L"klu12", 0, u"vldt", u"favr://", nullptr);
       },
       {kRoot, L"a", L"b", L"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveFavorites({"a", "b", "c"});
    tree_.Activate();
    // Activation leaves the root open, so the closed case has to collapse it explicitly before the
    // list changes.
    tree_.Expand(tree_.GetRootItem(), c.expanded ? TVE_EXPAND : TVE_COLLAPSE);
    c.change();
    LetTimerRun();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(RootExpanded(), c.expanded);
    tree_.Deactivate();
  }
}

TEST_F(FavoritesNavigatorTest, RemovingAFavouriteIsOfferedForTheFavouriteRightClickedOnly) {
  // Negative values can't be mistaken for a favourite's index, which starts at 0.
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
    // The tree stays active through all the cases, so each one sets its own selection or clears
    // the one left by the case before.
    tree_.SelectItem(c.selected >= 0 ? Favorite(c.selected) : nullptr);
    const HTREEITEM target = c.target == kOnRoot ? tree_.GetRootItem() : Favorite(c.target);
    std::vector<OfferedItem> offered;
    HTREEITEM markedMeanwhile = nullptr;
    // Must be set up before the menu opens. The callback reads the commands and the highlight
    // while the menu is up, then Escape closes it without running a command, so the list is the
    // same for the next case.
    null_host::WhenIdle([&] {
      offered = OpenMenuItems();
      markedMeanwhile = tree_.GetDropHilightItem();
      Press({VK_ESCAPE});
    });
    if (c.target == kFromKeyboard) {
      // A position of -1, -1 is how Windows marks a context menu asked for from the keyboard.
      // Removal stays greyed here even with a favourite selected, since it goes by the item
      // clicked and not by the selection.
      tree_.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree_.GetSafeHwnd()), MAKELPARAM(-1, -1));
    } else {
      null_host::Click(ScreenPointOf(target), kp::ui::MouseButton::kRight);
    }
    null_host::PumpMessages();
    // An ASSERT, because the lines below index both entries and would read past the end of a
    // shorter list.
    ASSERT_EQ(offered.size(), 2u) << "no menu opened, or not the favourites' commands";
    EXPECT_EQ(offered[0].command, kRemoveFavoriteCommand);
    EXPECT_EQ(!offered[0].grayed, c.enabled);
    EXPECT_EQ(offered[1].command, kOrganizeFavoritesCommand);
    EXPECT_FALSE(offered[1].grayed) << "the organiser is always offered";
    // The clicked item carries the drop highlight while its menu is open, without becoming the
    // selection, and must lose it once the menu has closed.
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
      // Changes the list after the menu was opened for "b" at index 1 and before the command runs.
      // Index 1 then holds "elsewhere", so removing by index alone would take out the wrong
      // folder; the expected list is the new one, unchanged.
      if (!c.storedMeanwhile.empty()) SaveFavorites(c.storedMeanwhile);
      // Down moves to the first command, which is the removal, and Return runs it.
      Press({VK_DOWN, VK_RETURN});
    });
    null_host::Click(ScreenPointOf(Favorite(1)), kp::ui::MouseButton::kRight);
    null_host::PumpMessages();
    // The store is checked before the timer runs, because the removal writes it directly. The tree
    // catches up on the tick below.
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
    // Each case starts with nothing selected and the browser elsewhere. Otherwise the second case
    // would find "b" already selected, and selecting it again would be no change. The reports are
    // cleared after pumping, so those counted later come from SelectPath.
    tree_.SelectItem(nullptr);
    browser_.BrowseToFolder(PathOf("elsewhere").Get());
    null_host::PumpMessages();
    host_.told.clear();
    // The host is busy only around the call itself. In that case the report carries a count above
    // 0 and the browser stays at "elsewhere"; in the other the count is 0 and the browser goes to
    // "b".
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
    EXPECT_EQ(host_.GetCaption(), L"b");
  }
  // A path with no favourite takes the selection away and tells nothing; the caption goes.
  host_.told.clear();
  // The folder "d" exists on disk but is not in the stored list, so its path is valid and only the
  // favourite is missing.
  EXPECT_FALSE(tree_.SelectPath(PathOf("d").Get()));
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
  EXPECT_TRUE(host_.told.empty());
  EXPECT_EQ(host_.GetCaption(), L"");
}

TEST_F(FavoritesNavigatorTest, FocusingTheTreeWithNothingSelectedNavigatesNothing) {
  SaveFavorites({"a", "b"});
  tree_.Activate();
  browser_.BrowseToFolder(PathOf("elsewhere").Get());
  null_host::PumpMessages();
  // Focus can arrive directly or through a click, and the click also lands on the root item, which
  // stands for no folder.
  const std::function<void()> focusings[] = {
      [this] { ::SetFocus(tree_.GetSafeHwnd()); },
      [this] { null_host::Click(ScreenPointOf(tree_.GetRootItem())); },
  };
  for (const auto& focus : focusings) {
    ::SetFocus(main_);
    // Done while the focus is on the main window, so that both ways of focusing start from an
    // unfocused tree without a selection.
    tree_.SelectItem(nullptr);
    host_.told.clear();
    focus();
    null_host::PumpMessages();
    EXPECT_EQ(::GetFocus(), tree_.GetSafeHwnd());
    // A report is allowed here as long as the host was busy when it came, since a busy host does
    // not move the browser. The check of the current folder below confirms it.
    for (const RecordingHost::Told& told : host_.told) EXPECT_GT(told.busy, 0) << "a selection moved the browser";
    EXPECT_TRUE(SamePath(browser_.GetCurrentFolder(), PathOf("elsewhere").Get()));
  }
}

TEST_F(FavoritesNavigatorTest, ANodeTakesItsLocationsDisplayNameWhenNoTextIsGiven) {
  const struct {
    const char* what;
    const char* folder;  // null: a plain node
    const wchar_t* text;
    const wchar_t* shown;  // null: nothing is inserted
  } cases[] = {
      {"a plain node with a text", nullptr, L"Root", L"Root"},
      {"a plain node without text", nullptr, nullptr, nullptr},
      {"a location without text", "b", nullptr, L"b"},
      {"a location with a text", "b", L"Mine", L"Mine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The tree was not activated, so the node inserted here is the only item in it.
    const HTREEITEM item = c.folder ? tree_.InsertPathNode(PathOf(c.folder).Get(), c.text, TVI_ROOT, TVI_LAST)
                                    : tree_.InsertPlainNode(c.text, TVI_ROOT, TVI_LAST);
    // Compares whether an item was made with whether one was expected. The case that expects none
    // then has nothing more to check.
    ASSERT_EQ(item != nullptr, c.shown != nullptr);
    if (!item) continue;
    EXPECT_EQ(std::wstring(tree_.GetItemText(item).GetString()), c.shown);
    // Only a node made from a location holds a path; giving a text changes its label and not this.
    EXPECT_EQ(static_cast<bool>(tree_.NodeOf(item)->path), c.folder != nullptr);
    tree_.DeleteItem(item);
  }
  // A text does not make up for a missing path: nothing is inserted.
  EXPECT_EQ(tree_.InsertPathNode(nullptr, L"none", TVI_ROOT, TVI_LAST), nullptr);
}

TEST_F(FavoritesNavigatorTest, TheHighlightedItemIsDrawnInTheSelectionColoursWhileFocusedOrADropTarget) {
  SaveFavorites({"a", "b"});
  tree_.Activate();
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  // The selection in an unfocused tree has a background halfway between the selection colour and
  // the face colour.
  const COLORREF inactive = MixColors(scheme.clrSelection, scheme.clrFace, 0.5);
  const struct {
    const char* what;
    bool focused;
    // The drop target takes precedence over the selection. With favourite 0 selected and 1 as the
    // drop target, 1 is drawn highlighted and 0 like an ordinary item, even in the focused tree.
    int selected, drop, drawn;  // favourites' indexes, -1 for none
    COLORREF text, back;
  } cases[] = {
      {"an item that is not highlighted", true, 0, -1, 1, scheme.clrWindowText, scheme.clrWindow},
      {"the selection in the focused tree", true, 0, -1, 0, scheme.clrSelectionText, scheme.clrSelection},
      {"the selection in a tree without the focus", false, 0, -1, 0, scheme.clrWindowText, inactive},
      {"the drop target in a tree without the focus", false, 0, 1, 1, scheme.clrSelectionText, scheme.clrSelection},
      {"the selection while another item is the drop target", true, 0, 1, 0, scheme.clrWindowText, scheme.clrWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetFocus(c.focused ? tree_.GetSafeHwnd() : main_);
    tree_.SelectItem(c.selected >= 0 ? Favorite(c.selected) : nullptr);
    tree_.SelectDropTarget(c.drop >= 0 ? Favorite(c.drop) : nullptr);
    // The notification the control sends its parent before it paints the item.
    NMTVCUSTOMDRAW draw{};
    // The id 1 is the one the tree was created with in SetUp.
    draw.nmcd.hdr = {tree_.GetSafeHwnd(), 1, NM_CUSTOMDRAW};
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(Favorite(c.drawn));
    // Sent to the host as the tree's parent. SendMessage returns after the handling is done, so
    // the colours chosen can be read from the same structure.
    host_.SendMessage(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&draw));
    EXPECT_EQ(draw.clrText, c.text);
    EXPECT_EQ(draw.clrTextBk, c.back);
  }
  // The last case leaves a drop target set, so it is taken away here.
  tree_.SelectDropTarget(nullptr);
}

TEST_F(FavoritesNavigatorTest, TheTreeTakesTheSchemesColoursAgainWhenTheColoursChange) {
  for (const UINT message : {WM_SYSCOLORCHANGE, WM_KLU_SCHEMECHANGED}) {
    SCOPED_TRACE(message);
    // Switches between schemes 0 and 3, so each pass really changes the scheme. Starting from 0,
    // the first message is tested with 3 and the second with 0; without the switch, colours left
    // from before would pass the checks.
    theThemeManager.SetScheme(theThemeManager.GetScheme(TRUE) == 0 ? 3 : 0);
    tree_.SendMessage(message, 0, 0);
    const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
    EXPECT_EQ(static_cast<COLORREF>(tree_.SendMessage(TVM_GETBKCOLOR)), scheme.clrWindow);
    EXPECT_EQ(static_cast<COLORREF>(tree_.SendMessage(TVM_GETTEXTCOLOR)), scheme.clrWindowText);
  }
}

// The module tabs as the tree asks them for the active Manager tab's browser.
class BrowserOfTheTab : public IPanelMenuHost {
 public:
  // Answers with a fixed window, which makes the fixture's browser the active one. Split mode
  // plays no part in this test, so setting it does nothing.
  explicit BrowserOfTheTab(HWND browser) : browser(browser) {}
  HWND GetActiveBrowserWindow() const override { return browser; }
  void SetActiveSplitMode(int) override {}
  HWND browser;
};

TEST_F(FavoritesNavigatorTest, TabWithoutModifiersLeadsToTheActiveBrowser) {
  SaveFavorites({"a"});
  tree_.Activate();
  BrowserOfTheTab tabs(browser_.GetSafeHwnd());
  SetPanelMenuHost(&tabs);
  const struct {
    const char* what;
    int modifier;  // 0: none
    bool toBrowser;
  } cases[] = {{"Tab", 0, true}, {"Shift+Tab", VK_SHIFT, false}, {"Ctrl+Tab", VK_CONTROL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetFocus(tree_.GetSafeHwnd());
    // The modifier is held down across the whole Tab press and let go before the focus is read, so
    // it does not carry over into the next case.
    if (c.modifier) null_host::KeyDown(static_cast<UINT>(c.modifier));
    null_host::PressKey(VK_TAB);
    if (c.modifier) null_host::KeyUp(static_cast<UINT>(c.modifier));
    null_host::PumpMessages();
    const HWND focus = ::GetFocus();
    // The browser may hand the focus on to a window inside it, so any descendant counts as having
    // reached it.
    EXPECT_EQ(focus == browser_.GetSafeHwnd() || ::IsChild(browser_.GetSafeHwnd(), focus), c.toBrowser);
  }
  // The tabs object lives on this test's stack, so it is withdrawn before it goes out of scope.
  SetPanelMenuHost(nullptr);
}

}  // namespace
