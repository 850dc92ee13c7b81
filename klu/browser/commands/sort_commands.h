// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's sort commands and the menus built from them: the table of the sort rows with
// the folder sort mode each selects, the sort sub-menus filled from it, the arithmetic of the
// sort commands (key and direction), and the workspace items of the workspace sub-menu.
#pragma once

#include <cstdint>
#include <span>

#include "kba/folder_items.h"
#include "platform/ui/menu.h"

// The sort rows' commands, and the wider range the message map gives the sort rows.
constexpr UINT kFirstSortRowCommand = 2226;
constexpr UINT kLastSortRowCommand = 2279;
constexpr UINT kLastSortRangeCommand = 2373;
// The marker before a sort sub-menu and the placeholder that the sub-menu starts with.
constexpr UINT kSortSubmenuMarker = 10667;
constexpr UINT kSortSubmenuPlaceholder = 10682;
// The workspace sub-menu: the item the workspaces follow and the first workspace's command.
constexpr UINT kWorkspaceMarker = 10542;
constexpr UINT kFirstWorkspaceCommand = 1524;
constexpr int kMaxWorkspaceItems = 100;
constexpr wchar_t kWorkspacesKey[] = L"Workspaces\\Manager";

// One row: a caption string (0: the information field's name), a special sort mode of the
// folder (0: none) and an information-field id (0: none). All three 0: a separator.
struct SortCommandRow {
  uint32_t caption;
  uint32_t specialMode;
  uint32_t infoField;
};

// The rows of the commands 2226 to 2279, in command order.
std::span<const SortCommandRow> SortCommandTable();
// The row's mode: its special mode, else 999 plus its information field, else 0.
int SortModeOfRow(const SortCommandRow& row);
// The sort mode that the command selects; 0 outside the rows and for separators.
int SortModeFromCommand(UINT command);

// The direction of a sort mode: +1, -1, or 0 for the mode 0.
int SortDirection(int mode);
// The fixed key of a sort key command (10663 name, 10660 size, 10659 extension, 10666 type, 10662
// modified, 10667 user order, 10657 date; 10664 name); 0 for other commands.
int SortKeyOfCommand(UINT command);
// The mode that a sort command of the browser gives from the current one (key and direction
// commands, the rows, the key cycle of the sort button); FALSE for other commands.
BOOL SortModeForCommand(UINT command, int current, int* mode);
// The sort order from the current one and a chosen sort row: the row's mode with the current
// direction; FALSE for a command that is no row or a row without a mode.
BOOL SortRowOrder(UINT command, int current, int* order);

// Searches the menu (and with `recursive` its sub-menus) for the marker 10667 followed by an
// item whose sub-menu starts with the placeholder 10682: `found` receives the menu that holds
// them and `position` the place of that item. 1 when found, else 0.
int FindSortSubmenu(HMENU menu, HMENU* found, int* position, BOOL recursive);
// Fills every sort sub-menu that the search finds with the sort rows (radio items, a new
// column at the row of 2253), disabled without a folder or where the folder refuses the row's
// mode, and the row of the current mode (without its sign) checked; each placeholder goes.
void FillSortMenu(HMENU menu, int currentMode, IKdaFolder* folder, BOOL recurse);

// Rebuilds the items after the workspace marker from the stored workspaces: the first nine
// with their "Alt+n" texts. A menu without the marker is left alone.
void FillWorkspaceMenu(HMENU menu);
