// SPDX-License-Identifier: GPL-3.0-or-later
// The frame on another monitor: the module windows repaint everything, so that what depends on
// the display (its colour profile among it) follows.
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/master_tab_bar.h"
#include "klu/utils/window_placement.h"

void CModuleTabSet::OnMonitorChanged() {
  for (int i = 0; i < GetTabCount(); ++i) {
    if (CMasterTabBar* bar = GetTab(i).pBar.get()) bar->BroadcastRepaint();
  }
}

void CMainFrame::OnExitSizeMove() {
  if (!m_bPlaced) return;
  RECT monitor{};
  GetWindowMonitorRect(&monitor, m_hWnd, FALSE);
  if (::EqualRect(&monitor, &m_rcMonitor)) return;
  m_rcMonitor = monitor;
  theModuleTabSet.OnMonitorChanged();
}
