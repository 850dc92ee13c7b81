// SPDX-License-Identifier: GPL-3.0-or-later
// How a caller asks the tiled engine for a fill of the selection or its stroke: a colour with an
// optional constant alpha, laid over the background or replacing it, at an opacity.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

enum ETIEImageBlendMode : uint32_t;

struct STIEFillConfig {
  float fOpacity;
  int32_t nCompositionMode;  // TIEComposition_Over (0) or TIEComposition_Replace (1)
  ETIEImageBlendMode eBlendMode;
  int32_t bNoContent;  // the layer takes the three values above, creates no image and stays inactive
  COLORREF crColor;    // 0 leaves the image black without filling a tile
  int32_t nAlpha;      // -1: no alpha; 0: an empty alpha; else the low byte's grey level
};
static_assert(sizeof(STIEFillConfig) == 24);
