// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/zoom/view_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kba/kim_stretch.h"

namespace klu::zoom {
namespace {

// Saturates to the int range, so that extreme zooms cannot overflow a coordinate.
int ToInt(double value) {
  // The test is negated so that NaN, which fails every comparison, lands here too and never
  // reaches the cast.
  if (!(value > INT_MIN)) return INT_MIN;
  if (!(value < INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

// Rounds halves upwards (also below zero, where truncation would move towards zero).
int RoundUp(double value) { return ToInt(std::floor(value + 0.5)); }

// Counts pixels with both ends included, in 64 bits so the difference cannot overflow: 10 to 19
// gives 10. Reversed ends give the same count and equal ends give 1, so callers can divide by it.
int64_t Extent(int from, int to) { return std::llabs(static_cast<int64_t>(to) - from) + 1; }

bool OnImage(int width, int height, POINT p) { return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height; }

// One axis of the source rectangle: the scale (source pixels per view pixel) and the visible
// span [lo, hi], widened to whole source pixels when the view magnifies.
struct Axis {
  float scale;
  int viewStart;
};

Axis MakeAxis(int size, int viewStart, int viewEnd) {
  return Axis{static_cast<float>(size) / static_cast<float>(Extent(viewStart, viewEnd)), viewStart};
}

// Moves lo down and hi up to borders of source pixels, counted from the view's start. With scale
// 0.25 and start 0 a source pixel takes 4 view pixels, so 5 to 9 becomes 4 to 11: lo drops by 5 %
// 4 = 1, and the span of 10 lacks 2.
void SnapToSourcePixels(const Axis& axis, LONG* lo, LONG* hi) {
  if (axis.scale >= 1) return;
  const int64_t perPixel = std::max<int64_t>(1, RoundUp(1.0f / axis.scale));
  *lo = ToInt(*lo - std::llabs(static_cast<int64_t>(*lo) - axis.viewStart) % perPixel);
  const int64_t span = static_cast<int64_t>(*hi) - axis.viewStart + 1;
  // The second modulo keeps the rest non-negative when hi lies before the view's start: a span of
  // -3 with 4 per pixel gives 1, not -3.
  const int64_t rest = ((span % perPixel) + perPixel) % perPixel;
  if (rest != 0) *hi = ToInt(*hi + (perPixel - rest));
}

// The -1 turns a length into an inclusive last pixel. View pixels 4 to 11 at scale 0.25 from start
// 0 have offset 1 and length 2, which gives source pixels 1 to 2.
void SourceSpan(const Axis& axis, LONG lo, LONG hi, LONG* from, LONG* to) {
  const float offset = static_cast<float>(static_cast<int64_t>(lo) - axis.viewStart) * axis.scale;
  *from = RoundUp(offset);
  *to = RoundUp(static_cast<float>(Extent(lo, hi)) * axis.scale + offset - 1);
}

bool ComputeSource(int width, int height, const RECT& view, RECT* visible, RECT* source, Axis* x, Axis* y) {
  *source = RECT{-1, -1, -1, -1};
  if (width <= 0 || height <= 0) return false;
  *x = MakeAxis(width, view.left, view.right);
  *y = MakeAxis(height, view.top, view.bottom);
  // Snapping writes back into `visible` and must come first: the source spans below are measured
  // from the widened part, which is also what the caller gets to draw into.
  SnapToSourcePixels(*x, &visible->left, &visible->right);
  SnapToSourcePixels(*y, &visible->top, &visible->bottom);
  SourceSpan(*x, visible->left, visible->right, &source->left, &source->right);
  SourceSpan(*y, visible->top, visible->bottom, &source->top, &source->bottom);
  return true;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A reduced, wholly visible image is always taken whole, whatever the rounding gave.
void CoverWholeSpan(int size, LONG* from, LONG* to) {
  // Both ends are inclusive, so a difference of size - 1 already spans the whole image. A shorter
  // span is only ever extended, never cut.
  if (*to - *from >= size - 1) return;
  *from = std::min<LONG>(*from, 0);
  *to = std::max<LONG>(*to, size - 1);
}

// std::clamp needs its bounds in ascending order, so they are sorted here for a view whose edges
// are reversed.
int ClampTo(int value, int a, int b) { return std::clamp(value, std::min(a, b), std::max(a, b)); }

// One coordinate of ViewPointToImagePixel.
bool PixelCoordinate(int size, int64_t extent, int viewStart, int q, bool betweenPixels, bool unclamped, LONG* out) {
  // Half an image pixel in view pixels, which turns the floor below into rounding to the nearest
  // boundary. For 100 pixels over 400, half is 2: view position 6 gives 8 / 4 = 2, where the plain
  // lookup gives pixel 1.
  const int64_t half = betweenPixels ? extent / (2 * static_cast<int64_t>(size)) : 0;
  const float position = static_cast<float>(q + half - viewStart) * static_cast<float>(size) /
                         static_cast<float>(extent);
  const int limit = betweenPixels ? size : size - 1;
  // Floor, not truncation: a position of -0.25 must become -1 and count as off the image instead
  // of passing for pixel 0.
  int value = ToInt(std::floor(position));
  bool on = true;
  if (value < 0 || value > limit) {
    on = false;
    if (!unclamped) value = std::clamp(value, 0, limit);
  }
  *out = value;
  return on;
}

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

double Distance(POINT a, POINT b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

}  // namespace

int CalcStretchRect(RECT* rect, int width, int height, int always) {
  return KimCalcStretchRect(rect, width, height, always);
}

bool CalcZoomedSourceRect(int width, int height, const RECT& view, RECT* visible, RECT* source, int* mode) {
  // Copied before the computation, which may widen `visible`; the comparison with the view needs
  // the rectangle as it was asked for.
  const RECT asked = *visible;
  Axis x{}, y{};
  if (!ComputeSource(width, height, view, visible, source, &x, &y)) return false;
  // One magnified axis is enough to change the mode, while covering the whole image below needs
  // both axes reduced. A scale of exactly 1 triggers neither.
  if (mode && (x.scale < 1 || y.scale < 1)) *mode = 0;
  if (x.scale > 1 && y.scale > 1 && SameRect(asked, view)) {
    CoverWholeSpan(width, &source->left, &source->right);
    CoverWholeSpan(height, &source->top, &source->bottom);
  }
  return true;
}

bool CalcZoomedSourceRectPlain(int width, int height, const RECT& view, RECT* visible, RECT* source) {
  Axis x{}, y{};
  return ComputeSource(width, height, view, visible, source, &x, &y);
}

bool ViewPointToImagePixelRect(int width, int height, const RECT& view, POINT pixel, RECT* out, bool clamp) {
  *out = RECT{-1, -1, -1, -1};
  if (width <= 0 || height <= 0) return false;
  const bool inside = OnImage(width, height, pixel);
  if (!inside && !clamp) return false;
  // The larger of the two magnifications serves both axes. At scale 4 with the view starting at 0,
  // pixel 3 covers 12 to ceil(16 - 1) = 15.
  const double scale = std::max(double(Extent(view.left, view.right)) / width,
                                double(Extent(view.top, view.bottom)) / height);
  out->left = ToInt(std::floor(pixel.x * scale + view.left));
  out->right = ToInt(std::ceil((pixel.x + 1.0) * scale + view.left - 1));
  out->top = ToInt(std::floor(pixel.y * scale + view.top));
  out->bottom = ToInt(std::ceil((pixel.y + 1.0) * scale + view.top - 1));
  // A pixel off the image that was let through by `clamp` keeps its computed place beyond the
  // view, and the result is still false.
  if (inside) {
    out->left = ClampTo(out->left, view.left, view.right);
    out->right = ClampTo(out->right, view.left, view.right);
    out->top = ClampTo(out->top, view.top, view.bottom);
    out->bottom = ClampTo(out->bottom, view.top, view.bottom);
  }
  out->right = std::max(out->right, out->left);
  out->bottom = std::max(out->bottom, out->top);
  return inside;
}

int ImagePixelToViewPoint(int width, int height, const RECT& view, POINT pixel, POINT* out, int flags) {
  *out = POINT{-1, -1};
  if (width <= 0 || height <= 0) return 0;
  if (!(flags & 1) && !OnImage(width, height, pixel)) return 0;
  const int64_t w = Extent(view.left, view.right);
  const int64_t h = Extent(view.top, view.bottom);
  // Multiplying before dividing, in 64 bits, keeps the precision, and w / 2 adds half a pixel to
  // reach the centre. For 100 pixels over 400, pixel 3 gives (1200 + 200) / 100 = 14, within its
  // 12 to 15.
  out->x = ToInt(view.left + double((pixel.x * w + w / 2) / width));
  out->y = ToInt(view.top + double((pixel.y * h + h / 2) / height));
  return 1;
}

bool ViewPointToImagePixel(int width, int height, const RECT& view, POINT point, POINT* out, bool betweenPixels,
                           bool unclamped) {
  if (width <= 0 || height <= 0) {
    *out = POINT{-1, -1};
    return false;
  }
  // Both axes are evaluated before they are combined; calling them inside the && would leave
  // out->y unset whenever x is off the image.
  const bool onX = PixelCoordinate(width, Extent(view.left, view.right), view.left, point.x, betweenPixels,
                                   unclamped, &out->x);
  const bool onY = PixelCoordinate(height, Extent(view.top, view.bottom), view.top, point.y, betweenPixels,
                                   unclamped, &out->y);
  return onX && onY;
}

void ProjectPointOnLine(int x1, int y1, int x2, int y2, POINT point, POINT* foot) {
  if (x1 == x2) {
    *foot = POINT{x2, point.y};
    return;
  }
  // Horizontal lines must leave here because fx below divides by y2 - y1.
  if (y1 == y2) {
    *foot = POINT{point.x, y2};
    return;
  }
  const double dx = double(x1) - x2;
  const double dy = double(y1) - y2;
  // Solves for the foot's y first; x then follows from the line's slope. For the line (0, 0) to
  // (10, 10) and the point (10, 0), fy is -1000 / -200 = 5 and the foot is (5, 5).
  const double fy = ((point.x - double(x1)) * (double(y2) - y1) * dx - y1 * dx * dx - point.y * dy * dy) /
                    -(dx * dx + dy * dy);
  const double fx = (fy - y1) * (double(x2) - x1) / (double(y2) - y1) + x1;
  *foot = POINT{RoundUp(fx), RoundUp(fy)};
}

float LineAngleDegrees(POINT from, POINT to) {
  if (SamePoint(from, to) || (to.y == from.y && to.x > from.x)) return 0;
  const float pi = static_cast<float>(M_PI);
  float angle = std::atan2(static_cast<float>(from.x - to.x), static_cast<float>(from.y - to.y)) + pi / 2;
  // Only directions right and down come out negative: (0, 0) to (10, 10) gives -135 + 90 = -45,
  // which becomes 315.
  if (to.x > from.x && to.y > from.y) angle += 2 * pi;
  return angle * 180 / pi;
}

bool IntersectSegments(POINT a, POINT b, POINT c, POINT d, POINT* x) {
  // Shared end points are answered before the tests for length and parallelism, so collinear
  // segments joined at an end still count as meeting.
  if (SamePoint(a, c) || SamePoint(a, d)) {
    *x = a;
    return true;
  }
  if (SamePoint(b, c) || SamePoint(b, d)) {
    *x = b;
    return true;
  }
  *x = POINT{kNoIntersection, kNoIntersection};
  if (SamePoint(a, b) || SamePoint(c, d)) return false;
  const double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
  const double cdx = double(d.x) - c.x, cdy = double(d.y) - c.y;
  const double acx = double(a.x) - c.x, acy = double(a.y) - c.y;
  const double m = abx * cdy - cdx * aby;
  // The cross product of the directions is also zero for collinear segments, so an overlap without
  // a common end point reports no meeting.
  if (m == 0) return false;
  // u and v are the crossing's positions along AB and CD, 0 at the first point and 1 at the
  // second. The point is stored before they are checked, which ClipLineToRect relies on.
  const double u = (acy * cdx - acx * cdy) / m;
  const double v = (acy * abx - acx * aby) / m;
  *x = POINT{ToInt(std::round(a.x + abx * u)), ToInt(std::round(a.y + aby * u))};
  return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

bool ClipLineToRect(const RECT& rect, POINT* p1, POINT* p2) {
  struct Edge {
    POINT from, to;
    bool alongX;  // the crossing must lie within the edge's x range, else within its y range
  };
  const Edge edges[] = {{{rect.left, rect.top}, {rect.right, rect.top}, true},
                        {{rect.left, rect.bottom}, {rect.right, rect.bottom}, true},
                        {{rect.left, rect.top}, {rect.left, rect.bottom}, false},
                        {{rect.right, rect.top}, {rect.right, rect.bottom}, false}};
  POINT found[4];
  int count = 0;
  for (const Edge& edge : edges) {
    POINT x;
    // The result is ignored on purpose: the line through the points is clipped, not the segment,
    // so only the marker for no crossing matters.
    IntersectSegments(*p1, *p2, edge.from, edge.to, &x);
    if (x.x == kNoIntersection && x.y == kNoIntersection) continue;
    const bool within = edge.alongX ? x.x >= rect.left && x.x <= rect.right : x.y >= rect.top && x.y <= rect.bottom;
    if (within) found[count++] = x;
  }
  if (count < 2) return false;
  *p1 = found[0];
  // A diagonal through two corners is found four times. For the rectangle 0 to 10 and a line along
  // x = y, the list is (0, 0), (10, 10), (0, 0), (10, 10), and comparing distances avoids pairing
  // a corner with itself.
  POINT farthest = found[1];
  for (int i = 2; i < count; ++i) {
    if (Distance(found[0], found[i]) > Distance(found[0], farthest)) farthest = found[i];
  }
  *p2 = farthest;
  return true;
}

}  // namespace klu::zoom
