// SPDX-License-Identifier: GPL-3.0-or-later
// The data of the browser's selection when it is dragged or put on the clipboard: the standard
// file formats, and, when every item is of one kind, the browser's own block naming the items
// (own_drag_block.h), by which a browser of this process knows its own drag.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/folder_items.h"
#include "klu/browser/drop/own_drag_block.h"
#include "klu/browser/frame/browser_folder.h"
#include "platform/ui/ole.h"

// Fills the data object with the selection's file formats; `effects` receives the drop effects
// the files allow. With `marker` the own block is added when all items share a kind, and the
// marker it carries (the tick count) is answered there. FALSE without a selection or when a
// format cannot be set.
BOOL FillDataObject(const CBrowserFolder& folder, IDataObject* data, DWORD* effects, uint32_t* marker);

// Drags the selection from the window with the browser's drag image (as the coordinator's
// option says) in the theme's header accent colour: the file formats and the own block. `own`
// receives the block's marker and, while the drag runs, its data object. `effect` receives
// what the drop did. FALSE when nothing is selected or the drag could not run.
BOOL BeginDrag(HWND window, const CBrowserFolder& folder, tagKdaContext* context, OwnDrag* own, DWORD* effect);

