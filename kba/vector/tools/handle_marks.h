// SPDX-License-Identifier: GPL-3.0-or-later
// The marks the editing tools draw straight onto a view's window, in view pixels: handle squares
// and circles, arrowheads, the control lines of curve nodes, Bezier segments as polylines, the
// resize handles and the rotate and skew arrows of a selection's bounds, with their hit tests.
// Callers usually draw in R2_NOTXORPEN, so that drawing a mark twice removes it. Each function
// selects the pens and brushes it needs and selects the previous ones back; what it creates it
// deletes before it returns.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct IOrvMapper;
struct tagMEGAPPLINE_RT;

struct ToolPointF {
  float x;
  float y;
};

// The pen of a drag's exclusive-or marks (of a pen style: dotted, solid) in its device context,
// with no brush: Select answers E_OUTOFMEMORY when the pen cannot be made; Restore puts back
// what it replaced and deletes the pen.
class MarkPen {
 public:
  MarkPen() = default;
  MarkPen(const MarkPen&) = delete;
  MarkPen& operator=(const MarkPen&) = delete;
  ~MarkPen();

  HRESULT Select(HDC dc, int style, int width, COLORREF colour);
  void Restore(HDC dc);

 private:
  HPEN pen_ = nullptr;
  HGDIOBJ kept_pen_ = nullptr;
  HGDIOBJ kept_brush_ = nullptr;
  int kept_mode_ = 0;
};

// Kinds 1 to 8: hollow and filled squares of 7 and 5 pixels, hollow and filled circles, and the
// node editor's orange squares; other kinds draw nothing.
void DrawHandleMark(HDC dc, POINT at, int kind);
// A triangle 16 pixels long and 8 wide centred on `to`, pointing away from `from`: hollow for
// kind 1, filled for kind 2.
void DrawArrowHead(HDC dc, POINT from, POINT to, int kind);
void DrawControlLine(HDC dc, POINT node, POINT control, HPEN pen, bool draw_node, bool selected);
void DrawMirroredControlLine(HDC dc, POINT node, POINT control, HPEN pen, bool selected);
// Each line of the document-unit poly-polyline through the mapper into the view, with the
// current pen; nothing for a null one.
void DrawPathInView(HDC dc, IOrvMapper* mapper, const tagMEGAPPLINE_RT* path);
// A cubic Bezier segment as one polyline of 26 points.
void DrawBezierCurve(HDC dc, POINT p0, POINT p1, POINT p2, POINT p3);
void DrawBezierCurveF(HDC dc, ToolPointF p0, ToolPointF p1, ToolPointF p2, ToolPointF p3);
// Eight light-grey 7 by 7 squares at the corners and side middles of the rectangle.
void DrawResizeHandles(HDC dc, const RECT& rect);
// 1 to 8 for the handle within 5 pixels (left top, top, right top, right, right bottom, bottom,
// left bottom, left), 0 for none.
int HitTestResizeHandle(const RECT& rect, POINT at);
// The centre mark, the skew arrows at the side middles and the rotate arrows at the corners.
void DrawTransformMarks(HDC dc, const RECT& rect, POINT centre);
// 1 to 8 for the arrow within 5 pixels: odd numbers the rotate arrows at the corners from the
// left top clockwise, even numbers the skew arrows at the sides; 0 for none.
int HitTestTransformMark(const RECT& rect, POINT at);
