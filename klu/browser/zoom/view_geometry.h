// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry shared by the image views: which source pixels a zoomed view shows, and the
// conversions between view positions and image pixels, plus the small line helpers that the
// editor's tools use. A view rectangle is where the whole image lies in the window at the
// current zoom; rectangles are left, top, right, bottom with right and bottom inclusive.
#pragma once

#include "platform/win/types.h"

namespace klu::zoom {

// The value of an intersection point when two lines do not meet.
inline constexpr int kNoIntersection = 0x7FFFFFFF;

// Fits the rectangle, centred, to the aspect ratio of width x height (with `always` also when the
// picture is smaller than the rectangle); the answer of the imaging core's fitting.
int CalcStretchRect(RECT* rect, int width, int height, int always);

// The source rectangle of a W x H image that the visible part of the view shows. When the view
// magnifies, the visible part is widened to whole source pixels and the interpolation mode (when
// given) drops to nearest neighbour; when the whole image is visible at a reduced size, the source
// rectangle covers the whole image. False, with the source rectangle (-1, -1, -1, -1), for an
// image or view without pixels.
bool CalcZoomedSourceRect(int width, int height, const RECT& view, RECT* visible, RECT* source, int* mode);
// The same without touching a mode and without widening a reduced view to the whole image.
bool CalcZoomedSourceRectPlain(int width, int height, const RECT& view, RECT* visible, RECT* source);

// The view pixels that cover image pixel P (clamped to the view when P lies on the image). Returns
// whether P lies on the image; outside it and without `clamp` the rectangle stays (-1, -1, -1, -1).
bool ViewPointToImagePixelRect(int width, int height, const RECT& view, POINT pixel, RECT* out, bool clamp);
// The view point at the centre of image pixel P. 0, with the point (-1, -1), when P lies outside
// the image and bit 0 of the flags is clear (or the image has no pixels); else 1.
int ImagePixelToViewPoint(int width, int height, const RECT& view, POINT pixel, POINT* out, int flags);
// The image pixel under view point Q; with `betweenPixels` the nearest pixel boundary (0 to W).
// False when Q lies off the image; the pixel is then clamped to the image unless `unclamped`.
bool ViewPointToImagePixel(int width, int height, const RECT& view, POINT point, POINT* out, bool betweenPixels,
                           bool unclamped);

// The foot of the perpendicular from P to the line through (x1, y1) and (x2, y2).
void ProjectPointOnLine(int x1, int y1, int x2, int y2, POINT point, POINT* foot);
// The direction from P to Q in degrees counter-clockwise from the positive x axis, y growing
// downwards, in [0, 360); 0 when the points are equal.
float LineAngleDegrees(POINT from, POINT to);
// Whether the segments AB and CD meet. X is the point where their lines cross even when the
// segments miss each other, and (kNoIntersection, kNoIntersection) for parallel lines or a
// segment without length.
bool IntersectSegments(POINT a, POINT b, POINT c, POINT d, POINT* x);
// Replaces P1 and P2 by the two points where the line through them crosses the rectangle's
// border (through a corner: the two farthest apart). False when it does not cross it twice; P1
// and P2 then carry no meaning.
bool ClipLineToRect(const RECT& rect, POINT* p1, POINT* p2);

}  // namespace klu::zoom
