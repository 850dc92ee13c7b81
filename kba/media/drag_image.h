// SPDX-License-Identifier: GPL-3.0-or-later
// The image a drag shows: thumbnails of the dragged files in a cascade on the selection
// highlight with their number, or the dragged keywords as text.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ole.h"
#include "platform/win/types.h"

struct tagKdaContext;

// The image for the data object (its file drop, else its keywords): false, with the record
// emptied, when it carries neither or the image cannot be made. The bitmap is the caller's.
bool KdaMakeDragImage(tagKdaContext* context, IDataObject* data, COLORREF highlight, SHDRAGIMAGE* image);
// The two kinds of image: files (128 x 128, the cursor at (64, 123)) and keywords.
bool KdaMakeFileDragImage(tagKdaContext* context, const std::vector<std::wstring>& files, COLORREF highlight,
                          SHDRAGIMAGE* image);
bool KdaMakeTextDragImage(const std::vector<std::wstring>& keywords, COLORREF highlight, SHDRAGIMAGE* image);
