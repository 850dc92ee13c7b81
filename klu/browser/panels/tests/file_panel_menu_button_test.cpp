// SPDX-License-Identifier: GPL-3.0-or-later
// The file panels' caption button in the Manager's bar on the headless host, with real holders
// over the coordinator's shared preview: shown only on a file panel left alone, listing the
// holder's pages with the shown one checked and named, and switching the page chosen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "klu/browser/panels/tests/file_panel_test.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/shell/panels/tests/next_menu_choice.h"
#include "klu/utils/control_window.h"
#include "platform/ui/host_null.h"

namespace {

class FilePanelMenuButton : public FilePanelTest<CWnd, CKluFilePanelHolder> {
 protected:
  FilePanelMenuButton()
      : FilePanelTest("Software\\KelvoFilePanelMenuTest", L"FilePanelMenuTestMain", "filepanelmenu",
                      L"FilePanelMenuTestView", SIZE{200, 100}) {}
  void SetUp() override {
    FilePanelTest::SetUp();
    ASSERT_TRUE(RegisterControlClass(L"KLU_WND_EXTPANEL", CS_HREDRAW | CS_VREDRAW));
    ASSERT_TRUE(RegisterControlClass(L"KLU_WND_EXTPOPUP", 0));
  }
};

// The menu button's caption, as it reads now.
std::wstring MenuButtonText(const CPanelView& panel) {
  CString text;
  panel.GetMenuButton()->GetWindowText(text);
  return text.GetString();
}

// With the preview and the information panels both open each shows its own page, so neither has
// a menu button; the one left alone lists the holder's pages, the shown one checked and named.
TEST_F(FilePanelMenuButton, TheFilePanelLeftAloneSwitchesItsPageThroughItsMenuButton) {
  CManagerTabBar bar;
  ASSERT_TRUE(bar.Create(CWnd::FromHandle(main_), CMasterTabBar::kManager));
  ::MoveWindow(bar.GetSafeHwnd(), 0, 0, 800, 600, TRUE);
  bar.LoadLayout(CManagerTabBar::kLayoutKey);
  CPanelView* preview = bar.FindPanelViewOfType(kPanelPreview);
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(bar.FindPanelViewOfType(kPanelInformation), nullptr);
  EXPECT_FALSE(preview->IsMenuButtonVisible());
  EXPECT_FALSE(bar.FindPanelViewOfType(kPanelInformation)->IsMenuButtonVisible());
  const RECT fullText = preview->GetCaptionTextRect();

  bar.ClosePanelOfType(kPanelInformation);
  ASSERT_TRUE(preview->IsMenuButtonVisible());
  EXPECT_EQ(MenuButtonText(*preview), L"Preview");
  // The button sits at the caption's right, and the caption text ends before it.
  RECT place{}, panel{};
  ::GetWindowRect(preview->GetMenuButton()->GetSafeHwnd(), &place);
  ::GetWindowRect(preview->GetSafeHwnd(), &panel);
  EXPECT_EQ(place.right, panel.right - 4);
  EXPECT_EQ(place.top, panel.top + 2);
  EXPECT_EQ(place.bottom, panel.top + CPanelView::CaptionHeight() - 2);
  EXPECT_EQ(preview->GetCaptionTextRect().right, fullText.right - (place.right - place.left) - 3);

  // A click opens the pages: the shown one checked; choosing the other switches the holder.
  ListedMenuItems listed;
  ChooseInNextMenu(1, listed);
  const HWND button = preview->GetMenuButton()->GetSafeHwnd();
  ::SendMessageW(preview->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kPanelMenuButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(listed, (ListedMenuItems{{L"&Preview", true}, {L"&Information", false}}));
  EXPECT_EQ(preview->GetPanelType(), kPanelInformation);
  EXPECT_EQ(MenuButtonText(*preview), L"Information");

  // A preview panel opened beside it: both buttons go again.
  bar.ShowPanelOfType(kPanelPreview);
  CPanelView* second = bar.FindPanelViewOfType(kPanelPreview);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->IsMenuButtonVisible());
  EXPECT_FALSE(preview->IsMenuButtonVisible());
  bar.CloseAllPanelViews();
}

}  // namespace
