// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_blur.h"

#include <cmath>

#include "kba/imageops/adjust/work_image.h"
#include "kba/imageops/filters/box_blur.h"
#include "kba/imageops/filters/gaussian_blur.h"
#include "kba/imageops/filters/motion_blur.h"
#include "kba/imageops/filters/spin_zoom_blur.h"

namespace {

// Kind 0 without the true Gaussian: the box twice, each pass one phase of the caller's progress.
int TwoBoxPasses(HIMAGE source, HIMAGE mask, HIMAGE destination, double radius, KimProgressCallback progress,
                 void* user) {
  KimAIPProgressPhase phase{progress, user, 0, 2};
  const KimProgressCallback report = progress ? KimAIPPhaseProgress : nullptr;
  if (!AIPxBoxBlur(source, mask, destination, radius, 0, report, &phase)) return 0;
  phase.phaseIndex = 1;
  return AIPxBoxBlur(destination, mask, destination, radius, 0, report, &phase);
}

}  // namespace

int KimAIPxBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, int kind, double first, double second, int option,
                double centreColumn, double centreRow, KimProgressCallback progress, void* user) {
  if (!source || !destination) return 0;
  if (kind == 0) {
    if (!mask && option) return KimGaussianBlur(source, destination, first, progress, user);
    return TwoBoxPasses(source, mask, destination, first, progress, user);
  }
  // Truncation of values a 32-bit integer cannot hold is left to the box's radius check.
  if (kind == 1) {
    const double radius = std::isfinite(first) ? std::trunc(first) : first;
    const int bits = std::isfinite(second) && std::fabs(second) < 2147483647.0 ? static_cast<int>(second) : 0;
    return AIPxBoxBlur(source, mask, destination, radius, bits, progress, user);
  }
  // A length or angle that is not a number, or a length no 32-bit integer holds, is refused.
  if (kind == 2) {
    if (!std::isfinite(first) || std::fabs(first) >= 2147483647.0) return 0;
    return AIPxMotionBlur(source, mask, destination, static_cast<int>(first), second, progress, user);
  }
  if (kind == 3) return AIPxSpinBlur(source, mask, destination, first, option, centreColumn, centreRow, progress, user);
  if (kind == 4) return AIPxZoomBlur(source, mask, destination, first, option, centreColumn, centreRow, progress, user);
  return 0;
}
