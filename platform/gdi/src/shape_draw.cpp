// SPDX-License-Identifier: GPL-3.0-or-later
// Lines, polygons, rectangles, rounded rectangles and ellipses with the selected pen and
// brush. Areas are filled first and outlined after, as callers drawing with XOR modes
// expect; every part is clipped by the DC and combined by its mix mode.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/src/fill_polygon.h"
#include "platform/gdi/src/line_raster.h"
#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/pen.h"
#include "platform/gdi/src/raster_span.h"
#include "platform/gdi/src/rop3.h"
#include "platform/gdi/src/shape_box.h"
#include "platform/gdi/src/shape_draw.h"
#include "platform/gdi/src/thread_kept.h"

namespace kp::gdi {
namespace {

// Converts into a new vector, leaving the caller's points untouched.
std::vector<POINT> ToSurface(const DeviceContext& dc, const POINT* points, size_t count) {
  std::vector<POINT> out(count);
  dc.ToSurface(std::span<const POINT>(points, count), out.data());
  return out;
}

// The selected pen unless it draws nothing.
std::shared_ptr<Pen> VisiblePen(const DeviceContext& dc) {
  // A null pen and a missing one look the same to callers. The shared pointer keeps the pen alive
  // while they draw with it.
  auto pen = dc.SelectedAs<Pen>(Slot::kPen);
  return pen && !pen->Null() ? pen : nullptr;
}

// Paints with the selected brush by the mix mode; none for a hollow brush.
std::optional<BrushPainter> AreaPainter(const DeviceContext& dc) {
  auto brush = dc.Brush();
  if (!brush || brush->Hollow()) return std::nullopt;
  // The painter is built in place inside the optional and takes over the brush reference. The mix
  // mode is read here, once for the whole area.
  return std::optional<BrushPainter>(std::in_place, dc, std::move(brush), Rop2ToRop3(dc.State().rop2));
}

}  // namespace

// Expects surface coordinates; callers convert first. It looks up the pen itself, so they need not
// pass one.
void Stroke(const DeviceContext& dc, std::span<const POINT> points, bool closed) {
  const auto pen = VisiblePen(dc);
  // The empty test also protects `points.size() - 1` below from wrapping round.
  if (!pen || points.empty()) return;
  const RECT box = ClipBox(dc);
  ColorPainter painter(dc, pen->Color(dc.State()));
  if (!pen->Thin()) {
    // The outline of a wide line is gathered here first and reaches the painter only at Flush,
    // after all segments have been added.
    SpanUnion area;
    const WidePen wide{pen->Width(), pen->EndCap(), pen->Join(), dc.State().miter_limit};
    if (pen->Dashes().empty()) {
      WidePath(points, closed, wide, box, area);
    } else {
      DashedWidePath(points, closed, wide, pen->Dashes(), box, area);
    }
    area.Flush(painter);
    return;
  }
  // One dash state serves all segments and is passed to each CosmeticLine call in turn, rather
  // than being set up anew at each corner.
  DashState dash{pen->Dashes()};
  // Four points make four segments when closed, the last running from point 3 to point (3 + 1) % 4
  // = 0, and three when open.
  const size_t segments = closed ? points.size() : points.size() - 1;
  // The short way needs a solid pen and a clip of one rectangle, because it limits pixels by `box`
  // alone.
  if (dash.dashes.empty() && painter.OneClipRect()) {
    // Solid lines are drawn pixel by pixel where they lie, without gathering runs.
    for (size_t i = 0; i < segments; ++i) {
      ForEachLinePixel(points[i], points[(i + 1) % points.size()], box,
                       [&](LONG x, LONG y) { painter.MixPixel(x, y); });
    }
    return;
  }
  std::optional<ColorPainter> gaps;
  // Gaps between dashes are painted with the background colour in OPAQUE mode; otherwise
  // CosmeticLine gets null for them.
  if (!dash.dashes.empty() && dc.State().bk_mode == OPAQUE) gaps.emplace(dc, ColorRefToRgb(dc.State().bk_color));
  for (size_t i = 0; i < segments; ++i) {
    CosmeticLine(points[i], points[(i + 1) % points.size()], box, dash, painter, gaps ? &*gaps : nullptr);
  }
}

// `counts` splits `points` into consecutive polygons, so the counts must add up to no more than
// the points given. A hollow brush paints nothing.
void FillArea(const DeviceContext& dc, const std::vector<POINT>& points, std::span<const int> counts) {
  auto painter = AreaPainter(dc);
  if (!painter) return;
  // A fill mode other than WINDING is treated as alternate.
  const FillRule rule = dc.State().poly_fill_mode == WINDING ? FillRule::kWinding : FillRule::kAlternate;
  FillPolygons(std::span<const POINT>(points), counts, rule, ClipBox(dc), *painter);
}

namespace {

// Fills all polygons together, so that the fill rule sees them as one area, and then outlines them
// one by one.
bool DrawPolygons(DeviceContext& dc, const POINT* points, const INT* counts, int polygons) {
  if (!points || !counts || polygons <= 0) return false;
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    // All counts are checked before anything is drawn, so a bad one late in the list does not
    // leave a half-drawn figure.
    if (counts[i] < 2) return false;
    total += static_cast<size_t>(counts[i]);
  }
  ThreadKept<std::vector<POINT>> kept;
  std::vector<POINT>& surface = *kept;
  // Sized to exactly `total`, since FillArea is given the whole vector and leftover points must
  // not be in it.
  surface.resize(total);
  dc.ToSurface(std::span<const POINT>(points, total), surface.data());
  if (dc.Path().Recording()) {
    // Inside BeginPath and EndPath each polygon becomes a closed figure of the path.
    size_t first = 0;
    for (int i = 0; i < polygons; ++i) {
      dc.Path().AddClosedFigure(std::span<const POINT>(surface).subspan(first, static_cast<size_t>(counts[i])));
      first += static_cast<size_t>(counts[i]);
    }
    return true;
  }
  FillArea(dc, surface, std::span<const int>(counts, static_cast<size_t>(polygons)));
  if (!VisiblePen(dc)) return true;  // found once rather than for each polygon's outline
  size_t start = 0;
  for (int i = 0; i < polygons; ++i) {
    // `start` steps through the shared array: counts {3, 4} outline points 0 to 2 and then 3 to 6,
    // each closed back to its first point.
    Stroke(dc, std::span<const POINT>(surface).subspan(start, static_cast<size_t>(counts[i])), true);
    start += static_cast<size_t>(counts[i]);
  }
  return true;
}

// The kind decides the corner radii in ShapeOf and lets rectangles take the block fill and the
// dashed border in DrawBox.
enum class BoxKind { kRectangle, kRoundRect, kEllipse };

// The shape of a box call in surface coordinates, its corners ordered; with the null pen
// the area is one pixel smaller at the right and the bottom.
RoundedBox ShapeOf(const DeviceContext& dc, const RECT& logical, BoxKind kind, SIZE corner, bool pen_drawn) {
  const RECT r = dc.ToSurface(logical);
  // Without a pen, a box from 0 to 10 becomes 0 to 9 and covers pixels 0 to 8.
  const double shrink = pen_drawn ? 0 : 1;
  RoundedBox shape{double(r.left), double(r.top), r.right - shrink, r.bottom - shrink, 0, 0};
  // Taken from the shrunken sides, so the ellipse fills exactly the box that is left.
  if (kind == BoxKind::kEllipse) {
    shape.radius_x = (shape.right - shape.left) / 2;
    shape.radius_y = (shape.bottom - shape.top) / 2;
  }
  if (kind == BoxKind::kRoundRect) {
    // The corner sizes are whole widths and heights of the ellipse, hence the halving; their sign
    // does not matter. Row limits radii that are too large for the box.
    shape.radius_x = std::abs(corner.cx) / 2.0;
    shape.radius_y = std::abs(corner.cy) / 2.0;
  }
  return shape;
}

// A thin dashed pen draws a rectangle as a closed dashed line through these corners;
// none for other pens and shapes, and for rectangles too thin to have four sides.
std::optional<std::array<POINT, 4>> DashedBorder(const Pen& pen, BoxKind kind, const RoundedBox& shape) {
  if (kind != BoxKind::kRectangle || pen.Dashes().empty()) return std::nullopt;
  const auto left = static_cast<LONG>(shape.left);
  const auto top = static_cast<LONG>(shape.top);
  // The shape's right side is exclusive while a line runs through pixels: a side at 10 puts the
  // border in column 9. The bottom works the same way.
  const auto right = static_cast<LONG>(shape.right) - 1;
  const auto bottom = static_cast<LONG>(shape.bottom) - 1;
  // With one column or row left, the four corners would fall together and the line would run over
  // itself.
  if (right <= left || bottom <= top) return std::nullopt;
  return std::array<POINT, 4>{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

// The pixels a rectangle's shape fills: every row of it has the same run.
std::array<RECT, 1> FilledRect(const RoundedBox& shape) {
  // Reading the first row is enough only because a rectangle has no corner radii; a rounded shape
  // would be cut to its shortest row.
  const auto [first, end] = shape.Rows();
  const auto [left, right] = shape.Row(first);
  return {RECT{left, first, right, end}};
}

// The pixels inside a rectangle's one-pixel frame; empty when the frame covers it all.
std::array<RECT, 1> InsideOfFrame(const RoundedBox& shape) {
  RECT inside = FilledRect(shape)[0];
  // A frame around 0 to 10 leaves 1 to 9. A side of 2 leaves nothing, and the result becomes the
  // zero rectangle rather than an inverted one.
  inside = {inside.left + 1, inside.top + 1, inside.right - 1, inside.bottom - 1};
  if (inside.right <= inside.left || inside.bottom <= inside.top) inside = {0, 0, 0, 0};
  return {inside};
}

uint8_t RopIndex(const DeviceContext& dc) { return Rop2ToRop3(dc.State().rop2); }

// Draws in one of three ways: area alone without a pen, a one-pixel outline for a thin pen, or a
// ring for a wide one. The inside is handed out separately from the border, so the brush does not
// paint under the pen.
bool DrawBox(const DeviceContext& dc, const RECT& logical, BoxKind kind, SIZE corner = {}) {
  const auto pen = VisiblePen(dc);
  const RoundedBox shape = ShapeOf(dc, logical, kind, corner, pen != nullptr);
  const RECT box = ClipBox(dc);
  auto area = AreaPainter(dc);
  // Points into `area`, which has to live until the last drawing call; null means a hollow brush.
  SpanSink* inside = area ? &*area : nullptr;
  DiscardSpans discard;
  if (!pen) {
    // FillUniformRects reports whether it did the work. When it did not, the same area is filled
    // row by row.
    if (inside && !(kind == BoxKind::kRectangle && FillUniformRects(dc, FilledRect(shape), RopIndex(dc)))) {
      FillBox(shape, box, *inside);
    }
    return true;
  }
  ColorPainter outline(dc, pen->Color(dc.State()));
  if (pen->Thin()) {
    const auto border = DashedBorder(*pen, kind, shape);
    // A plain rectangle's inside is one uniform block: filled at once rather than row by row.
    if (inside && kind == BoxKind::kRectangle && FillUniformRects(dc, InsideOfFrame(shape), RopIndex(dc))) {
      // The inside is already painted, and a second pass would undo it in an XOR mode.
      inside = nullptr;
    }
    // With a dashed border the solid outline is thrown away, but the call is still needed for an
    // inside that has not been filled yet.
    OutlineBox(shape, box, border ? static_cast<SpanSink&>(discard) : outline, inside);
    if (border) Stroke(dc, *border, true);
    return true;
  }
  const double width = pen->Width();
  // The pen straddles the boundary unless it is an inside-frame pen. Width 3 on a box from 0 to 10
  // gives outer -1 to 11 and inner 2 to 8; an inside-frame pen gives 0 to 10 and 3 to 7.
  const RoundedBox outer = pen->InsideFrame() ? shape : shape.Inset(-(width - 1) / 2);
  RingBox(outer, outer.Inset(width), box, outline, inside);
  return true;
}

}  // namespace
}  // namespace kp::gdi

using kp::gdi::BoxKind;
using kp::gdi::DeviceContext;
using kp::gdi::DrawOnDC;
using kp::gdi::LineKind;
using kp::gdi::MetafileRecorder;
using kp::gdi::RecordOrDraw;

extern "C" KPLATFORM_API BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  const auto set_position = [&](DeviceContext& context) {
    // The old position is handed out before it is overwritten.
    if (previous) *previous = context.State().current_position;
    // Kept in logical coordinates, so a later line converts it with the mapping in force at that
    // time.
    context.State().current_position = {x, y};
  };
  return RecordOrDraw(
      dc,
      [&](DeviceContext& context, MetafileRecorder&) {
        // The recorder is not told of the move; only the position in the DC's state changes.
        set_position(context);
        return true;
      },
      [&](DeviceContext& context) {
        set_position(context);
        if (context.Path().Recording()) context.Path().MoveTo(context.ToSurface(POINT{x, y}));
        return true;
      });
}

extern "C" KPLATFORM_API BOOL LineTo(HDC dc, int x, int y) {
  const POINT to{x, y};
  const auto record = [&](DeviceContext& context, MetafileRecorder& recorder) {
    // The position moves only if the line was recorded, so a failure leaves the next line starting
    // from the same place.
    if (!recorder.Lines(context, LineKind::kLineTo, std::span<const POINT>(&to, 1))) return false;
    context.State().current_position = to;
    return true;
  };
  return RecordOrDraw(dc, record, [&](DeviceContext& context) {
    // Start and end are converted together, and thus by the same mapping.
    const POINT logical[] = {context.State().current_position, {x, y}};
    const auto surface = kp::gdi::ToSurface(context, logical, 2);
    if (context.Path().Recording()) {
      // The path takes the start point apart from the points that follow it, so the first element
      // is split off.
      context.Path().LineTo(surface[0], std::span<const POINT>(surface).subspan(1));
    } else {
      kp::gdi::Stroke(context, surface, false);
    }
    // Moves even when the pen draws nothing, because Stroke then simply returns.
    context.State().current_position = {x, y};
    return true;
  });
}

extern "C" KPLATFORM_API BOOL Polyline(HDC dc, const POINT* points, int count) {
  const auto record = [&](DeviceContext& context, MetafileRecorder& recorder) {
    // Refused before the cast to size_t, which would turn a negative count into a huge one. The
    // current position is neither used nor changed by this call.
    if (!points || count < 2) return false;
    return recorder.Lines(context, LineKind::kPolyline, std::span<const POINT>(points, static_cast<size_t>(count)));
  };
  return RecordOrDraw(dc, record, [&](DeviceContext& context) {
    if (!points || count < 2) return false;
    kp::gdi::Stroke(context, kp::gdi::ToSurface(context, points, static_cast<size_t>(count)), false);
    return true;
  });
}

extern "C" KPLATFORM_API BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD lines) {
  const auto record = [&](DeviceContext& context, MetafileRecorder& recorder) {
    if (!points || !counts || lines == 0) return false;
    // Summed in 64 bits, as a few large DWORD counts could wrap a 32-bit total.
    uint64_t total = 0;
    for (DWORD i = 0; i < lines; ++i) total += counts[i];
    return recorder.Polylines(context, std::span<const POINT>(points, total), std::span<const DWORD>(counts, lines));
  };
  return RecordOrDraw(dc, record, [&](DeviceContext& context) {
    if (!points || !counts || lines == 0) return false;
    // A separate pass over the counts, so nothing is drawn when one of the lines is too short.
    for (DWORD i = 0; i < lines; ++i) {
      if (counts[i] < 2) return false;
    }
    for (DWORD i = 0; i < lines; ++i) {
      kp::gdi::Stroke(context, kp::gdi::ToSurface(context, points, counts[i]), false);
      // Steps to the next line's points; the counts alone mark where one line ends.
      points += counts[i];
    }
    return true;
  });
}

extern "C" KPLATFORM_API BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
  const auto record = [&](DeviceContext& context, MetafileRecorder& recorder) {
    if (!points) return false;
    // No points is a success that changes nothing, and it keeps `points[count - 1]` below from
    // reading before the array.
    if (count == 0) return true;
    if (!recorder.Lines(context, LineKind::kPolylineTo, std::span<const POINT>(points, count))) return false;
    context.State().current_position = points[count - 1];
    return true;
  };
  return RecordOrDraw(dc, record, [&](DeviceContext& context) {
    if (!points) return false;
    if (count == 0) return true;
    // The current position becomes the first vertex, so three given points draw three segments.
    std::vector<POINT> path{context.ToSurface(context.State().current_position)};
    for (const POINT& p : kp::gdi::ToSurface(context, points, count)) path.push_back(p);
    if (context.Path().Recording()) {
      context.Path().LineTo(path[0], std::span<const POINT>(path).subspan(1));
    } else {
      kp::gdi::Stroke(context, path, false);
    }
    // The next line continues from the last given point, stored as the caller gave it, in logical
    // coordinates.
    context.State().current_position = points[count - 1];
    return true;
  });
}

extern "C" KPLATFORM_API BOOL Polygon(HDC dc, const POINT* points, int count) {
  // A single polygon is a list of one, with the address of `count` serving as the array of counts.
  return PolyPolygon(dc, points, &count, 1);
}

// Works without a DC: points and `box` share one coordinate system, and the rows found are
// reported to `run` instead of being painted. TRUE means the input was valid, even if no run came
// out.
extern "C" KPLATFORM_API BOOL PolyPolygonRuns(const POINT* points, const INT* counts, int polygons, int fill_mode,
                                              const RECT* box, void (*run)(void* context, LONG y, LONG x0, LONG x1),
                                              void* context) {
  if (!points || !counts || polygons <= 0 || !box || !run) return FALSE;
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    total += static_cast<size_t>(counts[i]);
  }
  // Adapts the plain callback to the sink that FillPolygons writes to, passing `context` through
  // unchanged. The calls happen before this function returns.
  kp::gdi::SpanFunction runs([&](LONG y, LONG x0, LONG x1) { run(context, y, x0, x1); });
  kp::gdi::FillPolygons(std::span<const POINT>(points, total), std::span<const int>(counts, static_cast<size_t>(polygons)),
                        fill_mode == WINDING ? kp::gdi::FillRule::kWinding : kp::gdi::FillRule::kAlternate, *box,
                        runs);
  return TRUE;
}

extern "C" KPLATFORM_API BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
  const auto record = [&](DeviceContext& context, MetafileRecorder& recorder) {
    if (!points || !counts || polygons <= 0) return false;
    uint64_t total = 0;
    // Negative counts add nothing instead of becoming enormous when made unsigned: {3, -1, 4}
    // gives 7. The counts themselves go to the recorder unchanged.
    for (int i = 0; i < polygons; ++i) total += static_cast<uint64_t>(std::max(counts[i], 0));
    return recorder.Polygons(context, std::span<const POINT>(points, total),
                             std::span<const INT>(counts, static_cast<size_t>(polygons)));
  };
  return RecordOrDraw(dc, record, [&](DeviceContext& context) {
    return kp::gdi::DrawPolygons(context, points, counts, polygons);
  });
}

namespace {

// `kind` steers the drawing and `shape` the recording, so a caller has to pass the two that name
// the same figure.
BOOL DrawBoxOrRecord(HDC dc, const RECT& box, BoxKind kind, kp::gdi::BoxShape shape) {
  return RecordOrDraw(
      dc, [&](DeviceContext& context, MetafileRecorder& recorder) { return recorder.Box(context, shape, box); },
      [&](DeviceContext& context) { return kp::gdi::DrawBox(context, box, kind); });
}

}  // namespace

extern "C" KPLATFORM_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return DrawBoxOrRecord(dc, {left, top, right, bottom}, BoxKind::kRectangle, kp::gdi::BoxShape::kRectangle);
}

extern "C" KPLATFORM_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return DrawBoxOrRecord(dc, {left, top, right, bottom}, BoxKind::kEllipse, kp::gdi::BoxShape::kEllipse);
}

extern "C" KPLATFORM_API BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int corner_width,
                                        int corner_height) {
  return DrawOnDC(dc, [&](DeviceContext& context) {
    // The corner sizes are passed on as given; ShapeOf halves them into radii.
    return kp::gdi::DrawBox(context, {left, top, right, bottom}, BoxKind::kRoundRect, {corner_width, corner_height});
  });
}
