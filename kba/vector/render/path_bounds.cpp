// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/path_bounds.h"

#include <algorithm>

#include "kba/vector/geometry/outline_measures.h"

namespace {

// Measures poly-polylines with a pen and accumulates boxes, an all-zero rectangle standing for no
// box yet. PolyPolylineBounds leaves its result in that state when there is no point, and
// UniteBounds replaces an accumulator that is still in it.
bool IsEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// A null poly-polyline fails the loop condition at once, and lines without points do not count.
bool HasPoint(const tagMEGAPPLINE_RT* mppl) {
  for (int32_t i = 0; mppl && i < mppl->count; ++i) {
    if (mppl->lines[i].count > 0) return true;
  }
  return false;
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
  RECT stroke{};
  if (HasPoint(mppl)) GetMPPLineBounds(mppl, pen, nullptr, &stroke);
  return stroke;
}
