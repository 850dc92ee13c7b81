// SPDX-License-Identifier: GPL-3.0-or-later
// The pre-binded path: a path that carries an item already made for it, so that a source that
// made the item (a journal-fed listing) hands it to the folder instead of the folder making
// it again. The item is handed out once, to the first CreateItem with the same creation
// flags; everything else is the wrapped path's.
#pragma once

#include "kba/media/item_base.h"

// The interface id under which a pre-binded path hands out the path it wraps, so that code that
// knows a kind of path by its class id reaches the object of that kind.
inline constexpr IID IID_KluWrappedPath = {0xB9367E3C, 0x3035, 0x46D1, {0x9B, 0xFE, 0xC7, 0x92, 0x56, 0x6A, 0xC1, 0x1C}};

// The innermost path under any pre-binded wrappers (no reference added; valid while `path` is).
IKluPath* KluUnwrappedPath(IKluPath* path);

// Makes the path over `path` carrying `item` made with `creationFlags`. The result is cleared
// first; E_INVALIDARG for a missing pointer, E_OUTOFMEMORY.
HRESULT CreatePreBindedItemPath(IKluPath* path, int32_t creationFlags, IKdaItem* item, IKluPath** out);
