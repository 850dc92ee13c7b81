// SPDX-License-Identifier: GPL-3.0-or-later
// The module tab set's side of the second-monitor window: opening it on the other monitor with a
// viewer of its own, closing it when the viewer agrees, and handing it the browsers' focused item.
#include <memory>

#include "klu/browser/browser_frame.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/frame/second_monitor_wnd.h"
#include "klu/shell/panels/module_tab_bars.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/user.h"

namespace {

// The monitor the window covers: the second one while the frame is on the first, else the first.
RECT TargetMonitor(HWND frame) {
  RECT first{}, second{}, current{};
  GetMonitorRectByIndex(&first, 0, FALSE);
  GetMonitorRectByIndex(&second, 1, FALSE);
  GetWindowMonitorRect(&current, frame, FALSE);
  return ::EqualRect(&current, &first) ? second : first;
}

}  // namespace

void CModuleTabSet::ToggleSecondMonitor() {
  if (m_bSecondMonitor) {
    if (m_pSecondMonitor != nullptr && !m_pSecondMonitor->CanClose()) return;
    CloseSecondMonitor();
    return;
  }
  if (m_pFrame == nullptr || GetMonitorCount() < 2) return;
  auto window = std::make_unique<CSecondMonitorWnd>();
  if (!window->CreateOnMonitor(m_pFrame, TargetMonitor(m_pFrame->GetSafeHwnd()))) return;
  auto bar = std::make_unique<CViewerTabBar>();
  if (!bar->Create(m_pFrame, ModuleTab::kViewer)) return;
  // The new viewer puts its rebar into the window's panel.
  CMainReBarPanel* const toolbarHost = m_pToolbarHost;
  m_pToolbarHost = window->GetReBarPanel();
  CKluViewer* const viewer = bar->CreateViewerPanel();
  m_pToolbarHost = toolbarHost;
  if (viewer == nullptr) {
    bar->CloseAllPanelViews();
    return;
  }
  viewer->SetSecondMonitorViewer(TRUE);
  ::ShowWindow(bar->GetSafeHwnd(), SW_SHOW);
  // The tool bar is the rebar the viewer built into the window's panel, if any.
  window->SetContent(bar.release(), window->GetReBarPanel()->GetReBar());
  ::ShowWindow(window->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  m_pSecondMonitor = window.release();
  m_bSecondMonitor = TRUE;
  if (const CKluBrowser* browser = GetActiveBrowser()) {
    const CBrowserFolder& folder = browser->Folder();
    if (folder.GetFocusItem() != nullptr) m_pSecondMonitor->ShowItem(folder.GetFolder(), folder.GetFocusItem());
  }
}

void CModuleTabSet::CloseSecondMonitor() {
  delete m_pSecondMonitor;
  m_pSecondMonitor = nullptr;
  m_bSecondMonitor = FALSE;
}

void CModuleTabSet::ShowItemOnSecondMonitor(IUnknown* folder, KDAITEM item) {
  if (m_bSecondMonitor && m_pSecondMonitor != nullptr) m_pSecondMonitor->ShowItem(folder, item);
}

void CModuleTabSet::RedrawSecondMonitor() {
  if (!m_bSecondMonitor || m_pSecondMonitor == nullptr) return;
  ::RedrawWindow(m_pSecondMonitor->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CModuleTabSet::UpdateSecondMonitorUI() {
  if (m_bSecondMonitor && m_pSecondMonitor != nullptr) {
    m_pSecondMonitor->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, TRUE, TRUE);
  }
}

void CModuleTabSet::FollowFrameMinimized(BOOL minimized) {
  if (m_bSecondMonitor && m_pSecondMonitor != nullptr) {
    ::ShowWindow(m_pSecondMonitor->GetSafeHwnd(), minimized ? SW_HIDE : SW_SHOWNOACTIVATE);
  }
}

void CModuleTabSet::OnBrowserFocusChanged(CWnd* /*browser*/, IUnknown* folder, KDAITEM item) {
  ShowItemOnSecondMonitor(folder, item);
}
