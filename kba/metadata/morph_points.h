// SPDX-License-Identifier: GPL-3.0-or-later
// Control points of the thin-plate-spline morph, made safe for its system: no two sources and no
// two targets at one place, no source at negative coordinates.
#pragma once

#include <vector>

#include "kba/kim_morph.h"

// For every pair i < j in order: equal sources move j's source by two draws of under 0.01 each
// way, then equal targets (source + displacement) move j's displacement likewise. Afterwards
// every pair but the last with a negative source coordinate gets a fresh draw there instead.
// Draws come from the 15-bit generator of the calling thread. Fewer than two pairs: nothing.
void SeparateCoincidentMorphPoints(std::vector<CoordDiffF>& pairs);
