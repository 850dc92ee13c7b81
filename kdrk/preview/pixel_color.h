// SPDX-License-Identifier: GPL-3.0-or-later
// The colour of one pixel of a picture, for picking a white balance from the preview.
#pragma once

#include "kba/kim.h"

namespace kdrk {

// The colour at column x, row y counted from the top; the high bytes of 48-bit channels;
// 0 without a picture, outside it or at another depth.
COLORREF PixelColor(HIMAGE image, int x, int y);

}  // namespace kdrk
