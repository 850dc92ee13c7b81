// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/arrow_shapes.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "kba/vector/geometry/outline_edits.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/outline_output.h"

namespace {

using Points = std::vector<tagFPOINT>;
using Outline = std::span<const tagFPOINT>;

// The outlines of the arrow heads 0 to 7, constant data.
constexpr tagFPOINT kHead0[] = {{0, 0}, {6, -3}, {9, -3}, {6, 0}, {9, 3}, {6, 3}, {0, 0}};
// Heads 0 to 3 have their tip at the origin and lie on the positive x side; 4 to 6 have it at (3,
// 0), and 7 opens toward negative x. The closed ones repeat their first point at the end, while 3
// and 7 are bare angles of three points.
constexpr tagFPOINT kHead1[] = {{0, 0}, {6, -3}, {6, 3}, {0, 0}};
constexpr tagFPOINT kHead2[] = {{0, 0}, {6, -3}, {3, 0}, {6, 3}, {0, 0}};
constexpr tagFPOINT kHead3[] = {{4, -4}, {0, 0}, {4, 4}};
constexpr tagFPOINT kHead4[] = {{3, 0}, {-3, -3}, {-6, -3}, {-3, 0}, {-6, 3}, {-3, 3}, {3, 0}};
constexpr tagFPOINT kHead5[] = {{3, 0}, {-3, -3}, {-3, 3}, {3, 0}};
constexpr tagFPOINT kHead6[] = {{3, 0}, {-3, -3}, {0, 0}, {-3, 3}, {3, 0}};
constexpr tagFPOINT kHead7[] = {{-4, -4}, {0, 0}, {-4, 4}};
// The place in this table is the arrow's index, which CreateDefaultArrows uses directly, so
// reordering changes which shape an index gives. Arrows 8 to 13 are built in its switch instead.
constexpr Outline kHeads[8] = {kHead0, kHead1, kHead2, kHead3, kHead4, kHead5, kHead6, kHead7};
constexpr tagFPOINT kBar[] = {{-0.5f, -4}, {0.5f, -4}, {0.5f, 4}, {-0.5f, 4}, {-0.5f, -4}};
constexpr tagFPOINT kCross[] = {{-0.5f, -4},   {0.5f, -4},  {0.5f, -0.5f}, {4, -0.5f},     {4, 0.5f},
                                {0.5f, 0.5f},  {0.5f, 4},   {-0.5f, 4},    {-0.5f, 0.5f},  {-4, 0.5f},
                                {-4, -0.5f},   {-0.5f, -0.5f}, {-0.5f, -4}};

Points PointsOf(Outline outline) { return {outline.begin(), outline.end()}; }

// Turns each point about the origin; a positive angle takes (1, 0) to (cos, -sin). At an eighth of
// a turn (0, 4) lands at about (2.83, 2.83).
Points Rotated(Outline points, double angle) {
  Points out;
  const double c = std::cos(angle), s = std::sin(angle);
  for (const tagFPOINT& p : points) {
    out.push_back({static_cast<float>(p.x * c + p.y * s), static_cast<float>(p.y * c - p.x * s)});
  }
  return out;
}

// A circle of four cubics through its top, right, bottom and left points, from the top, each
// control point `control` from its anchor along the tangent.
Points Circle(float radius, float control) {
  // The top stands at both ends, so the four arcs close and the result has 4 * 3 + 1 = 13 points.
  const tagFPOINT anchors[5] = {{0, -radius}, {radius, 0}, {0, radius}, {-radius, 0}, {0, -radius}};
  auto tangent = [&](const tagFPOINT& p) { return tagFPOINT{-p.y / radius, p.x / radius}; };
  Points out;
  for (int k = 0; k < 4; ++k) {
    const tagFPOINT a = anchors[k], b = anchors[k + 1], ta = tangent(a), tb = tangent(b);
    out.push_back(a);
    out.push_back({a.x + control * ta.x, a.y + control * ta.y});
    // The second control lies back along the end's tangent. For radius 3 and control 1.57 the
    // first arc runs from (0, -3) over (1.57, -3) and (3, -1.57) to (3, 0).
    out.push_back({b.x - control * tb.x, b.y - control * tb.y});
  }
  out.push_back(anchors[4]);
  return out;
}

// The lines of a shape: closed unless told, kinds 1 then 100, or cubic kinds for curves.
tagFMEGAPPLINE_RT* Shape(const std::vector<Points>& lines, bool closed, bool curves) {
  Points all;
  std::vector<int32_t> counts;
  for (const Points& line : lines) {
    all.insert(all.end(), line.begin(), line.end());
    counts.push_back(static_cast<int32_t>(line.size()));
  }
  tagFMEGAPPLINE_RT* shape = CreateFMegaPPLineFromFPointCounts(all.data(), counts.data(), static_cast<int32_t>(counts.size()));
  if (!shape) return nullptr;
  for (int32_t i = 0; i < shape->count; ++i) {
    tagFMEGAPLINE_RT& line = shape->lines[i];
    line.flags = closed ? 1 : 0;
    // For curves the kind cycles through three consecutive values, so a line needs 3n + 1 points.
    // The last point then takes the end kind, which also means that no line may be empty.
    for (int32_t k = 0; k + 1 < line.count; ++k) line.kinds[k] = curves ? kKindCubic + k % 3 : kKindLine;
    line.kinds[line.count - 1] = kKindEnd;
  }
  return shape;
}

}  // namespace

tagFMEGAPPLINE_RT* CreateDefaultArrows(int* index, int* inset) {
  if (!index) return nullptr;
  // This query has to come before the range test, which would turn -1 away like other bad indices.
  if (*index == -1) {
    *index = kBuiltInArrowCount;
    return nullptr;
  }
  const int i = *index;
  if (i < 0 || i >= kBuiltInArrowCount) return nullptr;
  if (inset) *inset = (i <= 2 || i == 13) ? 2 : 0;
  const double quarter = std::atan(1.0);
  switch (i) {
    case 8: return Shape({PointsOf(kBar)}, true, false);
    case 9: return Shape({Rotated(kBar, quarter)}, true, false);
    case 10: return Shape({Rotated(kBar, -quarter)}, true, false);
    case 11: return Shape({Rotated(kCross, quarter)}, true, false);
    case 12: return Shape({Circle(3, 1.5707964f)}, true, true);
    case 13: return Shape({Circle(1.5f, 0.7853982f), Circle(3, 1.5707964f)}, true, true);
    default: return Shape({PointsOf(kHeads[i])}, i != 3 && i != 7, false);
  }
}

tagFMEGAPPLINE_RT* CreateArrowFromMEGAPPLINE(const tagMEGAPPLINE_RT* mppl) {
  if (!mppl || GetMPPLinePointCount(mppl) == 0) return nullptr;
  RECT box{};
  GetMPPLineBoundRect(mppl, &box, 0);
  const LONG width = box.right - box.left, height = box.bottom - box.top;
  // The floor of 1 avoids a division by zero when all points coincide. A box of 200 by 100 gives
  // 0.05 and so becomes 10 by 5 units.
  const double scale = 10.0 / std::max<LONG>(std::max(width, height), 1);
  auto* shape = new tagFMEGAPPLINE_RT{new tagFMEGAPLINE_RT[static_cast<size_t>(mppl->count)](), mppl->count};
  for (int32_t i = 0; i < mppl->count; ++i) {
    const tagMEGAPLINE_RT& in = mppl->lines[i];
    tagFMEGAPLINE_RT& out = shape->lines[i];
    out = tagFMEGAPLINE_RT{new tagFPOINT[static_cast<size_t>(std::max(in.count, 1))],
                           new int32_t[static_cast<size_t>(std::max(in.count, 1))], in.count, in.flags};
    for (int32_t k = 0; k < in.count; ++k) {
      out.points[k] = {static_cast<float>((in.points[k].x - box.left - width / 2) * scale),
                       static_cast<float>((in.points[k].y - box.top - height / 2) * scale)};
      out.kinds[k] = in.kinds[k];
    }
  }
  return shape;
}

namespace {

// Changes each point in place, curve controls included. That keeps curves true for scaling,
// shifting and mirroring, which are the maps passed here.
template <typename Map>
void MapShape(tagFMEGAPPLINE_RT* shape, Map map) {
  for (int32_t i = 0; i < shape->count; ++i) {
    for (int32_t k = 0; k < shape->lines[i].count; ++k) map(shape->lines[i].points[k]);
  }
}

}  // namespace

void ModifyArrow(tagFMEGAPPLINE_RT* shape, const tagFRECT& target) {
  if (!shape) return;
  tagFRECT box{};
  GetFMPPLineBoundRect(shape, &box, 0);
  const float width = box.right - box.left, height = box.bottom - box.top;
  const float sx = width != 0 ? (target.right - target.left) / width : 1;
  const float sy = height != 0 ? (target.bottom - target.top) / height : 1;
  // A box from -4 to 4 put onto 0 to 80 scales by 10, so x = 1 becomes 50. A shape without width
  // just moves to the target's left edge.
  MapShape(shape, [&](tagFPOINT& p) { p = {(p.x - box.left) * sx + target.left, (p.y - box.top) * sy + target.top}; });
}

void ModifyArrow(tagFMEGAPPLINE_RT* shape, ArrowOperation operation) {
  if (!shape) return;
  tagFRECT box{};
  GetFMPPLineBoundRect(shape, &box, 0);
  // The centre is taken once, before any point moves, so all points are mapped by the same values.
  // With a box from 0 to 6 a flip takes 1 to 5.
  const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  switch (operation) {
    case kArrowFlipVertical: MapShape(shape, [&](tagFPOINT& p) { p.y = 2 * cy - p.y; }); break;
    case kArrowFlipHorizontal: MapShape(shape, [&](tagFPOINT& p) { p.x = 2 * cx - p.x; }); break;
    case kArrowCentreVertical: MapShape(shape, [&](tagFPOINT& p) { p.y -= cy; }); break;
    case kArrowCentreHorizontal: MapShape(shape, [&](tagFPOINT& p) { p.x -= cx; }); break;
    default: break;
  }
}

void DrawArrow(HDC dc, const RECT& rect, const tagFMEGAPPLINE_RT* shape, const tagPenStylePack* pen, int mirror,
               OutlineRenderer& renderer) {
  tagFMEGAPPLINE_RT* copy = DuplicateFMEGAPPLINE(shape);
  if (!copy) return;
  const LONG a = (rect.right - rect.left) / 2, c = (rect.bottom - rect.top) / 2, m = std::min(a, c);
  MapShape(copy, [&](tagFPOINT& p) {
    // In a rectangle 100 wide and 40 high at the origin, m is 20: the shape's x = 6 lands at 32,
    // or at 68 when mirrored, and y = 0 at 20.
    const float x = p.x / 10 * static_cast<float>(m) + static_cast<float>(rect.left + m);
    const float y = p.y / 10 * static_cast<float>(m) + static_cast<float>(rect.top + c);
    p = {mirror ? static_cast<float>(2 * (rect.left + a)) - x : x, y};
  });
  tagFMEGAPPLINE_RT closed{}, open{};
  SplitFMegaPPLineClosedOpen(copy, &closed, &open);
  if (closed.count) FMegaPPLineToHDC(dc, &closed, 0, 0);
  // Without a pen the open lines are left out. The flattened form is made only for the stroke and
  // freed right after it.
  if (open.count && pen) {
    FPPOLY flat = FMegaPPLineToFPPOLY(&open);
    renderer.Stroke(dc, pen, nullptr, flat, &open, nullptr);
    Delete(flat);
  }
  Delete(copy);
}
