// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's shown result: the photo turned by its angle and, outside crop editing, cut
// to its crop rectangle.
#pragma once

#include "kba/kim.h"
#include "kdrk/preview/crop_state.h"

namespace kdrk {

// The reduced copy shown while the crop is edited: the source fitted into 1200 x 1200 when it
// is larger, else 0 (the source itself serves); 0 when the size cannot be worked out.
HIMAGE MakeReducedSource(HIMAGE source);

// What the last result was made of.
struct CropReport {
  float angle, left, top, right, bottom;
  int cropped, fast;
};

// A new picture (the caller owns it) of `reduced` when `fast` and it exists, else of
// `source`, turned by the state's angle and, with `crop`, cut to the crop rectangle (put in
// order and stored back) by the develop settings' rule; a failed cut keeps the turned
// picture. 0 when there is no picture or the turn fails. The report, when given, is zeroed
// and then filled for a result.
HIMAGE RenderCropResult(HIMAGE source, HIMAGE reduced, CCropState& state, bool crop, bool fast, CropReport* report);

}  // namespace kdrk
