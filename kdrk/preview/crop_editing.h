// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's drags: which handle a point grabs, the crop resized by a corner or an edge
// (with or without the locked ratio) and moved, always inside the turned photo.
#pragma once

#include "kdrk/preview/crop_state.h"

namespace kdrk {

// What a point grabs: bits 1 top-left, 2 top-right, 4 bottom-right, 8 bottom-left corner (an
// edge is the sum of its corners); 16 inside, 10 pixels or more from every edge; 0 outside the
// crop grown by 10 pixels.
enum CropHit : int {
  kHitOutside = 0,
  kHitTopLeft = 1,
  kHitTopRight = 2,
  kHitTop = 3,
  kHitBottomRight = 4,
  kHitRight = 6,
  kHitBottomLeft = 8,
  kHitLeft = 9,
  kHitBottom = 12,
  kHitInside = 16,
};

// The handle under `point` of a crop shown at `crop` (client coordinates).
int HitTestCrop(const RECT& crop, POINT point);

// The crop after its handle `hit` (a corner or an edge) was dragged to (mx, my), the mouse as
// fractions of the shown turned photo. A locked ratio is kept, the long side across when
// `portrait` is false (edges only: corners take it from the dragged shape). The crop never
// gets smaller than 16 pixels of the turned photo nor leaves it.
CropRect ResizeCrop(const CCropState& state, int hit, double mx, double my, bool portrait);

// The crop `start` moved by (dx, dy) fractions of the shown turned photo, pushed back inside
// the turned photo where it would leave it; its size never changes.
CropRect MoveCrop(const CCropState& state, const CropRect& start, double dx, double dy);

}  // namespace kdrk
