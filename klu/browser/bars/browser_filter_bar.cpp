// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's filter bar: made with the browser's other hidden bars once the window has first
// shown (or at the first catalogue location or query before that), shown above the thumbnails
// only while a catalogue location is open, and the browser laid out again when the bar's height
// changes. Every location the browser opens passes through the bar, and the bar's changes open
// the current location again.
#include <algorithm>

#include "klu/browser/browser_frame.h"

BOOL CKluBrowser::CreateFilterBar() { return m_wndFilterBar.CreateIn(this); }

CKluBrowserFilterBar& CKluBrowser::FilterBar() {
  CreateHiddenBars();
  return m_wndFilterBar;
}

void CKluBrowser::PlaceFilterBar(RECT& rest) {
  if (m_wndFilterBar.GetSafeHwnd() == nullptr) return;
  if (!m_bCatalogueLocation) {
    m_wndFilterBar.ShowWindow(SW_HIDE);
    return;
  }
  const int height = std::min(m_wndFilterBar.GetPanelsHeight(), static_cast<int>(rest.bottom - rest.top));
  m_wndFilterBar.SetWindowPos(nullptr, rest.left, rest.top, rest.right - rest.left, height,
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  rest.top += height;
}

BOOL CKluBrowser::OnFilterBarNotify(const NMHDR* header, LRESULT* answer) {
  if (header == nullptr || header->idFrom != CKluBrowserFilterBar::kControlId ||
      header->code != CKluBrowserFilterBar::kLayoutNotify) {
    return FALSE;
  }
  RecalcLayout();
  *answer = 1;
  return TRUE;
}

void CKluBrowser::FollowCatalogueLocation(bool catalogue) {
  if (catalogue == m_bCatalogueLocation) return;
  m_bCatalogueLocation = catalogue;
  if (catalogue) CreateHiddenBars();
  if (m_wndFilterBar.GetSafeHwnd() != nullptr && !m_bDestroying) RecalcLayout();
}

void CKluBrowser::DestroyFilterBar() {
  if (m_wndFilterBar.GetSafeHwnd() != nullptr) m_wndFilterBar.DestroyWindow();
}

IKluPath* CKluBrowser::FilterBarLocation(IKluPath* location, uint32_t flags) {
  IKluPath* filtered = nullptr;
  // Only a catalogue query takes the bar's conditions.
  if (CKluBrowserFilterBar::IsQueryPath(location)) CreateHiddenBars();
  m_wndFilterBar.ApplyToPath(location, &filtered, (flags & kOpenNoHistory) == 0 ? TRUE : FALSE,
                             (flags & kOpenFilterSwitch) != 0 ? TRUE : FALSE);
  return filtered;
}

// Quiet and without history: flags 5, so the panels keep their state and write it.
BOOL CKluBrowser::ReapplyFilter() { return m_folder.ReopenCurrentPath(); }

BOOL CKluBrowser::CloseFilterPanels() {
  if (m_wndFilterBar.GetSafeHwnd() == nullptr || !m_wndFilterBar.IsWindowVisible()) return FALSE;
  m_wndFilterBar.MainPanel().CloseAllPanels();
  return TRUE;
}
