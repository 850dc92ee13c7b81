// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/zoom/edge_mask.h"

#include "kba/ipl_arithmetic.h"

namespace klu::zoom {

int MakeEdgeMask(HIMAGE mask) {
  if (!mask) return 0;
  const HIMAGE eroded = KIMCreateImageFrom(mask, 0);
  if (!eroded) return 0;
  // The mask is overwritten only after the erosion succeeded. A 5 x 5 square erodes to 3 x 3,
  // leaving 16 border pixels.
  const int done = IPLErode(mask, eroded, 1) && IPLSubtract(mask, eroded, mask, nullptr, nullptr, nullptr);
  KIMDeleteImage(eroded);
  return done;
}

}  // namespace klu::zoom
