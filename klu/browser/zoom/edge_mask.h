// SPDX-License-Identifier: GPL-3.0-or-later
// The inner edge of a selection mask, which the image views draw over a zoomed picture to
// show where a selection ends.
#pragma once

#include "kba/kim.h"

namespace klu::zoom {

// Replaces the mask by the mask pixels on its inner border: the mask less its erosion by one
// 3 x 3 step. 1 done; 0 when the mask is missing or cannot be eroded (it is then unchanged).
int MakeEdgeMask(HIMAGE mask);

}  // namespace klu::zoom
