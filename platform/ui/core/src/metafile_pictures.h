// SPDX-License-Identifier: GPL-3.0-or-later
// Metafile pictures on the clipboard: a block holding a METAFILEPICT whose metafile belongs to
// the block's holder. The clipboard's copies keep one as bytes (the mapping mode and extents,
// then the metafile's bits) and make a fresh picture from them for each reader.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"

namespace kp::ui {

constexpr UINT kMetafilePictureFormat = 3;   // CF_METAFILEPICT
constexpr UINT kEnhancedMetafileFormat = 14;  // CF_ENHMETAFILE

// Formats whose data is a handle rather than bytes, which no other program can read.
bool IsHandleFormat(UINT format);
// Frees the picture's metafile, then its block.
void FreeMetafilePicture(HGLOBAL block);
// The picture as bytes; nothing when the block holds no picture with a metafile.
std::vector<uint8_t> MetafilePictureBytes(HGLOBAL block);
// A new picture block with a metafile of its own from the bytes; null when they hold none.
HGLOBAL MetafilePictureOf(const std::vector<uint8_t>& bytes);

}  // namespace kp::ui
