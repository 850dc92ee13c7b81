// SPDX-License-Identifier: GPL-3.0-or-later
// The tool bar's overflow button: a strip along the bar's bottom edge over the items that no
// longer fit, and its menu, which offers their commands.
#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"

// An item reaches into the strip when its window's bottom edge lies below the strip's top.
BOOL CExtToolBarCtrl::IsOverflowed(const SExtToolBarItem& item) const {
  RECT bar{}, window{};
  ::GetWindowRect(m_hWnd, &bar);
  ::GetWindowRect(item.window, &window);
  return window.bottom > bar.bottom - nOverflowHeight;
}

void CExtToolBarCtrl::UpdateOverflow() {
  if (!bOverflowButton || !overflowButton || !overflowButton->m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::SetWindowPos(overflowButton->m_hWnd, HWND_TOP, 0, client.bottom - nOverflowHeight, client.right, nOverflowHeight,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Only the items this group's layout placed come back; the others stay hidden.
  for (const SExtToolBarEntry& entry : aEntries) {
    SExtToolBarItem* item = FindItem(entry.id);
    if (!item || item->x < 0) continue;
    const int show = IsOverflowed(*item) ? SW_HIDE : SW_SHOWNA;
    ::ShowWindow(item->window, show);
    if (item->label && item->labelX >= 0) item->label->ShowWindow(show);
  }
  bOverflowLaidOut = TRUE;
}

HMENU CExtToolBarCtrl::PrepareOverflowMenu() const {
  if (!bOverflowLaidOut) return nullptr;
  const HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kToolBarOverflowMenu));
  const HMENU commands = menu ? GetSubMenu(menu, 0) : nullptr;
  if (!commands) {
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  // From the last entry to the first, each inserted at the top: the hidden commands come in
  // layout order, above one separator and the resource's own items.
  bool separated = false;
  for (size_t i = aEntries.size(); i-- > 0;) {
    const SExtToolBarEntry& entry = aEntries[i];
    const SExtToolBarItem* item = entry.kind == TBI_SEPARATOR ? nullptr : FindItem(entry.id);
    if (!item || item->x < 0 || !IsOverflowed(*item)) continue;
    const wchar_t* name = CCommandTable::GetName(entry.id);
    if (!name) continue;
    if (!separated) InsertMenuW(commands, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    separated = true;
    InsertMenuW(commands, 0, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(entry.id), name);
  }
  return menu;
}

void CExtToolBarCtrl::ShowOverflowMenu() {
  const HMENU menu = PrepareOverflowMenu();
  if (!menu) return;
  const HMENU commands = GetSubMenu(menu, 0);
  if (GetMenuItemCount(commands) > 0) {
    const HWND owner = OwnerOrParent();
    UpdateMenuCommands(commands, owner);
    RECT bar{};
    ::GetWindowRect(m_hWnd, &bar);
    // Not returned but posted: the owner gets the chosen command as WM_COMMAND.
    ExtTrackPopupMenu(commands, TPM_RIGHTBUTTON, bar.right, bar.bottom - nOverflowHeight, 0, owner, nullptr,
                      bUseScheme);
  }
  DestroyMenu(menu);
}
