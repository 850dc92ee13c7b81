// SPDX-License-Identifier: GPL-3.0-or-later
// Menu helpers of the support library: cleaning up pop-up menus after items were disabled or
// removed, and renumbering the command ids of a menu so that it can be merged with another
// one and the chosen command mapped back. A null menu does nothing.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

namespace Kba {

// The renumbering of a menu made by SafeMenuMake and undone by SafeMenuRestore.
struct tagSafeMenu;

// Deletes the item with the command id when it is grayed; the result of DeleteMenu, else 0.
KBA_API int MenuDeleteIfDisabled(HMENU menu, UINT command_id);
// Removes, at every level, the items whose pop-up is empty once its own empty pop-ups are
// removed.
KBA_API void MenuDeleteEmptySubmenus(HMENU menu);
// Removes, at every level, a separator at position 0, one at the end and each separator
// followed by another; of a run of separators at the start the last one remains.
KBA_API void MenuDeleteOrphanedSeparators(HMENU menu);
// Gives every command item of the menu and its pop-ups (in position order, depth first) a new
// id counting up from first_id, which comes back as the next unused id; null for a null menu
// or when memory fails. `extra` is kept with the record.
KBA_API tagSafeMenu* SafeMenuMake(HMENU menu, UINT& first_id, int extra);
// Puts the old ids back and frees the record; a given command id that is one of the new ids
// becomes the matching old id, any other becomes 0. 0 for a null record, else 1.
KBA_API int SafeMenuRestore(tagSafeMenu* record, UINT* command_id);

}  // namespace Kba
