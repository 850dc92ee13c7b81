// SPDX-License-Identifier: GPL-3.0-or-later
// The tasks panel and the tool bar bands of the running application follow the icon option as
// soon as the options are applied, in both directions.
#include <gtest/gtest.h>

#include "klu/browser/browser_frame.h"
#include "klu/browser/manager_rebar.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/module_panel_views.h"
#include "klu/shell/panels/panel_view.h"
#include "platform/ui/host_null.h"

namespace {

// The least height of the band that holds the tool bar of that layout.
int BandHeight(CKluNavigationReBar& rebar, int layout) {
  REBARBANDINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = RBBIM_CHILDSIZE;
  rebar.GetBandInfo(static_cast<UINT>(rebar.BandIndexOfBar(layout)), &info);
  return static_cast<int>(info.cyMinChild);
}

TEST(TaskIcons, TheTasksPanelAndTheToolBarBandsTakeTheIconSizeWhenTheOptionsAreApplied) {
  kp::ui::null_host::Scope host;
  CKluApp app;
  ASSERT_TRUE(app.InitInstance());
  CKluCoordinator& options = app.GetCoordinatorRecord();
  CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  ASSERT_NE(bar, nullptr);
  if (bar->FindPanelViewOfType(kPanelTasks) == nullptr) bar->ShowPanelOfType(kPanelTasks);
  auto* view = dynamic_cast<CTasksPanelView*>(bar->FindPanelViewOfType(kPanelTasks));
  ASSERT_NE(view, nullptr);
  CPanelListCtrl& tasks = view->GetTasks().TaskList();
  const BOOL started = options.GetLargeIcons();
  EXPECT_EQ(tasks.largeIcons, started);
  for (const BOOL large : {started ? FALSE : TRUE, started}) {
    options.SetLargeIcons(large);
    // The icon option carries no change mark of its own; the applied look does.
    options.SetUIColorTheme(options.GetUIColorTheme() == 1 ? 2 : 1);
    options.ApplyChanges(true);
    EXPECT_EQ(tasks.largeIcons, large);
    EXPECT_EQ(tasks.iconSize, large ? 24 : 16);
    int icon = 0;
    int button = 0;
    CThemeManager::GetToolButtonSize(large, &icon, &button);
    CKluManagerReBar* manager = bar->GetManagerRebar();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(BandHeight(*manager, CKluManagerReBar::kMainToolBar), button) << large;
    EXPECT_EQ(BandHeight(*manager, CKluManagerReBar::kUserToolBar), button) << large;
    auto* browser = static_cast<CKluBrowser*>(CWnd::FromHandlePermanent(theModuleTabSet.GetActiveBrowserWindow()));
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(BandHeight(browser->GetReBar(), CKluBrowserReBar::kNavigateToolBar), button) << large;
  }
  ::SendMessageW(app.GetFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
  app.ExitInstance();
}

}  // namespace
