// SPDX-License-Identifier: GPL-3.0-or-later
// White balance of whole 24- and 48-bit images in place: re-lighting from one colour temperature
// to another with a green-magenta tint, making a picked colour neutral, and an automatic
// correction of the colour cast the image's chromaticities show, blended in by a strength.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Re-lights the image from `source` to `target` kelvin (both 2500..9300) with `tint` (positive
// towards magenta) through a gain matrix in linear XYZ that spares the colours near white and
// keeps each pixel's luminance. 1 done (also at once when the temperatures match and the tint is
// 0); 0 for a null image, another depth, a temperature out of range (a source of 0 too), or a
// negative progress answer (rows done or begun stay changed). Progress hears (rows, height)
// from any thread, about every 64 rows.
extern "C" KBA_API int KimAIPConvertTemperature(HIMAGE image, int source, int target, int tint,
                                                KimProgressCallback progress, void* user);
// Makes the picked colour (red, green, blue, 0..255 each) neutral by the same kernel; the three
// ints after it are not used. 0 also for a pick out of range or of pure black (no gains).
extern "C" KBA_API int KimAIPConvertTemperatureRGB(HIMAGE image, int red, int green, int blue, int unused1,
                                                   int unused2, int unused3, KimProgressCallback progress,
                                                   void* user);
// Finds the colour cast of the image's brighter pixels (from a copy fitted into 320 x 240 when
// the image exceeds 640 x 480) and blends the matrix that corrects that kind of cast into the
// stored values by `strength` percent; the two ints before it are not used. 1 done (an image
// without a cast keeps its values); 0 for a null image, another depth, a side under 24 pixels,
// or a negative progress answer (rows done stay changed). Progress hears (rows, height) every
// 32 rows from the calling thread.
extern "C" KBA_API int KimAIPEnhanceColors(HIMAGE image, int unused1, int unused2, int strength,
                                           KimProgressCallback progress, void* user);
