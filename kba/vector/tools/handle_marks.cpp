// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/handle_marks.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/base_tool.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

// Draws editing marks with plain GDI calls and finds which resize handle or transform arrow lies
// under a point. Apart from MarkPen, which holds a pen between Select and Restore, the functions
// keep no state but two constant Bezier tables. Shapes come from small offset tables or from
// squares around a point, placed by shared helpers. The hit tests list the mark positions again
// instead of sharing them with the drawing code, so a moved mark must be changed in both places.
// Paths are mapped to view pixels first and flattened afterwards.
constexpr COLORREF kOrange = RGB(255, 128, 0);

// Selects a pen and a brush for its lifetime and the previous ones back after it.
class Selected {
 public:
  // Both objects must outlive this one: the destructor takes them out of the device context, and
  // only after that may a created pen or brush be deleted.
  Selected(HDC dc, HGDIOBJ pen, HGDIOBJ brush)
      : dc_(dc), pen_(SelectObject(dc, pen)), brush_(SelectObject(dc, brush)) {}
  ~Selected() {
    SelectObject(dc_, brush_);
    SelectObject(dc_, pen_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ pen_;
  HGDIOBJ brush_;
};

// Rectangle leaves out the right and bottom edges, hence the + 1. With half = 3 at x = 10 it spans
// 7 to 14 and paints pixels 7 to 13, seven in all, with the point in the middle.
void Square(HDC dc, POINT at, int half) { Rectangle(dc, at.x - half, at.y - half, at.x + half + 1, at.y + half + 1); }

// Adding 0.5 and truncating toward zero, as the marks' points are made.
LONG RoundHalfUp(double value) { return static_cast<LONG>(value + 0.5); }

void DrawOrangeMark(HDC dc, POINT at, bool filled) {
  HPEN pen = CreatePen(PS_SOLID, 0, kOrange);
  HBRUSH brush = filled ? CreateSolidBrush(kOrange) : nullptr;
  {
    // The inner block ends the selection before the deletions below. If the solid brush could not
    // be made, the mark is drawn hollow.
    Selected selected(dc, pen, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    Square(dc, at, 3);
  }
  if (brush) DeleteObject(brush);
  DeleteObject(pen);
}

// The Bernstein weights of the 26 points of a segment, in single precision.
using BezierTable = std::array<std::array<float, 4>, 26>;
// Point i lies at t = i / 25. For i = 5, t = 0.2 and the weights are 0.512, 0.384, 0.096 and
// 0.008, which add up to 1. Row 0 is {1, 0, 0, 0} and row 25 is {0, 0, 0, 1}, so the curve runs
// from end point to end point.
BezierTable MakeBezierTable() {
  BezierTable table{};
  for (int i = 0; i < 26; ++i) {
    const float t = static_cast<float>(i) / 25.0f;
    const float s = 1.0f - t;
    table[i] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
  }
  return table;
}

// The segment starts on its first point itself; a float point is rounded as the others are.
POINT FirstPoint(POINT p) { return p; }
POINT FirstPoint(ToolPointF p) { return {static_cast<LONG>(p.x + 0.5f), static_cast<LONG>(p.y + 0.5f)}; }

// Serves both whole-number and float points; the sums are made in float either way, and 26 points
// give 25 straight pieces.
template <typename Point>
void DrawBezier(HDC dc, const BezierTable& table, const Point (&p)[4]) {
  std::array<POINT, 26> points{};
  for (int i = 0; i < 26; ++i) {
    const auto& w = table[i];
    const float x = w[0] * static_cast<float>(p[0].x) + w[1] * static_cast<float>(p[1].x) +
                    w[2] * static_cast<float>(p[2].x) + w[3] * static_cast<float>(p[3].x);
    const float y = w[0] * static_cast<float>(p[0].y) + w[1] * static_cast<float>(p[1].y) +
                    w[2] * static_cast<float>(p[2].y) + w[3] * static_cast<float>(p[3].y);
    points[i] = {static_cast<LONG>(x + 0.5f), static_cast<LONG>(y + 0.5f)};
  }
  // Truncation moves negative whole numbers: a start at x = -3 gives -3 + 0.5 = -2.5 and so -2.
  // Putting the first point in again keeps a whole-number start exactly on its node.
  points[0] = FirstPoint(p[0]);
  Polyline(dc, points.data(), 26);
}

// The top skew arrow's offsets; the others mirror or turn them.
constexpr POINT kSkewTop[11] = {{-8, -10}, {-4, -6},  {-4, -8},  {4, -8},   {4, -6},  {8, -10},
                                {4, -14},  {4, -12},  {-4, -12}, {-4, -14}, {-8, -10}};
// This is kSkewTop with x and y exchanged. Both outlines repeat their first point at the end,
// because Polyline does not close a figure.
constexpr POINT kSkewLeft[11] = {{-10, -8}, {-6, -4}, {-8, -4},  {-8, 4},   {-6, 4},  {-10, 8},
                                 {-14, 4},  {-12, 4}, {-12, -4}, {-14, -4}, {-10, -8}};
// PolyBezier takes one start point and three more for each segment, so 31 points make 10 segments.
// Where the control points repeat the ends, the segment is straight, as from (-10, 0) to (-6, -4);
// the two arcs have control points of their own. Adding or removing a point must keep the 3n + 1
// count.
constexpr POINT kRotateTopLeft[31] = {
    {-10, 0},   {-10, 0},   {-6, -4},  {-6, -4},   {-6, -4},   {-8, -4},   {-8, -4},  {-8, -6},
    {-6, -8},   {-4, -8},   {-4, -8},  {-4, -6},   {-4, -6},   {-4, -6},   {0, -10},  {0, -10},
    {0, -10},   {-4, -14},  {-4, -14}, {-4, -14},  {-4, -12},  {-4, -12},  {-8, -12}, {-12, -8},
    {-12, -4},  {-12, -4},  {-14, -4}, {-14, -4},  {-14, -4},  {-10, 0},   {-10, 0}};

// sx and sy are 1 or -1 and mirror the shape about the point. Offset (-8, -10) placed at (100, 50)
// with sy = -1 gives (92, 60), so an arrow made for the top edge hangs below the bottom one.
template <size_t N>
std::array<POINT, N> Placed(const POINT (&offsets)[N], POINT at, int sx, int sy) {
  std::array<POINT, N> points{};
  for (size_t i = 0; i < N; ++i) points[i] = {at.x + sx * offsets[i].x, at.y + sy * offsets[i].y};
  return points;
}

// The reach is a square, not a circle: a point 5 pixels off in both directions still hits, one 6
// pixels off in either does not.
bool Near(POINT at, LONG x, LONG y) { return std::abs(at.x - x) < 6 && std::abs(at.y - y) < 6; }

}  // namespace

MarkPen::~MarkPen() {
  if (pen_) DeleteObject(pen_);
}

// An existing pen is used again, so style, width and colour count only for the first Select after
// construction or Restore. On failure the device context is unchanged, and Restore must not
// follow, as there is nothing kept to put back.
HRESULT MarkPen::Select(HDC dc, int style, int width, COLORREF colour) {
  if (!pen_) pen_ = CreatePen(style, width, colour);
  if (!pen_) return E_OUTOFMEMORY;
  kept_mode_ = SetROP2(dc, R2_NOTXORPEN);
  kept_pen_ = SelectObject(dc, pen_);
  kept_brush_ = SelectObject(dc, GetStockObject(NULL_BRUSH));
  return S_OK;
}

// The old pen is selected before ours is deleted. Clearing pen_ lets the next Select make a fresh
// one and keeps the destructor from deleting it twice.
void MarkPen::Restore(HDC dc) {
  SelectObject(dc, kept_brush_);
  SelectObject(dc, kept_pen_);
  SetROP2(dc, kept_mode_);
  DeleteObject(pen_);
  pen_ = nullptr;
}

// Kinds 1 and 3 are the 7-pixel squares, 2 and 4 the 5-pixel ones, 5 and 6 the circles, 7 and 8
// the orange squares; in each pair the second is filled. Only the orange kinds create GDI objects,
// the others use stock ones.
void DrawHandleMark(HDC dc, POINT at, int kind) {
  if (kind == 7 || kind == 8) {
    DrawOrangeMark(dc, at, kind == 8);
    return;
  }
  if (kind < 1 || kind > 6) return;
  const bool filled = kind == 3 || kind == 4 || kind == 6;
  Selected selected(dc, GetStockObject(BLACK_PEN), GetStockObject(filled ? BLACK_BRUSH : NULL_BRUSH));
  if (kind == 5 || kind == 6) {
    Ellipse(dc, at.x - 3, at.y - 3, at.x + 4, at.y + 4);
  } else {
    Square(dc, at, kind == 2 || kind == 4 ? 2 : 3);
  }
}

// (ux, uy) is the direction scaled to 4 pixels, and (uy, -ux) is at right angles to it. From (0,
// 0) to (100, 0), ux = 4 and uy = 0: the tip is (108, 0) and the rear corners are (93, -3) and
// (93, 4), since rounding takes -8 to -7 and -4 to -3.
void DrawArrowHead(HDC dc, POINT from, POINT to, int kind) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  // Coinciding points have no direction and would divide by zero below, so nothing is drawn for
  // them.
  if (length == 0 || (kind != 1 && kind != 2)) return;
  const double ux = dx * 4 / length;
  const double uy = dy * 4 / length;
  const POINT points[3] = {
      {to.x + RoundHalfUp(2 * ux), to.y + RoundHalfUp(2 * uy)},
      {to.x + RoundHalfUp(-2 * ux + uy), to.y + RoundHalfUp(-2 * uy - ux)},
      {to.x + RoundHalfUp(-2 * ux - uy), to.y + RoundHalfUp(-2 * uy + ux)},
  };
  Selected selected(dc, GetStockObject(kind == 1 ? BLACK_PEN : NULL_PEN),
                    GetStockObject(kind == 1 ? NULL_BRUSH : BLACK_BRUSH));
  Polygon(dc, points, 3);
}

// A control point lying on its node means there is no handle on that side, so neither line nor
// control square appears. The pen stays the caller's: it is selected and taken out again, not
// deleted.
void DrawControlLine(HDC dc, POINT node, POINT control, HPEN pen, bool draw_node, bool selected) {
  if (control.x != node.x || control.y != node.y) {
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, control.x, control.y, nullptr);
    LineTo(dc, node.x, node.y);
    SelectObject(dc, previous);
    DrawHandleMark(dc, control, 2);
  }
  if (draw_node) DrawHandleMark(dc, node, selected ? 3 : 1);
}

// For a node whose two controls lie opposite each other at equal distance: node (50, 50) and
// control (70, 40) give the mirrored point (30, 60). One line through the node joins both.
void DrawMirroredControlLine(HDC dc, POINT node, POINT control, HPEN pen, bool selected) {
  const POINT mirrored{2 * node.x - control.x, 2 * node.y - control.y};
  HGDIOBJ previous = SelectObject(dc, pen);
  MoveToEx(dc, control.x, control.y, nullptr);
  LineTo(dc, mirrored.x, mirrored.y);
  SelectObject(dc, previous);
  DrawHandleMark(dc, node, selected ? 3 : 1);
  DrawHandleMark(dc, control, 2);
  DrawHandleMark(dc, mirrored, 2);
}

void DrawBezierCurve(HDC dc, POINT p0, POINT p1, POINT p2, POINT p3) {
  // Built at the first call and kept, so later segments drawn during a drag only multiply and add.
  static const BezierTable table = MakeBezierTable();
  const POINT points[4] = {p0, p1, p2, p3};
  DrawBezier(dc, table, points);
}

void DrawBezierCurveF(HDC dc, ToolPointF p0, ToolPointF p1, ToolPointF p2, ToolPointF p3) {
  static const BezierTable table = MakeBezierTable();
  const ToolPointF points[4] = {p0, p1, p2, p3};
  DrawBezier(dc, table, points);
}

void DrawResizeHandles(HDC dc, const RECT& rect) {
  const LONG mx = rect.left + (rect.right - rect.left) / 2;
  const LONG my = rect.top + (rect.bottom - rect.top) / 2;
  const POINT handles[8] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                            {rect.left, rect.bottom}, {mx, rect.top}, {mx, rect.bottom},
                            {rect.left, my}, {rect.right, my}};
  Selected selected(dc, GetStockObject(BLACK_PEN), GetStockObject(LTGRAY_BRUSH));
  for (const POINT& handle : handles) Square(dc, handle, 3);
}

int HitTestResizeHandle(const RECT& rect, POINT at) {
  const LONG mx = (rect.left + rect.right) / 2;
  const LONG my = (rect.top + rect.bottom) / 2;
  const POINT handles[8] = {{rect.left, rect.top},     {mx, rect.top},    {rect.right, rect.top},
                            {rect.right, my},          {rect.right, rect.bottom}, {mx, rect.bottom},
                            {rect.left, rect.bottom},  {rect.left, my}};
  // The first match wins, which matters when handles lie close together. In a rectangle from (0,
  // 0) to (8, 8), a press at (4, 0) is on the top handle but also within 5 pixels of the left top
  // corner, so the answer is 1.
  for (int i = 0; i < 8; ++i) {
    if (Near(at, handles[i].x, handles[i].y)) return i + 1;
  }
  return 0;
}

void DrawTransformMarks(HDC dc, const RECT& rect, POINT centre) {
  HGDIOBJ previous = SelectObject(dc, GetStockObject(BLACK_PEN));
  DrawCenterMark(dc, centre.x, centre.y);
  const LONG mx = rect.left + std::abs(rect.right - rect.left) / 2;
  const LONG my = rect.top + std::abs(rect.bottom - rect.top) / 2;
  // Placed returns a temporary array; it lives until the end of the full expression, so data() is
  // valid during the call but must not be stored.
  Polyline(dc, Placed(kSkewTop, {mx, rect.top}, 1, 1).data(), 11);
  Polyline(dc, Placed(kSkewLeft, {rect.left, my}, 1, 1).data(), 11);
  Polyline(dc, Placed(kSkewTop, {mx, rect.bottom}, 1, -1).data(), 11);
  Polyline(dc, Placed(kSkewLeft, {rect.right, my}, -1, 1).data(), 11);
  PolyBezier(dc, Placed(kRotateTopLeft, {rect.left, rect.top}, 1, 1).data(), 31);
  PolyBezier(dc, Placed(kRotateTopLeft, {rect.right, rect.top}, -1, 1).data(), 31);
  PolyBezier(dc, Placed(kRotateTopLeft, {rect.left, rect.bottom}, 1, -1).data(), 31);
  PolyBezier(dc, Placed(kRotateTopLeft, {rect.right, rect.bottom}, -1, -1).data(), 31);
  SelectObject(dc, previous);
}

// The targets are points inside the drawn arrows, outside the rectangle: 10 pixels out is the
// middle of a skew arrow, which reaches from 6 to 14 pixels out. The numbers run in the same order
// as in HitTestResizeHandle.
int HitTestTransformMark(const RECT& rect, POINT at) {
  const LONG mx = (rect.left + rect.right) / 2;
  const LONG my = (rect.top + rect.bottom) / 2;
  const POINT marks[8] = {{rect.left - 8, rect.top - 8},     {mx, rect.top - 10},
                          {rect.right + 8, rect.top - 8},    {rect.right + 10, my},
                          {rect.right + 8, rect.bottom + 8}, {mx, rect.bottom + 10},
                          {rect.left - 8, rect.bottom + 8},  {rect.left - 10, my}};
  for (int i = 0; i < 8; ++i) {
    if (Near(at, marks[i].x, marks[i].y)) return i + 1;
  }
  return 0;
}

void DrawPathInView(HDC dc, IOrvMapper* mapper, const tagMEGAPPLINE_RT* path) {
  if (!path) return;
  for (int32_t l = 0; l < path->count; ++l) {
    const tagMEGAPLINE_RT& line = path->lines[l];
    if (line.count < 1) continue;
    // The points go into the view with their kinds, so that curves are flattened there, at the
    // size they are seen: a polyline through a curve's control points would leave the curve.
    std::vector<POINT> pixels(static_cast<size_t>(line.count));
    mapper->TransformPoints(line.points, pixels.data(), line.count, nullptr, nullptr, 0);
    // Only borrows the pixel buffer and the line's kinds, so both must stay alive until the
    // flattening is done.
    const tagMEGAPLINE_RT viewed{pixels.data(), line.kinds, line.count, line.flags};
    POLYGON flat = MEGAPLINEToPOLYGON(&viewed);
    // The flattened points are copied so that the polygon can be released at once, before any
    // drawing.
    std::vector<POINT> drawn(flat.points, flat.points + flat.count);
    Delete(flat);
    // A line with nonzero flags is closed by repeating its first point, unless it already ends
    // there: a three-point triangle becomes four points, and a single point is left alone.
    if (line.flags != 0 && drawn.size() > 1 && (drawn.back().x != drawn[0].x || drawn.back().y != drawn[0].y)) {
      drawn.push_back(drawn[0]);
    }
    if (!drawn.empty()) Polyline(dc, drawn.data(), static_cast<int>(drawn.size()));
  }
}
