// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize/customize_menu_page.h"

#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/customize/command_sets.h"
#include "klu/dialogs/customize/command_snapshot.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Shows a module's menu as a tree with a check box per command and keeps the command table in step
// with it. FillList rebuilds the tree from the table when the combo changes or a preset has been
// applied, while CMenuListCtrl writes a toggled box straight back. The hidden commands are
// therefore copied in OnInitDialog before the list can be used, and OnCancel applies that copy.
const wchar_t kPresetValue[] = L"Menu";

}  // namespace

CCustomizeMenuPg::CCustomizeMenuPg() : CExtPropertyPage(kTemplate) { m_strPresetKey = L"Dialogs\\CustomizeUI\\Menu"; }

BOOL CCustomizeMenuPg::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  m_snapshot = HiddenCommandsValue();
  m_bSnapshot = true;
  m_commandSet.SubclassDlgItem(kCommandSetCombo, this);
  FillCommandSetCombo(m_commandSet);
  m_commandList.CreateFromPlaceholder(this, kCommandList, TRUE);
  // The list grows with the page; the two buttons keep to its bottom left.
  m_resizeStack.AddWindow(&m_commandList, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const int id : {kExpandAll, kCollapseAll}) m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  FillList();
  return TRUE;
}

void CCustomizeMenuPg::FillList() {
  m_commandList.paintSuppressed = TRUE;
  m_commandList.DeleteAllItems();
  WalkCommandSet(m_commandSet, [this](const std::wstring& text, int depth, bool group, int command) {
    CommandState state{};
    const bool known = CCommandTable::GetCommandState(command, &state);
    // Only a known but unavailable command is left out. One the table doesn't know is kept, unlike
    // on the keyboard page, and appears checked.
    if (!group && known && !state.available) return;
    ExtListItem* row = NewCommandRow(text.c_str(), depth, group, group ? 0 : command);
    row->check = group || !known || state.visible ? 1 : 0;
    m_commandList.AddItem(row, FALSE, FALSE);
  });
  m_commandList.paintSuppressed = FALSE;
  m_commandList.RecalcLayout();
  RedrawWnd(&m_commandList);
}

BOOL CCustomizeMenuPg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kCommandSetCombo && code == CBN_SELCHANGE) {
    FillList();
  } else if (!RunGroupButton(m_commandList, id, code, kExpandAll, kCollapseAll)) {
    return CExtPropertyPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

// reset wins over restore, and a preset that can't be loaded shows all commands. The tree is not
// touched here, so OnPresetApplied has to refill it.
void CCustomizeMenuPg::LoadSettings(CString key, BOOL reset, BOOL restore) {
  if (reset) {
    CCommandTable::ShowAllCommands();
  } else if (restore) {
    CCommandTable::ApplyHiddenCommands(m_snapshot.data(), static_cast<int>(m_snapshot.size()));
  } else if (!CCommandTable::LoadHiddenCommandsFrom(key.GetString(), kPresetValue, false)) {
    CCommandTable::ShowAllCommands();
  }
}

void CCustomizeMenuPg::SaveSettings(CString key, BOOL /*isLastUsed*/) {
  CCommandTable::SaveHiddenCommandsTo(key.GetString(), kPresetValue, false);
}

void CCustomizeMenuPg::OnPresetApplied() { FillList(); }

void CCustomizeMenuPg::OnCancel() {
  // The flag tells an empty snapshot, taken when nothing was hidden, from one that was never
  // taken.
  if (m_bSnapshot) CCommandTable::ApplyHiddenCommands(m_snapshot.data(), static_cast<int>(m_snapshot.size()));
  CExtPropertyPage::OnCancel();
}
