// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/path_bounds.h"

#include <algorithm>
#include <cmath>

#include "kba/vector/engine/matrices.h"

namespace {

bool IsEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

LONG Rounded(double v) { return static_cast<LONG>(v + 0.5); }

void Extend(RECT* bounds, LONG x, LONG y) { UniteBounds(bounds, RECT{x, y, x, y}); }

// The box of an arrow outline (in pen widths) scaled by the width.
struct FloatBox {
  double left, top, right, bottom;
};
FloatBox OutlineBox(const tagFMEGAPPLINE_RT* outline, double width) {
  FloatBox box{0, 0, 0, 0};
  bool first = true;
  for (int32_t i = 0; i < outline->count; ++i) {
    const tagFMEGAPLINE_RT& line = outline->lines[i];
    for (int32_t k = 0; k < line.count; ++k) {
      const double x = line.points[k].x * width, y = line.points[k].y * width;
      if (first) box = {x, y, x, y};
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
      first = false;
    }
  }
  return box;
}

// Puts the four corners of the arrow's box at the end point, turned by the end segment's angle;
// `flip` mirrors the across axis for the end of the line.
void ExtendByArrow(RECT* bounds, const FloatBox& box, POINT at, double angle, bool flip) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (const double x : {box.left, box.right}) {
    for (const double y : {box.top, box.bottom}) {
      const double dx = x * c + y * s;
      const double dy = flip ? x * s - y * c : y * c - x * s;
      Extend(bounds, Rounded(at.x + dx), Rounded(at.y + dy));
    }
  }
}

void ExtendByArrows(RECT* bounds, const tagMEGAPPLINE_RT* mppl, const tagPenStylePack& pen, double width) {
  const FloatBox start = pen.start_arrow ? OutlineBox(pen.start_arrow, width) : FloatBox{};
  const FloatBox end = pen.end_arrow ? OutlineBox(pen.end_arrow, width) : FloatBox{};
  for (int32_t i = 0; i < mppl->count; ++i) {
    const tagMEGAPLINE_RT& line = mppl->lines[i];
    if (line.flags != 0 || line.count < 2) continue;
    const POINT* p = line.points;
    const int32_t n = line.count;
    if (pen.start_arrow) ExtendByArrow(bounds, start, p[0], mtGetAngleRad(p[0].x, p[0].y, p[1].x, p[1].y), false);
    if (pen.end_arrow) {
      ExtendByArrow(bounds, end, p[n - 1], -mtGetAngleRad(p[n - 1].x, p[n - 1].y, p[n - 2].x, p[n - 2].y), true);
    }
  }
}

}  // namespace

void UniteBounds(RECT* bounds, const RECT& next) {
  if (IsEmpty(*bounds)) {
    *bounds = next;
    return;
  }
  bounds->left = std::min(bounds->left, next.left);
  bounds->top = std::min(bounds->top, next.top);
  bounds->right = std::max(bounds->right, next.right);
  bounds->bottom = std::max(bounds->bottom, next.bottom);
}

const tagPenStylePack* PenThatDraws(const tagPenStylePack* pen) {
  return pen && pen->data && pen->data->dwDash0 != 0 && pen->data->dwDash1 != 0 ? pen : nullptr;
}

RECT PolyPolylineBounds(const tagMEGAPPLINE_RT* mppl, const tagPenStylePack* pen) {
  RECT box{};
  bool first = true;
  for (int32_t i = 0; mppl && i < mppl->count; ++i) {
    const tagMEGAPLINE_RT& line = mppl->lines[i];
    for (int32_t k = 0; k < line.count; ++k) {
      const POINT p = line.points[k];
      if (first) box = RECT{p.x, p.y, p.x, p.y};
      box = RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
      first = false;
    }
  }
  if (first || !pen || !pen->data) return box;
  const double width = pen->data->nWidth != 0 ? pen->data->nWidth : 100;
  ExtendByArrows(&box, mppl, *pen, width);
  const bool mitered = pen->data->nJoin == 0 && pen->data->nMiterLimit != 0;
  const LONG grow = static_cast<LONG>(mitered ? width * pen->data->nMiterLimit : width);
  return RECT{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow};
}
