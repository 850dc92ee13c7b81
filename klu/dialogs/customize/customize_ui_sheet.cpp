// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize/customize_ui_sheet.h"

#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kCaption = 30266;
constexpr wchar_t kSheetKey[] = L"Dialogs\\CustomizeUI";

// The flag lives with the coordinator; without one there is nothing to set and the call does
// nothing.
void SetCustomizing(BOOL customizing) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->SetCustomizing(customizing);
}

}  // namespace

BOOL IsCustomizeSheetOpen() {
  const CKluCoordinator* coordinator = GetCoordinator();
  return coordinator != nullptr && coordinator->IsCustomizing();
}

// m_bOtherOpen has to be read here, before the body sets the flag: read later, the sheet would
// take its own flag for another sheet's and end itself.
CCustomizeUISheet::CCustomizeUISheet(CWnd* parent, UINT firstPage, int toolBar)
    : CExtWizard(kCaption, parent, firstPage, kSheetKey, kExtWizardResizable | kExtWizardTabbed | kExtWizardPresets),
      m_nToolBar(toolBar),
      m_bOtherOpen(IsCustomizeSheetOpen()) {
  // The order must match kMenuPage, kKeyboardPage and kToolBarPage (0, 1, 2), since firstPage
  // counts in it.
  AddPage(&m_menuPage);
  AddPage(&m_keyboardPage);
  AddPage(&m_toolBarPage);
  m_toolBarPage.SetToolbar(toolBar);
  SetCustomizing(TRUE);
}

CCustomizeUISheet::~CCustomizeUISheet() {
  // Only the sheet that found the flag clear may clear it; a second sheet would otherwise clear it
  // under the first.
  if (!m_bOtherOpen) SetCustomizing(FALSE);
  // The menu bars are built again from the command table when they next open.
  if (CMainBar* bar = theModuleTabSet.GetMainBar()) bar->InvalidateMenus();
}

BOOL CCustomizeUISheet::OnInitDialog() {
  // The sheet shows its first page before it can end; a second one then ends at once.
  if (m_bOtherOpen) {
    const BOOL result = CPropertySheet::OnInitDialog();
    // Posted, so that the cancel is handled after initialization has returned.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return result;
  }
  const BOOL result = CExtWizard::OnInitDialog();
  AttachPresets();
  return result;
}

BOOL CCustomizeUISheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || header->code != TCN_SELCHANGE) return CExtWizard::OnNotify(wParam, lParam, pResult);
  *pResult = DefWindowProc(WM_NOTIFY, wParam, lParam);
  // The default handling has run by now, so the presets attached are those of the new page.
  AttachPresets();
  return TRUE;
}
