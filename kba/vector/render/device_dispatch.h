// SPDX-License-Identifier: GPL-3.0-or-later
// How the draw context puts one poly-polyline in device units on a device context: its outline
// traced as a GDI path, solid fills with a brush, and solid pens that GDI draws exactly (no
// arrows, no nib, no pointed caps) with a geometric pen of the pen's joins, caps and doubled
// miter limit. Gradient and bitmap fills and the pens GDI cannot draw belong to the fill
// renderers and the pen stroker: until the geometry's fill and pen dispatch takes this place,
// they are left out here.
#pragma once

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/style_packs.h"

// Adds the polylines to the device context's open path (rounded, quadratics raised to cubics);
// closed ones get CloseFigure. With `closed_only` open polylines are left out.
void TraceOutline(HDC dc, const tagFMEGAPPLINE_RT* outline, bool closed_only);

// `device` is the device record from word 1 on. Without a colour transform, or at quality class
// 1 (with the stock black pen and no brush), only the outline is stroked with the selected pen.
void DrawOnDevice(IOrvMapper* mapper, HDC dc, const tagFMEGAPPLINE_RT* outline, IOrvColorTransform* color,
                  const tagFillStylePack* fill, const tagPenStylePack* pen, const RECT* fill_bounds,
                  const uint32_t* device);
