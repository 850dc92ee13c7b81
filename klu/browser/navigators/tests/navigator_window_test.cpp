// SPDX-License-Identifier: GPL-3.0-or-later
// The navigator window with its real trees on the headless host, a real browser on a folder of
// real photos and real folders for the folder tree's modes: the browser commands it hands over
// run there, also when one of its trees gets them, while an update request or a question
// whether a handler exists leaves the browser as it was; the mode commands switch the mode and
// mark it; the tree-mode toggle goes round the timeline, the favourites and the tree; a changed
// folder option rebuilds the tree of the mode that shows that folder; and a reset forgets the
// remembered paths.
#include "klu/browser/navigator_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/menu.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// The browser's "select all"; the navigator hands it over.
constexpr UINT kSelectAll = 10087;
// A browser command the navigator keeps out of (it selects the photos by shape).
constexpr UINT kSelectLandscape = 10090;

class NavigatorWindowTest : public BrowserWindowTest {
 protected:
  NavigatorWindowTest()
      : BrowserWindowTest("Software\\KelvoNavigatorWindowTest", L"NavigatorWindowMain", "navwnd") {}

  void SetUp() override {
    BrowserWindowTest::SetUp();
    const fs::path photos = root_ / "photos";
    fs::create_directories(photos);
    for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(photos / name, "64x48");
    coordinator_.AddBrowser(&browser_);
    kp::ComPtr<IKluPath> folder;
    ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(photos.string()).c_str(), folder.Put()), S_OK);
    browser_.BrowseToFolder(folder.Get());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
    // The first switch to the timeline would hold the test up with its notice.
    coordinator_.SetShowTimelineIndexingMessage(FALSE);
    ASSERT_TRUE(host_.CreateIn(CWnd::FromHandle(main_), 2));
  }
  void TearDown() override {
    host_.DestroyWindow();
    coordinator_.RemoveBrowser(&browser_);
    BrowserWindowTest::TearDown();
  }

  void SetFolders(const char* pictures, const char* data) {
    coordinator_.SetMyPicturesFolder(kp::Utf8ToWide((root_ / pictures).string()).c_str());
    coordinator_.SetDataFolder(kp::Utf8ToWide((root_ / data).string()).c_str());
  }
  // The folder the folder tree is rooted at; empty without one.
  fs::path RootFolder() {
    CKluNavigatorShell& tree = host_.Shell();
    kp::ComPtr<IKdaItem> root;
    wchar_t path[MAX_PATH] = {};
    if (FAILED(tree.GetItemObject(tree.GetRootItem(), root.Put(), 0)) || FAILED(root->GetFilePath(path, MAX_PATH))) {
      return {};
    }
    return fs::path(kp::WideToUtf8(path));
  }
  size_t Selected() const { return browser_.Folder().GetItemArray(KDA_LIST_SELECTION).size(); }
  // The mode commands as a menu shows them after the host's update handlers ran: for each, "on"
  // when enabled and marked, "enabled" or "off".
  std::vector<std::string> MenuStates() {
    const HMENU menu = CreatePopupMenu();
    for (const UINT id : CKluNavigator::kModeCommands) AppendMenuW(menu, MF_STRING, id, L"mode");
    UpdateMenuCommands(menu, host_.GetSafeHwnd());
    std::vector<std::string> states;
    for (const UINT id : CKluNavigator::kModeCommands) {
      const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
      states.push_back((state & (MF_GRAYED | MF_DISABLED)) ? "off" : (state & MF_CHECKED) ? "on" : "enabled");
    }
    DestroyMenu(menu);
    return states;
  }

  CKluNavigator host_;
};

TEST_F(NavigatorWindowTest, OnlyAHandedOverCommandReachesTheBrowser) {
  enum Ask { kRun, kUpdate, kHandlerQuery };
  struct Case {
    const char* name;
    UINT id;
    Ask ask;
    BOOL answer;
    size_t selectedAfter;
  };
  const Case cases[] = {
      {"the command runs in the browser", kSelectAll, kRun, TRUE, 2},
      {"an update request", kSelectAll, kUpdate, FALSE, 0},
      {"the question whether a handler exists", kSelectAll, kHandlerQuery, TRUE, 0},
      {"a browser command the navigator keeps out of", kSelectLandscape, kRun, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser_.Folder().DeselectAll();
    ASSERT_EQ(Selected(), 0u);
    CCmdUI update;
    update.m_nID = c.id;
    AFX_CMDHANDLERINFO handler{};
    const BOOL answer = c.ask == kUpdate ? host_.OnCmdMsg(c.id, CN_UPDATE_COMMAND_UI, &update, nullptr)
                        : c.ask == kHandlerQuery ? host_.OnCmdMsg(c.id, CN_COMMAND, &update, &handler)
                                                 : host_.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(Selected(), c.selectedAfter);
  }
}

TEST_F(NavigatorWindowTest, ATreeHandsTheBrowserCommandsItGetsToTheBrowser) {
  ASSERT_TRUE(host_.Init());
  const struct {
    const char* name;
    CWnd* tree;
  } cases[] = {{"folder tree", &host_.Shell()}, {"timeline", &host_.Timeline()}, {"favourites", &host_.Favorites()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    browser_.Folder().DeselectAll();
    // As a hot key of the tree sends it.
    c.tree->SendMessage(WM_COMMAND, kSelectAll, 0);
    EXPECT_EQ(Selected(), 2u);
  }
}

TEST_F(NavigatorWindowTest, AChangedFolderOptionRebuildsTheTreeOfTheModeShowingIt) {
  ASSERT_TRUE(host_.Init());
  for (const char* name : {"pictures1", "pictures2", "data1", "data2"}) fs::create_directories(root_ / name);
  const struct {
    const char* name;
    int mode;
    uint32_t changed;  // the option flags the coordinator reports
    const char* rootAfter;
  } cases[] = {
      {"the pictures folder under its mode", 3, OC_MYPICTURES, "pictures2"},
      {"the data folder's flag leaves the pictures mode", 3, OC_DATA_FOLDER, "pictures1"},
      {"the data folder under its mode", 6, OC_DATA_FOLDER, "data2"},
      {"the pictures folder's flag leaves the data mode", 6, OC_MYPICTURES, "data1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.SetMode(1, 0);
    SetFolders("pictures1", "data1");
    host_.SetMode(c.mode, 0);
    ASSERT_EQ(RootFolder(), root_ / (c.mode == 3 ? "pictures1" : "data1"));
    SetFolders("pictures2", "data2");
    coordinator_.ChangeMask = c.changed;
    host_.SendMessage(WM_KLU_OPTIONSCHANGED, 0, 0);
    EXPECT_EQ(host_.GetMode(), c.mode);
    EXPECT_EQ(RootFolder(), root_ / c.rootAfter);
  }
}

TEST_F(NavigatorWindowTest, AResetForgetsTheRememberedPathsAndShowsTheBrowsersFolderInTheWholeTree) {
  ASSERT_TRUE(host_.Init());
  kp::ComPtr<IKluPath> query;
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://*", query.Put()), S_OK);
  for (const int mode : {CKluNavigator::kTimelineMode, CKluNavigator::kFavoritesMode}) {
    host_.SetMode(mode, 0);
    host_.EnterBusy();
    host_.GetActiveNavigator()->NotifyPathSelected(query.Get());
    host_.LeaveBusy();
    ASSERT_NE(host_.GetRememberedPath(CKluNavigator::KindOf(mode)), nullptr);
  }
  host_.ResetState(nullptr);
  EXPECT_EQ(host_.GetMode(), 1);
  EXPECT_EQ(host_.GetRememberedPath(CKluNavigator::kTimelineKind), nullptr);
  EXPECT_EQ(host_.GetRememberedPath(CKluNavigator::kFavoritesKind), nullptr);
  IKluPath* shown = host_.GetRememberedPath(CKluNavigator::kShellKind);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->IsEqual(browser_.GetCurrentFolder()), S_OK);
}

TEST_F(NavigatorWindowTest, ModeCommandsSwitchToTheirModeAndMarkIt) {
  for (size_t index = 0; index < std::size(CKluNavigator::kModeCommands); ++index) {
    const UINT id = CKluNavigator::kModeCommands[index];
    SCOPED_TRACE(id);
    host_.SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(host_.GetMode(), static_cast<int>(index) + 1);
    std::vector<std::string> expected(std::size(CKluNavigator::kModeCommands), "enabled");
    expected[index] = "on";
    EXPECT_EQ(MenuStates(), expected);
  }
}

TEST_F(NavigatorWindowTest, TheTreeModeToggleGoesRoundTimelineFavouritesAndTree) {
  const struct {
    int from;
    int to;
  } cases[] = {{1, 8}, {3, 8}, {8, 9}, {9, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    host_.SetMode(c.from, 0);
    host_.ToggleTreeMode();
    EXPECT_EQ(host_.GetMode(), c.to);
  }
}

}  // namespace
