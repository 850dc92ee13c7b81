// SPDX-License-Identifier: GPL-3.0-or-later
// Update requests for menu items: the handler's calls change the item at m_nIndex of m_hMenu.
#include "platform/ui/afx/afxframe.h"

namespace {

MENUITEMINFOW ItemInfo(UINT mask) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = mask;
  return info;
}

}  // namespace

void CMenuCmdUI::Enable(BOOL bOn) {
  m_bEnableChanged = TRUE;
  EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
}

void CMenuCmdUI::SetCheck(int nCheck) { SetMark(nCheck != 0, FALSE); }

void CMenuCmdUI::SetRadio(BOOL bOn) { SetMark(bOn, TRUE); }

void CMenuCmdUI::SetText(LPCWSTR lpszText) {
  MENUITEMINFOW info = ItemInfo(MIIM_STRING);
  info.dwTypeData = const_cast<LPWSTR>(lpszText != nullptr ? lpszText : L"");
  SetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &info);
}

void CMenuCmdUI::SetMark(BOOL bOn, BOOL bRadio) {
  MENUITEMINFOW info = ItemInfo(MIIM_FTYPE | MIIM_STATE);
  if (!GetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &info)) return;
  // A check mark and a radio mark are one mark drawn two ways: the type says which.
  info.fType = bRadio ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
  info.fState = bOn ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
  SetMenuItemInfoW(m_hMenu, m_nIndex, TRUE, &info);
}
