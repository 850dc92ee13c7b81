// SPDX-License-Identifier: GPL-3.0-or-later
// Services of the PNG codec that other parts of the suite call directly: the composition of a
// transparent image onto a solid colour, the rewrite of the XMP packet of a PNG file without
// decoding it, and the CRC of PNG chunks.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"

struct tagSTREAMCB;

// A new image of 24 bits per pixel (48 for 16- and 48-bit images) that shows the image
// composed onto `colour` (0x00BBGGRR): pixels under the image's colour keys or its 1-bit mask
// take the colour, the others are mixed with it by the image's 8- or 16-bit alpha mask
// (255 or 65535 opaque). The image itself is left as it is. 0 for an invalid image or when
// memory fails.
extern "C" KBA_API HIMAGE FlattenImageTransparency(HIMAGE image, COLORREF colour);

// Copies the PNG file at the source stream's position to the destination stream without its
// XMP text chunks (iTXt or tEXt with the keyword "XML:com.adobe.xmp") and, when `image` has an
// XMP packet of at most 65502 bytes, with that packet as a new iTXt chunk right after IHDR.
// Every other chunk is copied byte for byte. The source goes back to its position. Answers 0,
// or -3 for a null stream, -101 for a short read (or a short write of a copied chunk), -102
// for a short write, -103 when the source is not a PNG file (nothing is written), -2 when
// memory fails; the result is also the thread's last error.
extern "C" KBA_API int32_t PngReplaceXMPChunk(tagSTREAMCB* source, tagSTREAMCB* destination, HIMAGE image);

// Carries the CRC-32 of PNG chunks (reflected polynomial 0xEDB88320) over `length` bytes:
// start with all bits set and complement the final value.
extern "C" KBA_API uint32_t PngCrc32(uint32_t crc, const uint8_t* bytes, size_t length);
