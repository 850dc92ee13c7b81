// SPDX-License-Identifier: GPL-3.0-or-later
// The bars of the browser's albums at the bottom of the view: the disc album bar while the open
// folder lies in a disc album, the web site bar while it lies in a web site.
#include <algorithm>

#include "klu/browser/browser_frame.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/user.h"

namespace {

// The disc album bar: burn the album, compute its size.
constexpr UINT kBurnText = 30067;
constexpr UINT kComputeSizeText = 30068;
constexpr UINT kBurnCommand = 10017;

}  // namespace

// The burn bar gets its buttons and its browser before its window is created, and the size is
// shown only once the window exists. The first bar that cannot be created ends the work with
// FALSE.
BOOL CKluBrowser::CreateAlbumBars() {
  m_wndBurnBar.SetButton(0, kBurnText, kBurnCommand);
  m_wndBurnBar.SetButton(1, kComputeSizeText, CKluBrowserBurnCDBar::kComputeSizeCommand);
  m_wndBurnBar.SetButtonCount(2);
  m_wndBurnBar.SetBrowser(this);
  if (!m_wndBurnBar.CreateIn(this, kBurnBarId)) return FALSE;
  m_wndBurnBar.OnBarNotify(CKluBrowserBurnCDBar::kShowSize);
  if (!m_wndHtmlSiteBar.CreateBar(this)) return FALSE;
  ::SetWindowLongPtrW(m_wndHtmlSiteBar.m_hWnd, GWLP_ID, kHtmlSiteBarId);
  ::SetWindowLongW(m_wndHtmlSiteBar.m_hWnd, GWL_STYLE,
                   ::GetWindowLongW(m_wndHtmlSiteBar.m_hWnd, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  return TRUE;
}

// The bars' windows are not taken for granted: CreateHiddenBars runs before the bar is handed out.
CKluBrowserBurnCDBar& CKluBrowser::BurnBar() {
  CreateHiddenBars();
  return m_wndBurnBar;
}

CKluBrowserHtmlSiteBar& CKluBrowser::HtmlSiteBar() {
  CreateHiddenBars();
  return m_wndHtmlSiteBar;
}

void CKluBrowser::DestroyAlbumBars() {
  if (m_wndBurnBar.GetSafeHwnd() != nullptr) m_wndBurnBar.DestroyWindow();
  if (m_wndHtmlSiteBar.GetSafeHwnd() != nullptr) m_wndHtmlSiteBar.DestroyWindow();
}

// Each shown bar is cut off the bottom of rest, which the caller then has left for the view. With
// rest from 0 to 600 and a bar of 40, the bar lies at 560 to 600 and rest ends at 560. A hidden
// bar takes nothing.
void CKluBrowser::LayoutAlbumBars(RECT& rest) {
  const auto place = [&](HWND bar, bool shown, int asked) {
    if (bar == nullptr) return;
    if (!shown) {
      ::ShowWindow(bar, SW_HIDE);
      return;
    }
    // A bar never gets more than what is left, so rest.bottom does not rise above rest.top.
    const int height = std::min<int>(asked, rest.bottom - rest.top);
    rest.bottom -= height;
    ::SetWindowPos(bar, nullptr, rest.left, rest.bottom, rest.right - rest.left, height,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  };
  // The order decides the stacking: the burn bar is placed first and lies lowest, a site bar goes
  // above it. HasFolder is asked before the folder's own questions.
  place(m_wndBurnBar.GetSafeHwnd(), m_folder.HasFolder() && m_folder.ShowsBurnBar(), m_wndBurnBar.GetBarHeight());
  place(m_wndHtmlSiteBar.GetSafeHwnd(), m_folder.HasFolder() && m_folder.ShowsHtmlSiteBar(),
        m_wndHtmlSiteBar.GetBarHeight());
}

void CKluBrowser::OnAlbumBarsChanged() {
  const bool burn = m_folder.HasFolder() && m_folder.ShowsBurnBar();
  const bool site = m_folder.HasFolder() && m_folder.ShowsHtmlSiteBar();
  // The windows have to exist before the refreshes and the visibility test below use them.
  if (burn || site) CreateHiddenBars();
  RefreshBurnBar();
  if (site) m_wndHtmlSiteBar.Refresh(1);
  // IsWindowVisible is also false while a parent is hidden, so a bar that is wanted then counts as
  // not shown and the layout runs.
  const auto shown = [](const CWnd& bar) { return bar.GetSafeHwnd() != nullptr && ::IsWindowVisible(bar.GetSafeHwnd()); };
  // The layout changes only when a bar comes or goes.
  if (shown(m_wndBurnBar) != burn || shown(m_wndHtmlSiteBar) != site) RecalcLayout();
}

void CKluBrowser::RefreshBurnBar() {
  // Leaves before CreateHiddenBars, so a folder outside a disc album does not cause the bars to be
  // created here.
  if (!m_folder.HasFolder() || !m_folder.ShowsBurnBar()) return;
  CreateHiddenBars();
  m_wndBurnBar.OnBarNotify(CKluBrowserBurnCDBar::kShowSize);
}

void CKluBrowser::PassOptionsToAlbumBars(WPARAM wParam, LPARAM lParam) {
  for (CWnd* bar : {static_cast<CWnd*>(&m_wndBurnBar), static_cast<CWnd*>(&m_wndHtmlSiteBar)}) {
    // A bar without a window is passed over, as there is nothing to send the message to.
    if (bar->GetSafeHwnd() != nullptr) bar->SendMessage(WM_KLU_OPTIONSCHANGED, wParam, lParam);
  }
}
