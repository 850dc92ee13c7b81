// SPDX-License-Identifier: GPL-3.0-or-later
// The data of the browser's selection when it is dragged or put on the clipboard: the standard
// file formats, and, when every item is of one kind, the browser's own block naming the items,
// by which a browser of this process knows its own drag.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/folder_items.h"
#include "klu/browser/frame/browser_folder.h"
#include "platform/ui/ole.h"

// The registered name of the browser's own block.
inline constexpr wchar_t kBrowserDragFormatName[] = L"{1C964572-77D5-4db3-8122-2681B7CDA356}";

// The browser's own block: a marker, the number of items, their shared kind, a reserved word,
// then the item handles in view order.
struct BrowserDragBlock {
  uint32_t marker = 0;
  uint32_t count = 0;
  uint32_t kind = 0;
  uint32_t reserved = 0;
  std::vector<uint64_t> items;
};

// Fills the data object with the selection's file formats; `effects` receives the drop effects
// the files allow. With `marker` the own block is added when all items share a kind, and the
// marker it carries (the tick count) is answered there. FALSE without a selection or when a
// format cannot be set.
BOOL FillDataObject(const CBrowserFolder& folder, IDataObject* data, DWORD* effects, uint32_t* marker);

// Drags the selection from the window with the browser's drag image (as the coordinator's
// option says) in the theme's header accent colour: the file formats and the own block, whose
// marker goes to `marker`. `effect` receives what the drop did. FALSE when nothing is selected
// or the drag could not run.
BOOL BeginDrag(HWND window, const CBrowserFolder& folder, tagKdaContext* context, uint32_t* marker, DWORD* effect);

// The own block the data object carries; FALSE when it holds none or a broken one.
BOOL ReadBrowserDragBlock(IDataObject* data, BrowserDragBlock* block);
