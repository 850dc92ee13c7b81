// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize/customize_ui_sheet.h"

#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kCaption = 30266;
constexpr UINT kMenuTemplate = 3067;
constexpr UINT kKeyboardTemplate = 3066;
constexpr UINT kToolBarTemplate = 3068;

void SetCustomizing(BOOL customizing) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->SetCustomizing(customizing);
}

}  // namespace

BOOL IsCustomizeSheetOpen() {
  const CKluCoordinator* coordinator = GetCoordinator();
  return coordinator != nullptr && coordinator->IsCustomizing();
}

CCustomizeUISheet::CCustomizeUISheet(CWnd* parent, UINT firstPage, int toolBar)
    : CPropertySheet(LoadText(kCaption).c_str(), parent, firstPage),
      m_menuPage(kMenuTemplate),
      m_keyboardPage(kKeyboardTemplate),
      m_toolBarPage(kToolBarTemplate),
      m_nToolBar(toolBar),
      m_bOtherOpen(IsCustomizeSheetOpen()) {
  AddPage(&m_menuPage);
  AddPage(&m_keyboardPage);
  AddPage(&m_toolBarPage);
  SetCustomizing(TRUE);
}

CCustomizeUISheet::~CCustomizeUISheet() {
  if (!m_bOtherOpen) SetCustomizing(FALSE);
}

BOOL CCustomizeUISheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  // The sheet shows its first page before it can end; a second one then ends at once.
  if (m_bOtherOpen) PostMessage(WM_COMMAND, IDCANCEL, 0);
  return result;
}
