// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/guide_line.h"

#include <cstdlib>

#include "vexport/model/stream.h"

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

void CGLine::GetInfo(int32_t info[4], const POINT* offset) const {
  const int32_t shift = horizontal_ != 0 ? offset->y : offset->x;
  info[0] = (segment_ != 0 ? 2 : 0) | (horizontal_ != 0 ? 1 : 0);
  info[1] = position_ + shift;
  info[2] = start_ + shift;
  info[3] = end_ + shift;
}

}  // namespace vexport
