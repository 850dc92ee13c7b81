// SPDX-License-Identifier: GPL-3.0-or-later
// Outlines on a device context: as GDI paths, as polygons and polylines, and as a shape filled
// and stroked with its styles. Per device the cheapest GDI drawing that gives the right result
// is taken; gradient and bitmap fills, wide, dashed and arrowed pens, the GDI pen of a pen style
// and PostScript text go to the renderer.
#pragma once

#include <cstdint>
#include <string>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/model/color_transform.h"

struct IOrvMapper;
struct tagFillStylePack;
struct tagPenStylePack;
struct tagORVFILLSTYLEDATA_RT;

// What the output hands on: the pen stroker, the GDI pen of a pen style, the fill renderers and
// the device's PostScript pass-through.
class OutlineRenderer {
 public:
  virtual ~OutlineRenderer() = default;
  // Strokes the flattened outline with the pen (width, dashes, joins, caps, arrows).
  virtual void Stroke(HDC dc, const tagPenStylePack* pen, IOrvColorTransform* transform, FPPOLY& flat,
                      tagFMEGAPPLINE_RT* outline, IOrvMapper* mapper) = 0;
  // Widens `bounds` by what stroking the flattened outline with the pen would paint, the pen's
  // width taken from its data unconverted.
  virtual void MeasureStroke(const tagPenStylePack* pen, FPPOLY& flat, tagFMEGAPPLINE_RT* outline, RECT* bounds) = 0;
  // A new geometric GDI pen of the style, which the caller deletes; null when GDI has no pen for
  // it, and the stroker draws the pen instead.
  virtual HPEN PenFromPack(const tagPenStylePack* pen, IOrvColorTransform* transform, IOrvMapper* mapper) = 0;
  // The pen's width in device units.
  virtual int DeviceWidth(IOrvMapper* mapper, int32_t width) = 0;
  // Paints a gradient fill (kinds 2 to 7) inside the bounds: the device is clipped already, or
  // `clip` gives the outline to intersect each band with.
  virtual void Fill(int32_t kind, HDC dc, tagFMEGAPPLINE_RT* outline, MSPPOLY* flat, tagORVFILLSTYLEDATA_RT* data,
                    RECT* bounds, IOrvColorTransform* transform, uint32_t mode, tagMEGAPPLINE_RT* clip) = 0;
  virtual void BitmapFill(IOrvMapper* mapper, HDC dc, tagFMEGAPPLINE_RT* outline, MSPPOLY* flat, tagFillStylePack* fill,
                          RECT* bounds, IOrvColorTransform* transform) = 0;
  // Sends PostScript text to the device.
  virtual void PassThrough(HDC dc, const char* text) = 0;
};

// Records the outline as the device context's current path: a run of cubics as one PolyBezierTo,
// a run of lines as one PolylineTo or, with `line_to_each`, one LineTo per point; closed
// polylines closed. Coordinates are rounded by plus 0.5 toward zero.
void FMegaPPLineToGdiPath(HDC dc, const tagFMEGAPPLINE_RT* outline, int line_to_each);
void MegaPPLineToGdiPath(HDC dc, const tagMEGAPPLINE_RT* outline, int line_to_each);
// The same figures added to the path the caller has begun, so that several records make one path.
void AddFMegaPPLineToGdiPath(HDC dc, const tagFMEGAPPLINE_RT* outline, int line_to_each);
// Sorts the record closed first, then draws the closed polylines flattened with PolyPolygon and
// the open ones with PolyPolyline, with the selected pen and brush. Null does nothing; the two
// integers are not used.
void FMegaPPLineToHDC(HDC dc, tagFMEGAPPLINE_RT* outline, int, int);
void MegaPPLineToHDC(HDC dc, tagMEGAPPLINE_RT* outline, int, int);

// The PostScript that clips to the outline: "gsave newpath", each polyline as moveto, lineto
// and curveto pieces (lines broken once 71 characters are reached), "closepath", then "eoclip".
std::string OutlineClipPostScript(const tagFMEGAPPLINE_RT* outline);

// Fills the outline with a gradient or bitmap fill, clipped to it (by a clip path, by PostScript
// or by the renderer itself, as the device asks). The simplified devices draw gradients with at
// most 10 (kind 2) or 50 (kind 3) steps, on a copy of the fill data, and bitmap fills as a grey
// diagonal cross-hatch. The bounds are the given ones, else those of the flattened outline.
void FillFMegaPPLine(IOrvMapper* mapper, HDC dc, MSPPOLY* flat, tagFMEGAPPLINE_RT* outline, tagFillStylePack* fill,
                     RECT* bounds, const tagDEVICETYPE* device, IOrvColorTransform* transform,
                     OutlineRenderer& renderer);
// Draws the outline with its fill and pen. The record comes back sorted closed first. Without a
// colour transform, or on an outline-only device, only a thin outline is drawn. Where the pen
// style's GDI pen draws, the device's miter limit is left at twice the pen's.
void DrawFMegaPPLine(IOrvMapper* mapper, HDC dc, tagFMEGAPPLINE_RT* outline, IOrvColorTransform* transform,
                     tagFillStylePack* fill, const tagPenStylePack* pen, RECT* bounds, const tagDEVICETYPE* device,
                     OutlineRenderer& renderer);
