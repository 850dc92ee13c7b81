// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/menu/src/menu_store.h"

#include <map>

#include "platform/win/errors.h"

namespace kp::ui::menu {

namespace {

struct Table {
  std::map<HMENU, Menu> menus;
  // An item that opens a submenu has the handle's value as its id; starting above every
  // 16-bit command id keeps such items from answering a search for a command.
  uintptr_t last_serial = 0xFFFF;
};

Table& TheTable() {
  static Table table;
  return table;
}

// Depth-first, as Windows looks: a submenu's items before the item that opens it.
std::optional<Place> FindCommand(HMENU handle, UINT id, int depth) {
  Menu* menu = depth < kMaxDepth ? MenuOf(handle) : nullptr;
  if (!menu) return std::nullopt;
  std::optional<Place> opener;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const Item& item = menu->items[i];
    if (item.submenu) {
      if (std::optional<Place> inside = FindCommand(item.submenu, id, depth + 1)) return inside;
      if (item.id == id && !opener) opener = Place{handle, menu, i};
    } else if (item.id == id) {
      return Place{handle, menu, i};
    }
  }
  return opener;
}

}  // namespace

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

HMENU AddMenu() {
  Table& table = TheTable();
  const auto handle = reinterpret_cast<HMENU>(++table.last_serial);
  table.menus.emplace(handle, Menu{});
  return handle;
}

Menu* MenuOf(HMENU handle) {
  Table& table = TheTable();
  const auto found = table.menus.find(handle);
  if (found != table.menus.end()) return &found->second;
  SetLastError(ERROR_INVALID_MENU_HANDLE);
  return nullptr;
}

bool Destroy(HMENU handle) {
  Table& table = TheTable();
  const auto found = table.menus.find(handle);
  if (found == table.menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  // Taken out of the table first, so that a submenu linked back to it ends the walk.
  const Menu menu = std::move(found->second);
  table.menus.erase(found);
  for (const Item& item : menu.items) {
    if (item.submenu && table.menus.contains(item.submenu)) Destroy(item.submenu);
  }
  return true;
}

std::optional<Place> FindItem(HMENU handle, UINT item, UINT flags) {
  Menu* menu = MenuOf(handle);
  if (!menu) return std::nullopt;
  std::optional<Place> place;
  if (flags & MF_BYPOSITION) {
    if (item < menu->items.size()) place = Place{handle, menu, item};
  } else {
    place = FindCommand(handle, item, 0);
  }
  if (!place) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return place;
}

void SetDefault(Menu& menu, size_t index) {
  for (size_t i = 0; i < menu.items.size(); ++i) {
    Item& item = menu.items[i];
    item.state = i == index ? item.state | MFS_DEFAULT : item.state & ~MFS_DEFAULT;
  }
}

}  // namespace kp::ui::menu
