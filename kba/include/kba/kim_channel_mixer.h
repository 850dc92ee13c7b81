// SPDX-License-Identifier: GPL-3.0-or-later
// The channel mixer: each output channel of a rectangle as a weighted sum of the source's red,
// green and blue plus a constant in fractions of full scale.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// From `source` into `destination` (the same size, both 24 or both 48 bits; may be the same
// image) inside `rectangle` (inclusive, row 0 at the top, inside both images): red = rr R + rg G
// + rb B + rc x full scale, and likewise green and blue, rounded to nearest and limited to the
// sample range (a weight that is not a finite number counts as 0). Anything else does nothing. Rows run
// on all threads; progress hears (rows begun, rows) about every 64 rows and a negative answer
// leaves the rows not yet begun as they were.
extern "C" KBA_API void KimMixImageChannels(HIMAGE source, HIMAGE destination, double rr, double rg, double rb,
                                            double rc, double gr, double gg, double gb, double gc, double br,
                                            double bg, double bb, double bc, RECT rectangle,
                                            KimProgressCallback progress, void* user);
// The same for two 48-bit images only.
extern "C" KBA_API void KimMixImageChannels16(HIMAGE source, HIMAGE destination, double rr, double rg, double rb,
                                              double rc, double gr, double gg, double gb, double gc, double br,
                                              double bg, double bb, double bc, RECT rectangle,
                                              KimProgressCallback progress, void* user);
