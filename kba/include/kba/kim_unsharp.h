// SPDX-License-Identifier: GPL-3.0-or-later
// The unsharp mask of 24- and 48-bit images, in place.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Blurs a copy of `image` (radius in tenths of a pixel: the Gaussian of sigma radius / 10 with
// `gaussian` set, else two box passes of that radius) and adds to every sample amount / 100 of
// its difference from the blurred value, softly suppressed below `threshold` (8-bit levels; 0:
// no threshold). `luminance` nonzero: one change per pixel from the luminance, so hue is kept.
// Progress hears two phases (blur, then adding). 1 done, also when a negative progress answer
// stopped it (rows done stay changed; a stop during the blur leaves the image as it was); 0 for
// no image, a depth other than 24 or 48 bits, or a working image or blur that failed (the image
// is then unchanged).
extern "C" KBA_API int KimAIPUnsharp(HIMAGE image, double amount, double radius, int threshold, int luminance,
                                     int gaussian, KimProgressCallback progress, void* user);
