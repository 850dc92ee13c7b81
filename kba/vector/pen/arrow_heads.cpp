// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pen/arrow_heads.h"

#include <algorithm>
#include <cmath>

#include "kba/vector/pdf/export_sink.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"

namespace {

// The unit direction from `from` to `to`, (1, 0) when they coincide.
tagFPOINT Direction(tagFPOINT from, tagFPOINT to) {
  // The subtraction runs in double, so float coordinates lose nothing before the square root. From
  // (0, 0) to (3, 4) the length is 5 and the result (0.6, 0.8).
  const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return {1, 0};
  return {static_cast<float>(dx / length), static_cast<float>(dy / length)};
}

// A head's lines, closed ones moved to the front, as two views on the same line records.
struct HeadParts {
  tagFMEGAPPLINE_RT closed{}, open{};
};
HeadParts SplitHead(tagFMEGAPPLINE_RT* head) {
  tagFMEGAPLINE_RT* begin = head->lines;
  tagFMEGAPLINE_RT* end = begin + head->count;
  // The lines are reordered inside `head` itself, so it must be a private copy and has to outlive
  // both views, which own nothing. Flags 0, 1, 0, 1 leave the second and fourth lines in front,
  // then the first and third, two in each view.
  tagFMEGAPLINE_RT* middle = std::stable_partition(begin, end, [](const tagFMEGAPLINE_RT& l) { return l.flags != 0; });
  const auto closed = static_cast<int32_t>(middle - begin);
  HeadParts parts;
  if (closed > 0) parts.closed = {begin, closed};
  if (closed < head->count) parts.open = {middle, head->count - closed};
  return parts;
}

// Serves one of three targets: the sink if there is one, else the device context, else the bounds
// alone.
void FillClosedPart(const StrokeCall& call, const tagFMEGAPPLINE_RT& closed, COLORREF colour) {
  if (closed.count == 0) return;
  if (call.sink) {
    // A thin pen stroking an earlier head's open part left the fill colour at 0.
    call.sink->SetFillColor(static_cast<int>(colour));
    Delete(call.sink->CurrentPath);
    // The sink gets its own copy because `closed` only borrows lines from a head that DrawHeadsAt
    // deletes right after drawing.
    call.sink->CurrentPath = DuplicateFMEGAPPLINE(&closed);
    call.sink->FillPath();
    return;
  }
  if (call.dc) {
    MSPPOLY* polygons = FMegaPPLineToMSPPOLY(&closed);
    // All contours go into one call, so where they overlap the device context's fill mode decides
    // what is filled. Pen and brush are the ones DrawArrowHeads selected.
    if (polygons) PolyPolygon(call.dc, polygons->points, polygons->counts, polygons->count);
    DestroyMSPPOLY(polygons);
    return;
  }
  FPPOLY flat = FMegaPPLineToFPPOLY(&closed);
  BoundsStrokeTarget bounds(call.bounds, 0);
  for (int32_t i = 0; i < flat.count; ++i) bounds.OutlinePoints(flat.contours[i], flat.counts[i]);
  Delete(flat);
}

void DrawHead(const StrokeCall& call, const tagPenStylePack& arrow_pen, tagFMEGAPPLINE_RT* head, COLORREF colour) {
  const HeadParts parts = SplitHead(head);
  // Filling comes first, so the stroked open lines lie on top of the filled ones.
  FillClosedPart(call, parts.closed, colour);
  if (parts.open.count == 0) return;
  FPPOLY flat = FMegaPPLineToFPPOLY(&parts.open);
  StrokeWithPen(call, arrow_pen, flat, &parts.open);
  Delete(flat);
}

void DrawHeadsAt(const StrokeCall& call, const tagPenStylePack& arrow_pen, const tagFMEGAPPLINE_RT* arrow,
                 const tagFMEGAPPLINE_RT* path, float unit, bool at_start, COLORREF colour) {
  if (!arrow) return;
  for (int32_t i = 0; i < path->count; ++i) {
    const tagFMEGAPLINE_RT& line = path->lines[i];
    // The count test also keeps `inner` in range: a single point would give index -1 at the end
    // side.
    if (line.flags != 0 || line.count < 2) continue;
    const int32_t end = at_start ? 0 : line.count - 1;
    const int32_t inner = at_start ? 1 : line.count - 2;
    // A fresh copy is made for each line end, since placing overwrites the points and SplitHead
    // reorders the lines.
    tagFMEGAPPLINE_RT* head = PlaceArrowHead(arrow, line.points[end], line.points[inner], unit, at_start);
    if (head) DrawHead(call, arrow_pen, head, colour);
    Delete(head);
  }
}

}  // namespace

tagFMEGAPPLINE_RT* PlaceArrowHead(const tagFMEGAPPLINE_RT* arrow, tagFPOINT end, tagFPOINT inner, float unit,
                                  bool at_start) {
  tagFMEGAPPLINE_RT* head = DuplicateFMEGAPPLINE(arrow);
  if (!head) return nullptr;
  // The direction of travel at this end: away from the line at the start, into the end point.
  const tagFPOINT t = at_start ? Direction(end, inner) : Direction(inner, end);
  // `n` is `t` turned by a quarter: (1, 0) gives (0, 1).
  const tagFPOINT n = {-t.y, t.x};
  // At the start `t` already points into the line, as the head's x axis does; at the end it points
  // out of it, so x is negated. With unit 2 on a line from (0, 0) to (10, 0), head point (3, 1)
  // lands on (6, 2) at the start and on (4, 2) at the end.
  const double along = at_start ? 1.0 : -1.0;
  for (int32_t i = 0; i < head->count; ++i) {
    tagFMEGAPLINE_RT& line = head->lines[i];
    for (int32_t k = 0; k < line.count; ++k) {
      const double x = line.points[k].x * along, y = line.points[k].y;
      line.points[k] = {static_cast<float>(end.x + unit * (x * t.x + y * n.x)),
                        static_cast<float>(end.y + unit * (x * t.y + y * n.y))};
    }
  }
  return head;
}

void DrawArrowHeads(const StrokeCall& call, const tagPenStylePack& pen, const PenSizes& sizes,
                    const tagFMEGAPPLINE_RT* path) {
  if (call.sink) {
    call.sink->SetPenColor(0);
    call.sink->SetFillColor(static_cast<int>(sizes.colour));
    call.sink->WriteFillColor(nullptr);
    call.sink->WriteStrokeState(nullptr);
  }
  // The null pen keeps PolyPolygon from adding a border to the filled parts. Both selections last
  // until this function returns, so they cover the start and the end heads.
  const SelectedObject no_pen(call.dc, call.dc ? GetStockObject(NULL_PEN) : nullptr, false);
  const SelectedObject brush(call.dc, call.dc ? CreateSolidBrush(sizes.colour) : nullptr, true);
  // The heads' open parts are stroked with the pen made solid and without arrows.
  tagORVPENSTYLEDATA solid = *pen.data;
  // Only the local copy is changed, so the caller's style keeps its dashes. `arrow_pen` points at
  // that copy and must not be kept beyond this call.
  solid.dwDash0 = solid.dwDash1 = 0xFFFFFFFF;
  tagPenStylePack arrow_pen;
  arrow_pen.data = &solid;
  arrow_pen.width = pen.width;
  const float unit = sizes.ArrowUnit();
  DrawHeadsAt(call, arrow_pen, pen.start_arrow, path, unit, true, sizes.colour);
  DrawHeadsAt(call, arrow_pen, pen.end_arrow, path, unit, false, sizes.colour);
}
