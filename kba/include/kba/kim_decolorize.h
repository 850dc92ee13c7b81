// SPDX-License-Identifier: GPL-3.0-or-later
// Filters that turn the colour pixels of a rectangle into grey: one grey value per pixel from its
// red, green and blue, written into the three colour channels of the destination's pixel (a
// fourth byte keeps its value). The rectangle is inclusive and counted from the top; it is
// clipped to the images, which must have one size. 24- and 32-bit sources and destinations
// mix freely; a 48-bit source takes the 16-bit path and needs a 48-bit destination. The source
// may be its own destination. Progress (rows done, rows) may stop a filter with a negative
// answer; the rows already converted stay converted.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Luma (9798 R + 19234 G + 3736 B) >> 15.
extern "C" KBA_API void Grayscale(HIMAGE source, HIMAGE destination, RECT rectangle, KimProgressCallback progress,
                                  void* user);
// Lightness: (largest + smallest channel) / 2.
extern "C" KBA_API void Desaturate(HIMAGE source, HIMAGE destination, RECT rectangle, KimProgressCallback progress,
                                   void* user);
extern "C" KBA_API void DecolorizeMinimum(HIMAGE source, HIMAGE destination, RECT rectangle,
                                          KimProgressCallback progress, void* user);
extern "C" KBA_API void DecolorizeMaximum(HIMAGE source, HIMAGE destination, RECT rectangle,
                                          KimProgressCallback progress, void* user);
// Each channel times 0.333, truncated: grey pixels darken slightly. Runs rows in parallel.
extern "C" KBA_API void DecolorizeAverige(HIMAGE source, HIMAGE destination, RECT rectangle,
                                          KimProgressCallback progress, void* user);
// (0.7152 G^2.2 + 0.2126 R^2.2 + 0.0724 B^2.2)^0.4545 on the plain channel values, truncated.
// Runs rows in parallel.
extern "C" KBA_API void DecolorizePhotoshop5(HIMAGE source, HIMAGE destination, RECT rectangle,
                                             KimProgressCallback progress, void* user);
// R red + G green + B blue, truncated and limited to the channel's range.
extern "C" KBA_API void DecolorizeChannel(HIMAGE source, HIMAGE destination, double red, double green, double blue,
                                          RECT rectangle, KimProgressCallback progress, void* user);
