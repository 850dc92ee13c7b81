// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom steps of the suite's previews.
#include "klu/viewer/zoom_steps/zoom_steps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Two scales closer than this are the same.
constexpr float kSameScale = 0.001f;

// The steps a dragged rectangle may reach, and the zoom commands' steps; 0 marks both ends.
constexpr float kNearestSteps[] = {0,        1.f / 64, 1.f / 48, 1.f / 32, 1.f / 24, 1.f / 20, 1.f / 16,
                                   1.f / 12, 1.f / 8,  1.f / 6,  1.f / 4,  1.f / 3,  1.f / 2,  2.f / 3,
                                   1,        2,        3,        4,        5,        6,        7,
                                   8,        10,       12,       14,       16,       0};
constexpr float kZoomSteps[] = {0,       1.f / 64, 1.f / 48, 1.f / 32, 1.f / 24, 1.f / 20, 1.f / 16, 1.f / 12, 1.f / 8,
                                1.f / 6, 1.f / 4,  1.f / 3,  1.f / 2,  2.f / 3,  1,        2,        3,        4,
                                5,       6,        7,        8,        12,       16,       0};

// The entry nearest to the scale, walking up from the front mark until the distance grows
// (ties go to the larger entry).
template <size_t N>
size_t NearestIndex(const float (&steps)[N], float scale) {
  for (size_t i = 1; i < N; ++i) {
    if (std::fabs(steps[i] - scale) > std::fabs(steps[i - 1] - scale)) return i - 1;
  }
  return N - 1;
}

// The power of two d (1 down to 1/32) with d/2 < f < d, or 0.
float PowerOfTwoAbove(float fit) {
  for (float d = 1; d >= 1.f / 32; d /= 2) {
    if (d / 2 < fit && fit < d) return d;
  }
  return 0;
}

float SnapToSmallest(float scale) { return std::fabs(scale - kZoomStepsMin) < kSameScale ? kZoomStepsMin : scale; }

}  // namespace

float NearestZoomStep(float scale) { return kNearestSteps[NearestIndex(kNearestSteps, scale)]; }

float NextZoomStep(float scale, BOOL up) {
  const size_t nearest = NearestIndex(kZoomSteps, scale);
  const size_t next = up ? nearest + 1 : (nearest == 0 ? 0 : nearest - 1);
  return next == 0 || next == std::size(kZoomSteps) - 1 ? kZoomSteps[nearest] : kZoomSteps[next];
}

float ZoomCommandScale(float zoom, BOOL fits, float fit, BOOL up) {
  if (zoom != 0) {
    if (up && zoom < kZoomStepsMin) return kZoomStepsMin;
    if (!up && std::fabs(zoom - kZoomStepsMin) < kSameScale) return kZoomStepsMin;
    return NextZoomStep(zoom, up);
  }
  if (!fits) return up ? 2 : 0.5f;
  if (!up && fit < kZoomStepsMin) return -1;
  const float above = PowerOfTwoAbove(up ? std::max(fit, kZoomStepsMin) : fit);
  if (above == 0) return up ? 1 : 0.5f;
  return SnapToSmallest(up ? above : above / 2);
}
