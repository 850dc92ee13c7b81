// SPDX-License-Identifier: GPL-3.0-or-later
// Mapping of a photo onto a cylinder whose radius is the focal length in pixels, with a vertical
// shift of the horizon (the camera's tilt, phi = atan(shift / F)) and a roll about the image
// centre: single points forward and back, the extent of a projected photo and the resampling of
// a whole 24- or 48-bit photo into its projected form.
//
// Projected coordinates: X = F times the azimuth in radians (0 at the image centre), Y the
// height on the cylinder, growing upward. A projected picture has its column 0 at X = minX and
// its row 0 at Y = maxY. Uncovered pixels carry the empty-pixel marker.
#pragma once

#include "kba/kim.h"

struct ProjectedPoint {
  float x, y;
};

// The focal length in pixels of a w x h photo taken at the 35-mm-equivalent focal length:
// focal35 * sqrt(w^2 + h^2) / sqrt(1872), 1872 being the squared diagonal of a 36 x 24 mm frame.
double FocalLengthInPixels(int w, int h, int focal35);

// Forward mapping of the point (x, y) of a w x h photo, F in pixels.
ProjectedPoint CylProjectPoint(int w, int h, float x, float y, double F, double shift, double rollRadians);
ProjectedPoint CylProjectPointFocal35(int w, int h, float x, float y, int focal35, double shift, double rollRadians);

// The source point whose forward mapping is (X, Y): the exact inverse of CylProjectPoint.
ProjectedPoint UnprojectPoint(int w, int h, float X, float Y, double F, double shift, double rollRadians);

// Integer extents and size of the projected photo (the roll enlarges the canvas first).
void GetProjectedBounds(int w, int h, int focal35, double shift, double rollRadians, int* minX, int* minY, int* maxX,
                        int* maxY, int* width, int* height);

// Where a source point lands in the pixel grid of ProjectImage's result for the same parameters.
ProjectedPoint ProjectPoint(int w, int h, float x, float y, int focal35, double shift, double rollDegrees);
// The source point of a point of that pixel grid: ProjectPoint undone.
ProjectedPoint UnprojectGridPoint(int w, int h, ProjectedPoint grid, int focal35, double shift, double rollDegrees);

// A new image of the source's depth (24 or 48 bits) holding the projected photo, sampled
// bilinearly; 0 for another depth or when the image cannot be created. The caller frees it with
// KIMDeleteImage.
HIMAGE ProjectImage(HIMAGE source, int focal35, double shift, double rollDegrees);

// A roll angle as the vertical shift it causes over a horizontal distance, and back; used to
// chain the shift and roll of neighbouring photos. RollToShift answers 0 for an angle or a
// distance below 0.00001 in magnitude.
double RollToShift(int w, int h, int focal35, double angleDegrees, double distance);
double ShiftToRoll(int w, int h, int focal35, double shift, double distance);
