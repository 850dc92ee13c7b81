// SPDX-License-Identifier: GPL-3.0-or-later
// Artistic effects that move or summarise the pixels of a neighbourhood: oil paint by channels
// and by intensity, a circular ripple, a mosaic and a random scatter. The rectangle is inclusive
// and counted from the top; it is clipped to the images, which must have one size. None has a
// 16-bit path: images of other depths than each effect names are left alone. A negative answer
// of the progress callback ends the call at once; what was written stays.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Each channel of a destination pixel takes the value that occurs most often in that channel
// within the mask (mask size / 2 pixels each side, clipped to the rectangle); ties go to the
// value reaching the count first, walking from the bottom row, left to right. Sources of 8, 24
// and 32 bits; a channel the source lacks is 0. Progress before every 64th row: (row, rows - 1).
extern "C" KBA_API void OilifyRGB(HIMAGE source, HIMAGE destination, RECT rectangle, int maskSize,
                                  KimProgressCallback progress, void* user);
// The destination pixel is the first pixel of the mask whose intensity (77 R + 150 G + 29 B) >> 8
// reached the mask's highest count, so every pixel is a colour of its neighbourhood. 24 and 32
// bits.
extern "C" KBA_API void OilifyIntensity(HIMAGE source, HIMAGE destination, RECT rectangle, int maskSize,
                                        KimProgressCallback progress, void* user);
// Circular waves from the picture's centre over the whole picture (the rectangle is not used):
// each pixel samples the source bilinearly at a point moved by sin(r / (2 length) 2 pi + phase)
// times the amplitude, along its radius when reflective, else diagonally. With `clamp` the
// sampled cell stays inside the picture; neighbours outside count as black. 8, 24 and 32 bits,
// source and destination of one depth (they may be one image). A wave length of 0 or values that
// are not numbers leave the destination alone. Progress before rows 0, 64, ... of the picture,
// counted from its top: (row, height).
extern "C" KBA_API void Wave(HIMAGE source, HIMAGE destination, RECT rectangle, double amplitude, double waveLength,
                             double phaseDegrees, int clamp, int reflective, KimProgressCallback progress, void* user);
// A mosaic on a grid of cellWidth x cellHeight cells anchored at the picture's top-left corner:
// every cell, clipped to the rectangle, takes its mean in each byte. 8, 24 and 32 bits, source
// and destination of one depth (they may be one image); cells under 1 pixel do nothing.
// Progress before the band of cells that reaches the next 64 rows: (rows done, rows - 1).
extern "C" KBA_API void KimPixelize(HIMAGE source, HIMAGE destination, RECT rectangle, int cellWidth,
                                    int cellHeight, KimProgressCallback progress, void* user);
// The destination becomes a copy of the source; then each pixel of the rectangle takes the
// colour of a source pixel up to shift / 2 away in each direction, drawn at random, unless that
// pixel lies outside the rectangle or has moved already. Only blue, green and red move. 24 and
// 32 bits, source and destination of one depth. Progress before rows 0, 64, ... from the
// rectangle's bottom row: (row, rows).
extern "C" KBA_API void Explosion(HIMAGE source, HIMAGE destination, RECT rectangle, int shift,
                                  KimProgressCallback progress, void* user);
