// SPDX-License-Identifier: GPL-3.0-or-later
// The browser commands that change how the open folder is shown and where the browser is: the
// sort order (key and direction), the view mode, and going back, forward and up; with the
// choices of the back and forward drop-downs.
#pragma once

#include "platform/win/types.h"

class CBrowserFolder;

// The view mode that a view-mode command sets; -1 for other commands.
int ViewModeFromCommand(UINT command);

// Runs a sort command on the folder (the new mode through the folder's sort order, which keeps
// a refused or unchanged mode); "forget the user order" then drops the folder's own order.
// FALSE for a command that is no sort command.
BOOL RunSortCommand(CBrowserFolder& folder, UINT command);

// Back, forward and up. Back and forward with an empty list do nothing; up outside test mode
// opens the parent. FALSE for other commands. The caller gives its window the focus.
BOOL RunNavigationCommand(CBrowserFolder& folder, UINT command);
// The choice n (1 to 9) of the back or forward drop-down: that entry becomes current and opens.
BOOL RunHistoryChoice(CBrowserFolder& folder, bool back, UINT choice);
