// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/engine/matrices.h"

#include "kba/vector/model/mapper.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace {

// Builds 2-D affine matrices, combines and inverts them, and applies them to points, rectangles
// and poly-polylines. Builders such as mtMakeRotationMatrixRad compute a whole matrix and write it
// through Fill. The appliers run coordinates through MappedX and MappedY, then either round to
// LONG in MapPoint or narrow to float in MapFloat. Functions that return a new poly-polyline share
// MappedCopy, which yields a complete record or null. Nothing is remembered between calls, so the
// order that matters is that of the factors in a product.
constexpr tagTRANSFORMMATRIX2D kIdentity{1, 0, 0, 1, 0, 0};
// One inch in document units: the square whose mapping tells whether a mapper keeps axes.
constexpr LONG kSquareSide = 25400;

// The null test makes both outputs of a builder optional: a caller may ask for the matrix, the
// inverse or both.
void Fill(tagTRANSFORMMATRIX2D* matrix, const tagTRANSFORMMATRIX2D& value) {
  if (matrix) *matrix = value;
}

LONG Rounded(double value) { return static_cast<LONG>(value + 0.5); }

double MappedX(const tagTRANSFORMMATRIX2D& m, double x, double y) { return x * m.m11 + y * m.m21 + m.dx; }
double MappedY(const tagTRANSFORMMATRIX2D& m, double x, double y) { return x * m.m12 + y * m.m22 + m.dy; }

POINT MapPoint(const tagTRANSFORMMATRIX2D& m, POINT p) {
  return POINT{Rounded(MappedX(m, p.x, p.y)), Rounded(MappedY(m, p.x, p.y))};
}

// The offsets keep (cx, cy) fixed. For a quarter turn about (10, 20) they are -10 and 30, so (11,
// 20) goes to (10, 19): a positive angle turns the x axis toward smaller y, in step with
// mtGetAngleRad.
tagTRANSFORMMATRIX2D Rotation(int cx, int cy, double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  return {c, -s, s, c, cx - cx * c - cy * s, cy + cx * s - cy * c};
}

// With row vectors `a` acts first and `b` second, so a's offset is itself mapped by b's linear
// part before b's offset is added. Swapping the arguments gives a different mapping in general.
tagTRANSFORMMATRIX2D Product(const tagTRANSFORMMATRIX2D& a, const tagTRANSFORMMATRIX2D& b) {
  return {a.m11 * b.m11 + a.m12 * b.m21,         a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21,         a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx,    a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

// A stretch by the factor along x about p1, between a rotation by minus `from` and one by `to`.
tagTRANSFORMMATRIX2D LineStretch(const POINT& p1, double from, double factor, double to) {
  // The first rotation lays the line on the x axis, so a plain x scale with p1.x held fixed is
  // enough. With p1 at the origin, `from` 0, factor 2 and `to` π/2, (10, 0) goes to (20, 0) and
  // then to (0, -20).
  const tagTRANSFORMMATRIX2D stretch{factor, 0, 0, 1, p1.x - p1.x * factor, 0};
  return Product(Product(Rotation(p1.x, p1.y, -from), stretch), Rotation(p1.x, p1.y, to));
}

// The coordinates are widened before they are subtracted, so points far apart cannot overflow
// LONG.
double Length(const POINT& a, const POINT& b) { return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y); }

// Solves the three equations v_i = x_i·a + y_i·b + c (Cramer's rule).
void SolveThree(const int* source, const int* values, double* a, double* b, double* c) {
  // `source` holds x and y in turn. The three points must not lie on one line, or `d` is 0 and the
  // quotients are not finite.
  const double x0 = source[0], y0 = source[1], x1 = source[2], y1 = source[3], x2 = source[4], y2 = source[5];
  // Every second value is read, so one target array serves both axes: the caller passes it as it
  // is for x and moved on by one for y.
  const double v0 = values[0], v1 = values[2], v2 = values[4];
  // For sources (0, 0), (10, 0), (0, 10) and values 5, 25, 5, `d` is 100 and the result is a = 2,
  // b = 0, c = 5, that is v = 2x + 5.
  const double d = x0 * (y1 - y2) - y0 * (x1 - x2) + (x1 * y2 - x2 * y1);
  *a = (v0 * (y1 - y2) - y0 * (v1 - v2) + (v1 * y2 - v2 * y1)) / d;
  *b = (x0 * (v1 - v2) - v0 * (x1 - x2) + (x1 * v2 - x2 * v1)) / d;
  *c = (x0 * (y1 * v2 - y2 * v1) - y0 * (x1 * v2 - x2 * v1) + v0 * (x1 * y2 - x2 * y1)) / d;
}

// Allocates both arrays of each line but copies just the kinds; MappedCopy fills in the points
// afterwards. On false the lines made so far stay in `to`, for the caller to free.
template <typename Line, typename Point, typename FromLine>
bool CopyLines(const FromLine* from, Line* to, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // The pointers are null before the allocations start, so a failure halfway leaves no stray
    // pointer in this line.
    to[i] = Line{nullptr, nullptr, from[i].count, from[i].flags};
    to[i].points = new (std::nothrow) Point[static_cast<size_t>(from[i].count)];
    to[i].kinds = new (std::nothrow) int32_t[static_cast<size_t>(from[i].count)];
    if (!to[i].points || !to[i].kinds) return false;
    std::copy(from[i].kinds, from[i].kinds + from[i].count, to[i].kinds);
  }
  return true;
}

// A new record with the source's lines, kinds and flags and each point made by `map`.
template <typename Record, typename Line, typename Point, typename Source, typename Map>
Record* MappedCopy(const Source& source, Map map) {
  auto* copy = new (std::nothrow) Record{nullptr, source.count};
  if (!copy) return nullptr;
  // The trailing parentheses zero the lines. If CopyLines stops early, the lines it never reached
  // still hold null pointers and counts of 0 when Delete gets the record.
  copy->lines = new (std::nothrow) Line[static_cast<size_t>(source.count)]();
  if (!copy->lines || !CopyLines<Line, Point>(source.lines, copy->lines, source.count)) {
    // Without a line array the count must drop to 0, so that the record does not claim lines it
    // lacks when it is deleted.
    if (!copy->lines) copy->count = 0;
    Delete(copy);
    return nullptr;
  }
  // Points are mapped once all the memory is there, so `map` never runs for a copy that is then
  // thrown away.
  for (int32_t i = 0; i < source.count; ++i) {
    for (int32_t k = 0; k < source.lines[i].count; ++k) copy->lines[i].points[k] = map(source.lines[i].points[k]);
  }
  return copy;
}

}  // namespace

// The sums are made in double and narrowed at the end, so float precision limits the result but
// not the steps before it.
tagFPOINT MapFloat(const tagTRANSFORMMATRIX2D& m, double x, double y) {
  return tagFPOINT{static_cast<float>(MappedX(m, x, y)), static_cast<float>(MappedY(m, x, y))};
}

void mtMakeIdentityMatrix(tagTRANSFORMMATRIX2D* matrix) { Fill(matrix, kIdentity); }

int mtMakeOffsetMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, int dx, int dy) {
  Fill(matrix, {1, 0, 0, 1, static_cast<double>(dx), static_cast<double>(dy)});
  // The conversion comes before the minus sign, so even the smallest int can be negated.
  Fill(inverse, {1, 0, 0, 1, -static_cast<double>(dx), -static_cast<double>(dy)});
  return 0;
}

void mtMakeRotationMatrixRad(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, int cx, int cy,
                             double radians) {
  Fill(matrix, Rotation(cx, cy, radians));
  Fill(inverse, Rotation(cx, cy, -radians));
}

void mtMakeRotationMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, int cx, int cy,
                          double degrees) {
  mtMakeRotationMatrixRad(matrix, inverse, cx, cy, degrees * std::numbers::pi / 180.0);
}

// The centre stays in place: with cx 10 and sx 2 the offset is -10, so x 30 goes to 50, and the
// inverse takes 50 / 2 + 5 back to 30. An inverse needs sx and sy other than 0, since both are
// divided by.
int mtMakeScaleMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, int cx, int cy, double sx,
                      double sy) {
  Fill(matrix, {sx, 0, 0, sy, cx - cx * sx, cy - cy * sy});
  Fill(inverse, {1 / sx, 0, 0, 1 / sy, cx - cx / sx, cy - cy / sy});
  return 0;
}

// Both shears vanish at (cx, cy), which therefore stays put. With sx 0.5 and cy 10, the point (0,
// 30) moves to x = -15 + 5 = -10.
void mtMakeSkewMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D*, double sx, double sy, int cx, int cy) {
  Fill(matrix, {1, -sy, -sx, 1, sx * cy, sy * cx});
}

int mtMakeZoomMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, double s, POINT target,
                     POINT source) {
  // With s 2, source.x 10 and target.x 100 the offset is 80, so 10 goes to 20 + 80 = 100; the
  // inverse has the offset -40 and takes 100 back to 50 - 40 = 10.
  Fill(matrix, {s, 0, 0, s, target.x - source.x * s, target.y - source.y * s});
  // A scale of 0 has no reciprocal; with 1 in its place the second matrix is just the shift from
  // `target` to `source`.
  const double back = s == 0 ? 1 : 1 / s;
  Fill(inverse, {back, 0, 0, back, source.x - target.x * back, source.y - target.y * back});
  return 0;
}

// p1 and p2 must differ, because their distance is the divisor of the stretch factor. The three
// points are read even when `matrix` is null.
void mtMakeLineScaleMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D*, const POINT* p1, const POINT* p2,
                           const POINT* p3) {
  // Both angles are cut to float, so p2 reaches p3 to about float accuracy rather than exactly.
  const float from = static_cast<float>(mtGetAngleRad(p1->x, p1->y, p2->x, p2->y));
  const float to = static_cast<float>(mtGetAngleRad(p1->x, p1->y, p3->x, p3->y));
  Fill(matrix, LineStretch(*p1, from, Length(*p1, *p3) / Length(*p1, *p2), to));
}

void mtMakeLineStretchMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D*, const POINT* p1, const POINT* p2,
                             float factor) {
  // Turning back by the same angle keeps the line's direction, and distances at right angles to it
  // do not change. Equal points give the angle 0, so the stretch then runs along x.
  const float angle = static_cast<float>(mtGetAngleRad(p1->x, p1->y, p2->x, p2->y));
  Fill(matrix, LineStretch(*p1, angle, factor, angle));
}

void mtMakeLineLengthMatrix(tagTRANSFORMMATRIX2D* matrix, tagTRANSFORMMATRIX2D* inverse, const POINT* p1,
                            const POINT* p2, int length) {
  // For p1 (0, 0), p2 (30, 40) and length 100 the factor is 100 / 50 = 2. The points must differ,
  // as the present length is the divisor.
  mtMakeLineStretchMatrix(matrix, inverse, p1, p2, static_cast<float>(length / Length(*p1, *p2)));
}

void mtMakeThreePointMatrix(tagTRANSFORMMATRIX2D* matrix, const int* source, const int* target) {
  if (!matrix) return;
  // The x and y equations are independent: this call fills the column that makes x', the next one
  // the column that makes y'.
  SolveThree(source, target, &matrix->m11, &matrix->m21, &matrix->dx);
  SolveThree(source, target + 1, &matrix->m12, &matrix->m22, &matrix->dy);
}

void mtCombineTransformMatrix2D(tagTRANSFORMMATRIX2D* result, const tagTRANSFORMMATRIX2D* first,
                                const tagTRANSFORMMATRIX2D* second) {
  if (result && first && second) *result = Product(*first, *second);
}

// The new matrix is complete before it is assigned, so `result` may be `m` itself. For a scale of
// 2 with dx 10, `d` is 4, m11 becomes 0.5 and dx becomes -5, so 30 goes back to 10.
int mtInvertMatrix(tagTRANSFORMMATRIX2D* result, const tagTRANSFORMMATRIX2D* m) {
  const double d = m->m11 * m->m22 - m->m12 * m->m21;
  // Only an exact 0 is refused; a tiny determinant passes and gives very large entries. Callers
  // need the return value to know whether `result` was written.
  if (d == 0) return 0;
  *result = {m->m22 / d, -m->m12 / d, -m->m21 / d, m->m11 / d, (m->dy * m->m21 - m->m22 * m->dx) / d,
             (m->m12 * m->dx - m->m11 * m->dy) / d};
  return 1;
}

double mtGetAngleRad(int x1, int y1, int x2, int y2) {
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  if (dx == 0 && dy == 0) return 0;
  // y is negated because angles grow toward smaller y: (0, 0) to (0, -10) gives π/2. The opposite
  // direction gives -π/2, which the next line lifts to 3π/2.
  const double angle = std::atan2(-dy, dx);
  return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

HRESULT mtTransformPoint(const POINT* source, POINT* target, int count, const tagTRANSFORMMATRIX2D* matrix) {
  if (!source || !target || !matrix) return E_INVALIDARG;
  // Each point is passed by value and mapped whole before it is stored, which is what lets the
  // in-place variant pass one array twice. A count of 0 or less does nothing and still succeeds.
  for (int i = 0; i < count; ++i) target[i] = MapPoint(*matrix, source[i]);
  return S_OK;
}

HRESULT mtTransformPointInplace(POINT* points, int count, const tagTRANSFORMMATRIX2D* matrix) {
  return mtTransformPoint(points, points, count, matrix);
}

HRESULT mtTransformPointToFloat(const POINT* source, tagFPOINT* target, int count,
                                const tagTRANSFORMMATRIX2D* matrix) {
  if (!source || !target || !matrix) return E_INVALIDARG;
  for (int i = 0; i < count; ++i) target[i] = MapFloat(*matrix, source[i].x, source[i].y);
  return S_OK;
}

HRESULT mtTransformRect(const RECT* source, RECT* target, int count, const tagTRANSFORMMATRIX2D* matrix) {
  if (!source || !target || !matrix) return E_INVALIDARG;
  for (int i = 0; i < count; ++i) {
    // Only two opposite corners are mapped, so after a rotation the result is not the bounding box
    // of the turned rectangle, and a mirroring matrix can leave left greater than right.
    const POINT a = MapPoint(*matrix, {source[i].left, source[i].top});
    const POINT b = MapPoint(*matrix, {source[i].right, source[i].bottom});
    target[i] = RECT{a.x, a.y, b.x, b.y};
  }
  return S_OK;
}

HRESULT mtTransformRectInplace(RECT* rects, int count, const tagTRANSFORMMATRIX2D* matrix) {
  return mtTransformRect(rects, rects, count, matrix);
}

HRESULT mtTransformRectToFloat(const RECT* source, tagFRECT* target, int count, const tagTRANSFORMMATRIX2D* matrix) {
  if (!source || !target || !matrix) return E_INVALIDARG;
  for (int i = 0; i < count; ++i) {
    const tagFPOINT a = MapFloat(*matrix, source[i].left, source[i].top);
    const tagFPOINT b = MapFloat(*matrix, source[i].right, source[i].bottom);
    target[i] = tagFRECT{a.x, a.y, b.x, b.y};
  }
  return S_OK;
}

HRESULT mtTransformMegalineInplace(tagMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* matrix) {
  if (!mppl || !matrix) return E_INVALIDARG;
  for (int32_t i = 0; i < mppl->count; ++i) {
    // The result is not looked at, so a line whose points are null is passed over and the
    // remaining lines are still transformed.
    mtTransformPointInplace(mppl->lines[i].points, mppl->lines[i].count, matrix);
  }
  return S_OK;
}

HRESULT mtTransformFMegalineInplace(tagFMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* matrix) {
  if (!mppl || !matrix) return E_INVALIDARG;
  for (int32_t i = 0; i < mppl->count; ++i) {
    for (int32_t k = 0; k < mppl->lines[i].count; ++k) {
      tagFPOINT& p = mppl->lines[i].points[k];
      // Both coordinates are read as arguments before `p` is overwritten, so the new x cannot leak
      // into the new y.
      p = MapFloat(*matrix, p.x, p.y);
    }
  }
  return S_OK;
}

// The old value of *result is overwritten, not freed. It becomes null when memory runs out but
// stays as it was on E_INVALIDARG.
HRESULT mtTransformMegaline(const tagMEGAPPLINE_RT* mppl, tagMEGAPPLINE_RT** result,
                            const tagTRANSFORMMATRIX2D* matrix) {
  if (!mppl || !result || !matrix) return E_INVALIDARG;
  *result = MappedCopy<tagMEGAPPLINE_RT, tagMEGAPLINE_RT, POINT>(*mppl, [&](POINT p) { return MapPoint(*matrix, p); });
  return *result ? S_OK : E_OUTOFMEMORY;
}

// Fractions survive here that mtTransformMegaline would round away, which matters when the result
// is scaled up later.
HRESULT mtTransformMegalineToFloat(const tagMEGAPPLINE_RT* mppl, tagFMEGAPPLINE_RT** result,
                                   const tagTRANSFORMMATRIX2D* matrix) {
  if (!mppl || !result || !matrix) return E_INVALIDARG;
  *result = MappedCopy<tagFMEGAPPLINE_RT, tagFMEGAPLINE_RT, tagFPOINT>(
      *mppl, [&](POINT p) { return MapFloat(*matrix, p.x, p.y); });
  return *result ? S_OK : E_OUTOFMEMORY;
}

HRESULT mtTransformFMegaline(const tagFMEGAPPLINE_RT* mppl, tagFMEGAPPLINE_RT** result,
                             const tagTRANSFORMMATRIX2D* matrix) {
  if (!mppl || !result || !matrix) return E_INVALIDARG;
  *result = MappedCopy<tagFMEGAPPLINE_RT, tagFMEGAPLINE_RT, tagFPOINT>(
      *mppl, [&](tagFPOINT p) { return MapFloat(*matrix, p.x, p.y); });
  return *result ? S_OK : E_OUTOFMEMORY;
}

int mtIsMapperRectilinear(IOrvMapper* mapper) {
  if (!mapper) return 0;
  POINT square[4] = {{0, 0}, {kSquareSide, 0}, {kSquareSide, kSquareSide}, {0, kSquareSide}};
  // The corners are mapped in place, and a mapper that fails counts as not rectilinear.
  if (FAILED(mapper->TransformPoints(square, square, 4, nullptr, nullptr, 0))) return 0;
  // Tests the edges in the order of the corners: the first and third must keep one y, the second
  // and fourth one x. Mirroring and unequal scales pass, while a quarter turn fails because the
  // first edge becomes vertical.
  return square[0].y == square[1].y && square[1].x == square[2].x && square[2].y == square[3].y &&
         square[0].x == square[3].x;
}

// Null for a source that is not null means that memory ran out.
tagMEGAPPLINE_RT* mtDuplicateMegaline(const tagMEGAPPLINE_RT* mppl) {
  if (!mppl) return nullptr;
  return MappedCopy<tagMEGAPPLINE_RT, tagMEGAPLINE_RT, POINT>(*mppl, [](POINT p) { return p; });
}

tagFMEGAPPLINE_RT* mtDuplicateMegalineFF(const tagFMEGAPPLINE_RT* mppl) {
  if (!mppl) return nullptr;
  return MappedCopy<tagFMEGAPPLINE_RT, tagFMEGAPLINE_RT, tagFPOINT>(*mppl, [](tagFPOINT p) { return p; });
}

// Goes through the same Delete that MappedCopy uses to drop an unfinished copy.
void mtFreeMegaline(tagMEGAPPLINE_RT* mppl) { Delete(mppl); }
