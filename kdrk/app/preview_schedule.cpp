// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/preview_schedule.h"

#include <algorithm>

#include "platform/ui/user.h"

namespace kdrk {

namespace {

// Turns the zoom and the visible rectangle into preview requests, without keeping any state.
// Scales are divisors, so a smaller number means a finer preview, and QualityWhenSettled builds
// its decision on QualityFor. A rectangle without area, inverted ones included, counts as empty.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

// At zoom 0.7 a settled view gets 1 and a photo just opened 2; at 0.55 both get 2, while a changed
// parameter gets 4.
int QualityFor(PreviewSituation situation, float zoom) {
  // The 0.65 step is compared in double precision, the others in single.
  const bool full = zoom >= 1.0f, large = static_cast<double>(zoom) >= 0.65, half = zoom >= 0.5f, third = zoom >= 0.3f;
  switch (situation) {
    case PreviewSituation::kViewSettled: return full || large ? 1 : half || third ? 2 : 4;
    case PreviewSituation::kJustOpened: return full ? 1 : large || half ? 2 : 4;
    case PreviewSituation::kParamChanged:
    case PreviewSituation::kRedevelopForZoom: return full || large ? 1 : 4;
  }
  return 4;
}

int QualityWhenSettled(const PreviewState& state, float zoom, const RECT& visible) {
  const int needed = QualityFor(PreviewSituation::kViewSettled, zoom);
  bool not_covered = false;
  if (!IsEmpty(state.requested_rect)) {
    RECT both{};
    // Covered means that the visible part lies wholly inside the requested one.
    not_covered = !IntersectRect(&both, &visible, &state.requested_rect) || !EqualRect(&both, &visible);
  }
  if (needed < state.requested_quality || (needed < state.shown_quality && state.requested_quality == 0)) return needed;
  // A view already shown at full scale stays at 1 when moved, though 2 would do.
  if (not_covered) return needed == 2 && state.shown_quality == 1 ? 1 : needed;
  return 0;
}

int CoveredShare(const RECT& visible, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  if (IsEmpty(visible)) return 100;
  // Adding 0.5 rounds to the nearest: half the width and three quarters of the height give 37.5,
  // so 38.
  return static_cast<int>(static_cast<double>(visible.bottom - visible.top) / height *
                              (static_cast<double>(visible.right - visible.left) / width) * 100 +
                          0.5);
}

void NormalisedRegion(const RECT& visible, int width, int height, float region[4]) {
  std::fill(region, region + 4, 0.0f);
  if (width <= 0 || height <= 0 || IsEmpty(visible)) return;
  region[0] = static_cast<float>(visible.left) / static_cast<float>(width);
  region[1] = static_cast<float>(visible.top) / static_cast<float>(height);
  region[2] = static_cast<float>(visible.right) / static_cast<float>(width);
  region[3] = static_cast<float>(visible.bottom) / static_cast<float>(height);
}

}  // namespace kdrk
