// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel services of the drawing code: rows counted from the top, crops and rectangle fills of
// images, and the nearest-colour table between two colour tables.
#pragma once

#include <array>
#include <cstdint>

#include "kba/kim.h"
#include "kba/kim/image_object.h"

// Row `row` counted from the top of an image (rows are stored bottom-up).
BYTE* KimRowFromTop(const tagKimImage& object, int row);
// The number of colour-table entries an image of its depth uses: 2, 16 or 256, 0 above 8 bits.
int KimPaletteEntries(const tagKimImage& object);

// A new image (same depth and colour table) holding columns left..right and rows top..bottom,
// both ends included, rows counted from the top. The rectangle is first put in order and
// clamped to the image, in place. 0 for an invalid image or an empty rectangle.
HIMAGE KimCropImage(HIMAGE image, RECT& rect);
// Fills columns left..right and rows top..bottom (both ends included, rows from the top,
// clamped to the image) of an 8- or 24-bit image with the colour; 8 bits take the nearest
// palette entry. False for an invalid image or another depth.
bool KimFillImageRect(HIMAGE image, COLORREF color, const RECT& rect);
// For each of the `source_count` source entries, the index of the nearest of the
// `target_count` target entries; entries past `source_count` are 0.
std::array<BYTE, 256> KimNearestEntries(const RGBQUAD* target, int target_count, const RGBQUAD* source,
                                        int source_count);
