// SPDX-License-Identifier: GPL-3.0-or-later
// Sharpening and softening in place with one 3 x 3 kernel of a chosen strength a: corners
// -0.0249 a, edge neighbours -0.1079 a, centre 1 + 0.5312 a; the image's edges repeat.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Images of 8 bits (grey ramp only), 16, 24 or 48 bits per pixel, at least 3 x 3. mode nonzero
// filters each channel by itself; 0 filters the luminance and scales each pixel's channels by
// its new to old luminance, leaving pixels at or below a dark limit alone: threshold x 256 for
// 24 bits when 0 <= threshold < 1 (else 15.36), threshold x 65535 for 48 bits when 0 <=
// threshold <= 1 (else 0.06 x 65535); mode and threshold do not apply to 8 and 16 bits.
// Progress hears (row, rows) before every 32nd row; a negative answer stops (rows done stay
// changed). 1 done (also when stopped); 0 for amount 0 or not a number, no image, another
// depth, a smaller image or a working image that cannot be made (the image then unchanged).
extern "C" KBA_API int KimAIPSharpen(HIMAGE image, double amount, int mode, double threshold,
                                     KimProgressCallback progress, void* user);
// KimAIPSharpen with the amount negated: a soft blur (a = 1: centre 0.4688).
extern "C" KBA_API int KimAIPBlur(HIMAGE image, double amount, int mode, double threshold,
                                  KimProgressCallback progress, void* user);
// Sharpens an image reduced by `factor` (0 < factor < 1, else 0): with r = 1 / factor the
// amount is (r - 1) / 2 below 3, (r - 3) / 7 + 1 below 10, else 2.
extern "C" KBA_API int KimAIPSharpenAuto(HIMAGE image, double factor, int mode, double threshold,
                                         KimProgressCallback progress, void* user);
