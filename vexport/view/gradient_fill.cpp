// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/gradient_fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/objects/curves.h"
#include "vexport/objects/geometry.h"
#include "vexport/view/primitives.h"

namespace vexport::view {

namespace {

constexpr float kDegreeFloat = 0.017453292f;
constexpr double kDegree = 0.017453292519943295;

LONG Trunc(double v) { return static_cast<LONG>(v); }

int64_t Cross(POINT o, POINT a, POINT b) {
  return static_cast<int64_t>(a.x - o.x) * (b.y - o.y) - static_cast<int64_t>(a.y - o.y) * (b.x - o.x);
}

// The convex hull of the points, anticlockwise on the page. A band is convex, but its corners
// truncated to whole pixels need not be: a small disc becomes a staircase, and the edge line of
// one stair would cut away most of the disc.
std::vector<POINT> Hull(const POINT* points, int32_t count) {
  std::vector<POINT> sorted(points, points + count);
  std::sort(sorted.begin(), sorted.end(), [](POINT a, POINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  std::vector<POINT> hull(2 * sorted.size());
  size_t k = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
    hull[k++] = sorted[i];
  }
  for (size_t i = sorted.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
    hull[k++] = sorted[i];
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

// Paints bands: each one with a brush of its own, made and deleted around its polygon; in
// self-clipping mode only the part of the outline inside the band is painted.
class BandPainter {
 public:
  BandPainter(HDC dc, const POINT* outline, int32_t count, bool self_clip)
      : dc_(dc), outline_(outline), count_(count), self_clip_(self_clip) {}

  void Band(const POINT* points, int32_t count, COLORREF colour) const {
    if (!self_clip_) return Paint(points, count, colour);
    const std::vector<POINT> band = Hull(points, count);
    const std::vector<POINT> inside =
        objects::geoClipConvex(band.data(), static_cast<int32_t>(band.size()), outline_, count_);
    if (!inside.empty()) Paint(inside.data(), static_cast<int32_t>(inside.size()), colour);
  }
  // A polygon that is never clipped here (the outline itself, the innermost disc).
  void Paint(const POINT* points, int32_t count, COLORREF colour) const {
    const HBRUSH brush = CreateSolidBrush(colour);
    const HGDIOBJ previous = SelectObject(dc_, brush);
    Polygon(dc_, points, count);
    SelectObject(dc_, previous);
    DeleteObject(brush);
  }
  // The ring between two closed lines of `count` points each whose points pair up (the same
  // angles round the same centre), painted in pieces of a few segments: what filling both lines
  // as one polygon with the even-odd rule paints, but a piece spans only its own rows, where the
  // whole ring's polygon would test every one of its edges on every row of the outer line.
  void PaintRing(const POINT* outer, const POINT* inner, int32_t count, COLORREF colour) const {
    constexpr int32_t kSegments = 4;
    const HBRUSH brush = CreateSolidBrush(colour);
    const HGDIOBJ previous = SelectObject(dc_, brush);
    POINT piece[2 * kSegments + 2];
    for (int32_t k = 0; k + 1 < count; k += kSegments) {
      const int32_t m = std::min(kSegments, count - 1 - k);
      for (int32_t j = 0; j <= m; ++j) piece[j] = outer[k + j], piece[2 * m + 1 - j] = inner[k + j];
      Polygon(dc_, piece, 2 * m + 2);
    }
    SelectObject(dc_, previous);
    DeleteObject(brush);
  }

 private:
  HDC dc_;
  const POINT* outline_;
  int32_t count_;
  bool self_clip_;
};

// The null pen for the life of the object, the previous pen back after it.
class NullPen {
 public:
  explicit NullPen(HDC dc) : dc_(dc), previous_(SelectObject(dc, GetStockObject(NULL_PEN))) {}
  ~NullPen() { SelectObject(dc_, previous_); }
  NullPen(const NullPen&) = delete;
  NullPen& operator=(const NullPen&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

COLORREF FirstColour(const GradientStops& stops) { return stops.empty() ? 0 : stops.front().colour; }
COLORREF LastColour(const GradientStops& stops) { return stops.empty() ? 0 : stops.back().colour; }

RECT Normalised(RECT box) {
  return {std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
          std::max(box.top, box.bottom)};
}

// A shape too small for bands: one rectangle of the main colour.
void FillPlain(HDC dc, RECT box, const GradientParams& fill) {
  const HBRUSH brush = CreateSolidBrush(fill.main);
  const HGDIOBJ previous = SelectObject(dc, brush);
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, previous);
  DeleteObject(brush);
}

// The centroid of the outline moved by the fill's centre, as percentages of w and h.
POINT Centre(const POINT* points, int32_t count, int32_t centre_x, int32_t centre_y,
             LONG w, LONG h) {
  const POINT c = objects::geoCentroid(points, count);
  return {c.x + Trunc((centre_x - 50) / 100.0f * w), c.y + Trunc((centre_y - 50) / 100.0f * h)};
}

// The distance from the centre to the farthest corner of the box.
float FarCorner(POINT c, RECT box) {
  const float dx = static_cast<float>(std::max(c.x - box.left, box.right - c.x));
  const float dy = static_cast<float>(std::max(c.y - box.top, box.bottom - c.y));
  return std::sqrt(dx * dx + dy * dy);
}

// The float sine and cosine of whole degrees, exact at whole quarter turns: the float sine of
// 180 degrees is not 0, and a box corner a millionth of a pixel short of its place would be
// truncated a pixel off.
void SinCos(int32_t degrees, float* s, float* c) {
  switch ((degrees % 360 + 360) % 360) {
    case 0: *s = 0, *c = 1; return;
    case 90: *s = 1, *c = 0; return;
    case 180: *s = 0, *c = -1; return;
    case 270: *s = -1, *c = 0; return;
  }
  const float radians = static_cast<float>(degrees) * kDegreeFloat;
  *s = std::sin(radians), *c = std::cos(radians);
}

// The box (left, top, r, b) enclosed in a rectangle turned by the angle whose sine and cosine
// these are: p0..p3 run round it, p2 and p3 mirror p0 and p1 through the box's centre.
std::array<POINT, 4> RotatedBox(LONG left, LONG top, LONG r, LONG b, float s, float c) {
  const float w = static_cast<float>(r - left), h = static_cast<float>(b - top);
  const POINT p0{Trunc(left - h * s * c), Trunc(top + h * s * s)};
  const POINT p1{Trunc(left + w * c * c), Trunc(top - w * s * c)};
  return {p0, p1, POINT{r + left - p0.x, b + top - p0.y}, POINT{r + left - p1.x, b + top - p1.y}};
}

// The 121-point circle of radius r round c.
void Circle(POINT c, float r, POINT* out) {
  const LONG x0 = Trunc(c.x - r), y0 = Trunc(c.y - r), x1 = Trunc(c.x + r), y1 = Trunc(c.y + r);
  objects::geoEllipsePoints({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, out);
}

// p moved f steps of (to - p) / k, each coordinate truncated.
POINT Towards(POINT p, POINT to, double f, double k) {
  return {p.x + Trunc(f * ((to.x - p.x) / k)), p.y + Trunc(f * ((to.y - p.y) / k))};
}

template <void (*Renderer)(HDC, const POINT*, int32_t, RECT, const GradientParams&, bool)>
void InPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip) {
  if (count <= 0) return;
  POINT min, max;
  objects::geoBoundingBox(&min, &max, points, count);
  Renderer(dc, points, count, RECT{min.x, min.y, max.x, max.y}, fill, self_clip);
}

}  // namespace

GradientStops BuildGradientStops(const CFillStyle& fill, int32_t selector) {
  GradientStops stops;
  const ColorStop* source = fill.GetColorStops();
  for (uint32_t i = 0; i < fill.GetColorStopCount(); ++i)
    stops.push_back({source[i].color.GetRGB(selector), source[i].position});
  return stops;
}

COLORREF GetGradientColor(const GradientStops& stops, float percent, bool reverse) {
  if (stops.empty()) return 0;
  const float p = reverse ? 100 - percent : percent;
  if (p <= 0) return stops.front().colour;
  if (p >= 100) return stops.back().colour;
  // From the last stop down: the nearest stop above p and the first one at or below it (a stop
  // at p gives its own colour, f being 0).
  size_t upper = stops.size() - 1;
  for (size_t i = stops.size(); i-- > 0;) {
    const float at = static_cast<float>(stops[i].position);
    if (at > p) {
      upper = i;
      continue;
    }
    const float lower_at = at, upper_at = static_cast<float>(stops[upper].position);
    if (upper_at <= lower_at) return stops[i].colour;  // p lies past the last stop
    const float f = (p - lower_at) / (upper_at - lower_at);
    const COLORREF lo = stops[i].colour, hi = stops[upper].colour;
    auto channel = [f](int a, int b) { return static_cast<BYTE>(a + f * (b - a)); };
    return RGB(channel(GetRValue(lo), GetRValue(hi)), channel(GetGValue(lo), GetGValue(hi)),
               channel(GetBValue(lo), GetBValue(hi)));
  }
  return stops.front().colour;  // every stop lies above p: the first stop counts as at 0
}

GradientParams GradientFromStyle(const CFillStyle& fill, int32_t selector) {
  GradientParams out;
  int32_t type;
  fill.GetParams(&type, &out.centre_x, &out.centre_y, &out.angle, &out.steps);
  out.main = fill.GetColor().GetRGB(selector);
  out.stops = BuildGradientStops(fill, selector);
  return out;
}

void LinearFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip) {
  int32_t angle = fill.angle;
  const bool reverse = angle >= 91 && angle <= 270;
  if (angle > 180) angle -= 180;
  const bool turned = (angle >= 91 && angle <= 179) || (angle >= 271 && angle <= 359);
  float s, c;
  SinCos(angle >= 91 && angle <= 179 ? angle - 90 : angle, &s, &c);
  const std::array<POINT, 4> p = RotatedBox(box.left, box.top, box.right + 1, box.bottom + 1, s, c);
  const POINT a = turned ? p[1] : p[0], d = turned ? p[0] : p[3];
  const POINT to = turned ? p[2] : p[1];

  int32_t n = std::max(fill.steps, 1);
  if (self_clip) n = std::max<int32_t>(1, std::min<int32_t>({n, box.right + 1 - box.left, box.bottom + 1 - box.top}));
  const float sx = static_cast<float>(to.x - a.x) / n, sy = static_cast<float>(to.y - a.y) / n;
  auto at = [&](POINT origin, int32_t i) { return POINT{origin.x + Trunc(i * sx), origin.y + Trunc(i * sy)}; };
  auto percent = [n](int32_t i) { return n > 1 ? i * 100.0f / (n - 1) : 100.0f; };
  const BandPainter painter(dc, points, count, self_clip);
  const int32_t reach = self_clip ? 2 : 1;  // clipped bands overlap their neighbours
  for (int32_t i = 0; i < n; ++i) {
    const POINT band[4] = {at(a, i), at(a, i + reach), at(d, i + reach), at(d, i)};
    const bool last = i == n - 1;
    COLORREF colour;
    if (last && !self_clip)
      colour = reverse ? FirstColour(fill.stops) : LastColour(fill.stops);
    else
      colour = GetGradientColor(fill.stops, percent(i), reverse);
    painter.Band(band, 4, colour);
  }
}

void RadialFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip) {
  if (count <= 2) return;
  const POINT c = Centre(points, count, fill.centre_x, fill.centre_y, box.right - box.left, box.bottom - box.top);
  const float radius = FarCorner(c, box) + 5;
  int32_t n = std::max(fill.steps, 1);
  if (self_clip) n = std::min(n, 120);
  n = std::max(1, std::min(n, Trunc(radius) / 3));
  const float dr = radius / n;
  const BandPainter painter(dc, points, count, self_clip);

  if (!self_clip) {
    // The rings between each circle and the next one in, from the outside in.
    std::array<POINT, 242> rings;
    Circle(c, radius, rings.data());
    float r = radius;
    for (int32_t i = 0; r > 0; ++i, r -= dr) {
      POINT* outer = rings.data() + (i % 2 == 0 ? 0 : 121);
      POINT* inner = rings.data() + (i % 2 == 0 ? 121 : 0);
      Circle(c, r - dr, inner);
      painter.PaintRing(outer, inner, 121, GetGradientColor(fill.stops, i * 100.0f / n, false));
    }
    Circle(c, r, rings.data());
    painter.Paint(rings.data(), 121, LastColour(fill.stops));
    return;
  }
  // Whole discs, larger ones first and smaller ones over them, each clipped to the outline.
  std::array<POINT, 121> disc;
  float r = radius + dr;
  for (int32_t i = 0; i <= n; ++i, r -= dr) {
    Circle(c, i < n ? r - dr : dr, disc.data());
    const int32_t kept = RemoveDuplicatePoints(disc.data(), 121);
    painter.Band(disc.data(), kept, i < n ? GetGradientColor(fill.stops, i * 100.0f / n, false) : LastColour(fill.stops));
  }
}

void ConicFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip) {
  const LONG w = box.right - box.left, h = box.bottom - box.top;
  if (std::abs(w) < 4 || std::abs(h) < 4) return;
  int32_t steps = fill.steps;
  if (self_clip) steps = std::min<int32_t>(steps, std::max(w, h) / 2);
  steps = std::max(steps, 3);  // fewer than four sectors would reach half a turn each
  const POINT c = Centre(points, count, fill.centre_x, fill.centre_y, w, h);
  const int32_t sectors = 2 * steps - 2, half = sectors / 2;
  const double b = 2 * M_PI / sectors;
  const double o = self_clip ? 0.08726646 : 0;
  const double d = -fill.angle * kDegree - b / 2;
  const double reach = FarCorner(c, box) / std::cos(b / 2 + o) + 3;
  auto corner = [&](double a) { return POINT{c.x + Trunc(reach * std::cos(a)), c.y + Trunc(reach * std::sin(a))}; };
  const BandPainter painter(dc, points, count, self_clip);
  // The triangle from the centre over the sector that ends at corner j, widened by o both ways.
  auto sector = [&](int32_t j, COLORREF colour) {
    const POINT triangle[3] = {c, corner((j - 1) * b + d - o), corner(j * b + d + o)};
    painter.Band(triangle, 3, colour);
  };
  for (int32_t j = 2; j <= half; ++j) sector(j, GetGradientColor(fill.stops, 100 - 100.0f * (j - 1) / half, false));
  sector(half + 1, FirstColour(fill.stops));
  for (int32_t j = half + 2; j <= sectors; ++j)
    sector(j, GetGradientColor(fill.stops, (j - half - 1) * 200.0f / sectors, false));
  sector(sectors + 1, LastColour(fill.stops));
}

void SquareFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip) {
  if (box.left == box.right || box.top == box.bottom) return;
  box = Normalised(box);
  const LONG w = box.right - box.left, h = box.bottom - box.top;
  if (w < 4 || h < 4) return FillPlain(dc, box, fill);
  const POINT c = Centre(points, count, fill.centre_x, fill.centre_y, w, h);
  const NullPen pen(dc);
  const double radians = (fill.angle % 90) * kDegree;
  const std::array<POINT, 4> p = RotatedBox(box.left, box.top, box.right, box.bottom,
                                            static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians)));
  const int32_t n = std::max(fill.steps, 1);
  const double k = (2.0 * n - 1) / 2;
  auto frame = [&](double f) {
    std::array<POINT, 4> q;
    for (int i = 0; i < 4; ++i) q[i] = Towards(p[i], c, f, k);
    return q;
  };
  const BandPainter painter(dc, points, count, self_clip);
  for (int32_t f = 0; f <= n - 2; ++f) {
    const COLORREF colour = GetGradientColor(fill.stops, f * 100.0f / n, false);
    const std::array<POINT, 4> outer = frame(f);
    if (self_clip) {
      painter.Band(outer.data(), 4, colour);
      continue;
    }
    const std::array<POINT, 4> inner = frame(f + 1);
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      const POINT side[4] = {outer[i], outer[j], inner[j], inner[i]};
      painter.Band(side, 4, colour);
    }
  }
  const std::array<POINT, 4> last = frame(n - 1);
  painter.Band(last.data(), 4, LastColour(fill.stops));
}

void CrossFill(HDC dc, const POINT* points, int32_t count, RECT box, const GradientParams& fill, bool self_clip) {
  if (box.left == box.right || box.top == box.bottom) return;
  box = Normalised(box);
  const LONG w = box.right - box.left, h = box.bottom - box.top;
  if (w < 4 || h < 4) return FillPlain(dc, box, fill);
  const NullPen pen(dc);
  const double radians = (fill.angle % 90) * kDegree;
  const std::array<POINT, 4> p = RotatedBox(box.left, box.top, box.right, box.bottom,
                                            static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians)));
  int32_t n = std::max(1, std::min<int32_t>({fill.steps, w, h}));
  int32_t cx = fill.centre_x, cy = fill.centre_y;
  if (self_clip) cx = std::clamp(cx, 3, 97), cy = std::clamp(cy, 3, 97);
  const POINT c = Centre(points, count, cx, cy, w, h);

  // Where the lines through the centre along the box's sides meet the sides.
  auto cross = [&](POINT along_from, POINT along_to, POINT side_a, POINT side_b) {
    POINT q;
    objects::geoIntersectLines(c, {c.x + along_to.x - along_from.x, c.y + along_to.y - along_from.y}, side_a, side_b, &q);
    return q;
  };
  const POINT q01 = cross(p[0], p[3], p[0], p[1]), q32 = cross(p[0], p[3], p[3], p[2]);
  const POINT q12 = cross(p[0], p[1], p[1], p[2]), q30 = cross(p[0], p[1], p[3], p[0]);
  struct Corner {
    POINT p, qa, qb;
  };
  const Corner corners[4] = {{p[0], q01, q30}, {p[1], q01, q12}, {p[2], q12, q32}, {p[3], q30, q32}};
  if (self_clip) {
    const LONG far = std::max({std::abs(box.right - c.x), std::abs(box.left - c.x), std::abs(box.bottom - c.y),
                               std::abs(box.top - c.y)});
    n = std::max<int32_t>(1, std::min<int32_t>(n, far / 4));
  }
  const double k = n - 0.5;
  const BandPainter painter(dc, points, count, self_clip);

  if (!self_clip) {
    // The centre: the chevrons of the corners at the last step, joined in one polygon.
    const double f = n - 1;
    const Corner& k0 = corners[0];
    const Corner& k1 = corners[1];
    const Corner& k2 = corners[2];
    const Corner& k3 = corners[3];
    const POINT centre[12] = {Towards(k1.p, q01, f, k), Towards(k1.p, c, f, k), Towards(k1.p, q12, f, k),
                              Towards(k2.p, q12, f, k), Towards(k2.p, c, f, k), Towards(k2.p, q32, f, k),
                              Towards(k3.p, q32, f, k), Towards(k3.p, c, f, k), Towards(k3.p, q30, f, k),
                              Towards(k0.p, q30, f, k), Towards(k0.p, c, f, k), Towards(k0.p, q01, f, k)};
    painter.Band(centre, 12, LastColour(fill.stops));
    for (int32_t step = n - 2; step >= 1; --step) {
      const COLORREF colour = GetGradientColor(fill.stops, step * 100.0f / n, false);
      for (const Corner& e : corners) {
        const POINT band[6] = {Towards(e.p, e.qa, step, k),     Towards(e.p, e.qa, step + 1, k),
                               Towards(e.p, c, step + 1, k),    Towards(e.p, e.qb, step + 1, k),
                               Towards(e.p, e.qb, step, k),     Towards(e.p, c, step, k)};
        painter.Band(band, 6, colour);
      }
    }
    for (const Corner& e : corners) {
      const POINT tip[4] = {e.p, Towards(e.p, e.qa, 1, k), Towards(e.p, c, 1, k), Towards(e.p, e.qb, 1, k)};
      painter.Band(tip, 4, FirstColour(fill.stops));
    }
    return;
  }

  painter.Band(p.data(), 4, LastColour(fill.stops));
  for (int32_t step = n - 1; step >= 1; --step) {
    const COLORREF colour = GetGradientColor(fill.stops, (step - 1) * 100.0f / n, false);
    for (const Corner& e : corners) {
      const bool still = (e.qa.x == e.p.x && e.qa.y == e.p.y) || (c.x == e.p.x && c.y == e.p.y) ||
                         (e.qb.x == e.p.x && e.qb.y == e.p.y);
      const POINT quad[4] = {Towards(e.p, e.qa, step, k), Towards(e.p, c, step, k), Towards(e.p, e.qb, step, k), e.p};
      POINT min, max;
      objects::geoBoundingBox(&min, &max, quad, 4);
      if (still || min.x == max.x || min.y == max.y) continue;  // a line or a point: nothing to paint
      painter.Band(quad, 4, colour);
    }
  }
}

void ContourFill(HDC dc, const POINT* points, int32_t count, RECT box, GradientParams* fill, bool self_clip,
                 bool contour) {
  (void)box;  // the rings follow the outline's own box
  if (!contour) {
    fill->angle = 0;
    return SquareFillInPoints(dc, points, count, *fill, self_clip);
  }
  if (count <= 0) return;
  std::vector<POINT> outline(points, points + count);
  const int32_t m = RemoveDuplicatePoints(outline.data(), count);
  outline.resize(static_cast<size_t>(m));
  POINT min, max;
  objects::geoBoundingBox(&min, &max, outline.data(), m);
  const LONG w = max.x - min.x, h = max.y - min.y;
  if (w == 0 || h == 0) return;
  const POINT c = Centre(outline.data(), m, fill->centre_x, fill->centre_y, w, h);
  const BandPainter painter(dc, outline.data(), m, false);
  if (w < 4 || h < 4) return painter.Paint(outline.data(), m, fill->main);

  const NullPen pen(dc);
  const int32_t n = std::max(fill->steps, 1);
  const double k = (2.0 * n - 1) / 2;
  // Two contours in one polygon: the even-odd rule paints the ring between them.
  std::vector<POINT> rings(2 * static_cast<size_t>(m));
  std::copy(outline.begin(), outline.end(), rings.begin());
  int32_t i = 1;
  for (; i <= n - 1; ++i) {
    POINT* half = rings.data() + (i % 2 == 1 ? m : 0);
    for (int32_t j = 0; j < m; ++j) {
      const POINT v = outline[j];
      half[j] = {v.x - Trunc(i * ((v.x - c.x) / k)), v.y - Trunc(i * ((v.y - c.y) / k))};
    }
    painter.Paint(rings.data(), 2 * m, GetGradientColor(fill->stops, (i - 1) * 100.0f / n, false));
  }
  // The innermost contour is the one written last (none written: the outline itself).
  painter.Paint(rings.data() + (i % 2 == 1 ? 0 : m), m, LastColour(fill->stops));
}

void LinearFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip) {
  InPoints<LinearFill>(dc, points, count, fill, self_clip);
}
void RadialFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip) {
  InPoints<RadialFill>(dc, points, count, fill, self_clip);
}
void ConicFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip) {
  InPoints<ConicFill>(dc, points, count, fill, self_clip);
}
void CrossFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip) {
  InPoints<CrossFill>(dc, points, count, fill, self_clip);
}
void SquareFillInPoints(HDC dc, const POINT* points, int32_t count, const GradientParams& fill, bool self_clip) {
  InPoints<SquareFill>(dc, points, count, fill, self_clip);
}

}  // namespace vexport::view
