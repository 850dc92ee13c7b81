// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/arrow_shapes.h"

#include <cmath>
#include <vector>

namespace {

using Points = std::vector<tagFPOINT>;

const Points kHeads[8] = {
    {{0, 0}, {6, -3}, {9, -3}, {6, 0}, {9, 3}, {6, 3}, {0, 0}},
    {{0, 0}, {6, -3}, {6, 3}, {0, 0}},
    {{0, 0}, {6, -3}, {3, 0}, {6, 3}, {0, 0}},
    {{4, -4}, {0, 0}, {4, 4}},
    {{3, 0}, {-3, -3}, {-6, -3}, {-3, 0}, {-6, 3}, {-3, 3}, {3, 0}},
    {{3, 0}, {-3, -3}, {-3, 3}, {3, 0}},
    {{3, 0}, {-3, -3}, {0, 0}, {-3, 3}, {3, 0}},
    {{-4, -4}, {0, 0}, {-4, 4}},
};
const Points kBar = {{-0.5f, -4}, {0.5f, -4}, {0.5f, 4}, {-0.5f, 4}, {-0.5f, -4}};
const Points kCross = {{-0.5f, -4}, {0.5f, -4},  {0.5f, -0.5f}, {4, -0.5f},     {4, 0.5f},      {0.5f, 0.5f},  {0.5f, 4},
                       {-0.5f, 4},  {-0.5f, 0.5f}, {-4, 0.5f},  {-4, -0.5f}, {-0.5f, -0.5f}, {-0.5f, -4}};

Points Rotated(const Points& points, double angle) {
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
  const tagFPOINT anchors[5] = {{0, -radius}, {radius, 0}, {0, radius}, {-radius, 0}, {0, -radius}};
  auto tangent = [&](const tagFPOINT& p) { return tagFPOINT{-p.y / radius, p.x / radius}; };
  Points out;
  for (int k = 0; k < 4; ++k) {
    const tagFPOINT a = anchors[k], b = anchors[k + 1], ta = tangent(a), tb = tangent(b);
    out.push_back(a);
    out.push_back({a.x + control * ta.x, a.y + control * ta.y});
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
    for (int32_t k = 0; k + 1 < line.count; ++k) line.kinds[k] = curves ? kKindCubic + k % 3 : kKindLine;
    line.kinds[line.count - 1] = kKindEnd;
  }
  return shape;
}

}  // namespace

tagFMEGAPPLINE_RT* CreateDefaultArrows(int* index, int* inset) {
  if (!index) return nullptr;
  if (*index == -1) {
    *index = kBuiltInArrowCount;
    return nullptr;
  }
  const int i = *index;
  if (i < 0 || i >= kBuiltInArrowCount) return nullptr;
  if (inset) *inset = (i <= 2 || i == 13) ? 2 : 0;
  const double quarter = std::atan(1.0);
  switch (i) {
    case 8: return Shape({kBar}, true, false);
    case 9: return Shape({Rotated(kBar, quarter)}, true, false);
    case 10: return Shape({Rotated(kBar, -quarter)}, true, false);
    case 11: return Shape({Rotated(kCross, quarter)}, true, false);
    case 12: return Shape({Circle(3, 1.5707964f)}, true, true);
    case 13: return Shape({Circle(1.5f, 0.7853982f), Circle(3, 1.5707964f)}, true, true);
    default: return Shape({kHeads[i]}, i != 3 && i != 7, false);
  }
}
