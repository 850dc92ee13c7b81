// SPDX-License-Identifier: GPL-3.0-or-later
// Plasma textures: 8-bit midpoint-displacement fractals, optionally seamlessly tileable, that
// a seed reproduces byte for byte.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"

// A new 8-bit image of width × height (the caller owns it), or 0 when it cannot be created.
// The displacement starts at `roughness` and halves at each subdivision; with `tileable`
// column 0 equals column width − 1 and row 0 equals row height − 1.
extern "C" KBA_API HIMAGE KYTCreatePlasma(int width, int height, int tileable, unsigned char roughness, int seed);
