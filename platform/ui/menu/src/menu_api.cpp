// SPDX-License-Identifier: GPL-3.0-or-later
// The HMENU functions: building menus, changing and reporting their items.
#include <algorithm>

#include "platform/ui/menu.h"
#include "platform/ui/menu/src/menu_store.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/errors.h"

namespace kp::ui::menu {

namespace {

// Turns callers' flag words and MENUITEMINFOW structures into stored items and back again. The
// exported functions take the table lock through WithMenus, AppendMenuW by way of InsertMenuW, and
// work through the helpers of the unnamed namespace, which find their item and change its menu in
// place. The helpers expect the lock to be held. It is not recursive, so code running under it
// must not call an exported menu function. A change that marks an item as default goes on to
// SetDefault, which clears the mark on its siblings.
constexpr UINT kFailedState = static_cast<UINT>(-1);
// The MF_ and MFT_ names share bit values, so two masks are enough to split a flags word. MF_POPUP
// and MF_BYPOSITION are in neither mask: they steer the call and are not stored with the item.
constexpr UINT kTypeFlags = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY |
                            MFT_RADIOCHECK | MFT_RIGHTORDER;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// MFT_STRING is 0 and cannot be tested for, so an item counts as text when it is none of the other
// kinds.
bool IsTextItem(const Item& item) { return (item.type & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR)) == 0; }

// An item as AppendMenuW, InsertMenuW and ModifyMenuW describe it.
std::optional<Item> ItemFromFlags(UINT flags, UINT_PTR id, LPCWSTR content) {
  Item item;
  item.type = flags & kTypeFlags;
  item.state = flags & kStateFlags;
  // With MF_POPUP the id argument carries the submenu's handle, and the stored id is that handle's
  // value cut to 32 bits. Handles start at 0x10000, so the first menu gives id 65536, which no
  // 16-bit command id can equal.
  item.id = static_cast<UINT>(id);
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(id);
    // A submenu has to exist before an item can open it; MenuOf has set the last error when this
    // fails.
    if (!MenuOf(item.submenu)) return std::nullopt;
  }
  // The type decides whether content is a bitmap handle, the caller's own data or text. A bitmap
  // wins over owner-draw when both flags are given, and owner-draw content is kept as a number
  // without being read.
  if (item.type & MF_BITMAP) {
    item.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(content));
  } else if (item.type & MF_OWNERDRAW) {
    item.data = reinterpret_cast<ULONG_PTR>(content);
  } else if (!(item.type & MF_SEPARATOR)) {
    // A text item without text is a separator, as in Windows.
    if (content)
      item.text = content;
    else
      item.type |= MF_SEPARATOR;
  }
  return item;
}

// Whether a caller's MENUITEMINFOW has a size this version knows; else ERROR_INVALID_PARAMETER.
bool InfoIsUsable(const MENUITEMINFOW* info) {
  // The shorter structure is accepted as long as the mask leaves out MIIM_BITMAP, because with
  // that bit ApplyInfo and FillInfo would touch hbmpItem.
  const bool usable = info && (info->cbSize == sizeof(MENUITEMINFOW) ||
                               (info->cbSize == kMenuItemInfoWithoutBitmapSize && !(info->fMask & MIIM_BITMAP)));
  if (!usable) SetLastError(ERROR_INVALID_PARAMETER);
  return usable;
}

// The item that GetMenuItemInfoW or SetMenuItemInfoW names.
std::optional<Place> FindInfoItem(HMENU handle, UINT item, BOOL by_position, const MENUITEMINFOW* info) {
  if (!InfoIsUsable(info)) return std::nullopt;
  return FindItem(handle, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
}

bool ApplySubmenu(Item& item, HMENU submenu) {
  // Null is accepted and clears the link. A handle that names no menu is refused before the item
  // is touched.
  if (submenu && !MenuOf(submenu)) return false;
  item.submenu = submenu;
  return true;
}

void ApplyType(Item& item, const MENUITEMINFOW& info) {
  // MIIM_FTYPE replaces the type bits alone, while MIIM_TYPE also takes the content from
  // dwTypeData. The type is stored first because IsTextItem below reads it from the item.
  item.type = info.fType;
  if (!(info.fMask & MIIM_TYPE)) return;
  if (info.fType & MFT_BITMAP) item.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
  if (IsTextItem(item)) item.text = info.dwTypeData ? info.dwTypeData : L"";
}

// Changes the members of an item that the mask names; false (last error set) for a bad submenu.
bool ApplyInfo(Item& item, const MENUITEMINFOW& info) {
  const UINT mask = info.fMask;
  // The submenu is the one member that can be refused, so it comes first: when this returns false,
  // no other member has changed.
  if ((mask & MIIM_SUBMENU) && !ApplySubmenu(item, info.hSubMenu)) return false;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) ApplyType(item, info);
  if (mask & MIIM_STRING) item.text = info.dwTypeData ? info.dwTypeData : L"";
  if (mask & MIIM_BITMAP) item.bitmap = info.hbmpItem;
  if (mask & MIIM_STATE) item.state = info.fState;
  if (mask & MIIM_ID) item.id = info.wID;
  if (mask & MIIM_DATA) item.data = info.dwItemData;
  if (mask & MIIM_CHECKMARKS) {
    item.checked = info.hbmpChecked;
    item.unchecked = info.hbmpUnchecked;
  }
  return true;
}

void FillText(const Item& item, MENUITEMINFOW& info) {
  // On entry cch is the size of the buffer; on return it is the full text length without the
  // terminator, even if the buffer was too small. For the text "Open" a null dwTypeData yields 4,
  // so the caller knows to provide 5 characters.
  const std::wstring_view text = IsTextItem(item) ? std::wstring_view(item.text) : std::wstring_view();
  if (info.dwTypeData && info.cch > 0) CopyTerminated(text, info.dwTypeData, info.cch);
  info.cch = static_cast<UINT>(text.size());
}

void FillInfo(const Item& item, MENUITEMINFOW& info) {
  // Members that the mask does not name keep what the caller put there.
  const UINT mask = info.fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info.fType = item.type;
  if ((mask & MIIM_TYPE) && (item.type & MFT_BITMAP)) info.dwTypeData = reinterpret_cast<LPWSTR>(item.bitmap);
  if (((mask & MIIM_TYPE) && IsTextItem(item)) || (mask & MIIM_STRING)) FillText(item, info);
  if (mask & MIIM_BITMAP) info.hbmpItem = item.bitmap;
  if (mask & MIIM_STATE) info.fState = item.state;
  if (mask & MIIM_ID) info.wID = item.id;
  if (mask & MIIM_SUBMENU) info.hSubMenu = item.submenu;
  if (mask & MIIM_DATA) info.dwItemData = item.data;
  if (mask & MIIM_CHECKMARKS) {
    info.hbmpChecked = item.checked;
    info.hbmpUnchecked = item.unchecked;
  }
}

// Where a new item goes: the menu and the index before which it is inserted.
std::optional<Place> InsertionPlace(HMENU handle, UINT position, bool by_position) {
  Menu* menu = MenuOf(handle);
  if (!menu) return std::nullopt;
  // A position past the end means the end: in a menu of three items, position 0xFFFFFFFF becomes
  // index 3. AppendMenuW relies on this.
  if (by_position) return Place{handle, menu, std::min<size_t>(position, menu->items.size())};
  // The item with this command may lie in a submenu, and the new item then goes into that submenu,
  // in front of it. Without a match nothing is inserted.
  return FindItem(handle, position, MF_BYCOMMAND);
}

bool Insert(HMENU handle, UINT position, bool by_position, const Item& item) {
  const std::optional<Place> place = InsertionPlace(handle, position, by_position);
  if (!place) return false;
  auto& items = place->menu->items;
  const auto inserted = items.insert(items.begin() + static_cast<std::ptrdiff_t>(place->index), item);
  // The index is taken after the insertion, when the items behind the new one have already moved
  // up by one.
  if (item.state & MFS_DEFAULT) SetDefault(*place->menu, static_cast<size_t>(inserted - items.begin()));
  return true;
}

bool InsertFromFlags(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCWSTR content) {
  if (!MenuOf(handle)) return false;
  const std::optional<Item> item = ItemFromFlags(flags, id, content);
  return item && Insert(handle, position, (flags & MF_BYPOSITION) != 0, *item);
}

bool Remove(HMENU handle, UINT position, UINT flags, bool destroy_submenu) {
  const std::optional<Place> place = FindItem(handle, position, flags);
  if (!place) return false;
  // The handle is copied out because erasing the item invalidates any reference to it. Destroy
  // comes last: if the submenu links back to this menu, it takes this menu out of the table too,
  // and place->menu must not be used after that.
  const HMENU submenu = place->item().submenu;
  place->menu->items.erase(place->menu->items.begin() + static_cast<std::ptrdiff_t>(place->index));
  if (destroy_submenu && submenu) Destroy(submenu);
  return true;
}

// Sets the flags of `mask` in an item's state to `value`; the previous flags, or -1.
UINT ChangeState(HMENU handle, UINT position, UINT flags, UINT mask, UINT value) {
  const std::optional<Place> place = FindItem(handle, position, flags);
  if (!place) return kFailedState;
  Item& item = place->item();
  // The callers pass one argument both as lookup flags and as value, and the mask keeps
  // MF_BYPOSITION out of the state. For a grayed item (state 1), enabling by position passes
  // 0x400: the result is 1 and the state becomes 0.
  const UINT previous = item.state & mask;
  item.state = (item.state & ~mask) | (value & mask);
  return previous;
}

std::optional<size_t> IndexOf(const Menu& menu, UINT item, bool by_position) {
  // Unlike FindItem this looks at one menu without entering submenus, and it leaves the last error
  // to the caller. Of several items with the same id the first one counts.
  if (by_position) return item < menu.items.size() ? std::optional<size_t>(item) : std::nullopt;
  const auto found =
      std::find_if(menu.items.begin(), menu.items.end(), [&](const Item& candidate) { return candidate.id == item; });
  if (found == menu.items.end()) return std::nullopt;
  return static_cast<size_t>(found - menu.items.begin());
}

bool IsUsableDefault(const Item& item, UINT flags) {
  // MFS_DISABLED covers both the MF_GRAYED and the MF_DISABLED bit, so either one rules the item
  // out unless GMDI_USEDISABLED is given.
  return (item.state & MFS_DEFAULT) && ((flags & GMDI_USEDISABLED) || !(item.state & MFS_DISABLED));
}

UINT DefaultItem(HMENU handle, bool by_position, UINT flags, int depth) {
  const Menu* menu = MenuOf(handle);
  if (!menu) return kFailedState;
  const auto found = std::find_if(menu->items.begin(), menu->items.end(),
                                  [](const Item& item) { return (item.state & MFS_DEFAULT) != 0; });
  if (found == menu->items.end() || !IsUsableDefault(*found, flags)) return kFailedState;
  // The search follows default items downwards and falls back to the opener when the submenu has
  // no usable default. If the default item opens a popup whose default has id 7, the result is 7;
  // without one it is the opener's own id. The depth limit ends the walk when menus are linked in
  // a circle.
  if ((flags & GMDI_GOINTOPOPUPS) && found->submenu && depth < kMaxDepth) {
    const UINT inner = DefaultItem(found->submenu, by_position, flags, depth + 1);
    if (inner != kFailedState) return inner;
  }
  return by_position ? static_cast<UINT>(found - menu->items.begin()) : found->id;
}

bool CheckRadio(HMENU handle, UINT first, UINT last, UINT check, UINT flags) {
  const std::optional<Place> from = FindItem(handle, first, flags);
  const std::optional<Place> to = from ? FindItem(handle, last, flags) : std::nullopt;
  // A lookup by command can find the two ends in different menus, where positions from one mean
  // nothing in the other, so such a range is refused.
  if (!from || !to || from->menu != to->menu) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
  }
  const bool by_position = (flags & MF_BYPOSITION) != 0;
  // The ends may come in either order. The range runs over positions, so items between them belong
  // to the group whatever their ids are.
  const auto [low, high] = std::minmax(from->index, to->index);
  bool checked_one = false;
  for (size_t i = low; i <= high; ++i) {
    Item& item = from->menu->items[i];
    if (item.type & MFT_SEPARATOR) continue;
    if ((by_position ? i : item.id) == check) {
      item.type |= MFT_RADIOCHECK;
      item.state |= MFS_CHECKED;
      checked_one = true;
    } else {
      // Just the check mark goes; the radio type stays, so the item keeps its style for the next
      // time it is chosen.
      item.state &= ~MFS_CHECKED;
    }
  }
  // False when `check` named nothing in the range, although the other items have been unchecked by
  // then.
  return checked_one;
}

}  // namespace

}  // namespace kp::ui::menu

using kp::ui::menu::WithMenus;
namespace menu = kp::ui::menu;

HMENU CreateMenu() {
  return WithMenus<HMENU>(nullptr, [] { return menu::AddMenu(); });
}

HMENU CreatePopupMenu() {
  // The table keeps no difference between menu bars and popups, so both functions create the same
  // kind of empty menu.
  return WithMenus<HMENU>(nullptr, [] { return menu::AddMenu(); });
}

BOOL DestroyMenu(HMENU hMenu) {
  return WithMenus<BOOL>(FALSE, [&] { return menu::Destroy(hMenu); });
}

BOOL IsMenu(HMENU hMenu) {
  return WithMenus<BOOL>(FALSE, [&] { return menu::MenuOf(hMenu) != nullptr; });
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  // No lock is taken here, because InsertMenuW takes it and a second lock on the same thread would
  // not be allowed. Position -1 is clamped to the end of the menu.
  return InsertMenuW(hMenu, static_cast<UINT>(-1), (uFlags & ~MF_BYCOMMAND) | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  return WithMenus<BOOL>(FALSE, [&] { return menu::InsertFromFlags(hMenu, uPosition, uFlags, uIDNewItem, lpNewItem); });
}

BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi) {
  return WithMenus<BOOL>(FALSE, [&] {
    menu::Item added;
    // The order matters: the size of the structure is checked before ApplyInfo reads it, and the
    // item is complete before Insert copies it into the menu.
    return menu::InfoIsUsable(lpmi) && menu::MenuOf(hmenu) && menu::ApplyInfo(added, *lpmi) &&
           menu::Insert(hmenu, item, fByPosition, added);
  });
}

BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  return WithMenus<BOOL>(FALSE, [&] {
    const std::optional<menu::Place> place = menu::FindItem(hMnu, uPosition, uFlags);
    if (!place) return false;
    const std::optional<menu::Item> item = menu::ItemFromFlags(uFlags, uIDNewItem, lpNewItem);
    if (!item) return false;
    // The old submenu is remembered before the item is overwritten, and destroyed last, since that
    // may remove the menu holding this item as well. Passing the same submenu again keeps it
    // alive.
    const HMENU old_submenu = place->item().submenu;
    place->item() = *item;
    if (item->state & MFS_DEFAULT) menu::SetDefault(*place->menu, place->index);
    if (old_submenu && old_submenu != item->submenu) menu::Destroy(old_submenu);
    return true;
  });
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return WithMenus<BOOL>(FALSE, [&] { return menu::Remove(hMenu, uPosition, uFlags, true); });
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return WithMenus<BOOL>(FALSE, [&] { return menu::Remove(hMenu, uPosition, uFlags, false); });
}

int GetMenuItemCount(HMENU hMenu) {
  return WithMenus<int>(-1, [&] {
    const menu::Menu* found = menu::MenuOf(hMenu);
    return found ? static_cast<int>(found->items.size()) : -1;
  });
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  return WithMenus<UINT>(menu::kFailedState, [&] {
    // A negative position becomes a huge unsigned one and is not found. An item that opens a
    // submenu also answers -1, though it has an id in the table.
    const std::optional<menu::Place> place = menu::FindItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    if (!place || place->item().submenu) return menu::kFailedState;
    return place->item().id;
  });
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  return WithMenus<HMENU>(nullptr, [&]() -> HMENU {
    const std::optional<menu::Place> place = menu::FindItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
    return place ? place->item().submenu : nullptr;
  });
}

BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii) {
  return WithMenus<BOOL>(FALSE, [&] {
    const std::optional<menu::Place> place = menu::FindInfoItem(hmenu, item, fByPosition, lpmii);
    if (!place) return false;
    menu::FillInfo(place->item(), *lpmii);
    return true;
  });
}

BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii) {
  return WithMenus<BOOL>(FALSE, [&] {
    const std::optional<menu::Place> place = menu::FindInfoItem(hmenu, item, fByPositon, lpmii);
    if (!place) return false;
    // The changes go to a copy, so a refused submenu or a failed allocation leaves the stored item
    // as it was.
    menu::Item changed = place->item();
    if (!menu::ApplyInfo(changed, *lpmii)) return false;
    place->item() = std::move(changed);
    // SetDefault follows the assignment because it clears the flag on the siblings and needs this
    // item's new state in place.
    if ((lpmii->fMask & MIIM_STATE) && (lpmii->fState & MFS_DEFAULT)) menu::SetDefault(*place->menu, place->index);
    return true;
  });
}

int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
  return WithMenus<int>(0, [&] {
    // The buffer is emptied before the lookup, so the caller finds a terminated string even when
    // the item does not exist or is not text.
    if (lpString && cchMax > 0) lpString[0] = L'\0';
    const std::optional<menu::Place> place = menu::FindItem(hMenu, uIDItem, flags);
    if (!place || !menu::IsTextItem(place->item())) return 0;
    const std::wstring& text = place->item().text;
    // Without a usable buffer the call reports the length of the text, not counting the
    // terminator.
    if (!lpString || cchMax <= 0) return static_cast<int>(text.size());
    return static_cast<int>(kp::CopyTerminated(text, lpString, static_cast<size_t>(cchMax)));
  });
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  return WithMenus<UINT>(menu::kFailedState, [&] {
    const std::optional<menu::Place> place = menu::FindItem(hMenu, uId, uFlags);
    if (!place) return menu::kFailedState;
    const menu::Item& item = place->item();
    if (!item.submenu) return item.type | item.state;
    const menu::Menu* submenu = menu::MenuOf(item.submenu);
    const UINT count = submenu ? static_cast<UINT>(submenu->items.size()) : 0;
    // The number of submenu items sits above the low byte, so flags beyond 0xFF are cut off to
    // keep them out of the count. A grayed opener of three items gives 0x300 | 0x11 = 0x311.
    return (count << 8) | ((item.type | item.state | MF_POPUP) & 0xFF);
  });
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  // Failure is -1 and not FALSE, because 0 is a valid answer: the item was enabled before.
  return WithMenus<BOOL>(-1, [&] {
    return static_cast<BOOL>(menu::ChangeState(hMenu, uIDEnableItem, uEnable, MF_GRAYED | MF_DISABLED, uEnable));
  });
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  return WithMenus<DWORD>(menu::kFailedState,
                          [&] { return menu::ChangeState(hMenu, uIDCheckItem, uCheck, MF_CHECKED, uCheck); });
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
  return WithMenus<BOOL>(FALSE, [&] { return menu::CheckRadio(hmenu, first, last, check, flags); });
}

UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags) {
  return WithMenus<UINT>(menu::kFailedState, [&] { return menu::DefaultItem(hMenu, fByPos != 0, gmdiFlags, 0); });
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
  return WithMenus<BOOL>(FALSE, [&] {
    menu::Menu* found = menu::MenuOf(hMenu);
    if (!found) return false;
    if (uItem == menu::kFailedState) {
      // An item value of -1 asks for no default. The index equal to the item count matches no
      // item, so SetDefault clears the flag on all of them.
      menu::SetDefault(*found, found->items.size());
      return true;
    }
    const std::optional<size_t> index = menu::IndexOf(*found, uItem, fByPos != 0);
    if (!index) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return false;
    }
    menu::SetDefault(*found, *index);
    return true;
  });
}
