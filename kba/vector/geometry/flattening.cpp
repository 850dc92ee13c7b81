// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/flattening.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace {

// Curves are sampled on a grid of 32 parameter steps. StepOf answers only divisors of 32, so every
// sample falls on a table entry.
constexpr int kGrid = 32;

// The weights have an entry for the curve's end and t has none, so t may only be indexed below
// kGrid.
struct Tables {
  float t[kGrid];
  float b0[kGrid + 1], b1[kGrid + 1], b2[kGrid + 1], b3[kGrid + 1];
};

// Built once at first use; concurrent first uses write the same values.
const Tables& Sampling() {
  static const Tables tables = [] {
    Tables built{};
    double t = 0;
    // 1/32 is exact in binary, so the repeated addition gathers no error.
    for (int i = 0; i < kGrid; ++i, t += 1.0 / kGrid) built.t[i] = static_cast<float>(t);
    for (int i = 0; i <= kGrid; ++i) {
      const float u = static_cast<float>(i) * 0.03125f, v = 1 - u;
      built.b0[i] = v * v * v;
      built.b1[i] = 3 * u * v * v;
      built.b2[i] = 3 * u * u * v;
      built.b3[i] = u * u * u;
    }
    return built;
  }();
  return tables;
}

// The grid step for a curve of the given control polygon length: the shorter the curve, the wider
// the step. A length of 12 gives step 4, so 8 segments and at most 9 points.
int StepOf(int64_t measure) {
  if (measure <= 5) return 16;
  if (measure <= 10) return 8;
  if (measure <= 15) return 4;
  if (measure <= 20) return 2;
  return 1;
}

double Leg(double ax, double ay, double bx, double by) { return std::fabs(bx - ax) + std::fabs(by - ay); }

// The length of the control polygon, with each leg as horizontal plus vertical distance, rounded.
// It is summed in doubles, so large integer coordinates do not overflow.
template <typename Point>
int64_t Measure(const Point* p, int legs) {
  double m = 0;
  for (int i = 0; i < legs; ++i) m += Leg(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
  return static_cast<int64_t>(m + 0.5);
}

LONG Rounded(float value) { return static_cast<LONG>(value + 0.5f); }

// Chosen by the output type, which lets one sampling routine serve both float and integer results.
template <typename Out>
Out Make(float x, float y);
template <>
tagFPOINT Make<tagFPOINT>(float x, float y) { return tagFPOINT{x, y}; }
template <>
POINT Make<POINT>(float x, float y) { return POINT{Rounded(x), Rounded(y)}; }

// A point of the input written out: integer points as they are (adding 0.5 and cutting toward
// zero would move a negative one, and a float holds no more than 24 bits), float ones rounded.
template <typename Out, typename In>
Out Copied(const In& p) {
  if constexpr (std::is_same_v<In, POINT> && std::is_same_v<Out, POINT>) {
    return p;
  } else {
    return Make<Out>(static_cast<float>(p.x), static_cast<float>(p.y));
  }
}

template <typename Point>
bool Same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

template <typename In>
float X(const In& p) { return static_cast<float>(p.x); }
template <typename In>
float Y(const In& p) { return static_cast<float>(p.y); }

// The cubic's samples; `always_end` writes the end point even when it repeats.
template <typename In, typename Out>
int Cubic(const In* p, Out* out, bool always_end) {
  const int h = StepOf(Measure(p, 3));
  // Without an output this answers the most points the curve can give; the writing pass may give
  // fewer because repeated samples are dropped.
  if (!out) return kGrid / h + 1;
  const Tables& b = Sampling();
  int written = 0;
  out[written++] = Copied<Out>(p[0]);
  for (int k = h; k < kGrid; k += h) {
    const Out sample = Make<Out>(b.b0[k] * X(p[0]) + b.b1[k] * X(p[1]) + b.b2[k] * X(p[2]) + b.b3[k] * X(p[3]),
                                 b.b0[k] * Y(p[0]) + b.b1[k] * Y(p[1]) + b.b2[k] * Y(p[2]) + b.b3[k] * Y(p[3]));
    // The comparison is made on the output type, so samples that round to the same integer point
    // are written once. The start is already stored, so there is always a previous point.
    if (!Same(sample, out[written - 1])) out[written++] = sample;
  }
  const Out end = Copied<Out>(p[3]);
  if (always_end || !Same(end, out[written - 1])) out[written++] = end;
  return written;
}

// Unlike Cubic it drops no repeated samples, so it writes exactly as many points as it answers
// without an output.
template <typename In, typename Out>
int Quadratic(const In& p0, const In& p1, const In& p2, Out* out) {
  const In legs[3] = {p0, p1, p2};
  const int h = StepOf(Measure(legs, 2));
  if (!out) return kGrid / h + 1;
  const Tables& b = Sampling();
  int written = 0;
  out[written++] = Copied<Out>(p0);
  for (int k = h; k < kGrid; k += h) {
    const float t = b.t[k];
    // Interpolates along both legs and then between the two results, which is the curve's point at
    // t.
    const float ax = X(p0) + (X(p1) - X(p0)) * t, ay = Y(p0) + (Y(p1) - Y(p0)) * t;
    const float bx = X(p1) + (X(p2) - X(p1)) * t, by = Y(p1) + (Y(p2) - Y(p1)) * t;
    out[written++] = Make<Out>(ax + (bx - ax) * t, ay + (by - ay) * t);
  }
  out[written++] = Copied<Out>(p2);
  return written;
}

// The implied on-curve point between two quadratic controls.
POINT Midpoint(const POINT& a, const POINT& b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The largest count of one line's points.
template <typename Line>
int32_t LineSize(const Line& line) {
  // The result must never be below what WalkLine writes, since buffers are allocated from it.
  int32_t size = 0;
  for (int32_t i = 0; i < line.count; ++i) {
    switch (line.kinds[i]) {
      case kKindLine:
      case kKindEnd: size += 1; break;
      case kKindCubic:
        size += Cubic(line.points + i, static_cast<decltype(line.points)>(nullptr), false);
        // Skips the two controls; the loop's own step then lands on the end point, whose kind
        // describes the next segment.
        i += 2;
        break;
      case kKindQuadratic:
        // When another control follows, the walk ends at a midpoint before points[i + 2].
        // Measuring to the control itself gives a length at least as great, hence no fewer points.
        if (i + 2 < line.count) size += Quadratic(line.points[i], line.points[i + 1], line.points[i + 2], static_cast<decltype(line.points)>(nullptr));
        i += 1;
        break;
      case kKindQuadraticControl:
        // The walk starts this piece at the midpoint between the previous control and this one, so
        // measuring from the previous control cannot give too small a count.
        if (i + 1 < line.count) size += Quadratic(line.points[i - 1], line.points[i], line.points[i + 1], static_cast<decltype(line.points)>(nullptr));
        break;
      default: break;
    }
  }
  return size;
}

tagFPOINT Midpoint(const tagFPOINT& a, const tagFPOINT& b) { return tagFPOINT{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// How a run treats its line and end points.
enum class Ends {
  kAll,           // every line and end point is written
  kPolygon,       // the end point only after a point it does not repeat
  kRoundedNews,   // the first point first, then line and end points whose rounded form is new
};

// Repeats are judged on the integer grid even for float output, so two float points that round
// alike count as the same.
POINT RoundedOf(const POINT& p) { return p; }
POINT RoundedOf(const tagFPOINT& p) { return POINT{Rounded(p.x), Rounded(p.y)}; }

// Walks one line into `out` (room for LineSize points, one more for kRoundedNews). Cubics from
// float points into integers always write their end point.
template <typename Line, typename Out>
int32_t WalkLine(const Line& line, Out* out, Ends ends) {
  using In = std::remove_cv_t<std::remove_pointer_t<decltype(line.points)>>;
  int32_t written = 0;
  // The end of the last quadratic piece. A following control has no stored start point of its own
  // and begins here.
  In remembered{};
  auto same_rounded = [&](const In& p) { return written > 0 && Same(RoundedOf(out[written - 1]), RoundedOf(p)); };
  // Written before the walk so that the list begins with the line's own first point. When the loop
  // meets that point again as a line or end point, it is skipped as a repeat.
  if (ends == Ends::kRoundedNews && line.count > 0) out[written++] = Copied<Out>(line.points[0]);
  for (int32_t i = 0; i < line.count; ++i) {
    const int32_t kind = line.kinds[i];
    const In* p = line.points + i;
    if (kind == kKindLine || kind == kKindEnd) {
      // For a polygon, an end point is dropped when nothing precedes it or when it repeats the
      // last point, as after a curve that already ended there. Ordinary line points are kept even
      // when they repeat.
      const bool skip = (ends == Ends::kRoundedNews && same_rounded(*p)) ||
                        (ends == Ends::kPolygon && kind == kKindEnd && (written == 0 || same_rounded(*p)));
      if (!skip) out[written++] = Copied<Out>(*p);
    } else if (kind == kKindCubic && i + 3 < line.count) {
      if (same_rounded(*p)) --written;  // the curve's start replaces it
      constexpr bool kFloatToInteger = std::is_same_v<In, tagFPOINT> && std::is_same_v<Out, POINT>;
      // The kinds are checked together with the remaining count, so a curve whose points would run
      // past the line writes nothing.
      written += Cubic(p, out + written, kFloatToInteger);
      i += 2;
    } else if (kind == kKindQuadratic && i + 2 < line.count) {
      // Two controls in a row imply a point halfway between them: (10, 0) and (20, 10) end this
      // piece at (15, 5).
      remembered = line.kinds[i + 2] == kKindQuadraticControl ? Midpoint(p[1], p[2]) : p[2];
      written += Quadratic(p[0], p[1], remembered, out + written);
      i += 1;
    } else if (kind == kKindQuadraticControl && i + 1 < line.count) {
      const In end = line.kinds[i + 1] == kKindQuadraticControl ? Midpoint(p[0], p[1]) : p[1];
      written += Quadratic(remembered, p[0], end, out + written);
      // Carried on so that a chain of controls stays connected, each piece starting where the last
      // one ended.
      remembered = end;
    }
  }
  return written;
}

// Every line of a poly-polyline into one point array back to back.
template <typename Record>
void WalkAll(const Record& mppl, MSPPOLY* out, int32_t size) {
  out->points = new POINT[static_cast<size_t>(size) + 1];
  out->counts = new int32_t[static_cast<size_t>(mppl.count) + 1];
  out->count = mppl.count;
  POINT* at = out->points;
  for (int32_t i = 0; i < mppl.count; ++i) {
    out->counts[i] = WalkLine(mppl.lines[i], at, Ends::kAll);
    // Advances by the points really written, not by the estimate, so the lines lie without gaps
    // and the counts alone locate them.
    at += out->counts[i];
  }
}

}  // namespace

// As with the other variants below, a null out asks only for the largest number of points.
int RenderBezier(const tagFPOINT* points, tagFPOINT* out) { return Cubic(points, out, false); }

int RenderBezierInt(const POINT* points, POINT* out) { return Cubic(points, out, false); }

// The end point is written even when it repeats the last sample, so a very short curve still gives
// at least two points.
int RenderBezierToInt(const tagFPOINT* points, POINT* out) { return Cubic(points, out, true); }

int RenderQuadBezier(const tagFPOINT* points, tagFPOINT* out) { return Quadratic(points[0], points[1], points[2], out); }

int RenderQuadBezierToInt(const tagFPOINT* points, POINT* out) {
  return Quadratic(points[0], points[1], points[2], out);
}

int RenderQuadBezierInt(const POINT* points, POINT* out) { return Quadratic(points[0], points[1], points[2], out); }

// Takes the three points separately, for curves whose start or end is computed rather than stored
// beside the control.
int RenderQuadBezier3(const tagFPOINT& start, const tagFPOINT& control, const tagFPOINT& end, tagFPOINT* out) {
  return Quadratic(start, control, end, out);
}

int RenderQuadBezier3ToInt(const tagFPOINT& start, const tagFPOINT& control, const tagFPOINT& end, POINT* out) {
  return Quadratic(start, control, end, out);
}

int RenderQuadBezierInt3(const POINT& start, const POINT& control, const POINT& end, POINT* out) {
  return Quadratic(start, control, end, out);
}

// An upper bound for a buffer, not the exact count; the conversions take the count from what the
// walk wrote.
int32_t GetMEGAPLINEPolygonSize(const tagMEGAPLINE_RT* line) { return line ? LineSize(*line) : 0; }

int32_t GetMPPLinePolygonSize(const tagMEGAPPLINE_RT* mppl) {
  if (!mppl) return 0;
  int32_t size = 0;
  for (int32_t i = 0; i < mppl->count; ++i) size += LineSize(mppl->lines[i]);
  return size;
}

int32_t GetFMPLinePolygonSize(const tagFMEGAPPLINE_RT* mppl, int32_t index) {
  return mppl && index >= 0 && index < mppl->count ? LineSize(mppl->lines[index]) : 0;
}

int32_t GetFMPPLinePolygonSize(const tagFMEGAPPLINE_RT* mppl) {
  if (!mppl) return 0;
  int32_t size = 0;
  for (int32_t i = 0; i < mppl->count; ++i) size += LineSize(mppl->lines[i]);
  return size;
}

POLYGON MEGAPLINEToPOLYGON(const tagMEGAPLINE_RT* line) {
  if (!line) return POLYGON{nullptr, 0};
  // An array is allocated even when the line gives no points; the caller frees it with Delete.
  POLYGON polygon{new POINT[static_cast<size_t>(GetMEGAPLINEPolygonSize(line)) + 1], 0};
  polygon.count = WalkLine(*line, polygon.points, Ends::kPolygon);
  return polygon;
}

// Whatever out held is overwritten, not freed. The new arrays belong to the caller and go to
// FreeMSPPOLY.
MSPPOLY* MegaPPLineToMSPPOLY(MSPPOLY* out, const tagMEGAPPLINE_RT* mppl) {
  *out = MSPPOLY{nullptr, nullptr, 0};
  if (mppl) WalkAll(*mppl, out, GetMPPLinePolygonSize(mppl));
  return out;
}

MSPPOLY* FMegaPPLineToMSPPOLY(const tagFMEGAPPLINE_RT* mppl) {
  // An empty input gives null here rather than an empty record. Otherwise the record itself is on
  // the heap and goes to DestroyMSPPOLY.
  if (!mppl || mppl->count == 0) return nullptr;
  auto* out = new MSPPOLY{nullptr, nullptr, 0};
  WalkAll(*mppl, out, GetFMPPLinePolygonSize(mppl));
  return out;
}

FPPOLY FMegaPPLineToFPPOLY(const tagFMEGAPPLINE_RT* mppl) {
  FPPOLY polygons{nullptr, nullptr, 0};
  if (!mppl) return polygons;
  polygons.count = mppl->count;
  polygons.contours = new tagFPOINT*[static_cast<size_t>(mppl->count) + 1]();
  polygons.counts = new int32_t[static_cast<size_t>(mppl->count) + 1]();
  for (int32_t i = 0; i < mppl->count; ++i) {
    // The extra place is needed here: a line that starts with a quadratic writes its first point
    // twice, once before the walk and once with the curve.
    polygons.contours[i] = new tagFPOINT[static_cast<size_t>(GetFMPLinePolygonSize(mppl, i)) + 1];
    const int32_t count = WalkLine(mppl->lines[i], polygons.contours[i], Ends::kRoundedNews);
    // Fewer than two points make no contour, so the count becomes 0, but the array stays allocated
    // and Delete still frees it.
    polygons.counts[i] = count < 2 ? 0 : count;
  }
  return polygons;
}

void Delete(POLYGON& polygon) {
  delete[] polygon.points;
  polygon.points = nullptr;
}

// For records that were themselves allocated with new; one held by value needs only FreeMSPPOLY.
void DestroyMSPPOLY(MSPPOLY* polygons) {
  if (!polygons) return;
  FreeMSPPOLY(*polygons);
  delete polygons;
}

// Works on a copy of the record, so the caller's pointers keep their old values and must not be
// used or freed again.
void Delete(FPPOLY polygons) {
  for (int32_t i = 0; i < polygons.count; ++i) delete[] polygons.contours[i];
  delete[] polygons.contours;
  delete[] polygons.counts;
}

void FreeMSPPOLY(MSPPOLY& polygons) {
  delete[] polygons.points;
  delete[] polygons.counts;
  // Nulling the pointers makes a second call do nothing; the count keeps its value.
  polygons.points = nullptr;
  polygons.counts = nullptr;
}

// Builds a start pointer per contour over the shared point array. The starts point into
// `polygons`, which must outlive the view; only the two new arrays belong to the view.
MSPPOLYCONTOURS* GetMSPPOLYContours(MSPPOLYCONTOURS* view, const MSPPOLY* polygons) {
  *view = MSPPOLYCONTOURS{nullptr, nullptr, 0};
  if (!polygons || polygons->count <= 0 || !polygons->points || !polygons->counts) return view;
  const auto count = static_cast<size_t>(polygons->count);
  view->starts = new POINT*[count];
  view->counts = new int32_t[count];
  POINT* start = polygons->points;
  for (size_t i = 0; i < count; ++i) {
    view->starts[i] = start;
    view->counts[i] = polygons->counts[i];
    // Each contour begins where the previous one ends: counts 3 and 4 put the starts at points 0
    // and 3.
    start += polygons->counts[i];
  }
  view->count = polygons->count;
  return view;
}
