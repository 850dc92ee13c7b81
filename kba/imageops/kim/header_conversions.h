// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed pixel conversions between two planar header views of the bitmap core: copies, grey
// levels, palette expansion, reduced colour precision, 5-5-5 unpacking and the conversion to one
// bit per pixel by threshold, random, ordered or error-diffusion dithering. The colour quantizer
// picks one by the source's class and the target depth.
//
// Every conversion reads the source view and writes the destination's planes (and, where said,
// its palette fields); it walks the smaller width and height of the two and answers 1, or 0
// when a plane or palette it needs is missing or the sample sizes do not fit. Grey levels are
// 0.222 R + 0.707 G + 0.071 B, rounded to nearest (ties to even) where a whole level is stored.
#pragma once

#include "kba/kim_planar.h"

// Header classes.
constexpr int kKimClassNone = 0;
constexpr int kKimClassBilevel = 1;
constexpr int kKimClassIndexed = 2;
constexpr int kKimClassGrey = 3;
constexpr int kKimClassColour = 4;
constexpr int kKimClassOther = 5;

// Methods of the one-bit conversion: 2 Floyd-Steinberg, 3 Burkes, 4 random, 5 to 8 ordered by
// four threshold matrices, any other a threshold at 128.
constexpr int kKimBilevelFloydSteinberg = 2;
constexpr int kKimBilevelBurkes = 3;
constexpr int kKimBilevelRandom = 4;

int KimClassifyHeader(const tagKimImageHeader* header);
// The first plane of a view with the channel code, or null.
const tagKimPlaneDescriptor* KimFindPlane(const tagKimImageHeader& header, uint32_t channel);
// The first byte of sample (x, y) of a plane, rows in memory order.
BYTE* KimPlaneSample(const tagKimPlaneDescriptor& plane, int x, int y);

// One-bit sources (default palette black and white).
int KimBilevelCopy(const tagKimImageHeader* source, tagKimImageHeader* destination);
// The two colours placed into the destination palette (matched or appended while fewer than
// `limit` entries are in use), then the indices.
int KimBilevelToPalette(const tagKimImageHeader* source, tagKimImageHeader* destination, int limit);
int KimBilevelToColour(const tagKimImageHeader* source, tagKimImageHeader* destination);
int KimBilevelToGrey16(const tagKimImageHeader* source, tagKimImageHeader* destination);

// Grey and palette sources.
int KimGrey16ToGrey8(const tagKimImageHeader* source, tagKimImageHeader* destination);
int KimGreyOrIndexCopy(const tagKimImageHeader* source, tagKimImageHeader* destination);
int KimPaletteToGrey(const tagKimImageHeader* source, tagKimImageHeader* destination);
int KimGreyToGrey16(const tagKimImageHeader* source, tagKimImageHeader* destination);
int KimPaletteToColour(const tagKimImageHeader* source, tagKimImageHeader* destination);
int KimGrey16To48(const tagKimImageHeader* source, tagKimImageHeader* destination);
int KimUnpack555(const tagKimImageHeader* source, tagKimImageHeader* destination);

// Colour sources.
int KimColourToGrey16(const tagKimImageHeader* source, tagKimImageHeader* destination);
// Rows in parallel; the destination gets the grey ramp.
int KimRgbToGrey8(const tagKimImageHeader* source, tagKimImageHeader* destination);
// Target 15 keeps the top five bits of each channel, 16 six of green.
int KimReducePrecision(const tagKimImageHeader* source, tagKimImageHeader* destination, int target);
int KimColourToColour(const tagKimImageHeader* source, tagKimImageHeader* destination);

// An 8-bit grey or index plane to a one-bit plane (set bits white); the destination palette is
// left to the caller. Rows alternate direction, even rows left to right.
int KimConvertToBilevel(const tagKimImageHeader* source, tagKimImageHeader* destination, int method);

// Rounds to the nearest integer, ties to even, whatever the thread's rounding mode.
double KimRoundEven(double value);
