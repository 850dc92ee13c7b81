// SPDX-License-Identifier: GPL-3.0-or-later
// Rotations of the IPL layer: a turn by an angle in degrees followed by a shift, into an
// existing image of the same size, about the origin or a given centre, and the shift that makes
// a turn go about a centre (the move and turn into a new image is exported).
//
// The layer sees the rows as they lie in memory (the bottom row of the picture first), x along
// the rows: X = x cos a + y sin a + xShift, Y = -x sin a + y cos a + yShift. Interpolation
// codes: 1 linear, 2 cubic, others nearest; 16 added smooths the edges.
#pragma once

#include "kba/image_rotation.h"
#include "kba/imageops/ipl/ipl_image.h"
#include "kba/kim.h"

// 0, -4 without work memory, or the handler's result after a reported failure: headers that
// differ in depth, origin, data order or channels to process, signed or in-place use (-5),
// tiles or depths other than 8 bits (-50).
int iplRotate(IplImage* source, IplImage* destination, double angle, double x_shift, double y_shift,
              int interpolation);

// Adds to the shifts the shift that turns by `angle` about the centre.
void IPLGetRotateShift(double x_center, double y_center, double angle, double* x_shift, double* y_shift);
// IPLRotate (kba/image_rotation.h) turning about (x_center, y_center).
int IPLRotateCenter(HIMAGE source, HIMAGE destination, double angle, int x_center, int y_center, int interpolation);
