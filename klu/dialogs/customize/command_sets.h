// SPDX-License-Identifier: GPL-3.0-or-later
// The two command sets that the menu and keyboard pages show: the browser's commands (its
// menu) and the editor's, chosen in a combo box and walked menu item by menu item.
#pragma once

#include <string>

#include "klu/controls/lists/ext_list_ctrl.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/menu.h"

// Fills the combo with the two sets and selects the browser's.
void FillCommandSetCombo(CComboBox& combo);
bool IsEditorSet(const CComboBox& combo);
// The chosen set's menu with hidden commands kept and placeholders removed; the caller
// destroys it. Null when the menu is missing.
HMENU LoadCommandSetMenu(const CComboBox& combo);
// Runs the expand-all or collapse-all button on the list; false for another command.
bool RunGroupButton(CExtListCtrl& list, UINT id, UINT code, UINT expandAll, UINT collapseAll);

// Walks a menu depth first: every item that is not a separator is handed to the visitor
// with its text cut at the first tab, its depth, whether it opens a submenu and its id; a
// submenu's items follow their item.
template <typename Visitor>
void WalkMenu(HMENU menu, int depth, Visitor&& visit) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[512]{};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 511;
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) || (info.fType & MFT_SEPARATOR)) continue;
    std::wstring label(text);
    label = label.substr(0, label.find(L'\t'));
    visit(label, depth, info.hSubMenu != nullptr, static_cast<int>(info.wID));
    if (info.hSubMenu != nullptr) WalkMenu(info.hSubMenu, depth + 1, visit);
  }
}

// Walks the first popup of the chosen set's menu.
template <typename Visitor>
void WalkCommandSet(const CComboBox& combo, Visitor&& visit) {
  const HMENU menu = LoadCommandSetMenu(combo);
  if (menu == nullptr) return;
  if (HMENU popup = ::GetSubMenu(menu, 0)) WalkMenu(popup, 0, visit);
  ::DestroyMenu(menu);
}
