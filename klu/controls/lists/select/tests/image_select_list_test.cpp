// SPDX-License-Identifier: GPL-3.0-or-later
// The image select list on the headless host: zoom steps through its two buttons (the parent
// told every time), check box, image and caption places in every cell, and the bottom strip
// kept along the bottom edge when the list is resized, its label, the buttons' tips from the
// language module and their magnifier icons read back from the buttons' pixels.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "klu/controls/lists/select/image_select_list.h"
#include "klu/controls/lists/tests/list_test_support.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "platform/gdi/blit.h"
#include "platform/ui/tooltip.h"

namespace {

using SelectListTest = ListTest;

std::tuple<LONG, LONG, LONG, LONG> Box(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

void Press(CImageSelectListCtrl& list, int command, int times, std::vector<int>* sizes) {
  for (int i = 0; i < times; ++i) {
    list.SendMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
    sizes->push_back(list.GetItemSize().cx);
    EXPECT_EQ(list.GetItemSize().cx, list.GetItemSize().cy) << "cells stay square";
  }
}

TEST_F(SelectListTest, TheButtonsZoomBySteps_StopAtTheLimitsAndAlwaysTellTheParent) {
  CImageSelectListCtrl list;
  Make(list, 400, 300, 6);
  EXPECT_EQ(120, list.GetItemSize().cx);
  std::vector<int> sizes;
  Press(list, kImageSelectLarger, 13, &sizes);
  EXPECT_EQ(sizes, (std::vector<int>{126, 132, 139, 146, 153, 161, 169, 177, 186, 195, 205, 215, 215}));
  EXPECT_EQ(13u, parent_.Take(kExtListKeyExpand).size()) << "the thirteenth press still notifies";
  sizes.clear();
  Press(list, kImageSelectSmaller, 22, &sizes);
  EXPECT_EQ(std::vector<int>(sizes.end() - 10, sizes.end()),
            (std::vector<int>{114, 109, 104, 99, 94, 90, 86, 82, 82, 82}));
  EXPECT_EQ(22u, parent_.Take(kExtListKeyCollapse).size());
}

TEST_F(SelectListTest, EveryCellHasItsCheckBoxAtTwoTwoAndItsImageAboveTheCaption) {
  CImageSelectListCtrl list;
  Make(list, 400, 300, 6);
  const int caption = theThemeManager.GetDialogFontHeight() + 8;
  for (const int zoom : {0, 3}) {
    std::vector<int> sizes;
    Press(list, kImageSelectLarger, zoom, &sizes);
    for (int i = 0; i < list.GetItemCount(); ++i) {
      const RECT cell = list.GetItemRect(i);
      const RECT box = list.GetCheckBoxRect(i);
      EXPECT_EQ(Box(RECT{cell.left + 2, cell.top + 2, cell.left + 15, cell.top + 15}), Box(box)) << i;
      EXPECT_EQ(Box(RECT{cell.left + 6, cell.top + 6, cell.right - 6, cell.bottom - caption}), Box(list.GetImageRect(i)));
      EXPECT_EQ(Box(RECT{cell.left + 6, cell.bottom - caption, cell.right - 6, cell.bottom}), Box(list.GetTextRect(i)));
    }
  }
  // Cells are outlined in the shadow colour inside a lighter edge, on the window colour.
  std::vector<int> sizes;
  Press(list, kImageSelectSmaller, 9, &sizes);  // 82: three short rows leave the bottom free
  list.Invalidate(FALSE);
  list.UpdateWindow();
  const ColorScheme* scheme = theThemeManager.GetColorScheme(FALSE);
  const RECT cell = list.GetItemRect(1);
  const HDC dc = ::GetDC(list.m_hWnd);
  EXPECT_EQ(scheme->clrShadow, GetPixel(dc, cell.left, cell.top + 40));
  EXPECT_EQ(scheme->clrShadow, GetPixel(dc, cell.right, cell.top + 40)) << "right edge included";
  EXPECT_EQ(scheme->clrHighlight, GetPixel(dc, cell.left + 1, cell.top + 40));
  const RECT area = list.GetListRect();
  EXPECT_EQ(scheme->clrWindow, GetPixel(dc, area.left + 5, area.bottom - 1)) << "below the last row, bottom edge included";
  ::ReleaseDC(list.m_hWnd, dc);
}

TEST_F(SelectListTest, TheStripStaysAlongTheBottomWhenTheListIsResized) {
  CImageSelectListCtrl list;
  Make(list, 400, 300, 3);
  ASSERT_NE(nullptr, list.ToolBar().m_hWnd);
  for (const SIZE size : {SIZE{400, 300}, SIZE{500, 420}, SIZE{250, 180}}) {
    list.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{}, bar{};
    list.GetClientRect(&client);
    EXPECT_EQ(size.cx - 2, client.right) << "a one-pixel frame";
    ::GetWindowRect(list.ToolBar().m_hWnd, &bar);
    ::MapWindowPoints(nullptr, list.m_hWnd, reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(Box(RECT{0, client.bottom - 28, client.right, client.bottom}), Box(bar)) << size.cx;
    EXPECT_EQ(client.bottom - 28, list.GetListRect().bottom);
  }
  // The frame is one solid pixel of the scheme's shadow colour.
  const HDC dc = ::GetWindowDC(list.m_hWnd);
  list.SendMessage(WM_NCPAINT, 1, 0);
  EXPECT_EQ(theThemeManager.GetColorScheme(FALSE)->clrShadow, GetPixel(dc, 0, 0));
  EXPECT_EQ(theThemeManager.GetColorScheme(FALSE)->clrShadow, GetPixel(dc, 249, 179));
  ::ReleaseDC(list.m_hWnd, dc);
}

TEST_F(SelectListTest, TheStripLabelsItsZoomButtonsWhichShowTheirMagnifiersAndTips) {
  CImageSelectListCtrl list;
  Make(list, 400, 300, 3);
  list.UpdateWindow();
  CExtToolBarCtrl& bar = list.ToolBar();
  const SExtToolBarItem* label = bar.FindItem(kImageSelectLabel);
  ASSERT_NE(nullptr, label);
  wchar_t text[80]{};
  ::GetWindowTextW(label->window, text, 80);
  EXPECT_EQ(std::wstring(L"Thumbnail size:"), text);
  {
    // The strip draws its own face in the list's colours, under a line of its shadow colour.
    bar.UpdateWindow();
    const HDC dc = ::GetDC(bar.m_hWnd);
    EXPECT_EQ(theThemeManager.GetColorScheme(FALSE)->clrShadow, ::GetPixel(dc, 3, 0));
    EXPECT_NE(theThemeManager.GetColorScheme(FALSE)->clrShadow, theThemeManager.GetColorScheme(TRUE)->clrShadow);
    ::ReleaseDC(bar.m_hWnd, dc);
  }
  struct Button {
    int id;
    const wchar_t* tip;
    int icon;
    int signPixels;  // the plus or the minus in the lens
  };
  const Button buttons[] = {{kImageSelectLarger, L"Zoom in", 70, 9}, {kImageSelectSmaller, L"Zoom out", 71, 5}};
  for (const Button& b : buttons) {
    CThemeToolBarButton* button = bar.GetToolButton(b.id);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(b.icon, button->GetIcon());
    wchar_t tip[80]{};
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = bar.m_hWnd;
    info.uId = reinterpret_cast<UINT_PTR>(button->m_hWnd);
    info.uFlags = TTF_IDISHWND;
    info.lpszText = tip;
    bar.GetToolTip().SendMessage(TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::wstring(b.tip), tip);
    button->UpdateWindow();
    RECT r{};
    button->GetClientRect(&r);
    const HDC dc = ::GetDC(button->m_hWnd);
    int sign = 0;
    for (int y = 0; y < r.bottom; ++y) {
      for (int x = 0; x < r.right; ++x) sign += ::GetPixel(dc, x, y) == RGB(0x20, 0x4A, 0x87);
    }
    ::ReleaseDC(button->m_hWnd, dc);
    EXPECT_EQ(b.signPixels, sign) << b.tip;
  }
}

}  // namespace
