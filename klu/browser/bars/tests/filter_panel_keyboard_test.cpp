// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard and the filter bar's panels, in a browser window on the headless host: a panel
// made hidden leaves the keyboard where it is, and Enter and Escape typed in the text panel's
// field, taken by the message loop's pre-translation as the loop takes every key from the
// window that has the keyboard, refilter or close the condition panels.
#include <gtest/gtest.h>

#include "klu/browser/bars/filter_bar_text.h"
#include "klu/browser/bars/tests/filter_panel_test.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"

namespace {

namespace null_host = kp::ui::null_host;

class FilterPanelKeyboardTest : public FilterPanelTest {
 protected:
  FilterPanelKeyboardTest()
      : FilterPanelTest("Software\\KelvoTest\\FilterPanelKeyboard", L"FilterPanelKeyboardMain", "filter-panel-keyboard") {}
};

TEST_F(FilterPanelKeyboardTest, APanelMadeHiddenLeavesTheKeyboardWhereItIs) {
  CKluBrowserFilterBar_Text added;
  ::SetFocus(browser_.Thumbs().GetSafeHwnd());
  Bar().AddPanel(CKluBrowserFilterBar::kTextPanel, &added);
  ASSERT_NE(added.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(CKluBrowserFilterBar::IsPanelShown(&added));
  EXPECT_EQ(::GetFocus(), browser_.Thumbs().GetSafeHwnd());
  Bar().AddPanel(CKluBrowserFilterBar::kTextPanel, &Bar().TextPanel());
}

TEST_F(FilterPanelKeyboardTest, EnterInTheFieldRefiltersAndEscapeClosesTheConditionPanels) {
  const struct {
    const char* key;
    WPARAM code;
    bool panelShown;
    const char* query;
  } keys[] = {
      {"Enter", VK_RETURN, true, "index://ft:boats"},
      {"Escape", VK_ESCAPE, false, "index://*"},
  };
  CKluBrowserFilterBar_Text& panel = Bar().TextPanel();
  for (const auto& key : keys) {
    SCOPED_TRACE(key.key);
    kp::ComPtr<IKluPath> query;
    ASSERT_EQ(KluCreateIndexQueryPath(L"index://ft:harbour", query.Put()), S_OK);
    browser_.BrowseToFolder(query.Get());
    ASSERT_TRUE(CKluBrowserFilterBar::IsPanelShown(&panel));
    const HWND edit = ::GetDlgItem(panel.GetSafeHwnd(), CKluBrowserFilterBar_Text::kEditId);
    ::SetFocus(edit);
    ::SetWindowTextW(edit, L"boats");
    MSG typed{};
    typed.hwnd = edit;
    typed.message = WM_KEYDOWN;
    typed.wParam = key.code;
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(main_, &typed)) << "the panel takes the key";
    EXPECT_EQ(::GetFocus(), browser_.Thumbs().GetSafeHwnd()) << "the browser hands the keyboard to its thumbnails";
    EXPECT_EQ(CKluBrowserFilterBar::IsPanelShown(&panel), key.panelShown);
    null_host::AdvanceClock(CKluBrowserFilterBar_Main::kRefilterDelayMs);
    EXPECT_EQ(OpenQuery(), key.query);
    browser_.BrowseToFolder(nullptr);
  }
}

}  // namespace
