// SPDX-License-Identifier: GPL-3.0-or-later
// The general blur of the support library, and its Gaussian blur.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Blurs `source` into `destination` (same size and depth: 8, 16, 24 or 48 bits), optionally
// weighted by an 8-bit `mask` of the source's size (pixels under 0 keep the source's values).
// Kind 0: two box passes of radius `first` (fractions allowed; the mask then does not apply), or
// with `option` nonzero and no mask the true Gaussian of sigma `first`. Kind 1: one box pass of
// radius trunc(first) over the channels trunc(second) selects (4 channel 0, 2 channel 1, 1
// channel 2, 0 all). Kind 2: the motion blur along a line of trunc(first) pixels each way at
// `second` degrees. Kind 3: the spin blur over an arc of `first` degrees, kind 4: the zoom blur of
// `first` percent, both about the centre at (centreColumn × width, centreRow × height) in memory
// rows, with `option` nonzero for high quality. Any other kind answers 0. 1 done, 0 refused,
// failed or stopped by a negative progress answer.
extern "C" KBA_API int KimAIPxBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, int kind, double first,
                                   double second, int option, double centreColumn, double centreRow,
                                   KimProgressCallback progress, void* user);

// Blurs `source` into `destination` (may be the same image) with a Gaussian of `sigma` pixels.
// 0 for a null image, images that differ in size or depth, another depth, or a buffer that
// could not be had; else 1, also when a negative progress answer stopped a pass (each pass
// stops at its first negative answer). Progress hears (lines started, lines in both passes)
// about every 32 lines, from any thread, one call at a time; in the frequency domain (rows or
// columns started, width + height) from the calling thread.
KBA_API int KimGaussianBlur(HIMAGE source, HIMAGE destination, double sigma, KimProgressCallback progress, void* user);
