// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom steps the suite's previews walk: a zoom of 0 is fit, any other between 1/64 and 16.
#pragma once

#include "platform/win/types.h"

constexpr float kZoomStepsMin = 1.0f / 64, kZoomStepsMax = 16;

// The step nearest to a scale, of the steps a dragged rectangle can reach (0 below 1/128).
float NearestZoomStep(float scale);
// The zoom command's next step up or down from a scale, or the nearest one at either end.
float NextZoomStep(float scale, BOOL up);
// Where a zoom command goes from `zoom`, or -1 nowhere. From fit (zoom 0), an image that fits
// at 100 % (`fits` FALSE) goes to 2 or 1/2; a larger one, fitted at `fit`, to the power of
// two above (in) or below (out) its fitted scale.
float ZoomCommandScale(float zoom, BOOL fits, float fit, BOOL up);
