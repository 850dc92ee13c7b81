// SPDX-License-Identifier: GPL-3.0-or-later
// Named workspaces on the headless host: layouts of a Manager tab bar saved under names,
// listed, replaced, deleted and switched to, with the registry store read back each time.
#include "klu/shell/workspaces/workspaces.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "klu/shell/options/registry_values.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/panels/tests/panel_host.h"

namespace {

// Answers the questions as told and keeps what it was asked.
struct ScriptedPrompts : IWorkspacePrompts {
  std::optional<std::wstring> name;  // nullopt: the name dialog is cancelled
  BOOL yes = TRUE;
  // -1 stands for a cancelled choice; other values are positions in the offered list.
  int choose = -1;
  std::vector<std::wstring> proposed, questions;
  std::vector<std::vector<WorkspaceEntry>> offered;

  BOOL AskName(std::wstring& text) override {
    // Recorded before the answer, so a cancelled question still shows what was proposed.
    proposed.push_back(text);
    if (!name) return FALSE;
    text = *name;
    return TRUE;
  }
  BOOL AskYesNo(const std::wstring& text) override {
    questions.push_back(text);
    return yes;
  }
  int ChooseWorkspace(const std::vector<WorkspaceEntry>& entries) override {
    offered.push_back(entries);
    return choose;
  }
};

// Joining name and key, as in "First=Workspace0", lets one comparison check the order, the names
// and the layout keys together.
std::vector<std::wstring> Names() {
  std::vector<std::wstring> names;
  for (const WorkspaceEntry& entry : workspaces::List()) names.push_back(entry.name + L"=" + entry.keyName);
  return names;
}

// Missing values read as -1, which can't be mistaken for a stored count of 0.
int ListInt(const wchar_t* name) { return KbaLoadRegIntW(workspaces::kListKey, name, -1, -100, 100, 0); }

class WorkspacesTest : public PanelHostTest {
 protected:
  void SetUp() override {
    PanelHostTest::SetUp();
    // A root of its own: the tests of this file run side by side and share the workspace list.
    root_ =
        std::string("Software\\KelvoWorkspacesTest\\") + testing::UnitTest::GetInstance()->current_test_info()->name();
    KbaSetRegRoot(root_.c_str());
    // The root is named after the test, so a run that broke off may have left keys there. They
    // must go before LoadLayout, which would otherwise not start from the default layout.
    KbaDeleteRegKeyRecursiveW(L"Tabs", 0);
    KbaDeleteRegKeyRecursiveW(workspaces::kLayoutsKey, 0);
    Place(bar_, CMasterTabBar::kManager);
    bar_.LoadLayout(CManagerTabBar::kLayoutKey);
  }
  void TearDown() override {
    bar_.CloseAllPanelViews();
    KbaDeleteRegKeyRecursiveW(workspaces::kLayoutsKey, 0);
    KbaDeleteRegKeyRecursiveW(L"Tabs", 0);
    PanelHostTest::TearDown();
  }
  // The assertion ends only this helper; the calling test records the failure and runs on.
  void SaveAs(const wchar_t* name) {
    ScriptedPrompts prompts;
    prompts.name = name;
    ASSERT_TRUE(workspaces::SaveWorkspaceAs(bar_, prompts));
  }

  std::string root_;
  CManagerTabBar bar_;
};

TEST_F(WorkspacesTest, SavingUnderANameStoresTheLayoutAndAsksBeforeReplacing) {
  ScriptedPrompts prompts;
  prompts.name = L"Workspace";
  ASSERT_TRUE(workspaces::SaveWorkspaceAs(bar_, prompts));
  // The proposal is only a suggestion: "Workspace 1" is offered, the typed "Workspace" is stored,
  // and the key "Workspace0" comes from a counter starting at 0, not from the name.
  EXPECT_EQ(prompts.proposed, std::vector<std::wstring>{L"Workspace 1"});
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"Workspace=Workspace0"});
  EXPECT_EQ(ListInt(L"count"), 1);
  EXPECT_EQ(ListInt(L"unique"), 1);
  const std::wstring layout = workspaces::LayoutKey(L"Workspace0");
  EXPECT_EQ(KbaLoadRegIntW(layout.c_str(), L"version", 0, 0, 10, 0), CManagerTabBar::kLayoutVersion);
  EXPECT_EQ(KbaLoadRegIntW(layout.c_str(), L"PanelCount", 0, 0, 10, 0), 3);

  // The same name again: replaced on Yes (same layout key, no new entry), kept on No.
  bar_.ClosePanelOfType(kPanelPreview);
  struct Case {
    BOOL yes;
    BOOL saved;
    int panelsInFirstColumn;
  };
  // No must come first: it proves that the stored column still has its 2 panels although the bar
  // on screen has lost one. After Yes the same value is 1.
  for (const Case c : {Case{FALSE, FALSE, 2}, Case{TRUE, TRUE, 1}}) {
    SCOPED_TRACE(c.yes);
    ScriptedPrompts again;
    again.name = L"Workspace";
    again.yes = c.yes;
    EXPECT_EQ(workspaces::SaveWorkspaceAs(bar_, again), c.saved);
    // Still 2 in both rounds, because replacing adds no workspace.
    EXPECT_EQ(again.proposed, std::vector<std::wstring>{L"Workspace 2"});
    ASSERT_EQ(again.questions.size(), 1u);
    EXPECT_NE(again.questions[0].find(L"\"Workspace\""), std::wstring::npos) << again.questions[0];
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Workspace=Workspace0"});
    EXPECT_EQ(ListInt(L"unique"), 1);
    const std::wstring column = layout + L"\\Panel0";
    EXPECT_EQ(KbaLoadRegIntW(column.c_str(), L"PanelCount", 0, 0, 10, 0), c.panelsInFirstColumn);
  }

  // A cancelled name leaves everything as it was.
  ScriptedPrompts cancelled;
  EXPECT_FALSE(workspaces::SaveWorkspaceAs(bar_, cancelled));
  EXPECT_EQ(ListInt(L"count"), 1);
}

TEST_F(WorkspacesTest, DeletingKeepsTheOrderAndSwitchingRebuildsTheStoredLayout) {
  // Each save has one panel fewer than the one before: 4, 3 and 2. The panel count after a switch
  // therefore tells which layout was loaded.
  SaveAs(L"First");
  bar_.ClosePanelOfType(kPanelInformation);
  SaveAs(L"Second");
  bar_.ClosePanelOfType(kPanelPreview);
  SaveAs(L"Third");
  ASSERT_EQ(Names(), (std::vector<std::wstring>{L"First=Workspace0", L"Second=Workspace1", L"Third=Workspace2"}));

  // The default choice of -1 cancels the deletion.
  ScriptedPrompts cancel;
  EXPECT_FALSE(workspaces::DeleteWorkspace(cancel));
  EXPECT_EQ(workspaces::GetCount(), 3);

  ScriptedPrompts prompts;
  // Position 1 is "Second", the middle entry, so the deletion has to close a gap in the list.
  prompts.choose = 1;
  ASSERT_TRUE(workspaces::DeleteWorkspace(prompts));
  ASSERT_EQ(prompts.offered.size(), 1u);
  EXPECT_EQ(prompts.offered[0].size(), 3u);
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"First=Workspace0", L"Third=Workspace2"}));
  EXPECT_EQ(ListInt(L"count"), 2);
  // The counter stays at 3 with two workspaces left. A key formed from the count would be
  // "Workspace2", which "Third" still uses.
  EXPECT_EQ(ListInt(L"unique"), 3);
  // The deleted workspace's layout is gone too: version reads as the default.
  EXPECT_EQ(KbaLoadRegIntW(workspaces::LayoutKey(L"Workspace1").c_str(), L"version", -1, -10, 10, 0), -1);
  // List entries are numbered from 0. "Third" moved from 2 to 1, and its old place must not stay
  // behind.
  EXPECT_EQ(LoadRegString((std::wstring(workspaces::kListKey) + L"\\2").c_str(), L"name", L"(none)"), L"(none)");

  // Command 1525 now switches to the former third: navigator and browser only.
  bar_.LoadLayout(nullptr);
  ASSERT_TRUE(workspaces::LoadWorkspace(bar_, workspaces::kFirstCommand + 1));
  EXPECT_EQ(bar_.GetPanelCount(), 2);
  EXPECT_EQ(bar_.FindPanelViewOfType(kPanelPreview), nullptr);
  EXPECT_EQ(bar_.FindPanelViewOfType(kPanelInformation), nullptr);
  ASSERT_TRUE(workspaces::LoadWorkspace(bar_, workspaces::kFirstCommand));
  EXPECT_EQ(bar_.GetPanelCount(), 4);
  // Beyond the list nothing happens; the reset builds the default layout.
  bar_.ClosePanelOfType(kPanelPreview);
  // Two workspaces are left, so position 2 is the first one past the end. The bar keeps the 3
  // panels it has after the close.
  EXPECT_FALSE(workspaces::LoadWorkspace(bar_, workspaces::kFirstCommand + 2));
  EXPECT_EQ(bar_.GetPanelCount(), 3);
  workspaces::ResetWorkspace(bar_);
  EXPECT_EQ(bar_.GetPanelCount(), 4);
  EXPECT_NE(bar_.FindPanelViewOfType(kPanelPreview), nullptr);
}

TEST_F(WorkspacesTest, AWorkspaceWithoutAStoredLayoutFallsBackToTheDefault) {
  SaveAs(L"Lost");
  // Only the layout is removed; the list entry remains, so the command still finds a workspace.
  KbaDeleteRegKeyRecursiveW(workspaces::LayoutKey(L"Workspace0").c_str(), 0);
  // Leaves 3 panels, so the 4 expected below can only come from a rebuilt default and not from a
  // bar left untouched.
  bar_.ClosePanelOfType(kPanelPreview);
  ASSERT_TRUE(workspaces::LoadWorkspace(bar_, workspaces::kFirstCommand));
  EXPECT_EQ(bar_.GetPanelCount(), 4);
  EXPECT_GT(bar_.GetBrowsePanelCount(), 0);
}

}  // namespace
