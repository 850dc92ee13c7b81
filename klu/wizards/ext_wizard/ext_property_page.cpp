// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/ext_wizard/ext_property_page.h"

#include "klu/shell/shell_helpers.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// Keeps a page's controls fitted to its sheet. When the page becomes active, the notification
// handler first has the sheet place the page; a change of size then makes the resize stack lay out
// the children. Activation also sends the header texts. Under a parent that is not a CExtWizard
// both requests are skipped.
BOOL CExtPropertyPage::OnInitDialog() {
  const BOOL result = CPropertyPage::OnInitDialog();
  // The lists that pages place over their placeholders paint themselves whole.
  ModifyStyle(0, WS_CLIPCHILDREN);
  return result;
}

BOOL CExtPropertyPage::OnSetActive() {
  if (m_nTitleId != 0 && m_nSubtitleId != 0) {
    if (auto* sheet = dynamic_cast<CExtWizard*>(GetParent())) {
      sheet->SetHeaderText(LoadText(m_nTitleId).c_str(), LoadText(m_nSubtitleId).c_str());
    }
  }
  return CPropertyPage::OnSetActive();
}

BOOL CExtPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->code == PSN_SETACTIVE) {
    if (auto* sheet = dynamic_cast<CExtWizard*>(GetParent())) sheet->PlacePage(this);
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

LRESULT CExtPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CPropertyPage::WindowProc(message, wParam, lParam);
  // A zero width or height is passed over, so the children are not laid out in an empty page.
  if (message == WM_SIZE && LOWORD(lParam) != 0 && HIWORD(lParam) != 0) {
    m_resizeStack.Resize(this);
    ::UpdateWindow(m_hWnd);
  }
  return result;
}
