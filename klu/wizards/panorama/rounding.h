// SPDX-License-Identifier: GPL-3.0-or-later
// The rounding every panorama step uses: to the nearest integer, halves away from zero. It lives
// in its own namespace, apart from other folders' functions of the same name.
#pragma once

#include <cmath>

namespace panorama_rounding {

inline int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace panorama_rounding
