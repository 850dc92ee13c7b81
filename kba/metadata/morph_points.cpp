// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/morph_points.h"

#include "platform/win/random.h"

namespace {

// Nudges coincident control points apart by small random steps and then redraws negative source
// coordinates, editing the list in place so that later comparisons see earlier moves.
float Draw() { return static_cast<float>(Random15()) * 0.01f / 32767.0f; }

}  // namespace

void SeparateCoincidentMorphPoints(std::vector<CoordDiffF>& pairs) {
  if (pairs.size() < 2) return;
  for (size_t i = 0; i < pairs.size(); ++i) {
    for (size_t j = i + 1; j < pairs.size(); ++j) {
      CoordDiffF& a = pairs[i];
      CoordDiffF& b = pairs[j];
      if (a.sourceX == b.sourceX && a.sourceY == b.sourceY) {
        b.sourceX += Draw();
        b.sourceY += Draw();
      }
      // Tested after the source step, because moving b's source moves its target too, so targets
      // equal until then may already differ.
      if (a.sourceX + a.dx == b.sourceX + b.dx && a.sourceY + a.dy == b.sourceY + b.dy) {
        b.dx += Draw();
        b.dy += Draw();
      }
    }
  }
  for (size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i].sourceX < 0) pairs[i].sourceX = Draw();
    if (pairs[i].sourceY < 0) pairs[i].sourceY = Draw();
  }
}
