// SPDX-License-Identifier: GPL-3.0-or-later
// The image select list on the headless host: zoom steps through its two buttons (the parent
// told every time), check box, image and caption places in every cell, and the bottom strip
// kept along the bottom edge when the list is resized, its label, the buttons' tips from the
// language module and their magnifier icons read back from the buttons' pixels.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "klu/controls/lists/select/image_select_list.h"
#include "klu/controls/lists/tests/list_test_support.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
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

// A list that keeps every caption it is asked to draw, with the band it goes into.
class CaptionRecordingList : public CImageSelectListCtrl {
 public:
  std::vector<std::pair<std::wstring, RECT>> captions;
  void DrawItemText(HDC dc, const wchar_t* text, BOOL selected, BOOL enabled, const RECT& rect, BOOL bold) override {
    captions.emplace_back(text, rect);
    CImageSelectListCtrl::DrawItemText(dc, text, selected, enabled, rect, bold);
  }
};

// A picture of one colour.
HIMAGE SolidPicture(int width, int height, COLORREF colour) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + y * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = GetBValue(colour);
      row[3 * x + 1] = GetGValue(colour);
      row[3 * x + 2] = GetRValue(colour);
    }
  }
  return image;
}

// How many pixels of `rect` on `dc` are `colour`.
int CountColour(HDC dc, const RECT& rect, COLORREF colour) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) count += ::GetPixel(dc, x, y) == colour;
  }
  return count;
}

TEST_F(SelectListTest, EachCellShowsItsTickItsFramedThumbnailAndItsFileNameBelow) {
  CaptionRecordingList list;
  Make(list, 400, 300, 0);
  struct Cell {
    const wchar_t* path;
    const wchar_t* name;  // the caption; none for an item without a file name
    COLORREF photo;
  };
  const Cell cells[] = {{L"/photos/harbour.jpg", L"harbour.jpg", RGB(200, 40, 30)},
                        {L"/photos/market.jpg", L"market.jpg", RGB(30, 160, 60)},
                        {L"/photos/dunes.jpg", nullptr, RGB(40, 60, 200)}};
  for (const Cell& c : cells) {
    ExtListItem* item = NewExtListItem(c.path);
    if (c.name) item->file = new CString(c.name);
    item->thumbnail = SolidPicture(160, 120, c.photo);
    list.AddItem(item, FALSE, FALSE);
  }
  list.RecalcLayout();
  list.Invalidate(FALSE);
  list.UpdateWindow();
  const COLORREF ink = theThemeManager.GetSysColor(COLOR_WINDOWTEXT, 0);
  const COLORREF frame = theThemeManager.GetColorScheme(FALSE)->clrDarkShadow;
  const HDC dc = ::GetDC(list.m_hWnd);
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const RECT image = list.GetImageRect(i), caption = list.GetTextRect(i), tick = list.GetCheckBoxRect(i);
    EXPECT_EQ(cells[i].photo, ::GetPixel(dc, (image.left + image.right) / 2, (image.top + image.bottom) / 2)) << i;
    // 160 x 120 fitted into the box: full width, framed one pixel outside the picture.
    EXPECT_EQ(frame, ::GetPixel(dc, image.left - 1, (image.top + image.bottom) / 2)) << i;
    EXPECT_LT(0, CountColour(dc, tick, ink)) << "the tick of cell " << i;
    EXPECT_EQ(cells[i].name != nullptr, CountColour(dc, caption, ink) > 0) << "the caption band of cell " << i;
  }
  ::ReleaseDC(list.m_hWnd, dc);
  ASSERT_EQ(2u, list.captions.size()) << "one caption for each cell with a file name";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(std::wstring(cells[i].name), list.captions[i].first);
    EXPECT_EQ(Box(list.GetTextRect(i)), Box(list.captions[i].second));
  }
}

TEST_F(SelectListTest, TheSelectedCellIsHighlightedAndTheCurrentOneFramedWhileTheListHasTheFocus) {
  CImageSelectListCtrl list;
  Make(list, 400, 300, 3);
  list.SetCurSel(0, FALSE, FALSE);           // cell 0 selected
  list.SetCurrent(2, FALSE, FALSE, FALSE);   // cell 2 current, not selected; cell 1 neither
  // The colours along a cell's top line inside its frames, and one in its empty caption band.
  const auto looks = [&list](int index) {
    const RECT cell = list.GetItemRect(index);
    const HDC dc = ::GetDC(list.m_hWnd);
    std::vector<COLORREF> pixels;
    for (int x = cell.left + 4; x < cell.right - 4; ++x) pixels.push_back(::GetPixel(dc, x, cell.top + 1));
    pixels.push_back(::GetPixel(dc, cell.left + 30, cell.bottom - 5));
    ::ReleaseDC(list.m_hWnd, dc);
    return pixels;
  };
  for (const bool focused : {true, false}) {
    ::SetFocus(focused ? list.m_hWnd : parent_.m_hWnd);
    list.Invalidate(FALSE);
    list.UpdateWindow();
    const std::vector<COLORREF> plain = looks(1);
    EXPECT_NE(plain.back(), looks(0).back()) << "the selected cell, focused " << focused;
    EXPECT_EQ(plain.back(), looks(2).back()) << "the current cell is not selected";
    EXPECT_EQ(focused, looks(2) != plain) << "the focus rectangle, focused " << focused;
  }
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
