// SPDX-License-Identifier: GPL-3.0-or-later
// Stroked lines of a width and a dash pattern in device pixels, and whole stroked paths with a
// line end at either end. Each call leaves the device context with the pen and brush it came with.
#pragma once

#include <cstdint>

#include "platform/gdi/dc.h"
#include "vexport/view/mapper.h"
#include "vexport/view/styles.h"

namespace vexport::view {

// Pen kinds 0 (solid) to 4 (dash patterns); 99 draws nothing. `width` in pixels: half of it is
// the line's half width b. Pieces of b of 0 or 1 are one-pixel lines, wider ones filled
// quadrilaterals whose corners are patched unless `no_joint_patches`. With
// `solid_as_polyline` a solid pen draws one plain polyline.
void DrawPenPolyline(HDC dc, const POINT* points, int32_t count, int32_t kind, COLORREF colour, int32_t width,
                     bool no_joint_patches, bool solid_as_polyline);
// The path stroked with the pen (kind, width in document units, line ends, colour resolved with
// the colour selector) and its two line ends, their directions taken from the first two and the
// last two control points of the path; the line is shortened where an end needs it.
void DrawLineWithEnds(HDC dc, const POINT* points, int32_t count, const CPenStyle& pen, const CScrMapper* mapper,
                      POINT first, POINT second, POINT next_to_last, POINT last, int32_t selector);

}  // namespace vexport::view
