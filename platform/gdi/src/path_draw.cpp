// SPDX-License-Identifier: GPL-3.0-or-later
// Paths: recording lines and cubic curves between BeginPath and EndPath, and drawing the
// recorded figures with the selected brush (filled by the DC's fill mode) and pen.
#include <algorithm>
#include <cmath>

#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/gdi/src/fill_polygon.h"
#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/raster_span.h"
#include "platform/gdi/src/shape_draw.h"
#include "platform/win/errors.h"

namespace kp::gdi {

// Starting again while a path is recording or finished drops the old one. The phase is set last
// because Discard resets it to kNone.
void DcPath::Begin() {
  Discard();
  phase_ = Phase::kRecording;
}

void DcPath::Discard() {
  phase_ = Phase::kNone;
  figures_.clear();
  figure_open_ = false;
}

// Each move starts a new figure, even straight after another move. That leaves a figure of one
// point, which filling and stroking skip but GetPath still reports.
void DcPath::MoveTo(POINT at) {
  figures_.push_back({{at}, false});
  figure_open_ = true;
}

// `from` matters only when no figure is open, as after CloseFigure, when the next line starts a
// new figure there. The reference is good only until figures_ grows again.
PathFigure& DcPath::OpenFigure(POINT from) {
  if (!figure_open_) MoveTo(from);
  return figures_.back();
}

void DcPath::LineTo(POINT from, std::span<const POINT> points) {
  auto& figure = OpenFigure(from).points;
  figure.insert(figure.end(), points.begin(), points.end());
}

// Takes points in threes: two control points and an end point, each curve starting where the last
// one ended. One or two points left over at the end are ignored, so callers check the count first.
void DcPath::BezierTo(POINT from, std::span<const POINT> points) {
  auto& figure = OpenFigure(from).points;
  constexpr double kTolerance = 0.25;
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    // This must be a copy: FlattenCubic appends to the same vector, and growth would leave a
    // reference dangling.
    const POINT start = figure.back();
    const auto point = [](POINT p) { return CurvePoint{double(p.x), double(p.y)}; };
    FlattenCubic(point(start), point(points[i]), point(points[i + 1]), point(points[i + 2]), kTolerance, figure);
  }
}

// Only marks the figure; the start point is not added again, so whoever draws it must supply the
// closing edge. With no open figure, nothing happens.
void DcPath::CloseFigure() {
  if (!figure_open_) return;
  figures_.back().closed = true;
  figure_open_ = false;
}

// The shape becomes a figure of its own. A figure that was open before it stays unclosed, and
// later lines start a new one.
void DcPath::AddClosedFigure(std::span<const POINT> points) {
  figures_.push_back({{points.begin(), points.end()}, true});
  figure_open_ = false;
}

namespace {

// How far `p` lies from the line through a and b (from a when they coincide).
double DistanceFromLine(CurvePoint p, CurvePoint a, CurvePoint b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // A curve that ends where it starts has no chord direction. The plain distance to that point
  // keeps such a loop splitting and avoids a division by zero.
  if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
  // The cross product over the chord's length: for p (2,3), a (0,0) and b (4,0) it is |2 * 0 - 3 *
  // 4| / 4 = 3.
  return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
}

CurvePoint Mid(CurvePoint a, CurvePoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

POINT Rounded(CurvePoint p) { return {static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))}; }

// Splits the curve at its midpoint until both control points lie within `tolerance` of the chord,
// then emits the end point alone. The start must already be in `out`. `depth` bounds the
// recursion, so a curve that never gets flat enough still ends.
void Subdivide(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3, double tolerance, int depth,
               std::vector<POINT>& out) {
  // The curve lies inside the hull of its control points, so it is no farther from the
  // chord than they are.
  const double deviation = std::max(DistanceFromLine(p1, p0, p3), DistanceFromLine(p2, p0, p3));
  if (deviation <= tolerance || depth == 0) {
    const POINT end = Rounded(p3);
    // Short pieces can round to the same pixel as the one before; dropping repeats keeps
    // zero-length edges out of the figure.
    if (out.empty() || out.back().x != end.x || out.back().y != end.y) out.push_back(end);
    return;
  }
  // De Casteljau's split. For (0,0), (0,8), (8,8), (8,0) the deviation is 8; a, b, c are (0,4),
  // (4,8), (8,4), then ab and bc are (2,6) and (6,6), and the middle is (4,6). The halves share
  // that point.
  const CurvePoint a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
  const CurvePoint ab = Mid(a, b), bc = Mid(b, c);
  const CurvePoint middle = Mid(ab, bc);
  // The first half must go first, since points are appended in drawing order.
  Subdivide(p0, a, ab, middle, tolerance, depth - 1, out);
  Subdivide(middle, bc, c, p3, tolerance, depth - 1, out);
}

// Answers false with ERROR_CAN_NOT_COMPLETE when the DC has no path in `phase`.
bool PathIn(DeviceContext& dc, DcPath::Phase phase) {
  if (dc.Path().State() == phase) return true;
  SetLastError(ERROR_CAN_NOT_COMPLETE);
  return false;
}

// Every figure of the path closed, as polygons for the fill: the points and the count of
// each figure of two points or more.
struct ClosedFigures {
  std::vector<POINT> points;
  std::vector<int> counts;

  // Figures of 4, 1 and 3 points give 7 points and the counts {4, 3}. The counts are what
  // separates the figures in the flat list, so both vectors must skip the same ones.
  explicit ClosedFigures(const DcPath& path) {
    for (const auto& figure : path.Figures()) {
      if (figure.points.size() < 2) continue;
      points.insert(points.end(), figure.points.begin(), figure.points.end());
      counts.push_back(static_cast<int>(figure.points.size()));
    }
  }
};

// Bit flags, so that both can be asked for in one DrawPath call.
enum PathDrawing { kFill = 1, kStroke = 2 };

// Draws the finished path, the area first and the outline after, and discards it. Filling
// closes every figure; the outline alone closes only the figures closed in the path.
bool DrawPath(DeviceContext& dc, int drawing) {
  if (!PathIn(dc, DcPath::Phase::kReady)) return false;
  if (drawing & kFill) {
    const ClosedFigures area(dc.Path());
    if (!area.counts.empty()) FillArea(dc, area.points, area.counts);
  }
  if (drawing & kStroke) {
    for (const auto& figure : dc.Path().Figures()) {
      if (figure.points.size() >= 2) Stroke(dc, figure.points, figure.closed || (drawing & kFill));
    }
  }
  // A path serves once: after this the phase is kNone, and a second FillPath or StrokePath fails
  // until a new path is finished.
  dc.Path().Discard();
  return true;
}

// The pixels that filling the path would cover, by the DC's fill mode, in device
// coordinates.
Region PathArea(const DeviceContext& dc) {
  const ClosedFigures area(dc.Path());
  if (area.counts.empty()) return {};
  // Right and bottom are exclusive, hence the + 1: points (2,3), (10,3) and (10,8) give the box
  // {2, 3, 11, 9}.
  RECT box{area.points[0].x, area.points[0].y, area.points[0].x + 1, area.points[0].y + 1};
  std::vector<FixedPoint> fixed;
  for (const POINT& p : area.points) {
    fixed.push_back({p.x, p.y});
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x + 1), std::max(box.bottom, p.y + 1)};
  }
  const POINT origin = dc.SurfaceOrigin();
  std::vector<RECT> rows;
  SpanFunction collect([&](LONG y, LONG x0, LONG x1) {
    // Each span becomes a rectangle one row high, moved from surface to device coordinates: with
    // origin (5,5), row 8 from 7 to 12 gives {2, 3, 7, 4}.
    rows.push_back({x0 - origin.x, y - origin.y, x1 - origin.x, y + 1 - origin.y});
  });
  const FillRule rule = dc.State().poly_fill_mode == WINDING ? FillRule::kWinding : FillRule::kAlternate;
  FillPolygons(fixed, area.counts, 1, rule, box, collect);
  return Region::FromRects(rows);
}

// The curves of PolyBezierTo and PolyBezier from `from` (surface) through `points`
// (logical); recorded into the path while one is open, else stroked at once.
bool DrawCurves(DeviceContext& dc, POINT from, const POINT* points, DWORD count) {
  if (!points || count % 3 != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<POINT> surface(count);
  for (DWORD i = 0; i < count; ++i) surface[i] = dc.ToSurface(points[i]);
  if (dc.Path().Recording()) {
    dc.Path().BezierTo(from, surface);
    return true;
  }
  // A temporary path borrows the flattening. MoveTo makes its single figure and BezierTo extends
  // it, so front() holds the whole polyline, which is stroked open.
  DcPath curve;
  curve.MoveTo(from);
  curve.BezierTo(from, surface);
  Stroke(dc, curve.Figures().front().points, false);
  return true;
}

}  // namespace

// Appends the curve to `out` without its start point p0, which the caller puts there first, as
// BezierTo does through OpenFigure.
void FlattenCubic(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3, double tolerance,
                  std::vector<POINT>& out) {
  constexpr int kMaxDepth = 16;
  Subdivide(p0, p1, p2, p3, tolerance, kMaxDepth, out);
}

}  // namespace kp::gdi

using kp::gdi::DeviceContext;
using kp::gdi::LineKind;
using kp::gdi::MetafileRecorder;
using kp::gdi::PathStep;
using kp::gdi::RecordOrDraw;

namespace {

// A path call: recorded as `step` on a metafile DC, else `body`.
template <class Body>
BOOL PathCall(HDC dc, PathStep step, Body&& body) {
  return RecordOrDraw(
      dc, [&](DeviceContext& context, MetafileRecorder& recorder) { return recorder.Path(context, step); }, body);
}

}  // namespace

// Needs no particular phase, unlike the calls that go on with a path or use it up.
extern "C" KPLATFORM_API BOOL BeginPath(HDC dc) {
  return PathCall(dc, PathStep::kBegin, [](DeviceContext& context) {
    context.Path().Begin();
    return true;
  });
}

extern "C" KPLATFORM_API BOOL EndPath(HDC dc) {
  return PathCall(dc, PathStep::kEnd, [](DeviceContext& context) {
    if (!kp::gdi::PathIn(context, kp::gdi::DcPath::Phase::kRecording)) return false;
    context.Path().End();
    return true;
  });
}

extern "C" KPLATFORM_API BOOL CloseFigure(HDC dc) {
  return PathCall(dc, PathStep::kClose, [](DeviceContext& context) {
    if (!kp::gdi::PathIn(context, kp::gdi::DcPath::Phase::kRecording)) return false;
    context.Path().CloseFigure();
    return true;
  });
}

extern "C" KPLATFORM_API BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count) {
  const auto record = [&](DeviceContext& context, MetafileRecorder& recorder) {
    if (!points) return false;
    if (count == 0) return true;
    if (!recorder.Lines(context, LineKind::kBezierTo, std::span<const POINT>(points, count))) return false;
    // The drawing branch does not run for a recorded call, so the current position has to be moved
    // here as well. It changes only once the recorder has taken the curves.
    context.State().current_position = points[count - 1];
    return true;
  };
  return RecordOrDraw(dc, record, [&](DeviceContext& context) {
    const POINT from = context.ToSurface(context.State().current_position);
    if (!kp::gdi::DrawCurves(context, from, points, count)) return false;
    // `count` is unsigned, so count - 1 for an empty call would wrap to a huge index. The position
    // is kept in logical units and is left alone on failure.
    if (count > 0) context.State().current_position = points[count - 1];
    return true;
  });
}

// The first point is the start, so a valid call has one point more than a multiple of three, such
// as 4 or 7. Unlike PolyBezierTo, it neither reads nor moves the current position.
extern "C" KPLATFORM_API BOOL PolyBezier(HDC dc, const POINT* points, DWORD count) {
  if (!points || count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto record = [&](DeviceContext& context, MetafileRecorder& recorder) {
    return recorder.Lines(context, LineKind::kBezier, std::span<const POINT>(points, count));
  };
  return RecordOrDraw(dc, record, [&](DeviceContext& context) {
    const POINT from = context.ToSurface(points[0]);
    // The explicit move makes the curves a figure of their own; without it they would be joined to
    // the figure still open.
    if (context.Path().Recording()) context.Path().MoveTo(from);
    return kp::gdi::DrawCurves(context, from, points + 1, count - 1);
  });
}

extern "C" KPLATFORM_API BOOL FillPath(HDC dc) {
  return PathCall(dc, PathStep::kFill, [](DeviceContext& context) { return kp::gdi::DrawPath(context, kp::gdi::kFill); });
}

extern "C" KPLATFORM_API BOOL StrokePath(HDC dc) {
  return PathCall(dc, PathStep::kStroke,
                  [](DeviceContext& context) { return kp::gdi::DrawPath(context, kp::gdi::kStroke); });
}

extern "C" KPLATFORM_API BOOL StrokeAndFillPath(HDC dc) {
  return PathCall(dc, PathStep::kStrokeAndFill, [](DeviceContext& context) {
    return kp::gdi::DrawPath(context, kp::gdi::kFill | kp::gdi::kStroke);
  });
}

extern "C" KPLATFORM_API BOOL SelectClipPath(HDC dc, int mode) {
  const auto record = [&](DeviceContext& context, MetafileRecorder& recorder) { return recorder.ClipPath(context, mode); };
  return RecordOrDraw(dc, record, [&](DeviceContext& context) {
    // The mode is checked before the path is touched, so a bad mode leaves the finished path
    // usable.
    if (mode < RGN_AND || mode > RGN_COPY) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    if (!kp::gdi::PathIn(context, kp::gdi::DcPath::Phase::kReady)) return false;
    // The area has to be taken before Discard empties the figures. From there on the path is gone,
    // whatever CombineClip answers.
    const kp::gdi::Region area = kp::gdi::PathArea(context);
    context.Path().Discard();
    return kp::gdi::CombineClip(context, &area, static_cast<kp::gdi::RegionOp>(mode)) != ERROR;
  });
}

// Works in any phase and does not go through PathCall, so no path step is handed to a recorder.
extern "C" KPLATFORM_API BOOL AbortPath(HDC dc) {
  return kp::gdi::WithDC<BOOL>(dc, FALSE, [](DeviceContext& context) {
    context.Path().Discard();
    return TRUE;
  });
}

extern "C" KPLATFORM_API int GetPath(HDC dc, POINT* points, BYTE* types, int count) {
  return kp::gdi::WithDC<int>(dc, -1, [&](DeviceContext& context) -> int {
    if (!kp::gdi::PathIn(context, kp::gdi::DcPath::Phase::kReady)) return -1;
    int total = 0;
    for (const auto& figure : context.Path().Figures()) total += static_cast<int>(figure.points.size());
    // A count of zero asks for the size, and the arrays may then be null. Any other count below
    // the total, negative ones included, fails before anything is written.
    if (count == 0) return total;
    if (count < total || !points || !types) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    int i = 0;
    for (const auto& figure : context.Path().Figures()) {
      for (size_t k = 0; k < figure.points.size(); ++k, ++i) {
        points[i] = context.FromSurface(figure.points[k]);
        // Curves were flattened as they were recorded, so PT_BEZIERTO is not reported.
        types[i] = k == 0 ? PT_MOVETO : PT_LINETO;
      }
      // `i` has already moved past the figure, so i - 1 is its last point. A closed triangle comes
      // out as 6, 2, 3: move, line, line with the close flag.
      if (figure.closed && !figure.points.empty()) types[i - 1] |= PT_CLOSEFIGURE;
    }
    return total;
  });
}

namespace {

// Whether the types are a sequence PolyDraw takes: moves, lines and curves of three points.
bool DrawableTypes(const BYTE* types, int count) {
  for (int i = 0; i < count; ++i) {
    const BYTE type = types[i] & ~PT_CLOSEFIGURE;
    if (type == PT_MOVETO || type == PT_LINETO) continue;
    // A curve needs two more entries behind this one, so a list that ends in the middle of a curve
    // is refused.
    if (type != PT_BEZIERTO || i + 2 >= count) return false;
    if ((types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO || (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO) return false;
    // Together with the loop's own step this passes all three points: for {6, 4, 4, 5} the checks
    // start at indices 0 and 1, and the list is accepted.
    i += 2;
  }
  return true;
}

}  // namespace

extern "C" KPLATFORM_API BOOL PolyDraw(HDC dc, const POINT* points, const BYTE* types, int count) {
  // The whole list is checked before the first step, so a malformed one draws nothing. An empty
  // list passes.
  if (count < 0 || (count > 0 && (!points || !types)) || (count > 0 && !DrawableTypes(types, count))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINT start{};
  // Until the first move in the list, closing a figure leads back to the position the DC had on
  // entry.
  if (!GetCurrentPositionEx(dc, &start)) return FALSE;
  // One reading is enough, as none of the calls in the loop begins or ends a path.
  const bool in_path = kp::gdi::WithDC<bool>(dc, false, [](DeviceContext& context) { return context.Path().Recording(); });
  for (int i = 0; i < count; ++i) {
    const BYTE type = types[i] & ~PT_CLOSEFIGURE;
    int last = i;
    if (type == PT_MOVETO) {
      // Each step goes through the public calls, which keep the current position up to date. If
      // one fails, the steps before it remain drawn or recorded.
      if (!MoveToEx(dc, points[i].x, points[i].y, nullptr)) return FALSE;
      start = points[i];
    } else if (type == PT_LINETO) {
      if (!LineTo(dc, points[i].x, points[i].y)) return FALSE;
    } else {
      if (!PolyBezierTo(dc, points + i, 3)) return FALSE;
      // The close flag counts on the last point of a curve, and the loop goes on from there.
      last = i + 2;
    }
    if (types[last] & PT_CLOSEFIGURE) {
      // In a path the figure is closed; drawn at once, a line goes back to its start.
      if (!(in_path ? CloseFigure(dc) : LineTo(dc, start.x, start.y))) return FALSE;
    }
    i = last;
  }
  return TRUE;
}
