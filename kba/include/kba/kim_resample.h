// SPDX-License-Identifier: GPL-3.0-or-later
// The high-quality separable resize: ten reconstruction kernels sampled once per call into a
// table at a thousandth of a pixel. Modes: 10 box, 11 Hermite, 12 triangle, 13 bell, 14 cubic
// B-spline, 15 Mitchell-Netravali (B = C = 1/3, also every unlisted mode), 16 to 19 Lanczos
// with 3 to 6 lobes. The first and last destination samples sit on the first and last source
// samples, and reductions use the kernel unwidened. A source too small for the kernel (its
// support reaching its width or height) takes the triangle.
//
// Depths (source -> destination): 8 -> 8, 16 -> 16, 8 -> 24 (grey into three channels),
// 24 -> 24 and 48 -> 48. Rows are used in memory order on both sides. The progress callback
// is accepted for the callers' sake and never called.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_fills.h"

// Resamples the whole source into the whole destination. Equal sizes, strides and depths copy
// the bytes. 1 done; 0 for a refused depth pair or no memory (the destination then untouched).
KBA_API int J58ResizeImage(HIMAGE source, HIMAGE destination, int mode, KimProgressCallbackEx progress, void* user);
// A new image of width x height (48 bits per pixel for a 48-bit source, else 24; a full copy
// for the source's own size) resampled from the source, or 0.
KBA_API HIMAGE J58ResizeImage(HIMAGE source, int width, int height, int mode, KimProgressCallbackEx progress,
                              void* user);
// The same contract as the first form; its table is sampled in double precision, the vertical
// weights of the Lanczos kernels are made to add up to one like the horizontal ones, and the
// three-channel sums are formed in single precision.
KBA_API int J58ResizeImageSSE(HIMAGE source, HIMAGE destination, int mode, KimProgressCallbackEx progress, void* user);
