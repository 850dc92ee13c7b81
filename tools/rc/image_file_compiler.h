// SPDX-License-Identifier: GPL-3.0-or-later
// ICON, CURSOR and BITMAP statements: the named .ico, .cur or .bmp file becomes resources in
// their Windows layouts. An icon or cursor file gives one resource per image (types 3 and 1,
// numbered from 1 across the script; a cursor image starts with its hot spot as two WORDs)
// and a group resource under the statement's id (types 14 and 12) listing them. A bitmap
// file gives its BITMAPINFO and pixels without the 14-byte file header (type 2).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "tools/rc/script_parser.h"
#include "tools/rc/source_error.h"

namespace rc {

enum class ImageFileKind { kIcon, kCursor, kBitmap };

// The resources of one statement; `next_image_id` numbers the single images and advances.
// Throws SourceError (at `place`) for a file that cannot be read or is not of its kind.
std::vector<CompiledResource> CompileImageFile(ImageFileKind kind, uint16_t name, uint16_t language,
                                               const std::filesystem::path& file, const SourcePlace& place,
                                               uint16_t& next_image_id);

}  // namespace rc
