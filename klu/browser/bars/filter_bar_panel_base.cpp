// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/filter_bar_panel_base.h"

#include "klu/browser/bars/filter_bar.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

// Gives the filter bar's panels their tooltips, dialog keys and resizing. PreTranslateMessage
// hands Enter and Escape to the dialog manager, which turns them into OnOK and OnCancel; both end
// in FocusBrowser, OnCancel after closing the condition panels.
BOOL CKluBrowserFilterBar_PanelBase::AddTextToolTip(UINT id) {
  CWnd* control = GetDlgItem(static_cast<int>(id));
  if (control == nullptr || ToolTip().GetSafeHwnd() == nullptr) return FALSE;
  CString text;
  control->GetWindowText(text);
  return ToolTip().AddTool(control, text.GetString());
}

void CKluBrowserFilterBar_PanelBase::FocusBrowser() {
  // Two steps up, from panel to bar to browser; if either parent is missing the focus stays where
  // it is.
  const HWND bar = ::GetParent(m_hWnd);
  const HWND browser = bar != nullptr ? ::GetParent(bar) : nullptr;
  if (browser != nullptr) ::SetFocus(browser);
}

void CKluBrowserFilterBar_PanelBase::OnOK() { FocusBrowser(); }

void CKluBrowserFilterBar_PanelBase::OnCancel() {
  if (CKluBrowserFilterBar* bar = CKluBrowserFilterBar::FromPanel(this)) bar->MainPanel().CloseAllPanels();
  FocusBrowser();
}

BOOL CKluBrowserFilterBar_PanelBase::PreTranslateMessage(MSG* pMsg) {
  // IsChild also accepts deeper descendants, so keys typed in a nested edit window count as the
  // panel's own.
  const bool ownKey = pMsg != nullptr && m_hWnd != nullptr && pMsg->message == WM_KEYDOWN &&
                      (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE) &&
                      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd));
  if (ownKey) return ::IsDialogMessageW(m_hWnd, pMsg);
  return CThemeDialog::PreTranslateMessage(pMsg);
}

LRESULT CKluBrowserFilterBar_PanelBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) resizeStack.Resize(this);
  return CThemeDialog::WindowProc(message, wParam, lParam);
}
