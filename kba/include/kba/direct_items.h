// SPDX-License-Identifier: GPL-3.0-or-later
// Direct image items: browser items made from a file path and images the caller already
// holds, answered without a folder; and the copy of a loaded image to the clipboard.
#pragma once

#include "kba/export.h"
#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/media_loader.h"

// An item whose preview and information image are both `image` (the caller keeps it alive),
// writable, with the image's size and depth; one reference, or null.
extern "C" KBA_API IKdaItem* KdaCreateDirectKdaItem(HIMAGE image, const wchar_t* path);
// An item from these values (-1 for a size or depth taken from the preview image); the
// keep-alive object, when given, is held for the item's lifetime. One reference, or null.
extern "C" KBA_API IKdaItem* KdaCreateDirectKdaItemExternalWHB(HIMAGE preview, HIMAGE information, BOOL writable,
                                                               const wchar_t* path, int width, int height,
                                                               int bitsPerPixel, IUnknown* keepAlive);
// TRUE when the record's image was put on the clipboard (kind 1 only here).
extern "C" KBA_API BOOL KdaCopyToClipboard(KdaLoadedImage* record);
