// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's rebar as the browser shows it: the navigation band's requests of the main
// frame and of the stored tool bar layouts.
#include "klu/browser/browser_frame.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace {

bool IsNavigateBand(int bandId) { return bandId == -1 || bandId == static_cast<int>(CKluBrowserReBar::kNavigateBand); }

}  // namespace

void CKluBrowser::ShowToolBarBand(int bandId, BOOL show) {
  if (m_wndReBar.GetSafeHwnd() == nullptr) return;
  if (IsNavigateBand(bandId)) {
    m_wndReBar.ShowToolBar(CKluBrowserReBar::kNavigateToolBar, show);
    RecalcLayout();
  } else {
    m_wndReBar.Invalidate();
  }
}

void CKluBrowser::UpdateToolBarBand(int bandId, BOOL rebuild, int setting) {
  if (m_wndReBar.GetSafeHwnd() == nullptr) return;
  if (IsNavigateBand(bandId)) {
    m_wndReBar.OnOptionsChanged(CKluBrowserReBar::kNavigateToolBar, rebuild, setting);
    RecalcLayout();
  } else {
    m_wndReBar.Invalidate();
  }
}

void CKluBrowser::RefreshToolBar(int bar, int argument1, int argument2) {
  if (bar == -1 || bar == CKluBrowserReBar::kNavigateToolBar) UpdateToolBarBand(-1, argument1, argument2);
}

void CKluBrowser::ShowToolBar(int bar, BOOL show) {
  if (bar == CKluBrowserReBar::kNavigateToolBar) ShowToolBarBand(-1, show);
}
