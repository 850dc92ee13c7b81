// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/guide_line.h"

#include <cstdlib>

#include "platform/gdi/dc.h"
#include "vexport/model/stream.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/mapper.h"
#include "vexport/view/primitives.h"

namespace vexport {

CGLine::CGLine(int32_t position, int32_t start, int32_t end, int32_t horizontal, int32_t highlighted, int32_t locked)
    : locked_(locked), highlighted_(highlighted), segment_(1), horizontal_(horizontal), position_(position),
      start_(start), end_(end) {}

int32_t CGLine::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  for (int32_t* field : {&hidden_, &locked_, &highlighted_, &segment_, &horizontal_, &position_, &start_, &end_})
    stream->ReadInt(*field);
  return 0;
}

int32_t CGLine::Save(CStream* stream, SaveContext*) {
  for (int32_t field : {hidden_, locked_, highlighted_, segment_, horizontal_, position_, start_, end_})
    stream->WriteInt(field);
  return 0;
}

int32_t CGLine::SetLine(int32_t horizontal, int32_t position, int32_t start, int32_t end) {
  horizontal_ = horizontal;
  position_ = position;
  if (segment_ != 0) {
    start_ = start;
    end_ = end;
  }
  return 0;
}

int32_t CGLine::Snap(const POINT* point, POINT* out, int32_t* best_x, int32_t* best_y, int32_t tolerance) const {
  const int32_t distance = std::abs((horizontal_ != 0 ? point->y : point->x) - position_);
  int32_t* best = horizontal_ != 0 ? best_y : best_x;
  if (distance >= tolerance || distance >= *best) return 0;
  *best = distance;
  (horizontal_ != 0 ? out->y : out->x) = position_;
  return 1;
}

void CGLine::DrawLine(HDC dc, const view::CMapper* mapper, const tagBOUNDRECT* area, int32_t highlight) const {
  if (mapper == nullptr || area == nullptr) return;
  const bool horizontal = horizontal_ != 0;
  const bool inside = horizontal ? area->top < position_ && position_ < area->bottom
                                 : area->left < position_ && position_ < area->right;
  if (!inside) return;
  const bool lit = highlighted_ != 0 || highlight != 0;
  const COLORREF colour = segment_ != 0 ? (lit ? RGB(192, 0, 192) : RGB(192, 192, 192))
                                        : (lit ? RGB(0, 255, 0) : RGB(0, 0, 255));
  const POINT ends[2] = {horizontal ? POINT{start_, position_} : POINT{position_, start_},
                         horizontal ? POINT{end_, position_} : POINT{position_, end_}};
  POINT screen[2] = {};
  if (mapper->DBtoVWArray(ends, 2, screen, 0, 0, 0, 0) != 2) return;
  if (segment_ == 0) {
    RECT client{};
    mapper->GetClient(&client);
    screen[0] = horizontal ? POINT{client.left, screen[0].y} : POINT{screen[0].x, client.top};
    screen[1] = horizontal ? POINT{client.right, screen[0].y} : POINT{screen[0].x, client.bottom};
  }
  const int previous = SetROP2(dc, R2_NOTXORPEN);
  if (horizontal)
    view::HorizontalDottedLine(dc, screen[0].x, screen[1].x, screen[0].y, 2, colour);
  else
    view::VerticalDottedLine(dc, screen[0].y, screen[1].y, screen[0].x, 2, colour);
  SetROP2(dc, previous);
}

void CGLine::GetInfo(int32_t info[4], const POINT* offset) const {
  const int32_t shift = horizontal_ != 0 ? offset->y : offset->x;
  info[0] = (segment_ != 0 ? 2 : 0) | (horizontal_ != 0 ? 1 : 0);
  info[1] = position_ + shift;
  info[2] = start_ + shift;
  info[3] = end_ + shift;
}

}  // namespace vexport
