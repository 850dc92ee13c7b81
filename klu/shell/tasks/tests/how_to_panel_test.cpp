// SPDX-License-Identifier: GPL-3.0-or-later
// The tasks panel on the headless host: the tasks listed per category under their headings,
// the stored category, headings without tasks dropped, clicks on tasks and headings, and the
// items following the browser's command states.
#include "klu/shell/tasks/how_to_panel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

// The browser window the tasks run in: it disables and checks the commands it is told to.
class FakeBrowser : public CWnd {
 public:
  std::set<UINT> disabled, checked;

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (code != CN_UPDATE_COMMAND_UI || (!disabled.count(id) && !checked.count(id))) {
      return CWnd::OnCmdMsg(id, code, extra, info);
    }
    auto* state = static_cast<CCmdUI*>(extra);
    state->Enable(!disabled.count(id));
    state->SetCheck(checked.count(id) ? 1 : 0);
    return TRUE;
  }
};

// A panel whose command table lacks some commands.
class PartialPanel : public CHowToPanel {
 public:
  std::set<int> missing;

 protected:
  BOOL IsTaskAvailable(int command) const override { return !missing.count(command); }
};

// The rows of the task list: command (or heading text id), negative for headings.
std::vector<int> Rows(CExtListCtrl& list) {
  std::vector<int> rows;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const ExtListItem* item = list.GetItem(i);
    rows.push_back(item->head ? -item->icon : item->icon);
  }
  return rows;
}

LPARAM Point(POINT point) { return MAKELPARAM(point.x, point.y); }

class HowToPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // A root of its own: the tests run side by side and share the stored category.
    root_ = std::string("Software\\KelvoTasksTest\\") + testing::UnitTest::GetInstance()->current_test_info()->name();
    KbaSetRegRoot(root_.c_str());
    KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr) << "the resource module lies beside the tests";
    AfxSetResourceHandle(module_);
    theThemeManager.Initialize(0, 0, 100, 0);
    SetShellObjects({.coordinator = &coordinator_});
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 700, nullptr, nullptr));
    ASSERT_TRUE(browser_.CreateEx(0, nullptr, L"Browser", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    coordinator_.SetMainBrowser(&browser_);
  }
  void TearDown() override {
    browser_.DestroyWindow();
    parent_.DestroyWindow();
    SetShellObjects({});
    theThemeManager.Release();
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
    KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
    KbaDone();
  }
  void Make(CHowToPanel& panel) { ASSERT_TRUE(panel.Create(&parent_, RECT{0, 0, 300, 700}, 50)); }
  // The WM_COMMAND messages waiting for the browser.
  std::vector<WPARAM> PostedCommands() {
    std::vector<WPARAM> commands;
    MSG msg;
    while (::PeekMessageW(&msg, browser_.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) commands.push_back(msg.wParam);
    return commands;
  }

  std::string root_;
  HMODULE module_ = nullptr;
  CKluCoordinator coordinator_;
  CWnd parent_;
  FakeBrowser browser_;
};

TEST_F(HowToPanelTest, ListsEachCategoryUnderItsHeadings) {
  struct Case {
    int category;
    std::vector<int> headings;
    size_t tasks;
  };
  const Case cases[] = {
      {0, {30937}, 9},
      {1, {30941, 30938, 30942}, 13 + 15 + 22},
      {2, {30948, 30946, 30943, 30944}, 5 + 6 + 8 + 6},
      {3, {30940, 30947}, 5 + 3},
      {4, {30950, 30949, 30951, 30939}, 2 + 4 + 3 + 2},
  };
  CHowToPanel panel;
  Make(panel);
  ASSERT_EQ(panel.CategoryList().GetItemCount(), CHowToPanel::kCategoryCount);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    panel.FillTaskList(c.category);
    EXPECT_EQ(panel.GetCategory(), c.category);
    std::vector<int> headings;
    size_t tasks = 0;
    for (int i = 0; i < panel.TaskList().GetItemCount(); ++i) {
      const ExtListItem* item = panel.TaskList().GetItem(i);
      if (item->head) {
        headings.push_back(item->icon);
        EXPECT_EQ(item->level, 0);
        EXPECT_TRUE(item->expanded);
        CString text;
        text.LoadStringW(static_cast<UINT>(item->icon));
        EXPECT_STREQ(*item->file, text);
      } else {
        ++tasks;
        EXPECT_EQ(item->level, 1);
      }
    }
    EXPECT_EQ(headings, c.headings);
    EXPECT_EQ(tasks, c.tasks);
    // A category item carries the text of the category's first heading.
    CString first;
    first.LoadStringW(static_cast<UINT>(c.headings.front()));
    EXPECT_STREQ(*panel.CategoryList().GetItem(c.category)->file, first);
  }
  // The first category lists one command twice.
  panel.FillTaskList(0);
  EXPECT_EQ(Rows(panel.TaskList()),
            (std::vector<int>{-30937, 10008, 10011, 10007, 10006, 10012, 10369, 10010, 10009, 10369}));
}

TEST_F(HowToPanelTest, OpensOnTheStoredCategoryAndStoresTheChosenOne) {
  struct Case {
    int stored;
    int opened;
  };
  for (const Case c : {Case{2, 2}, Case{7, 4}, Case{-3, 0}}) {
    SCOPED_TRACE(c.stored);
    KbaSaveRegIntW(CHowToPanel::kSettingsKey, L"category", c.stored, 0);
    CHowToPanel panel;
    Make(panel);
    EXPECT_EQ(panel.GetCategory(), c.opened);
    EXPECT_EQ(panel.CategoryList().GetCurSel(), c.opened);
    EXPECT_GT(panel.TaskList().GetItemCount(), 0);
    // Choosing a category in the list fills its tasks; closing the panel remembers it.
    panel.CategoryList().SetCurSel(3, TRUE, TRUE);
    EXPECT_EQ(panel.GetCategory(), 3);
    EXPECT_EQ(panel.TaskList().GetItem(0)->icon, 30940);
    panel.DestroyWindow();
    EXPECT_EQ(KbaLoadRegIntW(CHowToPanel::kSettingsKey, L"category", -1, -100, 100, 0), 3);
  }
}

TEST_F(HowToPanelTest, HeadingsWithoutAvailableTasksAreLeftOut) {
  PartialPanel panel;
  // Every task of the second heading of category 3 and of the last heading of category 4.
  panel.missing = {10061, 10062, 10060, 10017, 10028, 10100, 10102};
  Make(panel);
  panel.FillTaskList(3);
  EXPECT_EQ(Rows(panel.TaskList()), (std::vector<int>{-30940, 10068, 10015, 10051, 10072, 10070}));
  panel.FillTaskList(4);
  EXPECT_EQ(Rows(panel.TaskList()),
            (std::vector<int>{-30949, 10074, 10075, 10076, 10077, -30951, 10052, 10050, 10094}));
  panel.missing = {10068, 10015, 10051, 10072, 10070, 10061, 10062, 10060};
  panel.FillTaskList(3);
  EXPECT_EQ(panel.TaskList().GetItemCount(), 0);
}

TEST_F(HowToPanelTest, ClickOnATaskPostsItsCommandAndOnAHeadingsEndFoldsIt) {
  KbaSaveRegIntW(CHowToPanel::kSettingsKey, L"category", 3, 0);
  CHowToPanel panel;
  Make(panel);
  CPanelListCtrl& list = panel.TaskList();
  const HWND window = list.m_hWnd;
  PostedCommands();

  const RECT task = list.GetItemRect(2);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Point({task.left + 40, task.top + 3}));
  ::SendMessageW(window, WM_LBUTTONUP, 0, Point({task.left + 40, task.top + 3}));
  EXPECT_EQ(PostedCommands(), std::vector<WPARAM>{10015});

  // A task whose command the browser shows greyed runs nothing, though no idle pass has greyed
  // the task yet.
  browser_.disabled = {10015};
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Point({task.left + 40, task.top + 3}));
  ::SendMessageW(window, WM_LBUTTONUP, 0, Point({task.left + 40, task.top + 3}));
  EXPECT_TRUE(PostedCommands().empty());
  browser_.disabled.clear();

  // A disabled browser gets nothing.
  ::EnableWindow(browser_.m_hWnd, FALSE);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Point({task.left + 40, task.top + 3}));
  ::SendMessageW(window, WM_LBUTTONUP, 0, Point({task.left + 40, task.top + 3}));
  EXPECT_TRUE(PostedCommands().empty());
  ::EnableWindow(browser_.m_hWnd, TRUE);

  // The right end of a heading folds and unfolds its tasks without running anything.
  const RECT head = list.GetItemRect(0);
  const POINT end{head.right - 3, head.top + 3};
  ASSERT_EQ(list.GetItemCount(), 10);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(end));
  ::SendMessageW(window, WM_LBUTTONUP, 0, Point(end));
  EXPECT_EQ(Rows(list), (std::vector<int>{-30940, -30947, 10061, 10062, 10060}));
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(end));
  ::SendMessageW(window, WM_LBUTTONUP, 0, Point(end));
  EXPECT_EQ(list.GetItemCount(), 10);
  EXPECT_TRUE(PostedCommands().empty());
}

TEST_F(HowToPanelTest, TasksFollowTheBrowsersCommandStates) {
  KbaSaveRegIntW(CHowToPanel::kSettingsKey, L"category", 3, 0);
  CHowToPanel panel;
  Make(panel);
  CPanelListCtrl& list = panel.TaskList();
  browser_.disabled = {10015};
  browser_.checked = {10051};
  ::SendMessageW(list.m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const ExtListItem* item = list.GetItem(i);
    SCOPED_TRACE(item->icon);
    EXPECT_EQ(item->enabled, item->icon == 10015 ? 0 : 1);
    EXPECT_EQ(item->check, item->icon == 10051 ? 1 : 0);
  }
  // Enabled again once the browser enables the command again.
  browser_.disabled.clear();
  ::SendMessageW(list.m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(list.GetItem(2)->enabled, 1);
}

TEST_F(HowToPanelTest, LaysOutTheBandsAndSwitchesIconSize) {
  CHowToPanel panel;
  Make(panel);
  ::MoveWindow(panel.m_hWnd, 0, 0, 260, 500, TRUE);
  RECT header{}, tasks{};
  ::GetWindowRect(panel.CategoryList().m_hWnd, &header);
  ::GetWindowRect(panel.TaskList().m_hWnd, &tasks);
  EXPECT_EQ(header.bottom - header.top, CHowToPanel::kCategoryHeight);
  EXPECT_EQ(tasks.top, header.bottom);
  EXPECT_EQ(tasks.bottom - tasks.top, 500 - CHowToPanel::kCategoryHeight);
  EXPECT_EQ(tasks.right - tasks.left, 260);
  EXPECT_EQ(::SendMessageW(panel.m_hWnd, WM_KLU_LARGEICONS, TRUE, 0), 0);
  EXPECT_TRUE(panel.TaskList().largeIcons);
  ::SendMessageW(panel.m_hWnd, WM_KLU_LARGEICONS, FALSE, 0);
  EXPECT_FALSE(panel.TaskList().largeIcons);
}

}  // namespace
