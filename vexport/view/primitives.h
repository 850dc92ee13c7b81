// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing primitives on a device context, in device pixels: edit marks and handles, dotted
// lines, line ends, bitmap fills, and PostScript passed straight to a printer. Each one restores the pen,
// brush and mode that the device context came in with and deletes what it made.
#pragma once

#include <cstdint>

#include "platform/gdi/dc.h"
#include "vexport/view/mapper.h"
#include "vexport/view/styles.h"

namespace vexport::view {

void DrawDot(HDC dc, POINT p);                     // a 3-pixel square
void DrawHandle(HDC dc, int32_t x, int32_t y);     // a 7-pixel square
void DrawPointMark(HDC dc, POINT p, int32_t kind);  // kinds 0 to 5
void DrawCross(HDC dc, POINT p);                   // 11 pixels wide
// Eight handles, drawn so that drawing them again removes them.
void DrawResizeHandles(HDC dc, const RECT* rect);
// A diagonally hatched frame `thickness` pixels thick outside the rectangle; drawing it again
// restores the picture.
void DrawHatchFrame(HDC dc, const RECT* rect, int32_t thickness);
// One pixel of the colour every `step` pixels, both ends included, in the DC's mix mode.
void HorizontalDottedLine(HDC dc, int32_t x1, int32_t x2, int32_t y, int32_t step, COLORREF colour);
void VerticalDottedLine(HDC dc, int32_t y1, int32_t y2, int32_t x, int32_t step, COLORREF colour);

// Outlines through the current pen.
void DrawRegularPolygonOutline(HDC dc, POINT centre, POINT vertex, int32_t count);
void DrawStarOutline(HDC dc, POINT centre, POINT vertex, int32_t count, int32_t inner_percent);
// The ellipse inscribed in the quadrilateral a, b, c, d.
void DrawEllipseCurve(HDC dc, POINT a, POINT b, POINT c, POINT d);
// A quick cubic Bezier: ten straight segments.
void DrawBezierPreview(HDC dc, POINT p0, POINT p1, POINT p2, POINT p3);
// Corners joined in order with corner kind 1 plain, 2 round, 3 cove, 4 cut; other kinds draw nothing.
void DrawCornerRect(HDC dc, POINT a, POINT b, POINT c, POINT d, int32_t kind, int32_t size);
void DrawCornerRectFromPoints(HDC dc, POINT p, POINT q, int32_t kind, int32_t size);

// Bezier node handles. The line from the node to its control point with `pen`, then with the
// black pen (which stays selected afterwards): a selected node as a filled 8-pixel square, else a
// shown node as a 7-pixel square; the control point as a 5-pixel square.
void DrawBezierHandles(HDC dc, POINT node, POINT control, HPEN pen, bool show_node, bool node_selected);
// The lines from the first control point to the node and on to the second with `pen`, then with
// the black pen (which stays selected) the node's 7-pixel square and the control points' 5-pixel ones.
void DrawBezierHandles2(HDC dc, POINT control1, POINT node, POINT control2, HPEN pen);

// Filled polygons with the selected pen and brush, or with a solid brush of the colour.
void FillTriangle(HDC dc, const POINT points[3]);
void FillQuad(HDC dc, const POINT points[4]);
void FillHexagon(HDC dc, const POINT points[6]);
void FillTriangle(HDC dc, const POINT points[3], COLORREF colour);
void FillQuad(HDC dc, const POINT points[4], COLORREF colour);

// Removes runs of equal consecutive points in place; answers the new count (at least 1).
int32_t RemoveDuplicatePoints(POINT* points, int32_t count);

// How far a line of pen width `d` pixels must stop short of its end point `end` for a line end
// of `kind` (1 to 6 drawn on the end, 101 to 106 beyond it); the line's end moves back by it.
POINT GetLineEndInset(POINT end, POINT inner, int32_t kind, int32_t d, const CScrMapper* mapper);
// The filled line end of `kind` at `end` of the line that comes from `inner`, moved back by
// `inset` when one is given.
void DrawLineEnd(HDC dc, POINT end, POINT inner, int32_t kind, int32_t d, COLORREF colour,
                 const CScrMapper* mapper, const POINT* inset);

// The fill's image from the document's bitmap store over the bounding box of the points: stretched
// over the whole box without a mapper or when the fill is not tiled, else in tiles of the fill's
// tile size (fitted to the image's proportions when the fill asks for it) laid row by row from
// the box's top-left corner, the last ones whole. Only the image's bands that meet `source` are
// drawn (null: all); SRCINVERT with `invert`, else SRCCOPY. Drawing with `invert`, filling a
// polygon black and drawing with `invert` again confines the image to the polygon.
void BmpFill(HDC dc, const CScrMapper* mapper, const POINT* points, int32_t count, const CFillStyle& fill,
             const RECT* source, bool invert);

// Sends text to a PostScript printer as one pass-through escape.
void PSPassThrough(HDC dc, const char* text);
// The pack's comment lines at the start of a PostScript page, then a white pixel at (0, 0).
void WritePSHeader(HDC dc);

}  // namespace vexport::view
