// SPDX-License-Identifier: GPL-3.0-or-later
// Sizeable pages in a real modeless sheet: after the user enlarges the sheet, the page that
// becomes active fills the tab's display area; in a wizard it fills the sheet's client area.
// The sizeable sheet follows its own size: its tab control fills it and its active page the
// page area, at once and for pages activated later.
#include "klu/controls/dialogs/sizeable_property_page.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "klu/controls/dialogs/sizeable_property_sheet.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/user.h"

namespace {

std::vector<std::byte> PageTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_CHILD | DS_SETFONT;
  spec.cx = 120;
  spec.cy = 50;
  spec.title = L"Page";
  spec.face = L"MS Shell Dlg 2";
  spec.point_size = 8;
  return kp::ui::DialogTemplateBytes(spec);
}

class Page : public CSizeablePropertyPage {
 public:
  explicit Page(const std::vector<std::byte>& bytes) {
    m_psp.dwFlags |= PSP_DLGINDIRECT;
    m_psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
  }
  size_t Stacked() const { return resizeStack.Count(); }
};

// A window's rectangle in its parent's client coordinates.
RECT InParent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class PlainPage : public CPropertyPage {
 public:
  explicit PlainPage(const std::vector<std::byte>& bytes) {
    m_psp.dwFlags |= PSP_DLGINDIRECT;
    m_psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
  }
};

class SizeablePageTest : public testing::Test {
 protected:
  kp::ui::null_host::Scope host_;
  std::vector<std::byte> template_ = PageTemplate();
};

TEST_F(SizeablePageTest, ThePageThatBecomesActiveFillsTheTabsDisplayArea) {
  CPropertySheet sheet(L"Sheet");
  Page first(template_), second(template_);
  PlainPage plain(template_);
  EXPECT_EQ(0u, first.Stacked());
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  sheet.AddPage(&plain);
  ASSERT_TRUE(sheet.Create());
  RECT outer{};
  sheet.GetWindowRect(&outer);
  SetWindowPos(sheet.m_hWnd, nullptr, 0, 0, outer.right - outer.left + 200, outer.bottom - outer.top + 150,
               SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(sheet.SetActivePage(1));
  // The display area of the tab control, from the sheet's client area as the page takes it.
  RECT expected{};
  GetClientRect(sheet.m_hWnd, &expected);
  SendMessageW(sheet.GetTabControl()->m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&expected));
  const RECT page = InParent(second.m_hWnd);
  EXPECT_TRUE(Same(expected, page)) << page.left << "," << page.top << "," << page.right << "," << page.bottom
                                    << " against " << expected.left << "," << expected.top << "," << expected.right
                                    << "," << expected.bottom;
  RECT client{};
  GetClientRect(sheet.m_hWnd, &client);
  EXPECT_GT(page.right - page.left, client.right - 200 - 40) << "the page grew with the sheet";
  ASSERT_TRUE(sheet.SetActivePage(2));
  EXPECT_FALSE(Same(expected, InParent(plain.m_hWnd))) << "a page of the plain kind keeps its size";
  sheet.DestroyWindow();
}

TEST_F(SizeablePageTest, InAWizardThePageFillsTheSheetsClientArea) {
  CPropertySheet sheet(L"Wizard");
  sheet.SetWizardMode();
  Page first(template_);
  sheet.AddPage(&first);
  ASSERT_TRUE(sheet.Create());
  SendMessageW(first.m_hWnd, WM_NOTIFY, 0, 0);  // a notification without a header is passed on
  ASSERT_TRUE(sheet.SetActivePage(0));
  RECT client{};
  GetClientRect(sheet.m_hWnd, &client);
  EXPECT_TRUE(Same(client, InParent(first.m_hWnd)));
  sheet.DestroyWindow();
}

// Resizes the sheet's window by the amounts.
void Grow(CWnd& sheet, int dx, int dy) {
  RECT outer{};
  sheet.GetWindowRect(&outer);
  SetWindowPos(sheet.m_hWnd, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
               SWP_NOMOVE | SWP_NOZORDER);
}

TEST_F(SizeablePageTest, TheSizeableSheetFillsItselfWithItsTabsAndTheActivePage) {
  CSizeablePropertySheet sheet;
  Page first(template_), second(template_);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(sheet.SetActivePage(1));
  ASSERT_TRUE(sheet.SetActivePage(0));
  for (const auto [dx, dy] : {std::pair{180, 120}, std::pair{-60, -30}}) {
    SCOPED_TRACE(dx);
    Grow(sheet, dx, dy);
    RECT client{};
    GetClientRect(sheet.m_hWnd, &client);
    const HWND tabs = sheet.GetTabControl()->m_hWnd;
    EXPECT_TRUE(Same(client, InParent(tabs))) << "the tab control fills the sheet";
    RECT display = client;
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_TRUE(Same(display, InParent(sheet.GetActivePage()->m_hWnd))) << "the active page fills the display area";
  }
  ASSERT_TRUE(sheet.SetActivePage(1));
  EXPECT_TRUE(Same(InParent(first.m_hWnd), InParent(second.m_hWnd))) << "a page made at another size follows";
  EXPECT_TRUE(sheet.IsKindOf(RUNTIME_CLASS(CPropertySheet)));
  sheet.DestroyWindow();
}

TEST_F(SizeablePageTest, ASizeableWizardSheetGivesItsPageTheWholeClientArea) {
  CSizeablePropertySheet sheet;
  sheet.SetWizardMode();
  Page first(template_);
  sheet.AddPage(&first);
  ASSERT_TRUE(sheet.Create());
  Grow(sheet, 150, 90);
  RECT client{};
  GetClientRect(sheet.m_hWnd, &client);
  EXPECT_TRUE(Same(client, InParent(first.m_hWnd)));
  sheet.DestroyWindow();
}

}  // namespace
