// SPDX-License-Identifier: GPL-3.0-or-later
// The customize sheet on the headless host: the application's flag set for the sheet's
// lifetime, a second sheet ending at once and leaving the flag to the first, and the Manager
// rebar's menu opening it on the tool bar page for the band under the pointer, its customize
// item grey while the sheet is open.
#include "klu/dialogs/customize/customize_ui_sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "klu/browser/manager_rebar.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/keys.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;

class CustomizeSheetTest : public ShellDialogTest {
 protected:
  CustomizeSheetTest() : ShellDialogTest("Software\\KelvoCustomizeSheetTest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    main_ = ::CreateWindowExW(0, log_.ClassName().c_str(), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                              nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    ::DestroyWindow(main_);
    ShellDialogTest::TearDown();
  }
  CWnd* Main() { return CWnd::FromHandle(main_); }
  // The open sheet, found by its caption.
  static CCustomizeUISheet* OpenSheet() {
    const HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, LoadText(30266).c_str());
    return dynamic_cast<CCustomizeUISheet*>(CWnd::FromHandlePermanent(window));
  }
  // Runs the action on the menu once it shows, from the modal loop that waits for it.
  static void WhenMenuShows(std::function<void(CExtMenuPopup&)> action) {
    host::WhenIdle([action] {
      auto* menu = static_cast<CExtMenuPopup*>(
          CWnd::FromHandlePermanent(::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr)));
      if (menu == nullptr) return WhenMenuShows(action);
      action(*menu);
    });
  }
  static int MenuIndex(const CExtMenuPopup& menu, UINT command) {
    for (int i = 0; i < menu.ItemCount(); ++i) {
      if (menu.Item(i).nCommand == command) return i;
    }
    return -1;
  }

  host::MessageLog log_{L"CustomizeSheetMain"};
  HWND main_ = nullptr;
};

TEST_F(CustomizeSheetTest, TheSheetHoldsTheFlagForItsLifetimeAndASecondOneEndsAtOnce) {
  EXPECT_FALSE(IsCustomizeSheetOpen());
  std::optional<INT_PTR> second;
  {
    CCustomizeUISheet sheet(Main(), CCustomizeUISheet::kToolBarPage, 2);
    EXPECT_TRUE(IsCustomizeSheetOpen()) << "from its making";
    host::WhenIdle([&] {
      ASSERT_EQ(OpenSheet(), &sheet);
      EXPECT_EQ(sheet.GetActiveIndex(), static_cast<int>(CCustomizeUISheet::kToolBarPage));
      {
        CCustomizeUISheet again(Main(), CCustomizeUISheet::kMenuPage, 0);
        second = again.DoModal();
      }
      EXPECT_TRUE(IsCustomizeSheetOpen()) << "the second leaves the flag to the first";
      sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(second, std::optional<INT_PTR>(IDCANCEL));
    EXPECT_TRUE(IsCustomizeSheetOpen()) << "until it goes";
  }
  EXPECT_FALSE(IsCustomizeSheetOpen());
}

// The menu's customize item opens the sheet on the tool bar page for the band under the point;
// while the sheet is open the item is grey.
TEST_F(CustomizeSheetTest, TheRebarMenuOpensTheSheetForTheBarUnderThePointAndGreysItMeanwhile) {
  CKluManagerReBar rebar;
  ASSERT_TRUE(rebar.Create(RECT{0, 0, 700, 80}, Main(), CKluManagerReBar::kControlId, Main()));
  const struct {
    int bar;
  } rows[] = {{CKluManagerReBar::kMainToolBar}, {CKluManagerReBar::kUserToolBar}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bar);
    RECT band{};
    rebar.SendMessage(RB_GETRECT, static_cast<WPARAM>(rebar.BandIndexOfBar(row.bar)), reinterpret_cast<LPARAM>(&band));
    POINT point{(band.left + band.right) / 2, (band.top + band.bottom) / 2};
    ::ClientToScreen(rebar.GetSafeHwnd(), &point);
    const LPARAM at = MAKELPARAM(point.x, point.y);
    std::optional<bool> greyBefore, greyWhileOpen;
    std::optional<int> sheetBar, sheetPage;
    WhenMenuShows([&](CExtMenuPopup& menu) {
      const int item = MenuIndex(menu, CKluNavigationReBar::kCustomizeCommand);
      ASSERT_GE(item, 0);
      greyBefore = menu.Item(item).bGrayed != FALSE;
      host::WhenIdle([&] {
        CCustomizeUISheet* sheet = OpenSheet();
        ASSERT_NE(sheet, nullptr);
        sheetBar = sheet->GetToolBar();
        sheetPage = sheet->GetActiveIndex();
        WhenMenuShows([&](CExtMenuPopup& again) {
          greyWhileOpen = again.Item(MenuIndex(again, CKluNavigationReBar::kCustomizeCommand)).bGrayed != FALSE;
          ::PostMessageW(again.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        });
        rebar.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(rebar.GetSafeHwnd()), at);
        sheet->PostMessage(WM_COMMAND, IDCANCEL, 0);
      });
      menu.ActivateItem(item);
    });
    rebar.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(rebar.GetSafeHwnd()), at);
    EXPECT_EQ(greyBefore, std::optional<bool>(false));
    EXPECT_EQ(greyWhileOpen, std::optional<bool>(true));
    EXPECT_EQ(sheetBar, std::optional<int>(row.bar));
    EXPECT_EQ(sheetPage, std::optional<int>(static_cast<int>(CCustomizeUISheet::kToolBarPage)));
    EXPECT_FALSE(IsCustomizeSheetOpen());
  }
  rebar.DestroyWindow();
}

}  // namespace
