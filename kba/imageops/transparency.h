// SPDX-License-Identifier: GPL-3.0-or-later
// Transparency of images: colour keys (colours or palette entries drawn transparent) and a
// separate transparency image (a 1-bit mask or an 8- or 16-bit alpha image).
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_transparency.h"

// The image's colour keys (no copy; valid while the image keeps them) with their number in
// *count, or null with *count 0 when it has none or the image is invalid.
const tagKimTransparentKey* KIMGetImageTransparentData(HIMAGE image, int* count);
// A new 8-bit opacity image with the grey ramp of a 1-bit mask (set bits transparent: 0,
// clear bits 255); 0 for another depth or no memory.
HIMAGE KimMaskToAlpha(HIMAGE mask);
