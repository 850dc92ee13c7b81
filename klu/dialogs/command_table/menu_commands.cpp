// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/command_table/menu_commands.h"

#include "platform/ui/afx/afxframe.h"

namespace {

// A sub-menu's state carries its item count in the high byte, so only other items can be one.
bool IsSeparator(HMENU menu, int index) {
  if (GetSubMenu(menu, index) != nullptr) return false;
  return (GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

// An update request that only records whether the command is enabled.
class EnabledProbe : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCWSTR) override {}
  bool enabled = true;
};

// The update of an item that opens a sub-menu, routed as the sub-menu's first command: the
// handlers run, but what they set belongs to that command, not to the item, which stays as the
// menu gives it (a greyed first command must not make the whole sub-menu unreachable).
class SubMenuSubject : public CCmdUI {
 public:
  void Enable(BOOL) override {}
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCWSTR) override {}
};

}  // namespace

bool IsCommandShownEnabled(HWND target, UINT id) {
  CWnd* window = CWnd::FromHandlePermanent(target);
  if (window == nullptr) return false;
  EnabledProbe probe;
  probe.m_nID = id;
  probe.DoUpdate(window, FALSE);
  return probe.enabled;
}

void UpdateMenuCommands(HMENU menu, HWND target) {
  CWnd* window = CWnd::FromHandlePermanent(target);
  if (!menu || !window) return;
  CMenuCmdUI state;
  state.m_hMenu = menu;
  int count = GetMenuItemCount(menu);
  for (int index = 0; index < count; ++index) {
    const HMENU sub = GetSubMenu(menu, index);
    const UINT id = sub ? GetMenuItemID(sub, 0) : GetMenuItemID(menu, index);
    if (!sub && (id == 0 || IsSeparator(menu, index))) continue;
    if (id != 0 && id != static_cast<UINT>(-1)) {
      if (sub) {
        SubMenuSubject subject;
        subject.m_nID = id;
        subject.m_nIndex = static_cast<UINT>(index);
        subject.DoUpdate(window, FALSE);
      } else {
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(index);
        state.DoUpdate(window, TRUE);
      }
    }
    if (sub) UpdateMenuCommands(sub, target);
    // A handler that removed items: step back by as many, then past the items of this command.
    const int now = GetMenuItemCount(menu);
    if (now < count) {
      index -= count - now;
      while (index + 1 < now && GetMenuItemID(menu, index + 1) == id) ++index;
    }
    count = now;
  }
}

void RemoveExtraSeparators(HMENU menu) {
  bool previous_separator = true;  // a separator in the first place goes
  for (int index = 0; index < GetMenuItemCount(menu);) {
    const bool separator = IsSeparator(menu, index);
    if (separator && previous_separator) {
      RemoveMenu(menu, static_cast<UINT>(index), MF_BYPOSITION);
      continue;
    }
    previous_separator = separator;
    ++index;
  }
  const int count = GetMenuItemCount(menu);
  if (count > 0 && IsSeparator(menu, count - 1)) RemoveMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
}
