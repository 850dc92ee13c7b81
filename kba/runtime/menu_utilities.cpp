// SPDX-License-Identifier: GPL-3.0-or-later
// Menu clean-up and renumbering.
#include <map>
#include <new>
#include <vector>

#include "kba/menus.h"
#include "platform/ui/menu.h"

namespace Kba {

struct tagSafeMenu {
  HMENU menu;
  std::map<UINT, UINT> old_ids;  // by new id
  int extra;
};

}  // namespace Kba

namespace {

struct ItemKind {
  HMENU popup = nullptr;
  bool separator = false;
  UINT id = 0;
};

ItemKind KindAt(HMENU menu, int position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_ID;
  if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return {};
  return {info.hSubMenu, (info.fType & MFT_SEPARATOR) != 0 && !info.hSubMenu, info.wID};
}

void SetIdAt(HMENU menu, int position, UINT id) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID;
  info.wID = id;
  SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
}

// Calls visit(menu, position, kind) for every command item of the menu and its pop-ups, in
// position order, depth first.
template <typename Visit>
void ForEachCommand(HMENU menu, Visit&& visit) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    const ItemKind kind = KindAt(menu, position);
    if (kind.popup) {
      ForEachCommand(kind.popup, visit);
    } else if (!kind.separator) {
      visit(menu, position, kind);
    }
  }
}

void DeleteByPositionFromTheEnd(HMENU menu, const std::vector<int>& positions) {
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) DeleteMenu(menu, static_cast<UINT>(*it), MF_BYPOSITION);
}

}  // namespace

namespace Kba {

int MenuDeleteIfDisabled(HMENU menu, UINT command_id) {
  if (!menu) return 0;
  const UINT state = GetMenuState(menu, command_id, MF_BYCOMMAND);
  if (state == static_cast<UINT>(-1) || (state & MFS_GRAYED) != MFS_GRAYED) return 0;
  return DeleteMenu(menu, command_id, MF_BYCOMMAND);
}

void MenuDeleteEmptySubmenus(HMENU menu) {
  if (!menu) return;
  try {
    std::vector<int> empty;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
      const HMENU popup = KindAt(menu, position).popup;
      if (!popup) continue;
      MenuDeleteEmptySubmenus(popup);
      if (GetMenuItemCount(popup) == 0) empty.push_back(position);
    }
    DeleteByPositionFromTheEnd(menu, empty);
  } catch (const std::bad_alloc&) {
    // The menu stays as far as it was cleaned.
  }
}

void MenuDeleteOrphanedSeparators(HMENU menu) {
  if (!menu) return;
  try {
    std::vector<int> separators;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
      const ItemKind kind = KindAt(menu, position);
      if (kind.popup) MenuDeleteOrphanedSeparators(kind.popup);
      if (kind.separator) separators.push_back(position);
    }
    // From the highest position down: a separator goes when it is first or last, or when the
    // separator handled just before it (deleted or not) stands right after it.
    std::vector<int> orphaned;
    int next_separator = -1;
    for (auto it = separators.rbegin(); it != separators.rend(); ++it) {
      const int position = *it;
      if (position == 0 || position == count - 1 || next_separator == position + 1) orphaned.push_back(position);
      next_separator = position;
    }
    for (const int position : orphaned) DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
  } catch (const std::bad_alloc&) {
    // The menu stays as far as it was cleaned.
  }
}

tagSafeMenu* SafeMenuMake(HMENU menu, UINT& first_id, int extra) {
  if (!menu) return nullptr;
  auto* record = new (std::nothrow) tagSafeMenu{menu, {}, extra};
  if (!record) return nullptr;
  try {
    ForEachCommand(menu, [&](HMENU holder, int position, const ItemKind& kind) {
      record->old_ids.emplace(first_id, kind.id);
      SetIdAt(holder, position, first_id++);
    });
  } catch (const std::bad_alloc&) {
    SafeMenuRestore(record, nullptr);
    return nullptr;
  }
  return record;
}

// Every item is visited once, by position, so an old id that lies among the new ones cannot be
// mistaken for a new id that still waits to be restored.
int SafeMenuRestore(tagSafeMenu* record, UINT* command_id) {
  if (!record) return 0;
  ForEachCommand(record->menu, [&](HMENU holder, int position, const ItemKind& kind) {
    const auto found = record->old_ids.find(kind.id);
    if (found != record->old_ids.end()) SetIdAt(holder, position, found->second);
  });
  if (command_id) {
    const auto found = record->old_ids.find(*command_id);
    *command_id = found != record->old_ids.end() ? found->second : 0;
  }
  delete record;
  return 1;
}

}  // namespace Kba
