// SPDX-License-Identifier: GPL-3.0-or-later
// The pre-binded path: a path that carries an item already made for it, so that a source that
// made the item (a journal-fed listing) hands it to the folder instead of the folder making
// it again. The item is handed out once, to the first CreateItem with the same creation
// flags; everything else is the wrapped path's.
#pragma once

#include "kba/media/item_base.h"

// Makes the path over `path` carrying `item` made with `creationFlags`. The result is cleared
// first; E_INVALIDARG for a missing pointer, E_OUTOFMEMORY.
HRESULT CreatePreBindedItemPath(IKluPath* path, int32_t creationFlags, IKdaItem* item, IKluPath** out);
