// SPDX-License-Identifier: GPL-3.0-or-later
// The panel list: panels stacked under their headers, a header click collapsing its panel, the
// header check box and options button reaching the container, the show-or-hide menu, the
// scroll range with its one spare row, the wheel, and Tab across panels.
#include "klu/controls/panels/panel_list.h"

#include <gtest/gtest.h>

#include "kba/registry.h"
#include "klu/controls/panels/panel_container.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/host_null.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// A container that counts its header's check and options events.
class CountingContainer : public CExtPanelContainer {
 public:
  // The tests stack these containers in one list, drive it with mouse, wheel, scroll and key
  // messages or its menu commands, and then compare header and body rectangles, window places and
  // the containers' own flags. Add builds a container with some edit rows, lays it out and hands
  // it to the list; tests that check places then call LayoutPanels. The overrides only record what
  // the list passes on, so a test can tell a header's check box or options click from one that
  // collapses the panel.
  void OnCheckChanged(BOOL checked) override { checks.push_back(checked); }
  void OnOptions() override { ++options; }
  std::vector<BOOL> checks;
  int options = 0;
};

class PanelListTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot("Software\\KelvoPanelListTest");
    KbaDeleteRegKeyRecursiveW(L"Panels", 0);
    theThemeManager.Initialize(3, 0, 100, 0);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 500, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    // A list 260 wide and 400 high; the header widths and the scroll limits below follow from this
    // size.
    ASSERT_TRUE(list_.Create(&parent_, RECT{0, 0, 260, 400}, 70));
  }
  void TearDown() override {
    // The list is destroyed before its parent window and before the theme manager is released.
    list_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  // A panel of `edits` edit rows.
  CountingContainer* Add(const wchar_t* caption, int edits, BOOL check = FALSE, BOOL options = FALSE) {
    auto* container = new CountingContainer();
    // The key comes from the caption, so two panels with the same caption in one test would share
    // their stored state.
    const CString key = CString(L"Panels\\") + caption;
    EXPECT_TRUE(container->Create(&list_, RECT{0, 0, 240, 50}, 0, key.GetString(), check, options));
    for (int i = 0; i < edits; ++i) container->AddEdit(static_cast<UINT>(i + 1), L"Field:", 1, FALSE, 0x100);
    // The list stacks panels by their nHeight, so it has to be worked out before the panel is
    // added.
    container->RecalcLayout();
    PanelEntry entry;
    entry.strCaption = caption;
    entry.pContainer = container;
    list_.AddPanel(entry);
    return container;
  }
  void ClickHeader(int panel, int x) {
    const RECT r = list_.GetHeaderRect(panel);
    // Headers are parts of the list window, not windows of their own, so the click goes to the
    // list in its client coordinates. x counts from the header's left edge: the tests use 10 for
    // the check box, 30 for the options button and 100 for the plain caption.
    SendMessageW(list_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + x, (r.top + r.bottom) / 2));
  }
  int ClientHeight() const {
    RECT client{};
    GetClientRect(list_.m_hWnd, &client);
    return client.bottom;
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"PanelListOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CExtPanelCtrl list_;
};

TEST_F(PanelListTest, PanelsStackUnderTheirHeadersAndCollapseOnAClick) {
  CountingContainer* first = Add(L"Camera", 2);
  CountingContainer* second = Add(L"Place", 1);
  list_.LayoutPanels();
  const RECT h0 = list_.GetHeaderRect(0), b0 = list_.GetBodyRect(0), h1 = list_.GetHeaderRect(1);
  EXPECT_EQ(1, h0.left);
  EXPECT_EQ(0, h0.top);
  EXPECT_EQ(25, h0.bottom);
  // The header leaves room for the scroll bar and one pixel on the right, as it does one pixel on
  // the left.
  EXPECT_EQ(260 - list_.nScrollWidth - 1, h0.right);
  EXPECT_EQ(first->nHeight, b0.bottom - b0.top);
  EXPECT_EQ(b0.bottom, h1.top);
  // Two headers of 25 plus the two bodies; nothing lies between the panels.
  EXPECT_EQ(50 + first->nHeight + second->nHeight, list_.GetTotalHeight());
  RECT place{};
  GetWindowRect(first->m_hWnd, &place);
  MapWindowPoints(nullptr, list_.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(b0.top, place.top);
  EXPECT_EQ(b0.left, place.left);

  ClickHeader(0, 100);
  EXPECT_FALSE(first->bExpanded) << "copied to the container";
  EXPECT_FALSE(IsWindowVisible(first->m_hWnd));
  // The collapsed body takes no room, so the second header follows directly on the first one's 25
  // rows.
  EXPECT_EQ(25, list_.GetHeaderRect(1).top);
  ClickHeader(0, 100);
  EXPECT_TRUE(IsWindowVisible(first->m_hWnd));
}

TEST_F(PanelListTest, TheHeaderCheckBoxAndOptionsButtonReachTheContainer) {
  CountingContainer* panel = Add(L"Filter", 1, TRUE, TRUE);
  list_.LayoutPanels();
  const RECT r = list_.GetHeaderRect(0);
  // The square at the header's right end, 25 on a side, less 6 on each edge, leaves 13 by 13
  // pixels to search.
  const RECT glyph{r.right - 25 + 6, r.top + 6, r.right - 6, r.bottom - 6};
  const auto count = [&](COLORREF colour) {
    const HDC dc = GetDC(list_.m_hWnd);
    // Paints the list afresh on every call, so each count reflects the state at that moment and
    // not an earlier drawing.
    SendMessageW(list_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    int n = 0;
    for (int y = glyph.top; y < glyph.bottom; ++y) {
      for (int x = glyph.left; x < glyph.right; ++x) n += GetPixel(dc, x, y) == colour;
    }
    ReleaseDC(list_.m_hWnd, dc);
    return n;
  };
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  EXPECT_GT(count(s.clrWindowText), 0) << "checked: the glyph in the text colour";

  ClickHeader(0, 10);
  ASSERT_EQ(1u, panel->checks.size());
  // The panel starts out checked, so the first click reports FALSE.
  EXPECT_FALSE(panel->checks[0]);
  EXPECT_FALSE(panel->bChecked);
  EXPECT_TRUE(panel->bExpanded) << "the check box does not collapse";
  EXPECT_EQ(0, count(s.clrWindowText)) << "cleared: greyed";
  EXPECT_GT(count(s.clrGrayText), 0);
  ClickHeader(0, 30);
  EXPECT_EQ(1, panel->options);
  // Still one check event: the options click did not touch the check box.
  EXPECT_EQ(1u, panel->checks.size());
}

TEST_F(PanelListTest, TheMenuHidesAndShowsPanels) {
  Add(L"Camera", 2);
  CountingContainer* place = Add(L"Place", 1);
  list_.LayoutPanels();
  const int total = list_.GetTotalHeight();
  // A panel's command is the first command plus its position, so this one hides the second panel.
  // Given again at the end of the test, it shows it.
  list_.OnPanelMenuCommand(CExtPanelCtrl::kFirstPanelCommand + 1);
  EXPECT_FALSE(place->bVisible);
  // Both the header's 25 rows and the body go from the total.
  EXPECT_EQ(total - 25 - place->nHeight, list_.GetTotalHeight()) << "takes no space";
  const RECT hidden = list_.GetHeaderRect(1);
  EXPECT_TRUE(IsRectEmpty(&hidden));
  const HMENU menu = list_.BuildPanelMenu();
  ASSERT_NE(nullptr, menu);
  // The hidden panel keeps its menu entry, only without the mark; otherwise there would be no way
  // to bring it back from here.
  ASSERT_EQ(2, GetMenuItemCount(menu));
  wchar_t text[32] = {};
  GetMenuStringW(menu, 101, text, 32, MF_BYCOMMAND);
  EXPECT_STREQ(L"Place", text);
  EXPECT_EQ(MF_CHECKED, GetMenuState(menu, 100, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(0u, GetMenuState(menu, 101, MF_BYCOMMAND) & MF_CHECKED);
  DestroyMenu(menu);
  list_.OnPanelMenuCommand(CExtPanelCtrl::kFirstPanelCommand + 1);
  EXPECT_EQ(total, list_.GetTotalHeight());
  EXPECT_TRUE(IsWindowVisible(place->m_hWnd));
}

TEST_F(PanelListTest, ScrollingKeepsOneSpareRowAndIgnoresAShortColumn) {
  Add(L"Short", 1);
  list_.LayoutPanels();
  const POINT inside{list_.GetHeaderRect(0).left + 150, 150};
  // One notch down is -120 in the high word of wParam; the cast to WORD keeps its sign bits out of
  // the rest.
  SendMessageW(list_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(inside.x, inside.y));
  SendMessageW(list_.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(0, list_.nScrollPos) << "shorter than the window";

  // Ten more panels after the short one, so the last has position 10.
  for (const wchar_t* caption : {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J"}) Add(caption, 3);
  list_.LayoutPanels();
  const int total = list_.GetTotalHeight();
  ASSERT_GT(total, ClientHeight());
  SendMessageW(list_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  // One notch moves the column by 45 pixels, and the notch back returns it to 0.
  EXPECT_EQ(45, list_.nScrollPos);
  SendMessageW(list_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(0, list_.nScrollPos);
  // 60000 lies far past the end, so the position is cut to its maximum. With a total of 1000 and a
  // client height of 400 that would be 601, which puts the last body's bottom at 399, one row
  // above the edge.
  SendMessageW(list_.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 60000), 0);
  EXPECT_EQ(total + 1 - ClientHeight(), list_.nScrollPos) << "one empty row below the last panel";
  EXPECT_EQ(-list_.nScrollPos, list_.GetHeaderRect(0).top);
  const RECT last = list_.GetBodyRect(10);
  EXPECT_EQ(ClientHeight() - 1, last.bottom);
  RECT place{};
  GetWindowRect(list_.GetPanel(10)->pContainer->m_hWnd, &place);
  MapWindowPoints(nullptr, list_.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(last.top, place.top) << "the containers moved with the column";
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  list_.GetScrollBar().GetBarInfo(&info, SIF_ALL);
  EXPECT_EQ(list_.nScrollPos, info.nPos);
  // A Win32 scroll bar stops at nMax - nPage + 1, so a maximum equal to the total allows the one
  // spare row when the page is the client height.
  EXPECT_EQ(total, info.nMax);
}

TEST_F(PanelListTest, TabMovesAcrossPanelsAndWraps) {
  CountingContainer* first = Add(L"One", 2);
  Add(L"Hidden", 1);
  CountingContainer* last = Add(L"Two", 2);
  list_.OnPanelMenuCommand(CExtPanelCtrl::kFirstPanelCommand + 1);
  // Ids start again at 1 in each container, so an item has to be looked up in its own panel.
  const HWND firstEdit = first->FindItem(1)->hWnd, lastEdit = last->FindItem(2)->hWnd;
  SetFocus(lastEdit);
  MSG tab{lastEdit, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(owner_, &tab));
  EXPECT_EQ(firstEdit, GetFocus()) << "from the last item to the first panel's first";
  SetFocus(first->FindItem(2)->hWnd);
  // The message has to name the window that now holds the focus, as the walk starts from it.
  tab.hwnd = GetFocus();
  CWnd::WalkPreTranslateTree(owner_, &tab);
  EXPECT_EQ(last->FindItem(1)->hWnd, GetFocus()) << "over the hidden panel";
  // The message carries no Shift state, so the key has to be held down in the host during the
  // walk. It is released before the check, so that a failure does not leave it pressed.
  null_host::KeyDown(VK_SHIFT);
  SetFocus(firstEdit);
  tab.hwnd = firstEdit;
  CWnd::WalkPreTranslateTree(owner_, &tab);
  null_host::KeyUp(VK_SHIFT);
  EXPECT_EQ(lastEdit, GetFocus()) << "Shift+Tab from the first goes to the last";
}

}  // namespace
