// SPDX-License-Identifier: GPL-3.0-or-later
// Menus as data: HMENU handles, their items and the menu templates of resource modules. Menus
// are shown by the window layer's own menu system; nothing here draws. Handles are serial
// numbers that are never reused, so a destroyed menu is recognised (ERROR_INVALID_MENU_HANDLE).
//
// Items are named by position (MF_BYPOSITION) or by command id (MF_BYCOMMAND). A command is
// looked for depth-first: the items of a menu in order, each submenu before the item that
// opens it, so the first match wins; an item that opens a submenu matches its own id only
// when nothing inside the submenu does. Functions that change or report an item by command
// act in the menu where the item was found.
#pragma once

#include <cstddef>

#include "platform/ui/messages.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// ERROR_INVALID_MENU_HANDLE comes with the window layer's errors (messages.h).
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

// Flags of AppendMenuW, InsertMenuW, ModifyMenuW and the state functions.
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_USECHECKBITMAPS = 0x00000200;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_BITMAP = 0x00000004;
constexpr UINT MF_OWNERDRAW = 0x00000100;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_UNHILITE = 0x00000000;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_DEFAULT = 0x00001000;
constexpr UINT MF_SYSMENU = 0x00002000;
constexpr UINT MF_HELP = 0x00004000;
constexpr UINT MF_RIGHTJUSTIFY = 0x00004000;
constexpr UINT MF_MOUSESELECT = 0x00008000;
constexpr UINT MF_END = 0x00000080;  // last item of a level in a menu template

// Item types and states of MENUITEMINFOW.
constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x00000200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTORDER = 0x00002000;
constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;
constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_UNHILITE = MF_UNHILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

// Which members of MENUITEMINFOW a call reads or fills.
constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_CHECKMARKS = 0x00000008;
constexpr UINT MIIM_TYPE = 0x00000010;  // fType with the text or bitmap in dwTypeData
constexpr UINT MIIM_DATA = 0x00000020;
constexpr UINT MIIM_STRING = 0x00000040;
constexpr UINT MIIM_BITMAP = 0x00000080;
constexpr UINT MIIM_FTYPE = 0x00000100;

// GetMenuDefaultItem.
constexpr UINT GMDI_USEDISABLED = 0x0001;
constexpr UINT GMDI_GOINTOPOPUPS = 0x0002;

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;

// The size of the structure before hbmpItem existed; accepted as cbSize without MIIM_BITMAP.
constexpr UINT kMenuItemInfoWithoutBitmapSize = offsetof(MENUITEMINFOW, hbmpItem);

extern "C" KPLATFORM_API HMENU CreateMenu();
extern "C" KPLATFORM_API HMENU CreatePopupMenu();
// Destroys the menu and, depth-first, every submenu it holds.
extern "C" KPLATFORM_API BOOL DestroyMenu(HMENU hMenu);
extern "C" KPLATFORM_API BOOL IsMenu(HMENU hMenu);

// uFlags: one of MF_STRING (lpNewItem the text), MF_BITMAP (lpNewItem the HBITMAP),
// MF_OWNERDRAW (lpNewItem the item data) or MF_SEPARATOR, with MF_POPUP (uIDNewItem the
// submenu) and state flags. An item that opens a submenu has the submenu's handle as id.
extern "C" KPLATFORM_API BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
// Inserts before the item at uPosition (MF_BYPOSITION; past the end appends) or before the
// item with command uPosition (MF_BYCOMMAND, in the menu where it lies).
extern "C" KPLATFORM_API BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                          LPCWSTR lpNewItem);
extern "C" KPLATFORM_API BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi);
// Replaces an item as InsertMenuW would have made it; a submenu it held is destroyed when the
// new item does not keep it.
extern "C" KPLATFORM_API BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                          LPCWSTR lpNewItem);
// DeleteMenu destroys the submenu of the item it removes; RemoveMenu leaves it to the caller.
extern "C" KPLATFORM_API BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
extern "C" KPLATFORM_API BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

extern "C" KPLATFORM_API int GetMenuItemCount(HMENU hMenu);
// The command of the item at nPos; -1 for an item that opens a submenu or no item.
extern "C" KPLATFORM_API UINT GetMenuItemID(HMENU hMenu, int nPos);
extern "C" KPLATFORM_API HMENU GetSubMenu(HMENU hMenu, int nPos);

// With MIIM_STRING (or MIIM_TYPE for a text item), at most cch - 1 characters and a
// terminator are copied when dwTypeData is given, and cch receives the text's whole length.
extern "C" KPLATFORM_API BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii);
extern "C" KPLATFORM_API BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii);
// Copies at most cchMax - 1 characters and a terminator; with a null lpString, the length.
extern "C" KPLATFORM_API int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
// Type and state flags of the item; for an item that opens a submenu, the low byte holds its
// flags (with MF_POPUP) and the high byte the submenu's item count. -1 for no item.
extern "C" KPLATFORM_API UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);

// Both return the item's previous MF_GRAYED/MF_DISABLED (or MF_CHECKED) flags, -1 for no item.
extern "C" KPLATFORM_API BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
extern "C" KPLATFORM_API DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// Checks `check` as a radio item (MFT_RADIOCHECK, MFS_CHECKED) and unchecks the other items
// from `first` to `last`; by command, all three lie in one menu. Separators are left alone.
extern "C" KPLATFORM_API BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);

// The default item of this menu: its id or position; -1 when there is none or it is disabled
// (unless GMDI_USEDISABLED). With GMDI_GOINTOPOPUPS, a default item that opens a submenu
// answers the submenu's default item instead when that has one.
extern "C" KPLATFORM_API UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
// Makes one item of this menu the default; uItem -1 leaves none.
extern "C" KPLATFORM_API BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);

// A menu from a MENU (version 0) or MENUEX (version 1) template of a resource module.
extern "C" KPLATFORM_API HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
// The same from a template in memory; the caller vouches for it as in Windows (nesting is
// limited, so that no template runs the stack out).
extern "C" KPLATFORM_API HMENU LoadMenuIndirectW(const void* lpMenuTemplate);
