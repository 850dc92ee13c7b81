// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/bound_rect.h"

#include <algorithm>
#include <utility>

namespace vexport {

// Collects a rectangle from points and other rectangles, with the valid flag telling an empty one
// from one at the origin. The first point or rectangle added is taken as it is, and later ones
// only widen the edges.
void tagBOUNDRECT::Normalize() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

void tagBOUNDRECT::AddXY(int32_t x, int32_t y) {
  if (!valid) {
    left = right = x;
    top = bottom = y;
    valid = 1;
    return;
  }
  left = std::min(left, x);
  top = std::min(top, y);
  right = std::max(right, x);
  bottom = std::max(bottom, y);
}

void tagBOUNDRECT::Union(const tagBOUNDRECT* other) {
  if (!valid) {
    left = other->left;
    top = other->top;
    right = other->right;
    bottom = other->bottom;
    valid = 1;
    return;
  }
  left = std::min(left, other->left);
  top = std::min(top, other->top);
  right = std::max(right, other->right);
  bottom = std::max(bottom, other->bottom);
}

void tagBOUNDRECT::Inflate(int32_t d) {
  // An empty rectangle grows around the origin: a d of 5 gives -5 to 5 both ways.
  if (!valid) {
    *this = {-d, -d, d, d, 1};
    return;
  }
  left -= d;
  top -= d;
  right += d;
  bottom += d;
}

// Puts its own edges in order for good but works on a copy of the other. Shared edges count as
// meeting.
int32_t tagBOUNDRECT::Intersects(const tagBOUNDRECT* other) {
  tagBOUNDRECT theirs = *other;
  Normalize();
  theirs.Normalize();
  if (right < theirs.left || theirs.right < left) return 0;
  if (bottom < theirs.top || theirs.bottom < top) return 0;
  return valid;
}

// Ranges 0 to 10 and 20 to 30 give left 20 and right 10; valid stays unchanged.
void tagBOUNDRECT::Intersect(const tagBOUNDRECT* other) {
  left = std::max(left, other->left);
  top = std::max(top, other->top);
  right = std::min(right, other->right);
  bottom = std::min(bottom, other->bottom);
}

}  // namespace vexport
