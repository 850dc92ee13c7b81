// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of a folder: the picture its album data names, or reduced pictures of the folder
// and its subfolders composed into the context's frame image or onto a transparent canvas.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"

struct tagKdaContext;

// The folder's preview for the load kind (2 and 7 thumbnail size, 3 and 4 twice that) as an
// image the caller frees with KIMDeleteImage; null when there is none.
extern "C" KBA_API HIMAGE KdaLoadFolderPreviewAsHIMAGEW(tagKdaContext* context, const wchar_t* folder,
                                                       int32_t loadKind);
