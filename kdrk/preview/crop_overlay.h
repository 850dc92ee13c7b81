// SPDX-License-Identifier: GPL-3.0-or-later
// What crop mode draws over the turned photo: the crop frame, the rotation handle about the
// photo's centre and the composition guides inside the frame, all in dotted blue.
#pragma once

#include "kdrk/preview/crop_state.h"

namespace kdrk {

// The guides inside the crop frame.
enum GuideMode : int { kGuidesNone = 0, kGuidesGoldenRatio = 1, kGuidesThirds = 2, kGuidesQuarters = 3 };

// Draws the overlay of `state` for the photo shown at `image` (client coordinates, edges
// inclusive).
void DrawCropOverlay(HDC dc, const CCropState& state, const RECT& image);

}  // namespace kdrk
