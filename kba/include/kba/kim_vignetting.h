// SPDX-License-Identifier: GPL-3.0-or-later
// Vignetting corrections of 24- and 48-bit images in place, and the blend of two images they use.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Flattens the falloff towards the corners measured on a blurred 8-pixel-wide thumbnail, blended
// in by strength (-100..100; negative adds vignetting). 1 done; 0 for a null image, another
// depth or a side under 24 pixels. Progress hears (0..8, 8); its answers do not stop it.
extern "C" KBA_API int KimAIPAntiVignetting(HIMAGE image, int strength, KimProgressCallback progress, void* user);
// A radial gain that leaves a central disc of `radius` percent of the half size and rises along a
// quarter cosine to strength percent at the corners (negative darkens). 1 done (also for strength
// 0 and for sides of 2 pixels or less); 0 for a null image, another depth, a negative radius,
// no memory for the map, or a negative progress answer (rows done stay changed). Progress hears
// (row, height) every 32 rows.
extern "C" KBA_API int KimAIPAntiVignettingCos4(HIMAGE image, int strength, int radius, KimProgressCallback progress,
                                                void* user);
// a = a x weight + b x (1 - weight), sample by sample, rounded to nearest and limited to the
// sample range; a must match b in size and depth (8 to 48 bits), else nothing is done.
extern "C" KBA_API void KimMixImages(HIMAGE a, HIMAGE b, double weight);
