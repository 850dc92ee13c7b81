// SPDX-License-Identifier: GPL-3.0-or-later
// Plane geometry shared by the panorama, alignment and image-pair code: directions of vectors,
// rotation of points about a centre, rounding of points, the bounding box of a rotated
// rectangle and an accumulator of the extent of a point set. Image coordinates: x to the right,
// y downward.
#pragma once

#include "platform/win/types.h"

// Direction in degrees [0, 360), clockwise from up (negative y): (0, -1) is 0, (1, 0) is 90.
// The conversion to degrees uses the ten-digit value 3.1415926535 of pi, so (1, -1) gives
// 44.9999999989 rather than 45. (0, 0) gives 0.
double GetVectorAngle(float dx, float dy);

// Rotates the point in place about the centre: x' = (x - cx) cos a + cx + (y - cy) sin a,
// y' = (y - cy) cos a + cy - (x - cx) sin a, a the angle in radians. The centre stays put.
void RotatePoint(float* x, float* y, int cx, int cy, double degrees);
// The same on doubles; answers cos a.
double RotatePointD(double* x, double* y, double cx, double cy, double degrees);

// Each coordinate rounded half away from zero.
POINT RoundPoint(float x, float y);

// Rotation by -radians about the centre, then the shift (dx, -dy):
// x' = cx + (x - cx) cos a + (y - cy) sin a + dx, y' = cy + (y - cy) cos a - (x - cx) sin a - dy.
// Every point is shifted, also one whose shifted position is the centre.
void RotateAndShiftPoint(double* x, double* y, double cx, double cy, double dx, double dy, double radians);
// Undoes RotateAndShiftPoint with the same arguments.
void UnshiftAndUnrotatePoint(double* x, double* y, double cx, double cy, double dx, double dy, double radians);

// Size of the axis-parallel box of a w x h rectangle rotated about its centre. The angle goes
// to radians with the single-precision factor of pi/180; each doubled corner coordinate is
// rounded half away from zero and halved toward zero.
void GetRotatedSize(int w, int h, double degrees, int* rotatedWidth, int* rotatedHeight);

// Maps a point of a w x h image onto the canvas of the image rotated by the angle (the canvas
// has GetRotatedSize's size).
void MapPointToRotated(float* x, float* y, int w, int h, double degrees);

// The extent of a set of points, in this order.
struct sBounds {
  double maxX, maxY, minX, minY;
};

void InitBounds(sBounds* bounds, double maxX, double maxY, double minX, double minY);
// Lowers a minimum or raises a maximum that the point passes (a point may move both ends).
void AddToBounds(sBounds* bounds, double x, double y);
// Integer limits: a maximum is truncated and moved one away from zero when the dropped fraction
// exceeds 0.1; a negative minimum is truncated and moved one down when the dropped fraction
// exceeds 0.1; a minimum at or above 0 is truncated.
void GetBoundsRect(const sBounds* bounds, int* minX, int* minY, int* maxX, int* maxY);
// Per axis: |lo| + |hi| when the extent straddles 0, else hi - lo + 1.
void GetBoundsSize(const sBounds* bounds, int* width, int* height);
