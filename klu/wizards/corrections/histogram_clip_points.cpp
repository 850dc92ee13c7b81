// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/corrections/histogram_clip_points.h"

int FindHistogramClipPoints(const double* table, float low, float high, int* black, int* white) {
  int b = 0;
  for (int k = 0; k < 256; ++k) {
    if (table[k] > static_cast<double>(low)) {
      b = k;
      break;
    }
  }
  int w = 255;
  for (int x = 255; x >= 1; --x) {
    // With half the pixels at 20, half at 200 and high 0.5, level 199 still has 50 percent above
    // it, so w becomes 200.
    if (100.0 - table[x] > static_cast<double>(high)) {
      w = x + 1;
      break;
    }
  }
  *black = b;
  *white = w;
  return w;
}
