// SPDX-License-Identifier: GPL-3.0-or-later
// Pens, brushes and shape drawing: the objects that say how lines and areas look, and the
// primitives that draw lines, polygons, rectangles, ellipses, frames, 3-D edges and
// gradients into a device context with its ROP2 mode, clip region and coordinate mapping.
#pragma once

#include <cstddef>

#include "platform/win/export.h"
#include "platform/win/types.h"

// Brush styles (lbStyle).
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;
constexpr UINT BS_DIBPATTERNPT = 6;
constexpr UINT BS_PATTERN8X8 = 7;

// Hatch styles: 8x8 patterns of one-pixel lines.
constexpr int HS_HORIZONTAL = 0;  // -----
constexpr int HS_VERTICAL = 1;    // |||||
constexpr int HS_FDIAGONAL = 2;   // \\\\\ (top left to bottom right)
constexpr int HS_BDIAGONAL = 3;   // ///// (bottom left to top right)
constexpr int HS_CROSS = 4;       // +++++
constexpr int HS_DIAGCROSS = 5;   // xxxxx

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;  // hatch style, bitmap handle or packed DIB, by lbStyle
};
using PLOGBRUSH = LOGBRUSH*;
using LPLOGBRUSH = LOGBRUSH*;

// Pen styles: the line style in the low bits, end cap, join and pen type above.
constexpr DWORD PS_SOLID = 0;
constexpr DWORD PS_DASH = 1;
constexpr DWORD PS_DOT = 2;
constexpr DWORD PS_DASHDOT = 3;
constexpr DWORD PS_DASHDOTDOT = 4;
constexpr DWORD PS_NULL = 5;
constexpr DWORD PS_INSIDEFRAME = 6;
constexpr DWORD PS_USERSTYLE = 7;
constexpr DWORD PS_ALTERNATE = 8;
constexpr DWORD PS_STYLE_MASK = 0x0000000F;
constexpr DWORD PS_ENDCAP_ROUND = 0x00000000;
constexpr DWORD PS_ENDCAP_SQUARE = 0x00000100;
constexpr DWORD PS_ENDCAP_FLAT = 0x00000200;
constexpr DWORD PS_ENDCAP_MASK = 0x00000F00;
constexpr DWORD PS_JOIN_ROUND = 0x00000000;
constexpr DWORD PS_JOIN_BEVEL = 0x00001000;
constexpr DWORD PS_JOIN_MITER = 0x00002000;
constexpr DWORD PS_JOIN_MASK = 0x0000F000;
constexpr DWORD PS_COSMETIC = 0x00000000;
constexpr DWORD PS_GEOMETRIC = 0x00010000;
constexpr DWORD PS_TYPE_MASK = 0x000F0000;

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // only x is used
  COLORREF lopnColor;
};
using PLOGPEN = LOGPEN*;
using LPLOGPEN = LOGPEN*;

// What GetObject answers for a pen made by ExtCreatePen; callers allocate room for
// elpNumEntries style entries.
struct EXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  DWORD elpStyleEntry[1];
};
using PEXTLOGPEN = EXTLOGPEN*;

// Polygon fill modes (SetPolyFillMode).
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Gradient fills: vertices with 16-bit channels, and meshes that index them.
using COLOR16 = USHORT;
struct TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
};
using PTRIVERTEX = TRIVERTEX*;
struct GRADIENT_TRIANGLE {
  ULONG Vertex1;
  ULONG Vertex2;
  ULONG Vertex3;
};
struct GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
};
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 2;

// DrawEdge: the outer and inner borders, their usual pairs, and the sides and options.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
constexpr UINT BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
constexpr UINT BDR_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT BDR_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_DIAGONAL = 0x0010;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// System colour indexes (GetSysColor; FillRect takes index + 1 as a brush).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;

static_assert(sizeof(LOGBRUSH) == 16 && offsetof(LOGBRUSH, lbHatch) == 8);
static_assert(sizeof(LOGPEN) == 16 && offsetof(LOGPEN, lopnColor) == 12);
static_assert(sizeof(EXTLOGPEN) == 32 && offsetof(EXTLOGPEN, elpHatch) == 16 &&
              offsetof(EXTLOGPEN, elpNumEntries) == 24 && offsetof(EXTLOGPEN, elpStyleEntry) == 28);
static_assert(sizeof(TRIVERTEX) == 16 && offsetof(TRIVERTEX, Alpha) == 14);

// --- Brushes ---
// A brush of one colour.
extern "C" KPLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
// A hatch brush: the lines in `color`, the gaps in the DC's background colour when the
// background mode is OPAQUE, untouched when it is TRANSPARENT. Null
// (ERROR_INVALID_PARAMETER) for an unknown style.
extern "C" KPLATFORM_API HBRUSH CreateHatchBrush(int style, COLORREF color);
// A brush that repeats the bitmap (any size; the pixels are copied, so the bitmap may be
// deleted). A monochrome device bitmap (CreateBitmap with 1 bit per pixel) is a two-colour
// pattern: its 0 pixels take the DC's text colour and its 1 pixels the background colour.
extern "C" KPLATFORM_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
// A brush that repeats a packed DIB (a BITMAPINFO with its colour table and pixels).
extern "C" KPLATFORM_API HBRUSH CreateDIBPatternBrushPt(const void* packed_dib, UINT usage);
// BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN / BS_PATTERN8X8 (lbHatch an HBITMAP) or
// BS_DIBPATTERNPT (lbHatch a packed DIB pointer).
extern "C" KPLATFORM_API HBRUSH CreateBrushIndirect(const LOGBRUSH* description);

// --- Pens ---
// A pen of `style` (PS_SOLID ... PS_INSIDEFRAME) and `width` in logical units (0 and 1 are
// one-pixel cosmetic lines). Wider pens are drawn solid whatever the dash style, with
// round ends and joins.
extern "C" KPLATFORM_API HPEN CreatePen(int style, int width, COLORREF color);
extern "C" KPLATFORM_API HPEN CreatePenIndirect(const LOGPEN* description);
// A cosmetic pen (width 1; PS_ALTERNATE or a dash style, solid-colour brush) or a
// geometric pen (any width; end cap and join from `style`). User styles are refused.
extern "C" KPLATFORM_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count,
                                           const DWORD* style_entries);

// --- System colours ---
// The classic default colours until the window layer keeps its own; 0 for an unknown index.
extern "C" KPLATFORM_API DWORD GetSysColor(int index);

// --- Lines ---
extern "C" KPLATFORM_API BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// Draws from the current position to (x, y) with the selected pen, leaving out the end
// point, and moves there.
extern "C" KPLATFORM_API BOOL LineTo(HDC dc, int x, int y);
// Draws the segments between consecutive points; the last point is left out. Polyline does
// not use or move the current position; PolylineTo starts at it and moves it to the last.
extern "C" KPLATFORM_API BOOL Polyline(HDC dc, const POINT* points, int count);
extern "C" KPLATFORM_API BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
// Polyline for each of `lines` point runs of counts[i] points (each at least 2), one after
// another in `points`; FALSE, drawing nothing, for a run shorter than 2 or no runs.
extern "C" KPLATFORM_API BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD lines);

// Cubic curves from the current position through each triple of points (two control
// points and an end), which becomes the current position; PolyBezier starts at its first
// point and leaves the current position alone. The count must fit the triples.
extern "C" KPLATFORM_API BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
extern "C" KPLATFORM_API BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);

// --- Paths ---
// Between BeginPath and EndPath, MoveToEx, LineTo, PolylineTo, PolyBezierTo and PolyBezier
// add to the DC's path instead of drawing (curves flattened to within a quarter pixel),
// and CloseFigure closes the figure being added to. FillPath fills the path with the brush
// by the fill mode, StrokePath outlines it with the pen, StrokeAndFillPath does both with
// every figure closed; each then discards the path. Calls that need an open path (EndPath,
// CloseFigure) or a finished one (the drawing calls) fail with ERROR_CAN_NOT_COMPLETE
// without it. BeginPath drops any earlier path.
extern "C" KPLATFORM_API BOOL BeginPath(HDC dc);
extern "C" KPLATFORM_API BOOL EndPath(HDC dc);
extern "C" KPLATFORM_API BOOL CloseFigure(HDC dc);
extern "C" KPLATFORM_API BOOL FillPath(HDC dc);
extern "C" KPLATFORM_API BOOL StrokePath(HDC dc);
extern "C" KPLATFORM_API BOOL StrokeAndFillPath(HDC dc);
// Combines the clip region with the area that filling the path would cover, by the mode of
// ExtSelectClipRgn (RGN_AND ... RGN_COPY), and discards the path.
extern "C" KPLATFORM_API BOOL SelectClipPath(HDC dc, int mode);
// Drops the path, open or finished.
extern "C" KPLATFORM_API BOOL AbortPath(HDC dc);

// Point types of GetPath and PolyDraw; PT_CLOSEFIGURE is added to a figure's last point.
constexpr BYTE PT_CLOSEFIGURE = 0x01;
constexpr BYTE PT_LINETO = 0x02;
constexpr BYTE PT_BEZIERTO = 0x04;
constexpr BYTE PT_MOVETO = 0x06;
// The finished path (after EndPath) in logical units: its point count for a `count` of 0,
// else the points and their types (curves are already lines); -1 with ERROR_CAN_NOT_COMPLETE
// without a finished path, ERROR_INVALID_PARAMETER when `count` is too small.
extern "C" KPLATFORM_API int GetPath(HDC dc, POINT* points, BYTE* types, int count);
// Moves, lines and curves (three points each) by their types, in a path or drawn at once; a
// closing type closes the figure. FALSE with ERROR_INVALID_PARAMETER, drawing nothing, for a
// sequence of types that is not one (a curve without its three points, an unknown type).
extern "C" KPLATFORM_API BOOL PolyDraw(HDC dc, const POINT* points, const BYTE* types, int count);

// --- Areas ---
// Fills with the selected brush by the DC's fill mode, then outlines each polygon closed
// with the selected pen.
extern "C" KPLATFORM_API BOOL Polygon(HDC dc, const POINT* points, int count);
extern "C" KPLATFORM_API BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
// The runs of pixels PolyPolygon would fill, with points in pixels of a device context that maps
// one to one, by `fill_mode` (ALTERNATE or WINDING) and cut to `box`, handed to `run` row by row
// from the top (columns x0 to x1 - 1) instead of painted. FALSE, handing nothing, where
// PolyPolygon would draw nothing: no points, no polygons, or a polygon of fewer than two points.
extern "C" KPLATFORM_API BOOL PolyPolygonRuns(const POINT* points, const INT* counts, int polygons, int fill_mode,
                                              const RECT* box, void (*run)(void* context, LONG y, LONG x0, LONG x1),
                                              void* context);
// The shapes inside the rectangle (right and bottom exclusive); the pen's outline lies
// inside it for width 1 and PS_INSIDEFRAME. With the null pen the filled area is one pixel
// smaller at the right and the bottom.
extern "C" KPLATFORM_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
extern "C" KPLATFORM_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
extern "C" KPLATFORM_API BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int corner_width,
                                        int corner_height);

// --- Rectangles and regions with a given brush (the ROP2 mode does not apply) ---
// `brush` may also be a system colour index + 1.
extern "C" KPLATFORM_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel frame just inside the rectangle.
extern "C" KPLATFORM_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
extern "C" KPLATFORM_API BOOL InvertRect(HDC dc, const RECT* rect);
extern "C" KPLATFORM_API BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
// The border of the region, `width` by `height` pixels thick, inside it.
extern "C" KPLATFORM_API BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
// With the selected brush.
extern "C" KPLATFORM_API BOOL PaintRgn(HDC dc, HRGN region);
extern "C" KPLATFORM_API BOOL InvertRgn(HDC dc, HRGN region);
// Combines the selected brush and the destination by a ROP3 code that uses no source.
extern "C" KPLATFORM_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// --- Frames, edges and gradients ---
// Inverts every other pixel of a one-pixel frame inside the rectangle; drawing it twice
// restores the pixels.
extern "C" KPLATFORM_API BOOL DrawFocusRect(HDC dc, const RECT* rect);
// Draws the 3-D borders `edge` (BDR_* / EDGE_*) on the sides `flags` (BF_*) in the system
// colours; BF_ADJUST shrinks `*rect` to the area inside. BF_DIAGONAL is not supported.
extern "C" KPLATFORM_API BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
// Fills rectangles (GRADIENT_FILL_RECT_H / _V) or triangles (GRADIENT_FILL_TRIANGLE) with
// colours interpolated between the vertices' 16-bit channels.
extern "C" KPLATFORM_API BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertex_count, const void* mesh,
                                           ULONG mesh_count, ULONG mode);
