// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/guide_line.h"

#include <algorithm>
#include <cstdlib>

#include "kba/fill_renderers.h"
#include "kba/vector/model/mapper.h"

namespace {

// Holds one guide line and answers drawing, snapping and distance questions about it. Each of
// these first picks an axis from horizontal_: position_ is compared with y for a horizontal line
// and with x for a vertical one, while start_ and end_ run along the other axis. The limited flag
// narrows what Draw shows and takes the line out of GetDistance, but Snap does not look at it.
constexpr COLORREF kLimitedOrHighlighted = 0xC000C0;
constexpr COLORREF kPlain = 0xFF0000;
constexpr int kDotStep = 2;

}  // namespace

CGuideLine::CGuideLine(int32_t position, int32_t start, int32_t end, int32_t horizontal)
    : limited_(1), horizontal_(horizontal), position_(position), start_(start), end_(end) {}

CGuideLine::CGuideLine(int32_t position, int32_t horizontal) : horizontal_(horizontal), position_(position) {}

void CGuideLine::Draw(HDC dc, IOrvMapper* mapper, const RECT* visible, int highlighted) {
  if (!dc || !mapper || !visible) return;
  const bool across = horizontal_ != 0;
  const int32_t low = across ? visible->top : visible->left;
  const int32_t high = across ? visible->bottom : visible->right;
  if (position_ <= low || position_ >= high) return;
  const int32_t from_edge = across ? visible->left : visible->top;
  const int32_t to_edge = across ? visible->right : visible->bottom;
  // The two ends may be stored in either order. With edges 0 and 100, a stretch from 150 to 20 is
  // drawn from 20 to 100, and one from 150 to 200 shrinks to the point 100. std::clamp needs
  // from_edge <= to_edge, so `visible` must be normalized.
  const int32_t from = std::clamp(limited_ ? std::min(start_, end_) : from_edge, from_edge, to_edge);
  const int32_t to = std::clamp(limited_ ? std::max(start_, end_) : to_edge, from_edge, to_edge);
  POINT ends[2] = {across ? POINT{from, position_} : POINT{position_, from},
                   across ? POINT{to, position_} : POINT{position_, to}};
  if (FAILED(mapper->TransformPoints(ends, ends, 2, nullptr, nullptr, 0))) return;
  const COLORREF colour = highlighted || limited_ ? kLimitedOrHighlighted : kPlain;
  if (across) {
    // The cross coordinate comes from the first end alone, which relies on the mapper keeping the
    // line parallel to its axis.
    HorizontalDottedLine(dc, ends[0].x, ends[1].x, ends[0].y, kDotStep, colour);
  } else {
    VerticalDottedLine(dc, ends[0].y, ends[1].y, ends[0].x, kDotStep, colour);
  }
}

int CGuideLine::Snap(const POINT* point, POINT* snapped, int* best_x, int* best_y, int tolerance) {
  const int32_t across = horizontal_ ? point->y : point->x;
  const int distance = std::abs(across - position_);
  int* best = horizontal_ ? best_y : best_x;
  // Both tests are strict: on a tie the earlier line keeps the point, and a tolerance of 0 never
  // snaps. The caller must set both bests before the first line is asked.
  if (distance >= tolerance || distance >= *best) return 0;
  *best = distance;
  (horizontal_ ? snapped->y : snapped->x) = position_;
  return 1;
}

uint32_t CGuideLine::GetDistance(const POINT* point) {
  if (limited_) return kGuideNoDistance;
  return static_cast<uint32_t>(std::abs(position_ - (horizontal_ ? point->y : point->x)));
}

void CGuideLine::GetData(tagGUIDELINEDATA* data) {
  data->flags = (horizontal_ ? kGuideHorizontal : 0) | (limited_ ? kGuideLimited : 0);
  data->position = position_;
  data->start = start_;
  data->end = end_;
}

void CGuideLine::SetData(const tagGUIDELINEDATA* data) {
  horizontal_ = static_cast<int32_t>(data->flags & kGuideHorizontal);
  // This stores the masked bit, so a limited line holds 2 here and 1 after the constructor; test
  // it against zero only.
  limited_ = static_cast<int32_t>(data->flags & kGuideLimited);
  position_ = data->position;
  start_ = data->start;
  end_ = data->end;
}
