// SPDX-License-Identifier: GPL-3.0-or-later
// Painting one picture into a window: stretched into its rectangle, the rest of the client
// area filled, so that the picture never flickers over an erased background.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// Draws the image stretched into imageRect and fills the rest of clientRect with the brush.
// Quality level 0 draws fast, 1 and above smooth.
void PaintImageWithBackground(HDC dc, HIMAGE image, HBRUSH background, const RECT& imageRect, const RECT& clientRect,
                              int quality);
