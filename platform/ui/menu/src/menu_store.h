// SPDX-License-Identifier: GPL-3.0-or-later
// The menus of the process: one table of menus behind one lock, handles that are serial
// numbers never reused, and the item lookups that the HMENU functions share.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/menu.h"
#include "platform/win/src/resource_format.h"
#include "platform/win/types.h"

namespace kp::ui::menu {

// Submenus may be linked into a cycle by mistake; walks through them go no deeper than this,
// the depth a menu template may have.
constexpr int kMaxDepth = resfile::kMaxMenuLevels;

struct Item {
  UINT type = MFT_STRING;  // MFT_ flags
  UINT state = 0;          // MFS_ flags
  UINT id = 0;
  HMENU submenu = nullptr;
  std::wstring text;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;
};

struct Menu {
  std::vector<Item> items;
};

// Where an item lies: its menu (which may be a submenu of the one asked) and its position.
struct Place {
  HMENU handle = nullptr;
  Menu* menu = nullptr;
  size_t index = 0;
  Item& item() const { return menu->items[index]; }
};

// The lock of the menu table; every function below expects it to be held.
std::mutex& TableLock();

HMENU AddMenu();
// The menu behind a handle; null with ERROR_INVALID_MENU_HANDLE.
Menu* MenuOf(HMENU handle);
// Destroys a menu and the submenus it holds; false with the last error for a bad handle.
bool Destroy(HMENU handle);

// The item named by position or command (flags: MF_BYPOSITION or MF_BYCOMMAND); nothing with
// ERROR_INVALID_MENU_HANDLE or ERROR_MENU_ITEM_NOT_FOUND.
std::optional<Place> FindItem(HMENU handle, UINT item, UINT flags);

// Makes the item at `index` the only default item of its menu (none for an index past the end).
void SetDefault(Menu& menu, size_t index);

// Runs the body of an exported menu function under the table lock; an exception becomes the
// failure value and the last error.
template <typename Result, typename Body>
Result WithMenus(Result failure, Body&& body) noexcept {
  return RunGuarded(failure, [&]() -> Result {
    const std::lock_guard lock(TableLock());
    return body();
  });
}

}  // namespace kp::ui::menu
