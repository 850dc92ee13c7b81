// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize/command_sets.h"

#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"

namespace {

constexpr UINT kBrowserCommandsText = 31742;
constexpr UINT kEditorCommandsText = 31743;
constexpr UINT kBrowserMenu = 2001;
constexpr UINT kEditorMenu = 2003;

}  // namespace

// The order of the two strings is a contract with IsEditorSet, which knows the editor's set by
// index 1 alone; the combo must keep the order of insertion.
void FillCommandSetCombo(CComboBox& combo) {
  combo.AddString(LoadText(kBrowserCommandsText).c_str());
  combo.AddString(LoadText(kEditorCommandsText).c_str());
  combo.SetCurSel(0);
}

// With nothing selected the index is -1, which counts as the browser's set.
bool IsEditorSet(const CComboBox& combo) { return combo.GetCurSel() == 1; }

HMENU LoadCommandSetMenu(const CComboBox& combo) {
  const UINT menu = IsEditorSet(combo) ? kEditorMenu : kBrowserMenu;
  return CCommandTable::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCEW(menu), nullptr, nullptr, kContextAll,
                                 kMenuKeepHidden | kMenuRemovePlaceholders);
}

bool RunGroupButton(CExtListCtrl& list, UINT id, UINT code, UINT expandAll, UINT collapseAll) {
  // Other notifications from the same buttons, and clicks on other controls, are left to the
  // caller.
  if (code != BN_CLICKED || (id != expandAll && id != collapseAll)) return false;
  if (id == expandAll) {
    list.ExpandAll();
  } else {
    list.CollapseAll();
  }
  return true;
}
