// SPDX-License-Identifier: GPL-3.0-or-later
// Per-pixel arithmetic on pictures: a difference, an erosion and an inversion. Source and
// destination may be one picture. Pictures have 1, 8, 16, 24, 32 or 48 bits per pixel (4 bits
// are refused) and the formats the operation compares must agree. Results: 1 done, 0 refused
// or failed (a refused operation leaves the destination untouched).
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// dst = a - b. Each picture has an optional rectangle (picture coordinates,
// every edge included; null: the whole picture); the three regions must have one size.
KBA_API int IPLSubtract(HIMAGE srcA, HIMAGE srcB, HIMAGE dst, const RECT* rectA, const RECT* rectB,
                        const RECT* rectDst);
// Whole pictures of one size and format.
KBA_API int IPLErode(HIMAGE src, HIMAGE dst, int iterations);
KBA_API int IPLNot(HIMAGE src, HIMAGE dst);
