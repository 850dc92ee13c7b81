// SPDX-License-Identifier: GPL-3.0-or-later
// The browser window's own menu commands on a real folder of photos: sort, view-mode and
// column-header commands through its command routing, the states its update requests get from
// the enabling rules and its selection record, and the pop-up completion of its sort menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "klu/browser/browser_frame.h"
#include "klu/browser/commands/browser_menus.h"
#include "klu/browser/commands/sort_commands.h"
#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// An update request that records what the browser set.
class Request : public CCmdUI {
 public:
  // Every state starts at -1, so a setter the browser never called stays distinguishable from one
  // called with FALSE (0) or TRUE (1). A check for FALSE therefore fails when the request was left
  // untouched.
  explicit Request(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  void SetRadio(BOOL on) override { radio = on; }
  int enabled = -1, checked = -1, radio = -1;
};

class BrowserMenuCommands : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot("Software\\KelvoBrowserMenuCommandsTest");
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    SetShellObjects({.coordinator = &coordinator_, .mediaContext = context_});
    SetAppMediaContext(context_);
    root_ = kelvo::test::MakeTempDir("menu-commands");
    for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(root_ / name, "64x48");
    parent_.CreateEx(0, nullptr, L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
    ASSERT_TRUE(browser_.CreateIn(&parent_, 1));
    browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
    // The folder's items are waited for, so each test starts with both photos counted; the sort,
    // selection and enabling checks would otherwise depend on how far the listing had got.
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
  }
  // Undoes SetUp from the windows outward: both windows go while the shell objects, media context
  // and resource module are still set, the module is freed only once it is no longer the resource
  // handle, and the folder is deleted last.
  void TearDown() override {
    browser_.DestroyWindow();
    parent_.DestroyWindow();
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    StartedMediaTest::TearDown();
    fs::remove_all(root_);
  }
  void Send(UINT command) { ::SendMessageW(browser_.m_hWnd, WM_COMMAND, command, 0); }
  // Sends the update request straight into the command routing and expects it to be handled. A
  // command the browser leaves unhandled fails here, so such a case has to call OnCmdMsg itself.
  Request Update(UINT command) {
    Request request(command);
    EXPECT_TRUE(browser_.OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &request, nullptr)) << command;
    return request;
  }

  HMODULE module_ = nullptr;
  CKluCoordinator coordinator_;
  fs::path root_;
  CWnd parent_;
  CKluBrowser browser_;
};

TEST_F(BrowserMenuCommands, SortViewAndHeaderCommandsThroughTheRouting) {
  // The order's magnitude is the sort key and its sign the direction. 10660 gives 3, 10658 turns
  // that into -3, and each later key command keeps the minus sign: -12, -1090, -2.
  Send(10660);
  EXPECT_EQ(browser_.GetSortOrder(), 3);
  Send(10658);
  EXPECT_EQ(browser_.GetSortOrder(), -3);
  Send(10657);
  EXPECT_EQ(browser_.GetSortOrder(), -12);
  Send(2230);
  EXPECT_EQ(browser_.GetSortOrder(), -1090);
  Send(10655);
  EXPECT_EQ(browser_.GetSortOrder(), -2);

  Send(10499);
  EXPECT_EQ(browser_.GetListMode(), 4);
  Send(10500);
  EXPECT_EQ(browser_.GetListMode(), 7);
  // Taken before the command is sent, because the command changes the mode. The expectation comes
  // from the browser's own NextListMode, so the test ties the command to that method and not to a
  // fixed number.
  const int next = browser_.NextListMode(7);
  Send(10502);
  EXPECT_EQ(browser_.GetListMode(), next);

  // Only the change is checked, so the test holds whether the header starts out shown or hidden.
  const BOOL header = browser_.Thumbs().IsColumnHeaderVisible();
  Send(10665);
  EXPECT_NE(browser_.Thumbs().IsColumnHeaderVisible(), header);
}

TEST_F(BrowserMenuCommands, UpdateRequestsFollowTheRulesAndTheSelectionRecord) {
  Send(10660);
  Send(10499);
  EXPECT_EQ(Update(10660).radio, TRUE);
  EXPECT_EQ(Update(10663).radio, FALSE);
  EXPECT_EQ(Update(10656).radio, TRUE);
  EXPECT_EQ(Update(10499).radio, TRUE);
  EXPECT_EQ(Update(10664).enabled, FALSE) << "no user order";
  EXPECT_EQ(Update(10367).enabled, TRUE) << "the folder has a parent";
  EXPECT_EQ(Update(10364).enabled, FALSE) << "nothing behind the first folder";

  // Metadata of writable JPEGs: refused until they are selected and the record says so.
  EXPECT_EQ(Update(10037).enabled, FALSE);
  // Selecting alone is not enough: the capability record is filled by hand with the same flags for
  // all items and for the selected ones, so the answer rests on known values and not on what the
  // browser worked out for these files.
  browser_.Folder().SelectAll();
  browser_.m_selection.capsAll = browser_.m_selection.capsSelected =
      kCapsFilePath | kCapsFileSystemItem | kCapsRaster | kCapsMetadataWritable;
  EXPECT_EQ(Update(10037).enabled, TRUE);
  Request other(10087);
  EXPECT_FALSE(browser_.OnCmdMsg(10087, CN_UPDATE_COMMAND_UI, &other, nullptr)) << "left to its own handler";
}

TEST_F(BrowserMenuCommands, ThePopUpOfTheSortDropDownGetsItsRowsOnce) {
  const HMENU root = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kSortDropDownMenu));
  ASSERT_NE(root, nullptr);
  const HMENU menu = GetSubMenu(root, 0);
  browser_.OnInitMenuPopup(menu, 0, FALSE);
  HMENU rows = nullptr;
  // GetSubMenu returns null for a plain item, so the loop stops at the first item that opens a
  // submenu; that submenu holds the sort rows.
  for (int i = 0; i < GetMenuItemCount(menu) && !rows; ++i) rows = GetSubMenu(menu, i);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(GetMenuItemID(rows, 0), kFirstSortRowCommand);
  // The count after the first opening is the reference: a second opening that appended the rows
  // again would make it grow.
  const int filled = GetMenuItemCount(rows);
  browser_.OnInitMenuPopup(menu, 0, FALSE);
  EXPECT_EQ(GetMenuItemCount(rows), filled);
  // The update pass ran: the current sort key carries its mark.
  EXPECT_NE(GetMenuState(menu, 10663, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // Destroying the loaded root also destroys its submenus, so neither menu nor rows is destroyed
  // separately.
  DestroyMenu(root);
}

}  // namespace
