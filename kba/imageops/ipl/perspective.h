// SPDX-License-Identifier: GPL-3.0-or-later
// Perspective correction and quadrangle warps: a surface seen in perspective made rectangular
// (optionally cropped to the largest rectangle of picture), a whole picture drawn onto four
// points of another with its transparency and a clip mask, and the layer operations under them.
//
// The layer's frame has x to the right and y upwards from the first row in memory (the bottom
// row of the picture); points from callers are in picture coordinates (y downwards).
// Interpolation codes: 0 nearest, 1 linear, 2 and 3 cubic, others nearest; 16 added smooths
// the edges.
#pragma once

#include "kba/image_perspective.h"
#include "kba/imageops/ipl/ipl_image.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// ---- Layer operations ----

// Coefficients (nine doubles, row by row) that map the image's region (else the whole image)
// onto the quadrangle (eight doubles). A degenerate, concave or misshapen quadrangle or region
// is reported with status -5.
void iplGetPerspectiveTransform(const IplImage* image, double* coeffs, const double* quad);
// The source's corners (0, 0), (w - 1, 0), (w - 1, h - 1), (0, h - 1) onto the quadrangle in
// the destination; by coefficients. 8- or 16-bit samples of one or three channels; other
// layouts and warp flags other than 0 do nothing.
void iplWarpPerspectiveQuad(const IplImage* source, IplImage* destination, const double* quad, int warp_flag,
                            int interpolation);
void iplWarpPerspective(const IplImage* source, IplImage* destination, const double* coeffs, int warp_flag,
                        int interpolation);
// The same, turning a failed allocation inside into the thrown export code -13.
void iplWarpPerspectiveQuadCtx(const IplImage* source, IplImage* destination, const double* quad, int warp_flag,
                               int interpolation);
void iplWarpPerspectiveCtx(const IplImage* source, IplImage* destination, const double* coeffs, int warp_flag,
                           int interpolation);

// ---- Exports ----

// A new image cut to the largest rectangle inside the quadrangle (eight doubles in the layer's
// frame, in order around it), one pixel in from it on each side; 0 when none is found.
HIMAGE IPLCropImageAfterPerspective(HIMAGE image, const double* quad);
// IPLWarpPerspectiveQ and IPLCorrectPerspective are public (kba/image_perspective.h).
