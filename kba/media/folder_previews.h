// SPDX-License-Identifier: GPL-3.0-or-later
// The media loader's folder branch.
#pragma once

#include "kba/folder_previews.h"
#include "kba/media_loader.h"

// Fills the record with the folder's preview: 1 when it holds one.
int KdaLoadFolderPreview(tagKdaContext* context, const wchar_t* folder, int32_t loadKind, KdaLoadedImage* record);
