// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's and the Manager's rebars on the headless host: the band layout both keep under
// one key, each skipping the other's bands; the drop-down callback a caller gives a navigation
// button; every band resized for a new icon size, and refitted to its bar after a layout
// change; and the navigation bar hidden from the tool bar menu, at once and for the next start.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/browser_rebar.h"
#include "klu/browser/buttons/combo_button.h"
#include "klu/browser/manager_rebar.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "platform/ui/host_null.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;

constexpr wchar_t kRebarKey[] = L"Rebars11\\BrowserRebar";
constexpr RECT kPlace{0, 0, 700, 40};

// Rebars go as the window layer destroys them, which stores their layout.
struct DestroyRebar {
  void operator()(CKluNavigationReBar* rebar) const {
    if (rebar->GetSafeHwnd() != nullptr) rebar->DestroyWindow();
    delete rebar;
  }
};
using Rebar = std::unique_ptr<CKluNavigationReBar, DestroyRebar>;

struct Band {
  UINT id;
  UINT cx;
  bool lineBreak;
  bool operator==(const Band&) const = default;
};

class NavigationRebarTest : public BrowserWindowTest {
 protected:
  NavigationRebarTest() : BrowserWindowTest("Software\\KelvoNavigationRebarTest", L"NavigationRebarMain", "rebars") {}

  CWnd* Main() { return CWnd::FromHandle(main_); }
  // A rebar of the kind made in the main window and working for it.
  Rebar Make(bool manager) {
    if (manager) {
      auto* rebar = new CKluManagerReBar;
      EXPECT_TRUE(rebar->Create(kPlace, Main(), CKluManagerReBar::kControlId, Main()));
      return Rebar(rebar);
    }
    auto* rebar = new CKluBrowserReBar;
    EXPECT_TRUE(rebar->Create(kPlace, Main(), CKluBrowserReBar::kControlId, Main()));
    return Rebar(rebar);
  }
  static REBARBANDINFOW Info(const CKluNavigationReBar& rebar, UINT index) {
    REBARBANDINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = RBBIM_ID | RBBIM_SIZE | RBBIM_STYLE | RBBIM_CHILDSIZE;
    ::SendMessageW(rebar.GetSafeHwnd(), RB_GETBANDINFOW, index, reinterpret_cast<LPARAM>(&info));
    return info;
  }
  static std::vector<Band> Bands(const CKluNavigationReBar& rebar) {
    std::vector<Band> bands;
    const UINT count = static_cast<UINT>(::SendMessageW(rebar.GetSafeHwnd(), RB_GETBANDCOUNT, 0, 0));
    for (UINT i = 0; i < count; ++i) {
      const REBARBANDINFOW info = Info(rebar, i);
      bands.push_back({info.wID, info.cx, (info.fStyle & RBBS_BREAK) != 0});
    }
    return bands;
  }
  static bool Hidden(const CKluNavigationReBar& rebar, int bar) {
    return (Info(rebar, static_cast<UINT>(rebar.BandIndexOfBar(bar))).fStyle & RBBS_HIDDEN) != 0;
  }
};

// Whichever rebar wrote the layout, the other restores none of its bands: its own keep the
// widths and breaks they are made with.
TEST_F(NavigationRebarTest, BothRebarsStoreUnderOneKeyAndSkipTheOthersBands) {
  const struct {
    bool writerIsManager;
    std::vector<UINT> written;
  } rows[] = {{true, {CKluManagerReBar::kMainBand, CKluManagerReBar::kUserBand}},
              {false, {CKluBrowserReBar::kNavigateBand}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.writerIsManager);
    KbaDeleteRegKeyRecursiveW(kRebarKey, 0);
    std::vector<Band> fresh = Bands(*Make(!row.writerIsManager));
    KbaDeleteRegKeyRecursiveW(kRebarKey, 0);

    Rebar writer = Make(row.writerIsManager);
    REBARBANDINFOW info = Info(*writer, 0);
    info.fMask = RBBIM_SIZE | RBBIM_STYLE;
    info.cx = 333;
    info.fStyle ^= RBBS_BREAK;
    writer->SetBandInfo(0, &info);
    writer->DestroyWindow();
    std::vector<UINT> written;
    const int count = KbaLoadRegIntW(kRebarKey, L"BandCount", 0, 0, 50, 0);
    for (int i = 0; i < count; ++i) {
      written.push_back(static_cast<UINT>(
          KbaLoadRegIntW(kRebarKey, (L"ID_" + std::to_wstring(i)).c_str(), 0, 0, 65535, 0)));
    }
    EXPECT_EQ(written, row.written);
    EXPECT_EQ(KbaLoadRegIntW(kRebarKey, L"cx_0", 0, 0, 65535, 0), 333);

    EXPECT_EQ(Bands(*Make(!row.writerIsManager)), fresh);
  }
}

// The arrow of a button with a callback runs it with its context; every other arrow still
// notifies the command target, and a command without a drop-down button takes no callback.
// Rebuilding the bars keeps the callback.
TEST_F(NavigationRebarTest, AButtonCallbackRunsOnItsArrowInPlaceOfTheNotification) {
  std::vector<int> notified;
  log_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    const auto* notice = reinterpret_cast<const SExtToolBarDropDown*>(lParam);
    if (message != WM_NOTIFY || notice->hdr.code != kToolBarDropDownNotify) return std::nullopt;
    notified.push_back(notice->id);
    return 1;
  });
  struct Call {
    HWND button;
    void* context;
  };
  static std::vector<Call> calls;
  calls.clear();
  const ThemeButtonDropDown callback = [](HWND button, void* context) {
    calls.push_back({button, context});
    return 1;
  };
  int back = 0;
  int forward = 0;
  int none = 0;
  const struct {
    UINT command;
    void* context;
  } given[] = {{CKluBrowser::kBackCommand, &back},
               {CKluBrowser::kForwardCommand, &forward},
               {CKluBrowserReBar::kDriveBoxId, &none},
               {4321, &none}};

  for (const bool manager : {true, false}) {
    SCOPED_TRACE(manager);
    Rebar rebar = Make(manager);
    for (const auto& row : given) rebar->SetButtonCallback(row.command, callback, row.context);
    for (const bool rebuilt : {false, true}) {
      SCOPED_TRACE(rebuilt);
      if (rebuilt) rebar->OnOptionsChanged(-1, FALSE, 0);
      for (int bar = 0; bar <= 2; ++bar) {
        CExtToolBarCtrl* tools = rebar->GetToolBar(bar);
        if (tools == nullptr) continue;
        const struct {
          UINT command;
          void* context;  // null: the target is notified
        } arrows[] = {{CKluBrowser::kBackCommand, &back}, {CKluBrowser::kForwardCommand, &forward}, {10365, nullptr}};
        for (const auto& arrow : arrows) {
          calls.clear();
          notified.clear();
          const SExtToolBarItem* item = tools->FindItem(static_cast<int>(arrow.command));
          ASSERT_NE(item, nullptr) << arrow.command;
          const int x = static_cast<CComboButton*>(item->control.get())->ArrowLeft() + 2;
          ::SendMessageW(item->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 4));
          ::SendMessageW(item->window, WM_LBUTTONUP, 0, MAKELPARAM(x, 4));
          if (arrow.context == nullptr) {
            EXPECT_TRUE(calls.empty()) << arrow.command;
            EXPECT_EQ(notified, std::vector<int>{static_cast<int>(arrow.command)});
          } else {
            ASSERT_EQ(calls.size(), 1u) << arrow.command;
            EXPECT_EQ(calls[0].button, item->window);
            EXPECT_EQ(calls[0].context, arrow.context);
            EXPECT_TRUE(notified.empty()) << arrow.command;
          }
        }
      }
    }
  }
}

// A new icon size gives every band of both rebars the button height of that size and the width
// of its bar's items.
TEST_F(NavigationRebarTest, AnIconSizeChangeResizesEveryBand) {
  for (const bool manager : {true, false}) {
    Rebar rebar = Make(manager);
    for (const int mode : {1, 0}) {
      SCOPED_TRACE(testing::Message() << manager << " " << mode);
      rebar->OnOptionsChanged(-1, TRUE, mode);
      int icon = 0;
      int button = 0;
      CThemeManager::GetToolButtonSize(mode == 1, &icon, &button);
      for (int bar = 0; bar <= 2; ++bar) {
        CExtToolBarCtrl* tools = rebar->GetToolBar(bar);
        if (tools == nullptr) continue;
        const REBARBANDINFOW info = Info(*rebar, static_cast<UINT>(rebar->BandIndexOfBar(bar)));
        EXPECT_EQ(static_cast<int>(info.cyMinChild), button) << bar;
        EXPECT_EQ(static_cast<int>(info.cxMinChild), tools->CalcGroupWidth(tools->GetItemGroup())) << bar;
        const SExtToolBarItem* back = tools->FindItem(static_cast<int>(CKluBrowser::kBackCommand));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(static_cast<CComboButton*>(back->control.get())->GetIconSize(), icon) << bar;
      }
    }
  }
}

// A changed stored layout reaches the bar of either rebar that shows it: the bar shows the
// layout, its band is at least as wide as the bar's items (the Manager's bands exactly so; the
// browser's only band then fills its row) and keeps its height, and the drive box still
// reaches the bar's right edge.
TEST_F(NavigationRebarTest, AChangedLayoutRefitsTheBandOfItsBar) {
  for (const bool manager : {true, false}) {
    Rebar rebar = Make(manager);
    for (int bar = 0; bar <= 2; ++bar) {
      CExtToolBarCtrl* tools = rebar->GetToolBar(bar);
      if (tools == nullptr) continue;
      SCOPED_TRACE(testing::Message() << manager << " " << bar);
      const UINT index = static_cast<UINT>(rebar->BandIndexOfBar(bar));
      const REBARBANDINFOW before = Info(*rebar, index);
      const int wide = tools->CalcGroupWidth(tools->GetItemGroup());
      // Every other item of the stored layout, the drive box kept.
      std::vector<SExtToolBarEntry> fewer;
      const std::vector<SExtToolBarEntry>& items = theToolBarLayouts.GetLayout(bar)->items;
      for (size_t i = 0; i < items.size(); ++i) {
        if (i % 2 == 0 || items[i].id == static_cast<int>(CKluBrowserReBar::kDriveBoxId)) fewer.push_back(items[i]);
      }
      theToolBarLayouts.SetLayout(bar, fewer);
      rebar->OnOptionsChanged(bar, FALSE, 0);
      EXPECT_EQ(tools->Entries(), fewer);
      const int narrow = tools->CalcGroupWidth(tools->GetItemGroup());
      EXPECT_LT(narrow, wide);
      const REBARBANDINFOW after = Info(*rebar, index);
      EXPECT_EQ(static_cast<int>(after.cxMinChild), narrow);
      if (manager) EXPECT_EQ(static_cast<int>(after.cx), narrow);
      EXPECT_EQ(after.cyMinChild, before.cyMinChild);
      if (const SExtToolBarItem* box = tools->FindItem(static_cast<int>(CKluBrowserReBar::kDriveBoxId))) {
        RECT client{}, place{};
        ::GetClientRect(tools->GetSafeHwnd(), &client);
        ::GetWindowRect(box->window, &place);
        ::MapWindowPoints(nullptr, tools->GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.right, client.right - 3);
      }
      theToolBarLayouts.ResetToDefaults(bar);
    }
  }
}

// The navigation bar chosen off in the browser's rebar menu goes at once, is stored hidden and
// stays hidden in the rebar of the next start.
TEST_F(NavigationRebarTest, HidingTheNavigationBarFromTheMenuHoldsForTheNextStart) {
  // The shell lists the browser among the windows the layouts tell.
  coordinator_.AddBrowser(&browser_);
  CKluBrowserReBar& rebar = browser_.GetReBar();
  const int bar = CKluBrowserReBar::kNavigateToolBar;
  ASSERT_FALSE(Hidden(rebar, bar));
  const UINT command = CKluNavigationReBar::kFirstBarCommand + static_cast<UINT>(bar);
  host::WhenIdle([command] {
    auto* level = static_cast<CExtMenuPopup*>(
        CWnd::FromHandlePermanent(::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr)));
    if (level == nullptr) return;
    for (int i = 0; i < level->ItemCount(); ++i) {
      // The choice closes the menu and its popup.
      if (level->Item(i).nCommand != command) continue;
      level->ActivateItem(i);
      return;
    }
  });
  RECT place{};
  rebar.GetWindowRect(&place);
  ::SendMessageW(rebar.GetSafeHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(rebar.GetSafeHwnd()),
                 MAKELPARAM(place.left + 2, place.top + 2));
  EXPECT_TRUE(Hidden(rebar, bar)) << "at once";
  rebar.DestroyWindow();
  const CString key = theToolBarLayouts.GetLayout(bar)->key;
  EXPECT_EQ(KbaLoadRegIntW(key.GetString(), L"bVisible", -1, -1, 1, 0), 0);

  // The next start reads the layouts from the registry, then makes its rebar.
  theToolBarLayouts.SetVisible(bar, TRUE);
  theToolBarLayouts.Load(bar, nullptr);
  Rebar next = Make(false);
  EXPECT_TRUE(Hidden(*next, bar));
  coordinator_.RemoveBrowser(&browser_);
}

}  // namespace
