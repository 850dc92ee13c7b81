// SPDX-License-Identifier: GPL-3.0-or-later
// A whole image packed into one block: a 28-byte little-endian header, the palette as blue,
// green, red triples, the pixel rows exactly as the image holds them and the ICC profile.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"

struct BINHIMAGE {
  uint32_t totalSize;      // the whole block in bytes
  uint32_t pixelSize;      // bytes of pixel data
  uint16_t width, height;  // in pixels
  int16_t bitsPerPixel;
  uint16_t paletteEntries;  // 2 to the power of the depth for 8 bits and less, else 0
  uint32_t colourSpace;     // the image's colour-space code
  uint32_t profileSize;     // bytes of ICC profile, 0 for none
  uint32_t reserved;        // not written, ignored on reading
};
static_assert(sizeof(BINHIMAGE) == 28);

// A new block of the image (freed with Delete), or null for no image, a side above 65535
// pixels or no memory.
KBA_API BINHIMAGE* HIMAGE2BINHIMAGE(HIMAGE image);
// A new image of the block, or 0 when the block's sizes do not agree with each other or the
// image cannot be made.
KBA_API HIMAGE BINHIMAGE2HIMAGE(const BINHIMAGE* block);
// Frees a block; null is ignored.
KBA_API void Delete(BINHIMAGE* block);
