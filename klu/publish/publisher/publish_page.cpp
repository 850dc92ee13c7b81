// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_page.h"

#include "klu/controls/dialogs/dialog_init.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "platform/ui/afx/afxdlg.h"

// Finds the wizard once, while the dialog is set up, and uses it when the page is left; under any
// other parent the pointer is null and nothing is saved.
BOOL CPublishPage::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  m_pWizard = dynamic_cast<CPublishWizard*>(GetParent());
  InitDialogFromTemplate(this, m_lpszTemplateName, AfxGetResourceHandle());
  return TRUE;
}

BOOL CPublishPage::OnKillActive() {
  if (!CExtPropertyPage::OnKillActive()) return FALSE;
  // Reached only after the base class agreed to leave.
  if (m_bSavesSettings && m_pWizard != nullptr) m_pWizard->SaveLastUsed();
  return TRUE;
}
