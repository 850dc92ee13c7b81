// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's fill renderers: gradients (linear, radial, conic, cross, square and contour)
// and bitmap fills painted over the bounds of one shape, and the sample of a fill in a preview
// rectangle. Each paints on a device context, or into an export sink when the device context is
// null; keeping the paint inside the shape is the caller's business (a clip on the device
// context, or `clipOutline`, which holds every piece inside it). Bounds are device coordinates
// whose right and bottom are the last covered column and row; when null they are the box of
// `polygons`. Nothing is reported: missing or degenerate input paints less or nothing.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

struct tagFMEGAPPLINE_RT;
struct tagMEGAPPLINE_RT;
struct MSPPOLY;
struct tagORVFILLSTYLEDATA_RT;
struct tagFillStylePack;
struct IOrvColorTransform;
struct IOrvMapper;
class CExportBase;

extern "C" {
// `deviceWord` is the output kind and capabilities of the device: the radial gradient paints
// rings for the plain device (low three bits 0) and fills its discs through the device context's
// path for kinds 3 and 5. The contour gradient takes its shape from the first contour of
// `polygons` and paints the square gradient instead when `outline` has more than one contour or
// the contour does not keep turning one way around the fill's centre.
// The six gradient renderers share this signature.
typedef void GradientRenderer(HDC hdc, tagFMEGAPPLINE_RT* outline, MSPPOLY* polygons, tagORVFILLSTYLEDATA_RT* fill,
                              RECT* bounds, IOrvColorTransform* transform, unsigned long deviceWord,
                              tagMEGAPPLINE_RT* clipOutline, CExportBase* sink);
KBA_API GradientRenderer LinearFill;
KBA_API GradientRenderer RadialFill;
KBA_API GradientRenderer ConicFill;
KBA_API GradientRenderer CrossFill;
KBA_API GradientRenderer SquareFill;
KBA_API GradientRenderer ZozuvoFill;

// The style's bitmap stretched over the bounds, or (flag bit 0 of the fill data, with a mapper or
// a sink) repeated as tiles of the fill data's size in document units from the bounds' top-left
// corner. Colours go through `transform` on a copy of the bitmap. `outline` and `reserved` are not
// read.
KBA_API void BmpFill(IOrvMapper* mapper, HDC hdc, tagFMEGAPPLINE_RT* outline, MSPPOLY* polygons,
                     tagFillStylePack* pack, RECT* bounds, IOrvColorTransform* transform, int reserved,
                     CExportBase* sink);

// A sample of the fill over `rectangle` (right and bottom the last covered column and row), held
// inside it: the empty-fill sign (white with two black diagonals) for no fill or a bitmap fill
// without a bitmap, a flat colour, a gradient (the contour gradient as a square one at angle 0) or
// the bitmap `bitmap`. A transform with a fixed colour shows every fill in that colour. The device
// context is left as found.
KBA_API void DrawFillPreview(IOrvMapper* mapper, HDC hdc, RECT rectangle, tagORVFILLSTYLEDATA_RT* fill,
                             uint64_t bitmap, IOrvColorTransform* transform);

// Pixels `step` apart along the row y up to the larger x, from the smaller x moved on by its
// remainder by the step (with step 2 the even columns); the same down the column x. Nothing for
// a step below 1.
KBA_API void HorizontalDottedLine(HDC hdc, int x1, int x2, int y, int step, uint32_t colour);
KBA_API void VerticalDottedLine(HDC hdc, int y1, int y2, int x, int step, uint32_t colour);
}
