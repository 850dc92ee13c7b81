// SPDX-License-Identifier: GPL-3.0-or-later
// Gradient fills painted with plain device-context calls: the gradient is cut into bands and
// every band is a polygon of one solid colour from the fill's colour stops. Six kinds: linear,
// radial, conic, cross, square and contour. A renderer paints the bands of one shape given by its
// device points and box; the caller has clipped the device context to the shape, or asks the
// renderer to clip every band to the outline itself (`self_clip`) for a device that cannot clip.
//
// The renderers take the fill as plain values (GradientParams): colours are already resolved to
// RGB, so they need nothing of the colour model but the stops' resolved colours.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/dc.h"
#include "vexport/view/styles.h"

namespace vexport::view {

struct GradientStop {
  COLORREF colour;
  uint32_t position;  // 0 to 100, ascending, the first at 0 and the last at 100
};
using GradientStops = std::vector<GradientStop>;

// The fill's stops with each colour resolved by the colour selector (1: the colour itself).
GradientStops BuildGradientStops(const CFillStyle& fill, int32_t selector);
// The colour at a percentage of the gradient, counted from the end with `reverse`; between two
// stops each channel is interpolated and truncated. At or beyond either end: that end's stop.
COLORREF GetGradientColor(const GradientStops& stops, float percent, bool reverse);

struct GradientParams {
  int32_t centre_x = 50;  // percentages of the shape's box, 50 the middle
  int32_t centre_y = 50;
  int32_t angle = 0;  // whole degrees
  int32_t steps = 1;  // the number of bands asked for
  COLORREF main = 0;  // the colour a shape too small for bands is filled with
  GradientStops stops;
};
GradientParams GradientFromStyle(const CFillStyle& fill, int32_t selector);

// The renderers, for the fill kinds 2 to 7. `box` is the outline's box in device pixels.
// The linear, radial and conic renderers leave the pen alone (callers select the null pen);
// the others select the null pen and put the previous one back.
void LinearFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip);
void RadialFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip);
void ConicFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip);
void CrossFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip);
void SquareFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip);
// Rings that follow the outline towards its centre; with `contour` off the fill's angle is set to
// 0 and a square fill is painted instead.
void ContourFill(HDC dc, const POINT* points, int32_t count, RECT box, GradientParams* fill, bool self_clip,
                 bool contour);

// The same renderers with the box taken from the points.
void LinearFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip);
void RadialFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip);
void ConicFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip);
void CrossFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip);
void SquareFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip);

}  // namespace vexport::view
