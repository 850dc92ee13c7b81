// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's filter info bar, shown while the user's filter conditions hold, and its search
// bar, shown while a search is pending or running; both across the top of the view, below the
// browser's other top bars.
#include "klu/browser/browser_frame.h"
#include "klu/shell/options/options_record.h"

namespace {

// The filter info bar: clear the conditions, open the filter dialog; its text.
constexpr UINT kClearFilterText = 30071;
constexpr UINT kFilterDialogText = 30072;
constexpr UINT kFilterInfoText = 30073;
// The search bar as it is made: stop the search; searching.
constexpr UINT kStopSearchText = 30088;
constexpr UINT kSearchingText = 30090;

}  // namespace

BOOL CKluBrowser::CreateNoticeBars() {
  m_wndFilterInfoBar.SetButton(0, kClearFilterText, kClearFilterCommand);
  m_wndFilterInfoBar.SetButton(1, kFilterDialogText, kFilterDialogCommand);
  m_wndFilterInfoBar.SetButtonCount(2);
  m_wndFilterInfoBar.SetText(kFilterInfoText);
  m_wndFilterInfoBar.SetLinesAtBottom(TRUE);
  m_wndSearchBar.SetButton(0, kStopSearchText, kStopSearchCommand);
  m_wndSearchBar.SetButtonCount(1);
  m_wndSearchBar.SetText(kSearchingText);
  m_wndSearchBar.SetLinesAtBottom(TRUE);
  return m_wndFilterInfoBar.CreateIn(this, kFilterInfoBarId) && m_wndSearchBar.CreateIn(this, kSearchBarId);
}

CKluBrowserBar& CKluBrowser::FilterInfoBar() {
  CreateHiddenBars();
  return m_wndFilterInfoBar;
}

CKluBrowserBar& CKluBrowser::SearchBar() {
  CreateHiddenBars();
  return m_wndSearchBar;
}

void CKluBrowser::LayoutNoticeBars(RECT& rest) {
  constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE;
  const auto place = [&](CKluBrowserBar& bar, bool shown) {
    if (bar.GetSafeHwnd() == nullptr) return;
    if (!shown) {
      bar.ShowWindow(SW_HIDE);
      return;
    }
    const int height = bar.GetBarHeight();
    bar.SetWindowPos(nullptr, rest.left, rest.top, rest.right - rest.left, height, kPlace | SWP_SHOWWINDOW);
    rest.top += height;
  };
  place(m_wndFilterInfoBar, !IsFilterEmpty());
  place(m_wndSearchBar, IsSearchBarShown());
}

void CKluBrowser::ShowSearchBarState() {
  if (m_searchBar.text == 0) return;
  CreateHiddenBars();
  m_wndSearchBar.SetText(m_searchBar.text);
  m_wndSearchBar.SetButton(0, m_searchBar.buttonText, m_searchBar.buttonCommand);
  m_wndSearchBar.SetButtonCount(1);
}

void CKluBrowser::PassOptionsToNoticeBars(WPARAM wParam, LPARAM lParam) {
  for (CKluBrowserBar* bar : {&m_wndFilterInfoBar, &m_wndSearchBar}) {
    if (bar->GetSafeHwnd() != nullptr) bar->SendMessage(WM_KLU_OPTIONSCHANGED, wParam, lParam);
  }
}

BOOL CKluBrowser::OnNoticeBarCommand(WPARAM wParam, LPARAM lParam) {
  const HWND sender = reinterpret_cast<HWND>(lParam);
  if (sender == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
  const HWND bar = ::GetParent(sender);
  if (bar == nullptr || (bar != m_wndFilterInfoBar.GetSafeHwnd() && bar != m_wndSearchBar.GetSafeHwnd())) {
    return FALSE;
  }
  return OnCommand(LOWORD(wParam));
}
