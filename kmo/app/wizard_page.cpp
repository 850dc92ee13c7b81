// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/wizard_page.h"

#include "kmo/app/main_wizard.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/notify.h"
#include "platform/ui/user.h"

// Gives the wizard's pages their shared behaviour and offers two helpers that swap a template's
// placeholder for a real window. The button set is stored here and sent to the sheet in
// OnSetActive.
CKmoWizardPage::CKmoWizardPage(UINT templateId, UINT titleId, UINT subtitleId, DWORD buttons)
    : CExtPropertyPage(templateId), m_buttons(buttons) {
  SetHeaderTextIds(titleId, subtitleId);
}

BOOL CKmoWizardPage::OnSetActive() {
  // Posted rather than sent, so the sheet handles it after the activation in progress has
  // returned.
  if (CWnd* sheet = GetParent()) ::PostMessageW(sheet->m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(m_buttons));
  return CExtPropertyPage::OnSetActive();
}

// A page not yet tied to a wizard has nothing to ask and lets the cancel through.
BOOL CKmoWizardPage::OnQueryCancel() { return wizard ? wizard->QuerySaveChanges() : TRUE; }

BOOL CKmoWizardPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->code == PSN_HELP) {
    // Help is routed as a command to the application object, and the notice counts as handled even
    // without one.
    if (CWinApp* app = AfxGetApp()) app->OnCmdMsg(CKmoMainWizard::kHelpCommand, CN_COMMAND, nullptr, nullptr);
    return TRUE;
  }
  return CExtPropertyPage::OnNotify(wParam, lParam, pResult);
}

BOOL TakePlaceholder(HWND dialog, UINT id, RECT& rect) {
  const HWND placeholder = ::GetDlgItem(dialog, id);
  if (!placeholder) return FALSE;
  ::GetWindowRect(placeholder, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  ::DestroyWindow(placeholder);
  return TRUE;
}

void CreateInPlaceholder(CWnd& window, HWND dialog, UINT id, const wchar_t* text) {
  RECT rect{};
  // Without a placeholder the window is not created and nothing is reported, so a caller that
  // needs it must check its handle.
  if (!TakePlaceholder(dialog, id, rect)) return;
  window.CreateEx(0, nullptr, text, WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}
