// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/element_support.h"

#include <cmath>
#include <cstring>

// Right and bottom are inclusive: 640 x 480 gives {0, 0, 639, 479}.
RECT WholePage(HIMAGE image) { return RECT{0, 0, KIMWidth(image) - 1, KIMHeight(image) - 1}; }

// Returns 0 when the pixels were copied into the given target, 1 when *target now holds a new
// image. The former handle is not deleted here.
int CopyIntoTarget(HIMAGE source, HIMAGE* target) {
  const HIMAGE t = *target;
  if (t && KIMWidth(t) == KIMWidth(source) && KIMHeight(t) == KIMHeight(source) && KIMbpp(t) == KIMbpp(source) &&
      KIMGetBits(t) && KIMGetBits(source) && KIMSizeImage(t) == KIMSizeImage(source)) {
    std::memcpy(KIMGetBits(t), KIMGetBits(source), KIMSizeImage(source));
    return 0;
  }
  *target = KIMCreateImageFrom(source, 0);
  return 1;
}

void CopySmallPalette(HIMAGE source, HIMAGE target) {
  const int depth = KIMbpp(source);
  if (depth > 8 || depth != KIMbpp(target)) return;
  const QIMAGE from = HIMAGE2QIMAGE(source), to = HIMAGE2QIMAGE(target);
  // A palette has 2^depth entries, so 8 bits copy 256 of them.
  if (from.palette && to.palette) std::memcpy(to.palette, from.palette, sizeof(RGBQUAD) << depth);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double value) {
  return static_cast<int>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

CElementSteps::CElementSteps(CFilterBaseClass& element, int steps) {
  record_.callback = element.GetProgressFn();
  record_.data = element.GetProgressData();
  record_.passCount = steps;
}

// Only a negative answer from the callback means stop; without a callback the work goes on.
bool CElementSteps::Check(int step) {
  return !record_.callback || record_.callback(step, record_.passCount, record_.data) >= 0;
}
