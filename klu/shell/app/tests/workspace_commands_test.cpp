// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame's workspace commands on the headless host, answered through the real workspace
// dialogs: saving a name twice, deleting the middle of three, switching by command (the browser
// panes' folders carried over) and the default layout; the Manager menu's owner (the browser
// whose thumbnails took the focus, else the frame) and the frame's workspace menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/manager_rebar.h"
#include "klu/dialogs/workspaces/workspace_dialogs.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/workspaces/workspaces.h"
#include "platform/ui/combobox.h"
#include "platform/ui/hooks.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

std::wstring FolderOf(const CKluBrowser* browser) {
  wchar_t text[MAX_PATH] = {};
  return browser->GetCurrentFolderText(text, MAX_PATH) ? text : L"(none)";
}

std::vector<std::wstring> BrowserFolders(const CManagerTabBar& bar) {
  std::vector<std::wstring> folders;
  for (const CKluBrowser* browser : bar.Browsers()) folders.push_back(FolderOf(browser));
  return folders;
}

// The browser windows in the order they were destroyed, seen by a call-window hook.
std::vector<HWND>& Destroyed() {
  static std::vector<HWND> destroyed;
  return destroyed;
}

LRESULT RecordDestroyed(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code >= 0 && sent->message == WM_DESTROY) Destroyed().push_back(sent->hwnd);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Records whether the update handler enabled the command.
struct EnableState : CCmdUI {
  BOOL enabled = -1;
  void Enable(BOOL on) override { enabled = on; }
};

class WorkspaceCommands : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.InitInstance());
    frame_ = app_.GetFrame();
    bar_ = theModuleTabSet.GetActiveManagerBar();
    ASSERT_NE(bar_, nullptr);
    // Another test may have stored a layout of its own: begin with the default one.
    Command(workspaces::kResetCommand);
    const fs::path root = kelvo::test::MakeTempDir("workspace-folders");
    for (const char* name : {"A", "B"}) {
      fs::create_directories(root / name);
      folders_.push_back(kp::Utf8ToWide((root / name).string()));
    }
  }
  void TearDown() override {
    const HWND hwnd = frame_->GetSafeHwnd();
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    app_.ExitInstance();
  }

  void Command(UINT id) { ::SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, id, 0); }
  // Saves the Manager's layout under the name typed into the name dialog; each answer goes to
  // one question that follows, whose text is kept.
  void SaveAs(const std::wstring& name, std::vector<int> answers = {}) {
    null_host::WhenIdle([name, this] {
      const HWND dialog = GetActiveWindow();
      proposed_.push_back(ItemText(dialog, CWorkspaceNameDlg::kNameId));
      SetDlgItemTextW(dialog, CWorkspaceNameDlg::kNameId, name.c_str());
      Press(dialog, IDOK);
    });
    for (const int answer : answers) {
      null_host::WhenIdle([answer, this] {
        const HWND box = GetActiveWindow();
        questions_.push_back(ItemText(box, 0xFFFF));
        Press(box, answer);
      });
    }
    Command(workspaces::kSaveAsCommand);
  }
  BOOL DeleteEnabled() {
    EnableState state;
    state.m_nID = workspaces::kDeleteCommand;
    state.DoUpdate(frame_, TRUE);
    return state.enabled;
  }
  static std::vector<std::wstring> Names() {
    std::vector<std::wstring> names;
    for (const WorkspaceEntry& entry : workspaces::List()) names.push_back(entry.name + L"=" + entry.keyName);
    return names;
  }
  static int ListInt(const wchar_t* name) { return KbaLoadRegIntW(workspaces::kListKey, name, -1, -100, 100, 0); }

  null_host::Scope host_;
  CKluApp app_;
  CMainFrame* frame_ = nullptr;
  CManagerTabBar* bar_ = nullptr;
  std::vector<std::wstring> folders_;
  std::vector<std::wstring> proposed_, questions_;
};

TEST_F(WorkspaceCommands, SaveDeleteAndSwitchKeepTheListAndCarryTheFoldersOver) {
  // The tests that store workspaces begin and end without any.
  KbaDeleteRegKeyRecursiveW(workspaces::kLayoutsKey, 0);
  EXPECT_FALSE(DeleteEnabled());
  // Saving "Workspace" twice: the second save asks and, on Yes, replaces the same layout.
  SaveAs(L"Workspace");
  bar_->ClosePanelOfType(kPanelPreview);
  SaveAs(L"Workspace", {IDYES});
  EXPECT_EQ(proposed_, (std::vector<std::wstring>{L"Workspace 1", L"Workspace 2"}));
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_NE(questions_[0].find(L"\"Workspace\""), std::wstring::npos) << questions_[0];
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"Workspace=Workspace0"});
  EXPECT_TRUE(DeleteEnabled());

  // Two more: two browsers side by side, then one browser without the information panel.
  Command(10505);
  ASSERT_EQ(bar_->GetBrowsePanelCount(), 2);
  SaveAs(L"Two browsers");
  Command(10507);
  bar_->ClosePanelOfType(kPanelInformation);
  SaveAs(L"Small");
  ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Workspace=Workspace0", L"Two browsers=Workspace1",
                                                L"Small=Workspace2"}));

  // Switching to the two browsers with folders A and B: the first new pane gets the folder of
  // the pane destroyed last, the second the other one.
  Command(10505);
  ASSERT_EQ(bar_->Browsers().size(), 2u);
  bar_->Browsers()[0]->BrowseToPath(folders_[0].c_str());
  bar_->Browsers()[1]->BrowseToPath(folders_[1].c_str());
  std::vector<std::pair<HWND, std::wstring>> before;
  for (const CKluBrowser* browser : bar_->Browsers()) before.emplace_back(browser->GetSafeHwnd(), FolderOf(browser));
  Destroyed().clear();
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordDestroyed, nullptr, GetCurrentThreadId());
  Command(workspaces::kFirstCommand + 1);
  UnhookWindowsHookEx(hook);
  std::vector<std::wstring> lastDestroyedFirst;
  for (auto it = Destroyed().rbegin(); it != Destroyed().rend(); ++it) {
    for (const auto& [hwnd, folder] : before) {
      if (hwnd == *it) lastDestroyedFirst.push_back(folder);
    }
  }
  ASSERT_EQ(lastDestroyedFirst.size(), 2u);
  EXPECT_EQ(BrowserFolders(*bar_), lastDestroyedFirst);
  EXPECT_EQ(bar_->GetSplitMode(), 1);

  // Deleting the middle one through the delete dialog: "unique" stays 3 and command 1525 now
  // switches to the former third.
  null_host::WhenIdle([] {
    const HWND dialog = GetActiveWindow();
    SendDlgItemMessageW(dialog, CWorkspaceDeleteDlg::kListId, CB_SETCURSEL, 1, 0);
    Press(dialog, IDOK);
  });
  Command(workspaces::kDeleteCommand);
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Workspace=Workspace0", L"Small=Workspace2"}));
  EXPECT_EQ(ListInt(L"count"), 2);
  EXPECT_EQ(ListInt(L"unique"), 3);
  Command(workspaces::kFirstCommand + 1);
  EXPECT_EQ(bar_->GetBrowsePanelCount(), 1);
  EXPECT_EQ(bar_->FindPanelViewOfType(kPanelInformation), nullptr);
  EXPECT_EQ(bar_->FindPanelViewOfType(kPanelPreview), nullptr);
  // The single browser took the folder of the pane destroyed last.
  EXPECT_EQ(BrowserFolders(*bar_), std::vector<std::wstring>{lastDestroyedFirst[0]});

  // A switch beyond the list changes nothing.
  const HWND browser = bar_->Browsers()[0]->GetSafeHwnd();
  const int panels = bar_->GetPanelCount();
  Command(workspaces::kFirstCommand + 2);
  EXPECT_EQ(bar_->GetPanelCount(), panels);
  EXPECT_EQ(bar_->Browsers()[0]->GetSafeHwnd(), browser);
  KbaDeleteRegKeyRecursiveW(workspaces::kLayoutsKey, 0);
}

TEST_F(WorkspaceCommands, TheDefaultLayoutCarriesTheFolderOverOnlyFromAManagerTab) {
  bar_->ClosePanelOfType(kPanelPreview);
  Command(10505);
  bar_->Browsers()[0]->BrowseToPath(folders_[0].c_str());
  bar_->Browsers()[1]->BrowseToPath(folders_[1].c_str());

  // With another tab active nothing happens.
  theModuleTabSet.OpenViewerTab();
  Command(workspaces::kResetCommand);
  EXPECT_EQ(bar_->GetBrowsePanelCount(), 2);
  EXPECT_EQ(bar_->FindPanelViewOfType(kPanelPreview), nullptr);

  theModuleTabSet.Activate(0, FALSE);
  Command(workspaces::kResetCommand);
  EXPECT_NE(bar_->FindPanelViewOfType(kPanelPreview), nullptr);
  ASSERT_EQ(bar_->Browsers().size(), 1u);
  const std::wstring carried = FolderOf(bar_->Browsers()[0]);
  EXPECT_TRUE(carried == folders_[0] || carried == folders_[1]) << kp::WideToUtf8(carried);
  EXPECT_EQ(::GetFocus(), bar_->Browsers()[0]->Thumbs().GetSafeHwnd());
}

// The texts of a menu's items, in order.
std::vector<std::wstring> ItemTexts(HMENU menu) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    texts.emplace_back(text);
  }
  return texts;
}

// What the coordinator hands on of the browsers' activation and opened folders.
class BrowserNotices : public CKluCoordinator::Events {
 public:
  void OnBrowserActivated(CWnd* browser, IUnknown* /*folder*/) override { activated.push_back(browser); }
  void OnBrowserFolderOpened(CWnd* browser, IKluPath* location) override {
    wchar_t text[MAX_PATH] = {};
    KluGetPathStringFromShellPathObjHack(location, text, MAX_PATH);
    opened.emplace_back(browser, text);
  }
  std::vector<CWnd*> activated;
  std::vector<std::pair<CWnd*, std::wstring>> opened;
};

TEST_F(WorkspaceCommands, TheManagerMenuGoesToTheFocusedBrowserElseTheFrameWhichListsTheWorkspaces) {
  // The tests that store workspaces begin and end without any.
  KbaDeleteRegKeyRecursiveW(workspaces::kLayoutsKey, 0);
  CMainBar* mainBar = theModuleTabSet.GetMainBar();
  ASSERT_NE(mainBar, nullptr);
  BrowserNotices notices;
  app_.GetCoordinatorRecord().AddListener(&notices);

  // The browser whose thumbnails take the focus becomes the active one for the tab set, the
  // rebar, the coordinator and the Manager menu; its opened folder reaches the listeners.
  Command(10505);
  ASSERT_EQ(bar_->Browsers().size(), 2u);
  CKluBrowser* second = bar_->Browsers()[1];
  ::SetFocus(second->Thumbs().GetSafeHwnd());
  EXPECT_EQ(theModuleTabSet.GetActiveBrowser(), second);
  EXPECT_EQ(bar_->GetManagerRebar()->GetCommandTarget(), second);
  EXPECT_EQ(app_.GetCoordinatorRecord().GetMainBrowser(), second);
  EXPECT_EQ(mainBar->GetManagerMenuOwner(), second->GetSafeHwnd());
  ASSERT_FALSE(notices.activated.empty());
  EXPECT_EQ(notices.activated.back(), second);
  second->BrowseToPath(folders_[1].c_str());
  ASSERT_FALSE(notices.opened.empty());
  EXPECT_EQ(notices.opened.back(), std::make_pair(static_cast<CWnd*>(second), folders_[1]));

  // The active browser goes: the menu's commands never go to a window that is gone.
  Command(10507);
  ASSERT_EQ(bar_->Browsers().size(), 1u);
  const HWND owner = mainBar->GetManagerMenuOwner();
  EXPECT_TRUE(owner == bar_->Browsers()[0]->GetSafeHwnd() || owner == frame_->GetSafeHwnd());
  app_.GetCoordinatorRecord().RemoveListener(&notices);

  // The frame's own workspace menu: the stored workspaces after the marker, each listed once
  // however often the menu opens, the first nine with their Alt key.
  SaveAs(L"Holiday");
  SaveAs(L"Studio");
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, workspaces::kSaveAsCommand, L"Save as");
  AppendMenuW(menu, MF_STRING, workspaces::kResetCommand, L"Default");
  for (int opened = 0; opened < 2; ++opened) ::SendMessageW(frame_->GetSafeHwnd(), WM_INITMENUPOPUP, (WPARAM)menu, 0);
  EXPECT_EQ(ItemTexts(menu), (std::vector<std::wstring>{L"Save as", L"Default", L"Holiday\tAlt+1", L"Studio\tAlt+2"}));
  EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(workspaces::kFirstCommand + 1));
  DestroyMenu(menu);
  KbaDeleteRegKeyRecursiveW(workspaces::kLayoutsKey, 0);
}

}  // namespace
