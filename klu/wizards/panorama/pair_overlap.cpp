// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/pair_overlap.h"

#include <algorithm>

PairOverlap OverlapOf(HIMAGE a, HIMAGE b, int ox, int oy, bool stacked) {
  PairOverlap o;
  // Unusable images answer the default zeros, which Empty() reports. Sizes below may turn negative
  // for photos that don't meet; Empty() covers those too.
  if (!a || !b || KIMbpp(a) != 24 || KIMbpp(b) != 24 || !KIMGetBits(a) || !KIMGetBits(b)) return o;
  const int W = KIMWidth(a), H = KIMHeight(a), w = KIMWidth(b), h = KIMHeight(b);
  if (stacked) {
    oy = std::max(oy, 0);
    o.height = std::min(h, H - oy);
    // With both widths 600 and ox = -30 this gives 570, starting at bX = 30.
    o.width = std::min(W, ox + w) - std::max(ox, 0);
    o.aX = std::max(ox, 0), o.aY = oy, o.bX = std::max(-ox, 0), o.bY = 0;
  } else {
    ox = std::max(ox, 0);
    o.width = std::min(w, W - ox);
    o.height = std::min(H, oy + h) - std::max(oy, 0);
    o.aX = ox, o.aY = std::max(oy, 0), o.bX = 0, o.bY = std::max(-oy, 0);
  }
  return o;
}
