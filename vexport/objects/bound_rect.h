// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangle that grows from nothing: the view and requested rectangles of a mapper and the
// bounds that drawing objects and painters collect.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace vexport {

struct tagBOUNDRECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t valid = 0;  // 0: empty

  void Normalize();
  void AddPoint(const POINT* point) { AddXY(point->x, point->y); }
  void AddXY(int32_t x, int32_t y);
  void Union(const tagBOUNDRECT* other);
  void Inflate(int32_t d);
  int32_t Intersects(const tagBOUNDRECT* other);
  void Intersect(const tagBOUNDRECT* other);
};

}  // namespace vexport
