// SPDX-License-Identifier: GPL-3.0-or-later
// What the command table does to the suite's menus before they are shown: running the target
// window's update handlers over every item, and tidying the separators of generated menus.
#pragma once

#include "platform/ui/menu.h"
#include "platform/win/types.h"

// Runs the update handlers of the target window's command routing over every item of the menu
// and of its sub-menus; an item whose command has no handler at all is greyed. An item that
// opens a sub-menu is updated as the sub-menu's first command. Handlers may remove items.
void UpdateMenuCommands(HMENU menu, HWND target);
// Whether the target window's update handlers show the command enabled; a command that no update
// handler takes counts as enabled. Whatever offers a command outside a menu (a task link, a mark
// on a thumbnail, a click) asks this first, so that a greyed command does nothing anywhere.
bool IsCommandShownEnabled(HWND target, UINT id);
// Removes every separator that stands first, follows another separator or stands last, so that
// no menu starts or ends with one or shows two in a row.
void RemoveExtraSeparators(HMENU menu);
